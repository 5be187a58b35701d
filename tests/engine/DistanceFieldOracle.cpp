// The reference distance field of DistanceFieldOracle.h.
#include "DistanceFieldOracle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace oracle {

// Thresholds the source bitmap into a binary grid iFactor times finer than the destination, then
// writes one byte per destination pixel from the distance between its sample point and the nearest
// grid cell of the opposite state. Inside maps to the upper half of the byte range, outside to the
// lower. fSpread is a divisor and must be above zero.
void BruteForceDistanceField(const unsigned char* pSource, int iSourceWidth, int iSourceHeight, int iSourcePitch,
                             unsigned char* pDestination, int iDestinationWidth,
                             int iDestinationHeight, int iDestinationStride, int iFactor, float fSpread) {
    const int f = iFactor, W = iDestinationWidth * f, H = iDestinationHeight * f;
    std::vector<uint8_t> grid(static_cast<size_t>(W) * H, 0);
    // Centred; of a bitmap larger than the grid only the part inside.
    const int ox = (W - iSourceWidth) / 2, oy = (H - iSourceHeight) / 2;
    for (int y = 0; y < iSourceHeight; ++y)
        for (int x = 0; x < iSourceWidth; ++x) {
            const int gx = ox + x, gy = oy + y;
            if (gx >= 0 && gx < W && gy >= 0 && gy < H)
                grid[static_cast<size_t>(gy) * W + gx] = pSource[static_cast<int64_t>(y) * iSourcePitch + x] >= 128;
        }
    const int64_t r = static_cast<int64_t>(std::ceil(static_cast<double>(fSpread)));
    for (int j = 0; j < iDestinationHeight; ++j)
        for (int i = 0; i < iDestinationWidth; ++i) {
            // The sample is the middle cell of the pixel's block: with f = 4, i = 2 reads column
            // 10.
            const int64_t px = i * f + f / 2, py = j * f + f / 2;
            const uint8_t bInside = grid[py * W + px];
            int64_t best = r * r;
            // Cells beyond the grid are not searched, so its border is no edge; with no opposite
            // cell found, best stays r * r.
            for (int64_t y = std::max<int64_t>(0, py - r); y <= std::min<int64_t>(H - 1, py + r); ++y)
                for (int64_t x = std::max<int64_t>(0, px - r); x <= std::min<int64_t>(W - 1, px + r); ++x)
                    if (grid[y * W + x] != bInside)
                        best = std::min(best, (px - x) * (px - x) + (py - y) * (py - y));
            // Rounding up can make r exceed a fractional spread: 2.5 searches 3 cells, then clamps
            // to 2.5.
            float d = std::min(fSpread, std::sqrt(static_cast<float>(best)));
            if (!bInside) d = -d;
            // With spread 4 and distance 1, inside gives 0.625, stored as 159, and outside 0.375,
            // stored as 95.
            float v = d / fSpread * 0.5f + 0.5f;
            v = std::min(1.0f, std::max(0.0f, v));
            pDestination[static_cast<int64_t>(j) * iDestinationStride + i] = static_cast<unsigned char>(
                static_cast<int>(v * 255.0f));
        }
}

}  // namespace oracle
