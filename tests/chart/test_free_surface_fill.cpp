// The free surface's vertices, normals and indices, bit for bit, against the
// straightforward per-cell and per-vertex formulas: every cell's two
// triangles (C, A, B) and (D, C, B) kept when their squared edges all exceed
// 1e-5, face normals (b − c) × (b − a) scaled by 1 / sqrt of their squared
// length (0 for a zero length), vertex normals the same scaling of the sum of
// the up to six face normals around the vertex in a fixed order. Grids of
// every width over a vector block and its tails, with edge coordinates:
// signed zeros, NaN, infinities, the largest and smallest floats, denormals,
// powers of two and coincident vertices; one band of 16-bit indices, 32-bit
// indices, and bands of rows past 65,536 vertices; in eight-wide lanes
// (where the processor has them) and four-wide ones.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "SurfaceTestSupport.h"
#include "chart/draw/PLXFreeSurfaceMesh.h"

using namespace mvrtest;

namespace {

struct Vertex {
    float p[4], n[4], t[4];
};

struct Reference {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;     // vertex numbers of the whole grid
    std::vector<uint32_t> rowStarts;   // first index of each row of cells, then the count
};

float Distance2(const float* X, const float* Y, const float* Z, size_t a, size_t b) {
    const float dx = X[a] - X[b], dy = Y[a] - Y[b], dz = Z[a] - Z[b];
    return dx * dx + dy * dy + dz * dz;
}

void FaceNormal(const float* X, const float* Y, const float* Z, size_t a, size_t b, size_t c, float* n) {
    const float ux = X[b] - X[c], uy = Y[b] - Y[c], uz = Z[b] - Z[c];
    const float vx = X[b] - X[a], vy = Y[b] - Y[a], vz = Z[b] - Z[a];
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float l2 = nx * nx + ny * ny + nz * nz;
    const float inv = l2 > 0.0f ? 1.0f / std::sqrt(l2) : 0.0f;
    n[0] = nx * inv;
    n[1] = ny * inv;
    n[2] = nz * inv;
}

Reference Expected(int iWidth, int iHeight, const float* X, const float* Y, const float* Z) {
    const size_t w = static_cast<size_t>(iWidth), h = static_cast<size_t>(iHeight);
    Reference r;
    // faces[cell][triangle][axis]; present[cell][triangle]
    std::vector<float> faces((w - 1) * (h - 1) * 6, 0.0f);
    std::vector<bool> present((w - 1) * (h - 1) * 2, false);
    for (size_t row = 0; row + 1 < h; ++row) {
        r.rowStarts.push_back(static_cast<uint32_t>(r.indices.size()));
        for (size_t col = 0; col + 1 < w; ++col) {
            const size_t A = row * w + col, B = A + 1, C = A + w, D = C + 1, cell = row * (w - 1) + col;
            const float ab = Distance2(X, Y, Z, A, B), ac = Distance2(X, Y, Z, A, C), bd = Distance2(X, Y, Z, B, D);
            const float bc = Distance2(X, Y, Z, B, C), cd = Distance2(X, Y, Z, C, D);
            if (bc > 1e-5f && ab > 1e-5f && ac > 1e-5f) {
                r.indices.insert(r.indices.end(), {uint32_t(C), uint32_t(A), uint32_t(B)});
                FaceNormal(X, Y, Z, C, A, B, &faces[cell * 6]);
                present[cell * 2] = true;
            }
            if (cd > 1e-5f && bc > 1e-5f && bd > 1e-5f) {
                r.indices.insert(r.indices.end(), {uint32_t(D), uint32_t(C), uint32_t(B)});
                FaceNormal(X, Y, Z, D, C, B, &faces[cell * 6 + 3]);
                present[cell * 2 + 1] = true;
            }
        }
    }
    r.rowStarts.push_back(static_cast<uint32_t>(r.indices.size()));
    for (size_t row = 0; row < h; ++row)
        for (size_t col = 0; col < w; ++col) {
            // Vertex (col, row) is A of cell (col, row), B of both triangles
            // of (col − 1, row), C of both of (col, row − 1), D of (col − 1, row − 1).
            float s[3] = {0.0f, 0.0f, 0.0f};
            auto add = [&](size_t c, size_t rr, int t) {
                const size_t slot = (rr * (w - 1) + c) * 2 + static_cast<size_t>(t);
                if (!present[slot]) return;
                for (int k = 0; k < 3; ++k) s[k] += faces[slot * 3 + static_cast<size_t>(k)];
            };
            if (row + 1 < h && col + 1 < w) add(col, row, 0);
            if (row + 1 < h && col > 0) {
                add(col - 1, row, 0);
                add(col - 1, row, 1);
            }
            if (row > 0 && col + 1 < w) {
                add(col, row - 1, 0);
                add(col, row - 1, 1);
            }
            if (row > 0 && col > 0) add(col - 1, row - 1, 1);
            const float l2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
            const float inv = l2 > 0.0f ? 1.0f / std::sqrt(l2) : 0.0f;
            const size_t i = row * w + col;
            Vertex v = {{X[i], Y[i], Z[i], 1.0f},
                        {s[0] * inv, s[1] * inv, s[2] * inv, 0.0f},
                        {static_cast<float>(col) * (1.0f / static_cast<float>(w - 1)),
                         static_cast<float>(row) * (1.0f / static_cast<float>(h - 1)), 0.0f, 0.0f}};
            r.vertices.push_back(v);
        }
    return r;
}

const float kEdges[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), FLT_MAX, -FLT_MAX, FLT_MIN,
                        std::numeric_limits<float>::denorm_min(), 1e-20f, 0x1p-3f, 0x1p20f, -0x1p-10f, 1.0f};

// A wavy sheet with edge values and coincident neighbours sprinkled in.
void MakeGrid(int w, int h, unsigned seed, double fEdgeShare, std::vector<float>& X, std::vector<float>& Y,
              std::vector<float>& Z) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<size_t> pick(0, sizeof(kEdges) / sizeof(kEdges[0]) - 1);
    const size_t n = static_cast<size_t>(w) * h;
    X.resize(n);
    Y.resize(n);
    Z.resize(n);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const size_t k = static_cast<size_t>(j) * w + i;
            X[k] = static_cast<float>(i) + jitter(random);
            Y[k] = std::sin(0.7f * i) * std::cos(0.3f * j) + jitter(random);
            Z[k] = static_cast<float>(j) + jitter(random);
            const double c = chance(random);
            if (c < fEdgeShare) {
                std::vector<float>* axes[3] = {&X, &Y, &Z};
                (*axes[pick(random) % 3])[k] = kEdges[pick(random)];
            } else if (c < 2 * fEdgeShare && k > 0) {   // coincident with the vertex before
                X[k] = X[k - 1] + (c < 1.5 * fEdgeShare ? 1e-4f : 0.0f);
                Y[k] = Y[k - 1];
                Z[k] = Z[k - 1];
            }
        }
}

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Every band's vertices and indices against the reference's rows.
void ExpectMeshIsReference(PLXFreeSurfaceMesh& mesh, const Reference& r, int w, int h, const char* pWhat) {
    ASSERT_FALSE(mesh.m_Bands.empty()) << pWhat;
    const uint32_t uiRowsPerBand =
        mesh.m_Bands.size() == 1 ? static_cast<uint32_t>(h) : 65536u / static_cast<uint32_t>(w);
    uint32_t uiFirst = 0;
    for (size_t k = 0; k < mesh.m_Bands.size(); ++k, uiFirst += uiRowsPerBand - 1) {
        const uint32_t uiLast = std::min(uiFirst + uiRowsPerBand - 1, static_cast<uint32_t>(h) - 1);
        MVRIndexedMesh& band = *mesh.m_Bands[k];
        const uint32_t uiFirstVertex = uiFirst * static_cast<uint32_t>(w);
        ASSERT_EQ(VertexCountOf(band), (uiLast - uiFirst + 1) * static_cast<uint32_t>(w)) << pWhat << " band " << k;
        int iMismatches = 0;
        for (unsigned i = 0; i < VertexCountOf(band) && iMismatches < 5; ++i) {
            const Vertex got = MeshVertexOf<Vertex>(band, i);
            const Vertex& want = r.vertices[uiFirstVertex + i];
            for (int f = 0; f < 12; ++f) {
                const float g = (&got.p[0])[f], e = (&want.p[0])[f];
                // Which operand's NaN an operation passes on, and so its
                // sign, is the compiler's choice: any NaN matches any NaN.
                if (Bits(g) != Bits(e) && !(std::isnan(g) && std::isnan(e))) {
                    ADD_FAILURE() << pWhat << " band " << k << " vertex " << i << " float " << f << ": " << g
                                  << " instead of " << e;
                    ++iMismatches;
                    break;
                }
            }
        }
        std::vector<uint32_t> want(r.indices.begin() + r.rowStarts[uiFirst], r.indices.begin() + r.rowStarts[uiLast]);
        for (uint32_t& i : want) i -= uiFirstVertex;
        EXPECT_EQ(IndicesOf(band), want) << pWhat << " band " << k;
    }
}

class FreeSurfaceFill : public SurfaceDrawTest {
protected:
    void SetUp() override { StartSurfaces(Caps::ES3); }
    void TearDown() override {
        m_pDevice->m_b32BitIndicesSupported = false;
        PLXFreeSurfaceMesh::ms_bWideLanes = true;
        StopSurfaces();
    }
};

TEST_F(FreeSurfaceFill, VerticesNormalsAndIndicesAreTheFormulasBits) {
    for (int combination = 0; combination < 4; ++combination) {
        const bool b32 = (combination & 1) != 0, bWide = (combination & 2) != 0;
        m_pDevice->m_b32BitIndicesSupported = b32;
        PLXFreeSurfaceMesh::ms_bWideLanes = bWide;
        for (int w = 2; w <= 21; ++w)
            for (int h : {2, 3, 6}) {
                for (double share : {0.0, 0.08, 0.4}) {
                    std::vector<float> X, Y, Z;
                    MakeGrid(w, h, static_cast<unsigned>(w * 131 + h * 7) + static_cast<unsigned>(share * 100), share,
                             X, Y, Z);
                    PLXFreeSurfaceMesh mesh(w, h, nullptr);
                    mesh.FillMesh(X.data(), Y.data(), Z.data());
                    const std::string what = std::to_string(w) + " x " + std::to_string(h) + (b32 ? " 32-bit" : "") +
                                             (bWide ? " wide lanes" : " narrow lanes") + " edge share " +
                                             std::to_string(share);
                    ExpectMeshIsReference(mesh, Expected(w, h, X.data(), Y.data(), Z.data()), w, h, what.c_str());
                    // A refill of the same shape with other values.
                    MakeGrid(w, h, 99u + static_cast<unsigned>(w), share, X, Y, Z);
                    mesh.FillMesh(X.data(), Y.data(), Z.data());
                    ExpectMeshIsReference(mesh, Expected(w, h, X.data(), Y.data(), Z.data()), w, h,
                                          (what + " refilled").c_str());
                }
            }
    }
}

TEST_F(FreeSurfaceFill, BandsPast16BitIndicesAreTheFormulasBits) {
    const int w = 301, h = 230;   // 69,230 vertices: two bands of 217 and 14 rows
    std::vector<float> X, Y, Z;
    MakeGrid(w, h, 7u, 0.01, X, Y, Z);
    const Reference want = Expected(w, h, X.data(), Y.data(), Z.data());
    for (bool bWide : {true, false}) {
        PLXFreeSurfaceMesh::ms_bWideLanes = bWide;
        PLXFreeSurfaceMesh mesh(w, h, nullptr);
        mesh.FillMesh(X.data(), Y.data(), Z.data());
        EXPECT_EQ(mesh.m_Bands.size(), 2u);
        ExpectMeshIsReference(mesh, want, w, h, bWide ? "banded, wide lanes" : "banded, narrow lanes");
    }
}

}  // namespace
