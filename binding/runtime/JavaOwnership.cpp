#include "binding/runtime/JavaOwnership.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/MVREngine.h"
#include "engine/MVREngineThread.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRObjectLifetime.h"

namespace mvrbind {

namespace {

struct Queued {
    void* p;
    const JavaDelete* pDelete;
};

// Everything behind the one lock. Made on first use and never freed, so a
// finalizer running while the process exits finds it still there.
struct Registry {
    std::recursive_mutex mutex;
    struct Entry {
        const char* pClass;
        bool bValue;   // a value class: not listed by class
    };
    std::unordered_map<const void*, Entry> owned;            // address -> proxy class
    std::unordered_map<std::string_view, std::unordered_set<void*>> byClass;
    std::vector<HolderHook> holders;
    std::vector<Queued> queue;
};

Registry& Get() {
    static Registry* s_pRegistry = new Registry();
    return *s_pRegistry;
}

// The engine carries out the queue at every step and at its shut-down; the
// library's own frees of objects Java can make (a selection manager the
// pipeline deletes as the singleton, an entity or render-pass record handed
// over to the library) drop their record, so that a later object at the same
// address is never taken for Java's.
const bool s_bHooked = [] {
    MVRSetQueuedWorkHook(&RunQueuedDeletions);
    MVRSetObjectDestroyedHook(&Disown);
    return true;
}();

bool Accepts(const JavaDelete& del, const char* pClass) {
    for (ClassList p = del.pClasses; *p; ++p)
        if (std::strcmp(*p, pClass) == 0) return true;
    return false;
}

void Forget(Registry& r, const void* p) {
    const auto it = r.owned.find(p);
    if (it == r.owned.end()) return;
    if (!it->second.bValue) {
        const auto set = r.byClass.find(it->second.pClass);
        if (set != r.byClass.end()) set->second.erase(const_cast<void*>(p));
    }
    r.owned.erase(it);
}

// The deletion itself, on a thread that may use the object, lock held.
void DeleteNow(Registry& r, void* p, const JavaDelete& del) {
    const auto it = r.owned.find(p);
    if (it == r.owned.end()) {
        MVRPrintln("%s: the object at that address was not made by its new_ native (%p: the library owns it, or it "
                   "was deleted); not deleted",
                   del.pNative, p);
        return;
    }
    const char* pClass = it->second.pClass;
    if (!Accepts(del, pClass)) {
        MVRPrintln("%s: the object at that address was not made by its new_ native (%p is a %s); not deleted",
                   del.pNative, p, pClass);
        return;
    }
    // Values (colours, vectors, records) are copied wherever the library
    // keeps them: no holder is asked.
    if (!del.bAnyThread)
        for (size_t i = 0; i < r.holders.size(); ++i) {
            const std::string strHolder = r.holders[i](p, pClass);
            if (!strHolder.empty()) {
                MVRPrintln("%s: the %s at %p is held by %s; not deleted", del.pNative, pClass, p, strHolder.c_str());
                return;
            }
        }
    Forget(r, p);
    del.pFree(p);
}

}  // namespace

namespace {

jlong Record(const void* p, const char* pClass, bool bValue) {
    if (!p) return 0;
    Registry& r = Get();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    // An address freed behind Java's back and handed out again is Java's
    // under its new class.
    const auto it = r.owned.find(p);
    if (it != r.owned.end()) Forget(r, p);
    r.owned.emplace(p, Registry::Entry{pClass, bValue});
    if (!bValue) r.byClass[pClass].insert(const_cast<void*>(p));
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

jlong OwnAddress(const void* p, const char* pClass) { return Record(p, pClass, false); }

jlong OwnValueAddress(const void* p, const char* pClass) { return Record(p, pClass, true); }

const char* OwnedClass(const void* p) {
    Registry& r = Get();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    const auto it = r.owned.find(p);
    return it == r.owned.end() ? nullptr : it->second.pClass;
}

bool IsOwned(const void* p) { return OwnedClass(p) != nullptr; }

void Disown(const void* p) {
    Registry& r = Get();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Forget(r, p);
}

void ForEachOwned(const char* pClass, void (*f)(void* p, void* pContext), void* pContext) {
    Registry& r = Get();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    const auto set = r.byClass.find(pClass);
    if (set == r.byClass.end()) return;
    const std::vector<void*> objects(set->second.begin(), set->second.end());
    for (void* p : objects) f(p, pContext);
}

void RegisterHolder(HolderHook pHook) {
    Registry& r = Get();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.holders.push_back(pHook);
}

void DeleteFromJava(JNIEnv*, jlong lHandle, const JavaDelete& del) {
    void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(lHandle));
    if (!p) return;
    Registry& r = Get();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    // Engine and chart objects belong to the engine's thread while one runs:
    // a deletion from elsewhere waits for that thread's next step.
    if (!del.bAnyThread && !MVREngineThread::CallerMayUseObjects()) {
        r.queue.push_back({p, &del});
        return;
    }
    DeleteNow(r, p, del);
}

void RunQueuedDeletions() {
    Registry& r = Get();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    std::vector<Queued> queue;
    queue.swap(r.queue);
    for (const Queued& q : queue) DeleteNow(r, q.p, *q.pDelete);
}

size_t QueuedDeletions() {
    Registry& r = Get();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    return r.queue.size();
}

}  // namespace mvrbind
