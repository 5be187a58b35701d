#pragma once

#include <cstdint>

// Raw copies and the memory-tracking switch (nothing counts allocations in
// this system, so the total stays 0).
class MVRMemoryTools {
public:
    // memcpy of count bytes.
    static void MemCopy(void* pDestination, const void* pSource, unsigned uiCount);
    // Copies 4-byte pixels swapping their first and third byte (RGBA <-> BGRA);
    // a count of 0 or less copies nothing. The blocks must not overlap.
    static void MemCopySwapPixelsRGB(void* pDestination, const void* pSource, int iPixels);

    static void SetMemoryTrackingEnabled(bool bEnabled) { s_bMemoryTrackingEnabled = bEnabled; }
    static uint64_t GetTotalAllocatedMemory() { return s_uiTotalAllocatedMemory; }

    static bool s_bMemoryTrackingEnabled;
    static uint32_t s_uiTotalAllocatedMemory;
};

// Deletes what a raw owning member points at, then clears the member: for
// the owning members whose type stays a raw pointer because other code reaches
// them as one (owned members of a free type are std::unique_ptr). While the
// object's destructor runs, the member still names it, as a singleton's
// member does for whoever asks the singleton during the shut-down.
template <class T>
inline void MVRDeleteAndClear(T*& rpObject) {
    delete rpObject;
    rpObject = nullptr;
}
