/*
 * Keeps one process-wide hook in an atomic pointer and hands it the address of each object
 * reported as destroyed.
 */
#include "foundation/MVRObjectLifetime.h"

#include <atomic>

namespace {

std::atomic<MVRObjectDestroyedHook> s_pHook{nullptr};

}  // namespace

void MVRSetObjectDestroyedHook(MVRObjectDestroyedHook pHook) { s_pHook.store(pHook); }

void MVRObjectDestroyed(const void* pObject) {
    // A single load makes the pointer tested the pointer called, even if another thread changes
    // the hook in between.
    if (const MVRObjectDestroyedHook pHook = s_pHook.load()) pHook(pObject);
}
