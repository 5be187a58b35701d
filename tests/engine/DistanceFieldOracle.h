// The reference distance field: the exhaustive search of the square window
// of half-width ceil(spread) around every sample point, written out plainly.
// The generator the fonts use must give the same bytes. The search is built
// in a library of its own, optimised and without the sanitizers'
// instrumentation in every tree (tests/CMakeLists.txt): it is the test's
// arithmetic, not the library's, and unoptimised under the sanitizers it
// alone took minutes.
#pragma once

namespace oracle {

void BruteForceDistanceField(const unsigned char* pSource, int iSourceWidth, int iSourceHeight, int iSourcePitch,
                             unsigned char* pDestination, int iDestinationWidth, int iDestinationHeight,
                             int iDestinationStride, int iFactor, float fSpread);

}  // namespace oracle
