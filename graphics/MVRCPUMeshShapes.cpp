// The shape builders of MVRCPUMesh: box, gem, sphere and cylinder. They append
// to the mesh and go through its virtual AddRect, CalcNormals and
// CalcTextureSpace, so that an indexed mesh gets indexed shapes.
//
// Angles: φ runs around the y axis from +z (φ = 0) towards +x, so the ring
// point at polar angle θ (0 at the top, +y) and radius r is
// (r·sin θ·sin φ, r·cos θ, r·sin θ·cos φ).

#include <cmath>

#include "graphics/MVRCPUMesh.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

MVRVector3 RingPoint(float fRadius, float fTheta, float fPhi) {
    const float fSinTheta = std::sin(fTheta);
    return MVRVector3(fRadius * fSinTheta * std::sin(fPhi), fRadius * std::cos(fTheta),
                      fRadius * fSinTheta * std::cos(fPhi));
}

}  // namespace

void MVRCPUMesh::CreateBox(float fWidth, float fHeight, float fDepth, bool bQuads) {
    Reserve(36);
    struct Face {
        float ax, ay, az;   // rotation
        float tx, ty, tz;   // translation
        float w, h;         // rectangle
    };
    const float w = fWidth, h = fHeight, d = fDepth;
    const float fHalfPi = kPi * 0.5f;
    const Face faces[6] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, d * 0.5f, w, h},           // +z
        {0.0f, kPi, 0.0f, 0.0f, 0.0f, -d * 0.5f, w, h},           // -z
        {0.0f, fHalfPi, 0.0f, w * 0.5f, 0.0f, 0.0f, d, h},        // +x
        {0.0f, -fHalfPi, 0.0f, -w * 0.5f, 0.0f, 0.0f, d, h},      // -x
        {fHalfPi, 0.0f, 0.0f, 0.0f, -h * 0.5f, 0.0f, w, d},       // -y
        {-fHalfPi, 0.0f, 0.0f, 0.0f, h * 0.5f, 0.0f, w, d},       // +y
    };
    for (const Face& f : faces) {
        MVRMatrix4 m = MVRMatrix4::Identity;
        if (f.ax != 0.0f || f.ay != 0.0f || f.az != 0.0f)
            m.Rotate(f.ax, f.ay, f.az);
        m.m[3][0] = f.tx;
        m.m[3][1] = f.ty;
        m.m[3][2] = f.tz;
        AddRect(m, f.w, f.h, bQuads, s_DefaultTextureOffsetScale, 0, nullptr);
    }
    CalcNormals(bQuads);
    CalcTextureSpace(bQuads);
}

void MVRCPUMesh::CreateSphere(float fRadius, int iSegments, int iRings, float fScaleX, float fScaleY,
                              float fScaleZ) {
    // Zero segments or rings would divide the angle steps by zero.
    if (iSegments < 1 || iRings < 1)
        return;
    const int iNormal = ElementOffset(MVR_DATA_USAGE_NORMAL);
    const int iUV = ElementOffset(MVR_DATA_USAGE_TEXCOORD);
    std::vector<float> scratch = MakeScratchVertex(3 * sizeof(float));
    const float fRings = static_cast<float>(iRings), fSegments = static_cast<float>(iSegments);
    // Two vertices per step, S + 1 steps per band: room made once.
    ReserveForAppend(static_cast<unsigned>(2u * static_cast<uint64_t>(iRings) * (static_cast<uint64_t>(iSegments) + 1u)));

    for (int i = 0; i < iRings; ++i) {
        const float aTheta[2] = {static_cast<float>(i) * kPi / fRings, static_cast<float>(i + 1) * kPi / fRings};
        const float aV[2] = {static_cast<float>(i) / fRings, static_cast<float>(i + 1) / fRings};
        for (int j = 0; j <= iSegments; ++j) {
            const float fPhi = static_cast<float>(j) * kTwoPi / fSegments;
            // Top, then bottom of the band: one triangle strip per band.
            for (int e = 0; e < 2; ++e) {
                const float fSinTheta = std::sin(aTheta[e]);
                const MVRVector3 p(fSinTheta * std::sin(fPhi) * fScaleX * fRadius,
                                   std::cos(aTheta[e]) * fScaleY * fRadius,
                                   fSinTheta * std::cos(fPhi) * fScaleZ * fRadius);
                PutFloats(scratch, 0, p.v, 3);
                if (iUV >= 0) {
                    const float uv[2] = {static_cast<float>(j) / fSegments, aV[e]};
                    PutFloats(scratch, iUV, uv, 2);
                }
                if (iNormal >= 0) {
                    const MVRVector3 n = p.Normalized();
                    PutFloats(scratch, iNormal, n.v, 3);
                }
                AppendReserved(scratch.data());
            }
        }
    }
    CalcTextureSpace(false);
}

void MVRCPUMesh::CreateCylinder(float fHeight, float fBottomRadius, float fTopRadius, int iSegments, bool bTopCap,
                                bool bBottomCap, bool bSides, const MVRVector3& axis) {
    Reserve(iSegments > 0 ? 4u * static_cast<unsigned>(iSegments) : 0u);
    const unsigned uiFirst = m_uiVertexCount;

    // The builder's layout: position at floats 0-2, texture coordinate at
    // floats 6-7; everything else stays zero, and the scratch covers the
    // whole stride.
    std::vector<float> scratch = MakeScratchVertex(8 * sizeof(float));
    float* pV = scratch.data();
    auto emit = [&](const MVRVector3& p, float u, float v) {
        pV[0] = p.x;
        pV[1] = p.y;
        pV[2] = p.z;
        pV[6] = u;
        pV[7] = v;
        AppendReserved(pV);
    };
    // Three vertices per cap and six for the sides, per segment: room made
    // once, from the capacity the reservation above left.
    if (iSegments >= 1)
        ReserveForAppend(static_cast<unsigned>(static_cast<uint64_t>(iSegments) *
                                               ((bTopCap ? 3u : 0u) + (bBottomCap ? 3u : 0u) + (bSides ? 6u : 0u))));

    const float fHalf = fHeight * 0.5f;
    if (iSegments >= 1) {
        const float fStep = kTwoPi / static_cast<float>(iSegments);
        for (int i = 0; i < iSegments; ++i) {
            const float fPhi0 = static_cast<float>(i) * fStep;
            const float fPhi1 = fPhi0 + fStep;
            const float s0 = std::sin(fPhi0), c0 = std::cos(fPhi0);
            const float s1 = std::sin(fPhi1), c1 = std::cos(fPhi1);
            const MVRVector3 t0(fTopRadius * s0, fHalf, fTopRadius * c0);
            const MVRVector3 t1(fTopRadius * s1, fHalf, fTopRadius * c1);
            const MVRVector3 b0(fBottomRadius * s0, -fHalf, fBottomRadius * c0);
            const MVRVector3 b1(fBottomRadius * s1, -fHalf, fBottomRadius * c1);
            if (bTopCap) {
                emit(MVRVector3(0.0f, fHalf, 0.0f), 0.5f, 0.5f);
                emit(t0, (s0 + 1.0f) * 0.5f, (c0 + 1.0f) * 0.5f);
                emit(t1, (s1 + 1.0f) * 0.5f, (c1 + 1.0f) * 0.5f);
            }
            if (bBottomCap) {
                // Divided by the top radius: a cone with a bottom radius of 0
                // keeps finite coordinates.
                emit(MVRVector3(0.0f, -fHalf, 0.0f), 0.5f, 0.5f);
                emit(b1, (b1.x / fTopRadius + 1.0f) * 0.5f, (b1.z / fTopRadius + 1.0f) * 0.5f);
                emit(b0, (b0.x / fTopRadius + 1.0f) * 0.5f, (b0.z / fTopRadius + 1.0f) * 0.5f);
            }
            if (bSides) {
                const float v0 = fPhi0 * kPi * 0.1f, v1 = fPhi1 * kPi * 0.1f;
                emit(t1, 0.0f, v1);
                emit(t0, 0.0f, v0);
                emit(b1, 1.0f, v1);
                emit(b0, 1.0f, v0);
                emit(b1, 1.0f, v1);
                emit(t0, 0.0f, v0);
            }
        }
    }

    const MVRVector3 up(0.0f, 1.0f, 0.0f);
    if (std::fabs(axis.x - up.x) >= 0.001f || std::fabs(axis.y - up.y) >= 0.001f ||
        std::fabs(axis.z - up.z) >= 0.001f) {
        // Rows (a × t, a, t): the local +y axis maps onto the axis (not
        // normalised), t perpendicular to it.
        MVRVector3 t;
        if (std::fabs(static_cast<double>(axis.z)) <= 0.707) {
            const float r = 1.0f / std::sqrt(axis.x * axis.x + axis.y * axis.y);
            t = MVRVector3(-axis.y * r, axis.x * r, 0.0f);
        } else {
            const float r = 1.0f / std::sqrt(axis.y * axis.y + axis.z * axis.z);
            t = MVRVector3(0.0f, -axis.z * r, axis.y * r);
        }
        MVRVector3 at;
        at.Cross(axis, t);
        MVRMatrix4 m = MVRMatrix4::Identity;
        m.GetLocalX() = at;
        m.GetLocalY() = axis;
        m.GetLocalZ() = t;
        for (unsigned v = uiFirst; v < m_uiVertexCount; ++v) WriteVector3(v, 0, m.TransformPoint(ReadVector3(v, 0)));
    }
    CalcNormals(false);
    CalcTextureSpace(false);
}

void MVRCPUMesh::CreateGem(float fRadius, std::vector<float>& bandWeights, int iSegments, bool bColorBands) {
    // Zero segments would divide the angle step by zero.
    if (iSegments < 1)
        return;
    const unsigned n = static_cast<unsigned>(bandWeights.size());
    Reserve((6u * static_cast<unsigned>(iSegments) + 6u) * (n + 1u));
    float fTotal = 0.0f;
    for (float w : bandWeights) fTotal += w;

    const int iNormal = ElementOffset(MVR_DATA_USAGE_NORMAL);
    const int iUV = ElementOffset(MVR_DATA_USAGE_TEXCOORD);
    const int iColor = ElementOffset(MVR_DATA_USAGE_COLOR);
    std::vector<float> a = MakeScratchVertex(3 * sizeof(float));
    std::vector<float> b = a, c = a;
    if (iColor >= 0) {
        const float start[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        PutFloats(a, iColor, start, 4);
    }
    auto setUV = [&](std::vector<float>& vtx, float u, float v) {
        if (iUV >= 0) {
            const float uv[2] = {u, v};
            PutFloats(vtx, iUV, uv, 2);
        }
    };
    auto appendBCA = [&](float u0, float v0, float u1, float v1, float u2, float v2) {
        setUV(b, u0, v0);
        setUV(c, u1, v1);
        setUV(a, u2, v2);
        AppendReserved(b.data());
        AppendReserved(c.data());
        AppendReserved(a.data());
    };
    // 6·((S + 1)·n − 1) vertices, within the reservation above.
    if (n > 0)
        ReserveForAppend(static_cast<unsigned>(6u * ((static_cast<uint64_t>(iSegments) + 1u) * n - 1u)));

    const float fSegments = static_cast<float>(iSegments);
    float fTheta0 = 0.0f;
    int k = 0;
    for (unsigned band = 0; band < n; ++band) {
        const float fTheta1 = fTheta0 + (bandWeights[band] / fTotal) * kPi;
        for (int i = 0; i <= iSegments; ++i) {
            const float fPhi = static_cast<float>(i) * kTwoPi / fSegments;
            const bool bFirst = band == 0 && i == 0;
            MVRVector3 p = RingPoint(fRadius, fTheta0, fPhi);
            PutFloats(a, 0, p.v, 3);
            if (iNormal >= 0) {
                const MVRVector3 nrm = p.Normalized();
                PutFloats(a, iNormal, nrm.v, 3);
            }
            if (bColorBands && iColor >= 0) {
                static const float kBands[3][4] = {
                    {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
                PutFloats(a, iColor, kBands[(k + i) % 3], 4);
            }
            if (!bFirst)
                appendBCA(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
            b = a;
            p = RingPoint(fRadius, fTheta1, fPhi);
            PutFloats(a, 0, p.v, 3);
            if (!bFirst)
                appendBCA(1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
            c = a;
        }
        k += iSegments + 1;
        fTheta0 = fTheta1;
    }
    CalcNormals(false);
    CalcTextureSpace(false);
}
