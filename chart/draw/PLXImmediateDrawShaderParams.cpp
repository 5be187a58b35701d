// The setters of the surface, height-map and waterfall effects' named
// constants, and the forwards to the texture manager. Every write refreshes
// the constant in the active effect; nothing happens while the constants do
// not exist (before Init, after Shutdown).

#include "chart/draw/PLXImmediateDraw.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"

namespace {

void SetVector(MVRShaderConstant* pConstant, const MVRVector4& v) {
    if (pConstant) pConstant->Set(v);
}

// The texture takes the toolkit's point-clamp sampler (when there is one).
void TakePointClampSampler(MVRTexture* pTexture) {
    // The caller must pass a texture that is not null, since it is dereferenced as soon as a
    // sampler exists. A texture whose m_pPointer is null keeps its sampler setting.
    MVRSamplerState* pSampler = PLXImmediateDraw::GetPointClampSampler();
    if (pSampler != nullptr && pTexture->m_pPointer != nullptr) pTexture->SetSamplerState(*pSampler);
}

void SetIndexLikeTexture(MVRShaderConstant* pConstant, MVRTexture* pTexture) {
    if (pConstant == nullptr) return;
    if (pTexture != nullptr) {
        TakePointClampSampler(pTexture);
        pConstant->SetTexture(pTexture);
        return;
    }
    // Without a texture the constant gets one raw float zero instead of a SetTexture call with
    // null.
    const float fZero = 0.0f;
    pConstant->SetRaw(&fZero, sizeof fZero);
}

// Chooses how SetGradientParams and SetGridParams write: one block for the whole struct, or one
// vector constant per field. With no device the answer is false, which selects the separate
// vectors.
bool HasConstantBlocks() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice != nullptr && pDevice->m_bConstantBuffersSupported;
}

}  // namespace

void PLXImmediateDraw::SetHeightmapTexture(MVRTexture* pTexture) {
    if (m_pHeightMapTextureConstant == nullptr) return;
    if (pTexture != nullptr) TakePointClampSampler(pTexture);
    // A null texture is passed on as it is, unlike in SetHeightmapOffsetsTexture, which puts the
    // black texture in its place.
    m_pHeightMapTextureConstant->SetTexture(pTexture);
}

void PLXImmediateDraw::SetHeightmapOffsetsTexture(MVRTexture* pTexture) {
    if (m_pHeightMapOffsetsTextureConstant == nullptr) return;
    if (pTexture != nullptr) {
        TakePointClampSampler(pTexture);
    } else if (MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton) {
        // Black stands in for missing offsets. It is bound with the sampler it already has, and if
        // there is no texture manager either, null goes through to the constant.
        pTexture = pTextures->GetBlack();
    }
    m_pHeightMapOffsetsTextureConstant->SetTexture(pTexture);
}

void PLXImmediateDraw::SetIndexingTexture(MVRTexture* pTexture) { SetIndexLikeTexture(m_pIndexingTextureConstant, pTexture); }

void PLXImmediateDraw::SetCellInfoTexture(MVRTexture* pTexture) { SetIndexLikeTexture(m_pCellInfoTextureConstant, pTexture); }

void PLXImmediateDraw::SetTextureDimensions(int iWidth, int iHeight) {
    const float w = static_cast<float>(iWidth), h = static_cast<float>(iHeight);
    // Gives the centres of the first and last texels as texture coordinates. A 4 by 2 texture
    // yields (0.125, 0.25, 0.875, 0.75). Both sizes are divisors, so they must not be zero.
    SetVector(m_pTextureDimensionsInvConstant, MVRVector4(0.5f / w, 0.5f / h, 1.0f - 0.5f / w, 1.0f - 0.5f / h));
}

void PLXImmediateDraw::SetHeightmapMeshSize(float fWidth, float fDepth) {
    SetVector(m_pMeshSizeConstant, MVRVector4(fWidth, fDepth, 0.0f, 0.0f));
}

void PLXImmediateDraw::SetHeightmapOffsetScale(const MVRVector4& position, const MVRVector4& texCoord) {
    SetVector(m_pHeightMapScaleOffsetPosition, position);
    SetVector(m_pHeightMapScaleOffsetTexCoord, texCoord);
}

void PLXImmediateDraw::SetHeightmapHeightsScaleAndOffset(float fScale, float fOffset) {
    // The scale goes in x and the offset in y; z and w are padding.
    SetVector(m_pHeightMapScaleOffsetHeights, MVRVector4(fScale, fOffset, 0.0f, 0.0f));
}

void PLXImmediateDraw::SetPackedFloatParams(const MVRVector4& params) { SetVector(m_pPackedFloatParams, params); }

void PLXImmediateDraw::SetWorldXZOffsetSize(const MVRVector4& value) { SetVector(m_pWorldXZOffsetSize, value); }

void PLXImmediateDraw::SetLitAmbientColorConstant(const MVRVector3& rgb) {
    // Callers give just a colour; the fourth component is fixed at 1.
    SetVector(m_pLitAmbientColor, MVRVector4(rgb.x, rgb.y, rgb.z, 1.0f));
}

void PLXImmediateDraw::SetGradientParams(const PLXGradientParams& p) {
    if (HasConstantBlocks()) {
        // The struct is uploaded byte for byte, so its field order and padding must match the
        // block the shader declares. The separate vectors are not written on this path, even when
        // the block constant is null.
        if (m_pGradientMinMaxConstant) m_pGradientMinMaxConstant->SetRaw(&p, sizeof p);
        return;
    }
    SetVector(m_pGradientParamsYMinMax, p.m_vYMinMaxFactor);
    SetVector(m_pGradientParamsXMinMax, p.m_vXMinMaxFactor);
    SetVector(m_pGradientParamsZMinMax, p.m_vZMinMaxFactor);
}

void PLXImmediateDraw::SetGradientYMinMax(float fMin, float fMax) {
    // Fills all three axes, because the block path uploads the whole struct and would otherwise
    // send unset fields. Y gets its range with a factor of 1 in z, while X and Z are zero. For a
    // range of -2 to 8 the Y vector is (-2, 8, 1, 0).
    PLXGradientParams p;
    p.m_vYMinMaxFactor = MVRVector4(fMin, fMax, 1.0f, 0.0f);
    p.m_vXMinMaxFactor = MVRVector4(0.0f, 0.0f, 0.0f, 0.0f);
    p.m_vZMinMaxFactor = MVRVector4(0.0f, 0.0f, 0.0f, 0.0f);
    SetGradientParams(p);
}

// Follows the same two paths as SetGradientParams. A field added to PLXGridParams reaches the
// block through sizeof, but on the other path it needs its own constant and its own line below.
void PLXImmediateDraw::SetGridParams(const PLXGridParams& p) {
    if (HasConstantBlocks()) {
        if (m_pGridParams) m_pGridParams->SetRaw(&p, sizeof p);
        return;
    }
    SetVector(m_pGridParamsContourScale, p.m_vContourScale);
    SetVector(m_pGridParamsContourOffset, p.m_vContourOffset);
    SetVector(m_pGridParamsContourThickness, p.m_vContourThickness);
    SetVector(m_pGridParamsContourColorX, p.m_vContourColorX);
    SetVector(m_pGridParamsContourColorY, p.m_vContourColorY);
    SetVector(m_pGridParamsContourColorZ, p.m_vContourColorZ);
    SetVector(m_pGridParamsParams, p.m_vParams);
    SetVector(m_pGridParamsSurfaceNormal, p.m_vSurfaceNormal);
    SetVector(m_pGridParamsLighting, p.m_vLighting);
}

MVRTexture* PLXImmediateDraw::CreateHeightmapTexture(unsigned uiWidth, unsigned uiHeight, float* pHeights,
                                                     MVRVector4& rParams) {
    MVRTextureManager* p = MVRTextureManager::ms_Singleton;
    // Without a texture manager the result is null and rParams keeps the caller's values, so the
    // result has to be tested before rParams is used.
    return p ? p->CreateHeightmapTexture(uiWidth, uiHeight, pHeights, rParams) : nullptr;
}

MVRTexture* PLXImmediateDraw::CreateHeightmapOffsetsTexture(unsigned uiWidth, unsigned uiHeight, float* pOffsets) {
    MVRTextureManager* p = MVRTextureManager::ms_Singleton;
    return p ? p->CreateHeightmapOffsetsTexture(uiWidth, uiHeight, pOffsets) : nullptr;
}

bool PLXImmediateDraw::UpdateHeightmapTexture(MVRTexture* pTexture, float* pHeights, MVRVector4& rParams) {
    MVRTextureManager* p = MVRTextureManager::ms_Singleton;
    // False also covers the case of no texture manager; the texture and rParams are then
    // untouched.
    return p ? p->UpdateHeightmapTexture(pTexture, pHeights, rParams) : false;
}

bool PLXImmediateDraw::UpdateHeightmapOffsetTexture(MVRTexture* pTexture, float* pOffsets) {
    MVRTextureManager* p = MVRTextureManager::ms_Singleton;
    return p ? p->UpdateHeightmapOffsetTexture(pTexture, pOffsets) : false;
}

MVRTexture* PLXImmediateDraw::CreateGradientTexture(unsigned uiSize, const std::vector<MVRGradientStop>& stops) {
    MVRTextureManager* p = MVRTextureManager::ms_Singleton;
    // The stops are handed over as given; neither their order nor their number is checked here.
    return p ? p->CreateGradientTexture(uiSize, false, stops) : nullptr;
}
