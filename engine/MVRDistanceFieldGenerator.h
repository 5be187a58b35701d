#pragma once

#include <cstdint>

// Turns a one-byte glyph bitmap into a signed distance field. The bitmap
// (bytes of at least 128 are inside) is centred on a working grid of
// supersampling factor x the output size; each output texel samples the
// grid at the centre of its f x f block and stores
//   (d / spread * 0.5 + 0.5) clamped to 0..1, times 255, truncated,
// d being the distance to the nearest grid point of the other kind, at most
// the spread, positive inside and negative outside.
//
// The nearest point is found by an exact Euclidean distance transform (a
// pass down the columns, then the lower envelope of parabolas along each
// sampled row), which gives what a search of the square window of
// half-width ceil(spread) around each sample point gives: every point within
// the spread lies in that window, and a point farther than the spread counts
// as the spread.
class MVRDistanceFieldGenerator {
public:
    MVRDistanceFieldGenerator() : m_iSupersampling(1), m_fSpread(1.0f) {}
    ~MVRDistanceFieldGenerator() {}

    // Writes destinationWidth x destinationHeight bytes, row r at
    // destination + r * destinationStride. A bitmap larger than the grid is
    // cut to the part that lies inside it, still centred.
    void generateDistanceField(const unsigned char* pSource, int iSourceWidth, int iSourceHeight, int iSourcePitch,
                               unsigned char* pDestination, int iDestinationWidth, int iDestinationHeight,
                               int iDestinationStride) const;
    // The signed distance of grid point (x, y) by a search of the window.
    float findSignedDistance(int iX, int iY, const bool* pGrid, int iWidth, int iHeight) const;
    int distanceToUChar(float fDistance) const;
    void printGlyph(const unsigned char*, int, int, int) const {}

    // The signed distance of a sample point from the squared distance of the
    // nearest point of the other kind (already limited to ceil(spread)^2).
    float SignedDistance(int64_t iBestSquared, bool bInside) const;
    // The spread used: one below 1e-6, a negative one or NaN counts as 1
    // (they would divide by nothing).
    float Spread() const { return m_fSpread >= 1e-6f ? m_fSpread : 1.0f; }
    // ceil(spread) as a whole number.
    int64_t Window() const;

    int32_t m_iSupersampling;
    float m_fSpread;
};
