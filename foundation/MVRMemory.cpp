/*
 * Copies raw bytes and swaps the colour order of 4-byte pixels, and holds the storage for the
 * tracking state.
 */
#include "foundation/MVRMemory.h"

#include <cstring>

bool MVRMemoryTools::s_bMemoryTrackingEnabled = false;
uint32_t MVRMemoryTools::s_uiTotalAllocatedMemory = 0;

void MVRMemoryTools::MemCopy(void* pDestination, const void* pSource, unsigned uiCount) {
    // A count of 0 never reaches memcpy, which requires valid pointers even for zero bytes.
    if (uiCount) memcpy(pDestination, pSource, uiCount);
}

void MVRMemoryTools::MemCopySwapPixelsRGB(void* pDestination, const void* pSource, int iPixels) {
    uint8_t* d = static_cast<uint8_t*>(pDestination);
    const uint8_t* s = static_cast<const uint8_t*>(pSource);
    for (int i = 0; i < iPixels; ++i, d += 4, s += 4) {
        // Bytes 1, 2, 3, 4 become 3, 2, 1, 4. Done in place, this write would destroy s[0] before
        // d[2] reads it.
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = s[3];
    }
}
