/*
 * Implements the device parts that need no backend: the lifetime of the constant registry and
 * global constants, the built-in render states, and 2D mode, which is forwarded to the primary
 * target. The constants live from constructor to destructor. The states come later, through
 * CreateStates, because it calls pure virtual setters that work only once the backend object is
 * complete.
 */
#include "graphics/MVRGraphicsSubSystem.h"

#include "engine/MVRText.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderConstant.h"

MVRGraphicsSubSystem::MVRGraphicsSubSystem()
    : m_ClearColor(0.0f, 0.0f, 0.0f, 0.0f),
      m_pPrimaryTarget(nullptr),
      m_RendererType(MVR_RENDERER_TYPE_UNDEFINED),
      m_bPointSpritesSupported(false),
      m_b32BitIndicesSupported(false),
      m_bFloatTexturesSupported(false),
      m_bVertexTexturesSupported(false),
      m_bConstantBuffersSupported(false),
      m_bInstancingSupported(false),
      m_bStandardDerivativesSupported(false),
      m_bBackBufferReadback(false),
      m_iMaxTextureSize(0),
      m_pActiveEffect(nullptr),
      m_pDefaultEffect(nullptr),
      m_pVertexColorEffect(nullptr),
      m_pVertexColorTexturedEffect(nullptr),
      m_pTexturedEffect(nullptr) {
    // The registry goes first, because the global constants bind their names in it while being
    // constructed. Both are reached through their singleton pointers afterwards, so the results of
    // new are not kept.
    new MVRShaderConstantsManager();
    new MVRGlobalShaderConstants();
}

MVRGraphicsSubSystem::~MVRGraphicsSubSystem() {
    // The reverse of construction: the constants go while their registry still exists.
    MVRDeleteAndClear(MVRGlobalShaderConstants::ms_Singleton);
    MVRDeleteAndClear(MVRShaderConstantsManager::ms_Singleton);
    // The state handles release the platform objects they still hold.
}

void MVRGraphicsSubSystem::RefreshCommonShaderConstants() {
    MVRGlobalShaderConstants::ms_Singleton->RefreshCommonShaderConstants();
}

// The base takes no lock, so the attempt succeeds at once and the two calls below have nothing to
// do.
bool MVRGraphicsSubSystem::TryBeginCritical() { return true; }

void MVRGraphicsSubSystem::BeginCritical() {}

void MVRGraphicsSubSystem::EndCritical() {}

// Each group but the samplers edits one descriptor step by step, so a state inherits every field
// not set again. Moving or inserting a step changes the states after it.
void MVRGraphicsSubSystem::CreateStates() {
    // Rasterizer states, made in the order 0, 1, 3, 2 from one descriptor.
    MVRRasterizerDescriptor raster;
    raster.FillMode = MVR_FILL_SOLID;
    raster.CullMode = MVR_CULL_BACK;
    m_RasterizerStates[0].Create(raster);
    raster.CullMode = MVR_CULL_FRONT;
    m_RasterizerStates[1].Create(raster);
    raster.FillMode = MVR_FILL_WIREFRAME;
    raster.CullMode = MVR_CULL_NONE;
    m_RasterizerStates[3].Create(raster);
    // Culling stays off from the wireframe state, so state 2 is solid and shows both sides.
    raster.FillMode = MVR_FILL_SOLID;
    m_RasterizerStates[2].Create(raster);
    SetRasterizerState(m_RasterizerStates[0]);

    // Depth-stencil states; slot 3 stays empty.
    MVRDepthStencilDescriptor depth;
    // States 0 and 1 are created from the same untouched defaults.
    m_DepthStencilStates[0].Create(depth);
    m_DepthStencilStates[1].Create(depth);
    // State 2 passes only fragments whose depth equals the stored one, and leaves the depth buffer
    // as it is.
    depth.DepthWriteMask = MVR_DEPTH_WRITE_MASK_ZERO;
    depth.DepthFunc = MVR_COMPARISON_EQUAL;
    m_DepthStencilStates[2].Create(depth);
    depth.DepthEnable = false;
    depth.DepthWriteMask = MVR_DEPTH_WRITE_MASK_ALL;
    m_DepthStencilStates[4].Create(depth);
    // State 5 tests against the stored depth without writing; the comparison must be set again
    // because EQUAL is still in the descriptor.
    depth.DepthEnable = true;
    depth.DepthWriteMask = MVR_DEPTH_WRITE_MASK_ZERO;
    depth.DepthFunc = MVR_COMPARISON_LESS_EQUAL;
    m_DepthStencilStates[5].Create(depth);
    // The write mask is still zero from state 5, which sets state 6 apart from state 4.
    depth.DepthEnable = false;
    depth.DepthFunc = MVR_COMPARISON_ALWAYS;
    m_DepthStencilStates[6].Create(depth);
    SetDepthStencilState(m_DepthStencilStates[0]);

    // Blend states, made in the order 0, 1, 3, 2, 4, 5, 6, each step
    // continuing from the previous descriptor.
    MVRBlendDescriptor blend;
    MVRRenderTargetBlendDescriptor& t0 = blend.RenderTarget[0];
    m_BlendStates[0].Create(blend);
    t0.BlendEnable = true;
    m_BlendStates[1].Create(blend);
    // State 3 weights colour by source alpha and leaves the alpha channel's factors at their
    // defaults; state 2 then weights alpha the same way.
    t0.SrcBlend = MVR_BLEND_SRC_ALPHA;
    t0.DestBlend = MVR_BLEND_INV_SRC_ALPHA;
    m_BlendStates[3].Create(blend);
    t0.SrcBlendAlpha = MVR_BLEND_SRC_ALPHA;
    t0.DestBlendAlpha = MVR_BLEND_INV_SRC_ALPHA;
    m_BlendStates[2].Create(blend);
    // From here on only target 0 is written: targets 1 to 7 get an empty write mask, which needs
    // independent blending to count. States 4, 5 and 6 share this.
    blend.IndependentBlendEnable = true;
    for (int i = 1; i < 8; ++i) blend.RenderTarget[i].RenderTargetWriteMask = 0;
    m_BlendStates[4].Create(blend);
    t0.SrcBlend = MVR_BLEND_SRC_COLOR;
    t0.DestBlend = MVR_BLEND_INV_SRC_COLOR;
    m_BlendStates[5].Create(blend);
    // The destination keeps its full weight, so state 6 adds light instead of covering. The alpha
    // factors are still those of state 2.
    t0.SrcBlend = MVR_BLEND_SRC_ALPHA;
    t0.DestBlend = MVR_BLEND_ONE;
    m_BlendStates[6].Create(blend);
    // All 32 mask bits are set, so no sample is left out.
    SetBlendState(m_BlendStates[0], nullptr, static_cast<int>(0xFFFFFFFFu));

    // Sampler states, each from a fresh default descriptor.
    MVRSamplerDescriptor linearRepeat;
    linearRepeat.m_AddressModeU = linearRepeat.m_AddressModeV = linearRepeat.m_AddressModeW = MVR_ADDRESS_REPEAT;
    m_SamplerStates[0].Create(linearRepeat);
    MVRSamplerDescriptor point;
    point.m_MinFilter = point.m_MagFilter = point.m_MipFilter = MVR_FILTER_POINT;
    point.m_AddressModeU = point.m_AddressModeV = point.m_AddressModeW = MVR_ADDRESS_BORDER;
    point.m_BorderColor = MVRColor4(0.0f, 0.0f, 0.0f, 0.0f);
    m_SamplerStates[1].Create(point);
    MVRSamplerDescriptor compare;
    compare.m_CompareFunc = MVR_COMPARISON_LESS_EQUAL;
    m_SamplerStates[2].Create(compare);
}

// Depth-stencil slot 3 was never created, yet it is released with the rest, so Release has to
// accept an empty handle.
void MVRGraphicsSubSystem::DestroyStates() {
    for (MVRRasterizerState& s : m_RasterizerStates) s.Release();
    for (MVRDepthStencilState& s : m_DepthStencilStates) s.Release();
    for (MVRBlendState& s : m_BlendStates) s.Release();
    for (MVRSamplerState& s : m_SamplerStates) s.Release();
}

void MVRGraphicsSubSystem::Begin2DMode() {
    if (!m_pPrimaryTarget) return;
    // Uses the target's own size as the 2D area.
    m_pPrimaryTarget->Begin2DMode(m_pPrimaryTarget->m_iWidth, m_pPrimaryTarget->m_iHeight, true);
}

void MVRGraphicsSubSystem::Begin2DMode(int iWidth, int iHeight, bool bScaleToVirtualScreen) {
    if (!m_pPrimaryTarget) return;
    m_pPrimaryTarget->Begin2DMode(iWidth, iHeight, bScaleToVirtualScreen);
}

void MVRGraphicsSubSystem::End2DMode() {
    if (!m_pPrimaryTarget) return;
    m_pPrimaryTarget->End2DMode();
}

void MVRGraphicsSubSystem::Begin2D() {
    // The 2D mode is set before text begins, and End2D undoes the two in the opposite order.
    Begin2DMode();
    MVRText::Begin();
}

void MVRGraphicsSubSystem::End2D() {
    MVRText::End();
    End2DMode();
}
