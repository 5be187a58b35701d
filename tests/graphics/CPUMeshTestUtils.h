// Helpers of the CPU mesh tests: declarations of the usual layouts and float
// access to a mesh's vertices.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/MVRCPUMesh.h"
#include "support/MathTestUtils.h"

namespace mvrtest {

// Layout builder: position (3 floats) first, then the listed elements.
struct Layout {
    bool normal = false, uv = false, tangent = false, color = false;
};

inline MVRVertexDeclaration MakeDeclaration(const Layout& l) {
    MVRVertexDeclaration d;
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
    if (l.normal)
        d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    if (l.uv)
        d.AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    if (l.tangent)
        d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_TANGENT, 0);
    if (l.color)
        d.AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_COLOR, 0);
    return d;
}

// Float n of vertex i (n counts floats from the start of the vertex).
inline float FloatAt(const MVRCPUMesh& m, unsigned i, unsigned n) {
    float f;
    std::memcpy(&f, m.m_pVertexData + static_cast<size_t>(i) * m.m_uiStride + n * 4, 4);
    return f;
}

inline MVRVector3 V3(const MVRCPUMesh& m, unsigned i, unsigned firstFloat) {
    return MVRVector3(FloatAt(m, i, firstFloat), FloatAt(m, i, firstFloat + 1), FloatAt(m, i, firstFloat + 2));
}
inline MVRVector2 V2(const MVRCPUMesh& m, unsigned i, unsigned firstFloat) {
    return MVRVector2(FloatAt(m, i, firstFloat), FloatAt(m, i, firstFloat + 1));
}

// Float index of an element, from the declaration.
inline unsigned FloatOf(const MVRCPUMesh& m, eMVRDataUsage usage) {
    const int o = m.m_pVertexDeclaration->CalculateComponentsOffset(usage, 0);
    EXPECT_GE(o, 0);
    return static_cast<unsigned>(o) / 4;
}

inline void SetFloats(MVRCPUMesh& m, unsigned i, unsigned firstFloat, std::initializer_list<float> values) {
    unsigned n = firstFloat;
    for (float f : values) {
        std::memcpy(m.m_pVertexData + static_cast<size_t>(i) * m.m_uiStride + n * 4, &f, 4);
        ++n;
    }
}

inline MVRVector3 Sub(const MVRVector3& a, const MVRVector3& b) { return MVRVector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline MVRVector3 CrossOf(const MVRVector3& a, const MVRVector3& b) {
    return MVRVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float DotOf(const MVRVector3& a, const MVRVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace mvrtest
