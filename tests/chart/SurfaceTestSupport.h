// What the surface tests share: a top-down view of the chart's XZ plane
// (screen x = x, screen y = z, depth from -y), a red-to-blue palette, height
// maps bound the way the grid series binds them, and readers of GPU meshes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ChartDrawTestSupport.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/MVRTexture.h"

namespace mvrtest {

class SurfaceDrawTest : public ChartDrawTest {
protected:
    using D = PLXImmediateDraw;

    void StartSurfaces(Caps caps) {
        StartToolkit(caps);
        ViewFromAbove();
        std::vector<MVRGradientStop> stops(2);
        stops[0].m_vColor = MVRVector4(1.0f, 0.0f, 0.0f, 1.0f);
        stops[0].m_fOffset = 0.0f;
        stops[1].m_vColor = MVRVector4(0.0f, 0.0f, 1.0f, 1.0f);
        stops[1].m_fOffset = 1.0f;
        m_pPalette = D::CreateGradientTexture(256, stops);
        if (m_pPalette && D::GetClampSampler()) m_pPalette->SetSamplerState(*D::GetClampSampler());
        Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(m_pPalette);
        D::BeginScene();
    }

    void StopSurfaces() {
        D::EndScene();
        Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(nullptr);
        D::SetHeightmapTexture(nullptr);
        delete m_pHeights;
        m_pHeights = nullptr;
        delete m_pPalette;
        m_pPalette = nullptr;
        StopToolkit();
    }

    void SetWorld(const MVRMatrix4& m) {
        Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = m;
        m_pDevice->RefreshCommonShaderConstants();
    }
    // Screen x = x, screen y = z, depth -y.
    void ViewFromAbove() { SetWorld(MVRMatrix4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1)); }
    // Screen x = x, screen y = y, looking along +z (the -Z border nearest).
    void ViewFromSide() { SetWorld(MVRMatrix4::Identity); }

    // A w × h height map bound as the grid series binds it, with the
    // palette's range 0..fMax.
    void BindHeights(int w, int h, std::vector<float> heights, float fMax) {
        D::SetHeightmapTexture(nullptr);
        delete m_pHeights;
        m_Heights = std::move(heights);
        m_pHeights = D::CreateHeightmapTexture(static_cast<unsigned>(w), static_cast<unsigned>(h), m_Heights.data(),
                                               m_vPacked);
        D::SetHeightmapTexture(m_pHeights);
        D::SetPackedFloatParams(m_vPacked);
        D::SetHeightmapOffsetsTexture(nullptr);
        D::SetTextureDimensions(w, h);
        D::SetGradientYMinMax(0.0f, fMax);
    }

    bool VertexTextures() const { return m_pDevice->m_bVertexTexturesSupported; }

    MVRTexture* m_pPalette = nullptr;
    MVRTexture* m_pHeights = nullptr;
    std::vector<float> m_Heights;
    MVRVector4 m_vPacked;
};

// The indices of a GPU mesh (its CPU copy), widened.
inline std::vector<uint32_t> IndicesOf(MVRIndexedMesh& mesh) {
    MVRPlatformIndexBuffer& b = *mesh.m_pIndexBuffer;
    const void* p = b.Lock(MVR_LOCK_READ_ONLY);
    std::vector<uint32_t> out;
    for (uint32_t i = 0; p && i < b.m_uiIndexCount; ++i)
        out.push_back(mesh.m_IndexType == MVR_DATA_TYPE_UINT16 ? static_cast<const uint16_t*>(p)[i]
                                                               : static_cast<const uint32_t*>(p)[i]);
    b.Unlock();
    return out;
}

inline unsigned VertexCountOf(MVRMesh& mesh) { return mesh.GetVertexBuffer()->m_uiVertexCount; }

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

}  // namespace mvrtest
