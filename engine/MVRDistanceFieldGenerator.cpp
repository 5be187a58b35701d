#include "engine/MVRDistanceFieldGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "foundation/MVRLog.h"

namespace {

// No point of a kind in a column.
const int32_t kNone = 1 << 28;
// Largest grid the generator makes (the font's is 512 x 512).
const int64_t kMaxGridPoints = int64_t(1) << 26;

// One grid row seen by the column passes: the row of the last inside and
// the last outside point of every column becomes y where the row holds one.
// Four columns at a time in vector registers where the compiler has them.
typedef int32_t Lanes __attribute__((vector_size(16)));

void TrackColumns(const uint8_t* pRow, int iWidth, int32_t y, int32_t* pLastIn, int32_t* pLastOut) {
    const Lanes vy = {y, y, y, y};
    int x = 0;
#if !defined(MVR_ADDRESS_SANITIZER)
    // Under the address sanitizer every lane copy is a checked call: the
    // plain loop below does the same work there at a fraction of the cost.
    for (; x + 4 <= iWidth; x += 4) {
        const Lanes inside = {-int32_t(pRow[x]), -int32_t(pRow[x + 1]), -int32_t(pRow[x + 2]), -int32_t(pRow[x + 3])};
        Lanes in, out;
        std::memcpy(&in, pLastIn + x, sizeof in);
        std::memcpy(&out, pLastOut + x, sizeof out);
        in = (vy & inside) | (in & ~inside);
        out = (out & inside) | (vy & ~inside);
        std::memcpy(pLastIn + x, &in, sizeof in);
        std::memcpy(pLastOut + x, &out, sizeof out);
    }
#else
    (void)vy;
#endif
    for (; x < iWidth; ++x) {
        if (pRow[x])
            pLastIn[x] = y;
        else
            pLastOut[x] = y;
    }
}

// Squared distances along one sampled row: for every column q the squared
// vertical distance f[q] to the nearest point of one kind (kNone for none),
// and the lower envelope of the parabolas (x - q)^2 + f[q] evaluated at the
// sample columns. Intersections of two parabolas are rationals with
// denominators of at most 2 W, so doubles order them exactly.
class Envelope {
public:
    explicit Envelope(int iWidth) : m_v(iWidth), m_z(iWidth + 1) {}

    // out[i] = min over q of (x_i - q)^2 + f[q]; INT64_MAX when no column
    // holds a point. The sample columns ascend.
    // Columns whose vertical distance reaches iLimit are left out: their
    // parabolas stay at or above iLimit^2, where the caller cuts anyway.
    void Evaluate(const int32_t* pVertical, int iWidth, const int32_t* pSampleX, int iSamples, int64_t iLimit,
                  int64_t* pOut) {
        int k = -1;
        for (int q = 0; q < iWidth; ++q) {
            if (pVertical[q] >= kNone || pVertical[q] >= iLimit) continue;
            const double fq = Square(pVertical[q]) + double(q) * q;
            if (k < 0) {
                k = 0;
                m_v[0] = q;
                m_z[0] = -std::numeric_limits<double>::infinity();
                m_z[1] = std::numeric_limits<double>::infinity();
                continue;
            }
            // Parabolas the new one hides from here on are dropped; the first
            // one's boundary is minus infinity, so one always stays.
            double s = Intersection(pVertical, q, fq, m_v[k]);
            while (s <= m_z[k]) {
                --k;
                s = Intersection(pVertical, q, fq, m_v[k]);
            }
            ++k;
            m_v[k] = q;
            m_z[k] = s;
            m_z[k + 1] = std::numeric_limits<double>::infinity();
        }
        if (k < 0) {
            for (int i = 0; i < iSamples; ++i) pOut[i] = std::numeric_limits<int64_t>::max();
            return;
        }
        int j = 0;
        for (int i = 0; i < iSamples; ++i) {
            const double x = pSampleX[i];
            while (m_z[j + 1] < x) ++j;
            const int64_t dx = pSampleX[i] - m_v[j];
            pOut[i] = dx * dx + int64_t(pVertical[m_v[j]]) * pVertical[m_v[j]];
        }
    }

private:
    static double Square(int32_t v) { return double(v) * v; }
    // Where the parabola of column q (fq = f[q] + q^2) meets that of p < q.
    static double Intersection(const int32_t* pVertical, int q, double fq, int p) {
        return (fq - (Square(pVertical[p]) + double(p) * p)) / (2.0 * (q - p));
    }
    std::vector<int> m_v;
    std::vector<double> m_z;
};

}  // namespace

int64_t MVRDistanceFieldGenerator::Window() const {
    const double r = std::ceil(static_cast<double>(Spread()));
    return r > 3.0e9 ? int64_t(3000000000) : static_cast<int64_t>(r);
}

float MVRDistanceFieldGenerator::SignedDistance(int64_t iBestSquared, bool bInside) const {
    const float fSpread = Spread();
    float d = std::min(fSpread, std::sqrt(static_cast<float>(iBestSquared)));
    if (!bInside) d = -d;
    return d;
}

int MVRDistanceFieldGenerator::distanceToUChar(float fDistance) const {
    float v = fDistance / Spread() * 0.5f + 0.5f;
    if (!(v > 0.0f)) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    return static_cast<int>(v * 255.0f);
}

float MVRDistanceFieldGenerator::findSignedDistance(int iX, int iY, const bool* pGrid, int iWidth,
                                                    int iHeight) const {
    if (!pGrid || iX < 0 || iY < 0 || iX >= iWidth || iY >= iHeight) return 0.0f;
    const int64_t r = Window();
    const bool bInside = pGrid[int64_t(iY) * iWidth + iX];
    int64_t best = r * r;
    const int64_t y0 = std::max<int64_t>(0, iY - r), y1 = std::min<int64_t>(iHeight - 1, iY + r);
    const int64_t x0 = std::max<int64_t>(0, iX - r), x1 = std::min<int64_t>(iWidth - 1, iX + r);
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x)
            if (pGrid[y * iWidth + x] != bInside)
                best = std::min(best, (iX - x) * (iX - x) + (iY - y) * (iY - y));
    return SignedDistance(best, bInside);
}

void MVRDistanceFieldGenerator::generateDistanceField(const unsigned char* pSource, int iSourceWidth,
                                                      int iSourceHeight, int iSourcePitch,
                                                      unsigned char* pDestination, int iDestinationWidth,
                                                      int iDestinationHeight, int iDestinationStride) const {
    if (!pDestination || iDestinationWidth <= 0 || iDestinationHeight <= 0) return;
    const int f = std::max(1, m_iSupersampling);
    const int64_t W64 = int64_t(iDestinationWidth) * f, H64 = int64_t(iDestinationHeight) * f;
    if (W64 * H64 > kMaxGridPoints) {
        MVRPrintln("MVRDistanceFieldGenerator : a %lld x %lld grid is too large", static_cast<long long>(W64),
                   static_cast<long long>(H64));
        return;
    }
    const int W = static_cast<int>(W64), H = static_cast<int>(H64);
    const int n = iDestinationWidth, m = iDestinationHeight;
    try {
        // The grid, the bitmap centred on it: source (x, y) at (ox + x, oy + y),
        // only the part that falls inside.
        std::vector<uint8_t> grid(static_cast<size_t>(W) * H, 0);
        if (pSource && iSourceWidth > 0 && iSourceHeight > 0) {
            const int ox = (W - iSourceWidth) / 2, oy = (H - iSourceHeight) / 2;
            const int xs0 = std::max(0, -ox), xs1 = std::min(iSourceWidth, W - ox);
            const int ys0 = std::max(0, -oy), ys1 = std::min(iSourceHeight, H - oy);
            for (int y = ys0; y < ys1; ++y) {
                const unsigned char* pRow = pSource + int64_t(y) * iSourcePitch;
                uint8_t* pGridRow = grid.data() + int64_t(oy + y) * W + ox;
                for (int x = xs0; x < xs1; ++x) pGridRow[x] = pRow[x] >= 128;
            }
        }

        std::vector<int32_t> sampleX(n), sampleY(m);
        for (int i = 0; i < n; ++i) sampleX[i] = i * f + f / 2;
        for (int j = 0; j < m; ++j) sampleY[j] = j * f + f / 2;

        // Down and up the columns: at every sampled row, the vertical distance
        // to the nearest inside and outside point of each column.
        std::vector<int32_t> vertIn(static_cast<size_t>(m) * W), vertOut(static_cast<size_t>(m) * W);
        std::vector<int32_t> lastIn(W, -kNone), lastOut(W, -kNone);
        int j = 0;
        for (int y = 0; y < H && j < m; ++y) {
            TrackColumns(grid.data() + int64_t(y) * W, W, y, lastIn.data(), lastOut.data());
            if (y == sampleY[j]) {
                int32_t* pIn = vertIn.data() + int64_t(j) * W;
                int32_t* pOut = vertOut.data() + int64_t(j) * W;
                for (int x = 0; x < W; ++x) {
                    pIn[x] = std::min(y - lastIn[x], kNone);
                    pOut[x] = std::min(y - lastOut[x], kNone);
                }
                ++j;
            }
        }
        std::fill(lastIn.begin(), lastIn.end(), H + kNone);
        std::fill(lastOut.begin(), lastOut.end(), H + kNone);
        j = m - 1;
        for (int y = H - 1; y >= 0 && j >= 0; --y) {
            TrackColumns(grid.data() + int64_t(y) * W, W, y, lastIn.data(), lastOut.data());
            if (y == sampleY[j]) {
                int32_t* pIn = vertIn.data() + int64_t(j) * W;
                int32_t* pOut = vertOut.data() + int64_t(j) * W;
                for (int x = 0; x < W; ++x) {
                    pIn[x] = std::min(pIn[x], std::min(lastIn[x] - y, kNone));
                    pOut[x] = std::min(pOut[x], std::min(lastOut[x] - y, kNone));
                }
                --j;
            }
        }

        // Along each sampled row: the exact squared distance to the nearest
        // point of the other kind, limited to the window's r^2.
        const int64_t r = Window();
        const int64_t r2 = r * r;
        Envelope envelope(W);
        std::vector<int64_t> toIn(n), toOut(n);
        for (j = 0; j < m; ++j) {
            const uint8_t* pGridRow = grid.data() + int64_t(sampleY[j]) * W;
            int iInside = 0;
            for (int i = 0; i < n; ++i) iInside += pGridRow[sampleX[i]] != 0;
            // Outside samples need the nearest inside point, inside ones the
            // nearest outside point.
            if (iInside < n) envelope.Evaluate(vertIn.data() + int64_t(j) * W, W, sampleX.data(), n, r, toIn.data());
            if (iInside > 0) envelope.Evaluate(vertOut.data() + int64_t(j) * W, W, sampleX.data(), n, r, toOut.data());
            unsigned char* pDest = pDestination + int64_t(j) * iDestinationStride;
            for (int i = 0; i < n; ++i) {
                const bool bInside = pGridRow[sampleX[i]] != 0;
                const int64_t best = std::min(r2, bInside ? toOut[i] : toIn[i]);
                pDest[i] = static_cast<unsigned char>(distanceToUChar(SignedDistance(best, bInside)));
            }
        }
    } catch (const std::bad_alloc&) {
        MVRPrintln("MVRDistanceFieldGenerator : no memory for a %d x %d grid", W, H);
    }
}
