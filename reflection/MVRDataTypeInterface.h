#pragma once

// Operation tables: stateless objects that create, destroy and handle values
// of one type, and std::vectors of them, through untyped pointers. Every
// registered type carries one (null only for "void"); create-by-name and the
// object formats do their typed work through it.
//
// MVRDataTypeInterface<T> serves every type that can be instantiated,
// MVRAbstractDataTypeInterface<T> abstract classes. Each registered type has
// one static instance, g_CoreTypeInterfaceFor<Name>, constant-initialised so
// that it exists before any registration runs.
//
// Item pointers address one T, vector pointers a std::vector<T>, array
// pointers the first item of a block made by CreateArray of the same table.
// Creation follows the language's new forms exactly: CreateOne, Construct and
// CreateArray default-initialise (arithmetic, enumeration and math values are
// left unset; strings are empty; classes run their default constructor).
// Objects and arrays made here belong to the caller, who frees them with
// DestroyOne / DestroyArray of the same table (both accept null).

#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__clang__)
#define MVR_CONSTINIT [[clang::require_constant_initialization]]
#elif defined(__GNUC__)
#define MVR_CONSTINIT __constinit
#else
#define MVR_CONSTINIT
#endif

class MVRDataTypeInterfaceBase {
public:
    constexpr MVRDataTypeInterfaceBase() = default;
    virtual ~MVRDataTypeInterfaceBase() = default;

    virtual void* CreateOne() const = 0;
    virtual void* Construct(void* pItem) const = 0;
    virtual void Destruct(void* pItem) const = 0;
    virtual void* CreateArray(uint32_t uiCount) const = 0;
    virtual void DestroyOne(void* pItem) const = 0;
    virtual void DestroyArray(void* pArray) const = 0;
    virtual void VectorClear(void* pVector) const = 0;
    virtual void VectorReserve(void* pVector, uint32_t uiCount) const = 0;
    virtual void VectorPushBack(void* pVector, const void* pItem) const = 0;
    virtual uint32_t VectorSize(const void* pVector) const = 0;
    virtual void VectorResize(void* pVector, uint32_t uiCount) const = 0;
    virtual void* VectorGetItem(void* pVector, uint32_t uiIndex) const = 0;
    // Bytes of one item in this process: how far apart the items of an array
    // lie. The registered size is the 32-bit target's and differs from it
    // for the strings on other builds.
    virtual uint32_t ItemSize() const = 0;
};

namespace mvr_detail {

// An array block of n items of T must fit in 32 bits on the target, count
// word included for items that need destruction; larger requests fail with
// the allocation failure instead of making a short array.
template <class T>
inline void CheckArrayRequest(uint32_t uiCount) {
    if (sizeof(T) == 1) return;
    const uint64_t uiCookie = std::is_trivially_destructible<T>::value ? 0 : sizeof(uint32_t);
    const uint64_t uiBytes = static_cast<uint64_t>(uiCount) * sizeof(T) + uiCookie;
    if (uiBytes > 0xFFFFFFFFull) throw std::bad_alloc();
}

}  // namespace mvr_detail

template <class T>
class MVRDataTypeInterface : public MVRDataTypeInterfaceBase {
public:
    constexpr MVRDataTypeInterface() = default;
    ~MVRDataTypeInterface() override = default;

    void* CreateOne() const override { return new T; }
    void* Construct(void* pItem) const override { return new (pItem) T; }
    void Destruct(void* pItem) const override { static_cast<T*>(pItem)->~T(); }
    void* CreateArray(uint32_t uiCount) const override {
        mvr_detail::CheckArrayRequest<T>(uiCount);
        return new T[uiCount];
    }
    void DestroyOne(void* pItem) const override { delete static_cast<T*>(pItem); }
    void DestroyArray(void* pArray) const override { delete[] static_cast<T*>(pArray); }
    // Destroys the items last first; the capacity is kept.
    void VectorClear(void* pVector) const override { Shrink(*static_cast<std::vector<T>*>(pVector), 0); }
    void VectorReserve(void* pVector, uint32_t uiCount) const override {
        static_cast<std::vector<T>*>(pVector)->reserve(uiCount);
    }
    void VectorPushBack(void* pVector, const void* pItem) const override {
        static_cast<std::vector<T>*>(pVector)->push_back(*static_cast<const T*>(pItem));
    }
    uint32_t VectorSize(const void* pVector) const override {
        return static_cast<uint32_t>(static_cast<const std::vector<T>*>(pVector)->size());
    }
    // Growing appends value-initialised items (zero for numbers and math
    // types, empty strings, default-constructed classes); shrinking destroys
    // the surplus last first.
    void VectorResize(void* pVector, uint32_t uiCount) const override {
        std::vector<T>& v = *static_cast<std::vector<T>*>(pVector);
        if (uiCount > v.size())
            v.resize(uiCount);
        else
            Shrink(v, uiCount);
    }
    // The index is not checked: callers pass one below the size.
    void* VectorGetItem(void* pVector, uint32_t uiIndex) const override {
        return static_cast<void*>(&(*static_cast<std::vector<T>*>(pVector))[uiIndex]);
    }
    uint32_t ItemSize() const override { return static_cast<uint32_t>(sizeof(T)); }

private:
    static void Shrink(std::vector<T>& v, size_t uiCount) {
        while (v.size() > uiCount) v.pop_back();
    }
};

// std::vector<bool> keeps its items as packed bits, which have no address:
// VectorGetItem refuses with null. The other operations work on the packed
// vector (a pushed item is true when its byte is non-zero).
template <>
class MVRDataTypeInterface<bool> : public MVRDataTypeInterfaceBase {
public:
    constexpr MVRDataTypeInterface() = default;
    ~MVRDataTypeInterface() override = default;

    void* CreateOne() const override { return new bool; }
    void* Construct(void* pItem) const override { return new (pItem) bool; }
    void Destruct(void*) const override {}
    void* CreateArray(uint32_t uiCount) const override { return new bool[uiCount]; }
    void DestroyOne(void* pItem) const override { delete static_cast<bool*>(pItem); }
    void DestroyArray(void* pArray) const override { delete[] static_cast<bool*>(pArray); }
    void VectorClear(void* pVector) const override { static_cast<std::vector<bool>*>(pVector)->clear(); }
    void VectorReserve(void* pVector, uint32_t uiCount) const override {
        static_cast<std::vector<bool>*>(pVector)->reserve(uiCount);
    }
    void VectorPushBack(void* pVector, const void* pItem) const override {
        static_cast<std::vector<bool>*>(pVector)->push_back(*static_cast<const unsigned char*>(pItem) != 0);
    }
    uint32_t VectorSize(const void* pVector) const override {
        return static_cast<uint32_t>(static_cast<const std::vector<bool>*>(pVector)->size());
    }
    void VectorResize(void* pVector, uint32_t uiCount) const override {
        static_cast<std::vector<bool>*>(pVector)->resize(uiCount, false);
    }
    void* VectorGetItem(void*, uint32_t) const override { return nullptr; }
    uint32_t ItemSize() const override { return static_cast<uint32_t>(sizeof(bool)); }
};

// Abstract classes: nothing can be created; DestroyOne deletes through the
// virtual destructor (an object of a derived class is destroyed whole).
template <class T>
class MVRAbstractDataTypeInterface : public MVRDataTypeInterfaceBase {
public:
    constexpr MVRAbstractDataTypeInterface() = default;
    ~MVRAbstractDataTypeInterface() override = default;

    void* CreateOne() const override { return nullptr; }
    void* Construct(void*) const override { return nullptr; }
    void Destruct(void*) const override {}
    void* CreateArray(uint32_t) const override { return nullptr; }
    void DestroyOne(void* pItem) const override { delete static_cast<T*>(pItem); }
    // No array of an abstract class can exist.
    void DestroyArray(void*) const override {}
    void VectorClear(void*) const override {}
    void VectorReserve(void*, uint32_t) const override {}
    void VectorPushBack(void*, const void*) const override {}
    uint32_t VectorSize(const void*) const override { return 0; }
    void VectorResize(void*, uint32_t) const override {}
    void* VectorGetItem(void*, uint32_t) const override { return nullptr; }
    uint32_t ItemSize() const override { return static_cast<uint32_t>(sizeof(T)); }
};
