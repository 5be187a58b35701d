// Replaces the global new and delete (single and array) of one test program, so that a
// test can see the largest block asked for while it watches, and can make
// every request above a limit fail as an exhausted heap would. Include it in
// exactly one file of a test program.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace mvrtest {

struct AllocationWatch {
    // Records while alive; requests above uiFailAbove fail (0: none fail).
    explicit AllocationWatch(size_t uiFailAbove = 0) {
        Largest() = 0;
        FailAbove() = uiFailAbove;
        Watching() = true;
    }
    ~AllocationWatch() {
        Watching() = false;
        FailAbove() = 0;
    }
    size_t LargestRequest() const { return Largest(); }

    static size_t& Largest() {
        static size_t s_uiLargest = 0;
        return s_uiLargest;
    }
    static size_t& FailAbove() {
        static size_t s_uiFailAbove = 0;
        return s_uiFailAbove;
    }
    static bool& Watching() {
        static bool s_bWatching = false;
        return s_bWatching;
    }
    // Null when the request must fail.
    static void* Allocate(size_t uiSize) {
        if (Watching()) {
            if (uiSize > Largest()) Largest() = uiSize;
            if (FailAbove() != 0 && uiSize > FailAbove()) return nullptr;
        }
        return std::malloc(uiSize ? uiSize : 1);
    }
    // Out of line, so that the compiler does not pair an inlined delete's
    // free with the new it sees (the two are replaced together).
    __attribute__((noinline)) static void Release(void* p) { std::free(p); }
};

}  // namespace mvrtest

void* operator new[](size_t uiSize) {
    if (void* p = mvrtest::AllocationWatch::Allocate(uiSize)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t uiSize, const std::nothrow_t&) noexcept {
    return mvrtest::AllocationWatch::Allocate(uiSize);
}
void operator delete[](void* p) noexcept { mvrtest::AllocationWatch::Release(p); }
void operator delete[](void* p, size_t) noexcept { mvrtest::AllocationWatch::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { mvrtest::AllocationWatch::Release(p); }
void* operator new(size_t uiSize) {
    if (void* p = mvrtest::AllocationWatch::Allocate(uiSize)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t uiSize, const std::nothrow_t&) noexcept { return mvrtest::AllocationWatch::Allocate(uiSize); }
void operator delete(void* p) noexcept { mvrtest::AllocationWatch::Release(p); }
void operator delete(void* p, size_t) noexcept { mvrtest::AllocationWatch::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { mvrtest::AllocationWatch::Release(p); }
