#pragma once

#include "foundation/MVRColor.h"
#include "foundation/MVRGeometry.h"
#include "foundation/MVRSingleton.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRRendererType.h"
#include "graphics/MVRViewPort.h"

class MVRConstantBuffer;
class MVRDepthStencilTarget;
class MVRImage;
class MVRMesh;
class MVRPrimaryTarget;
class MVRRenderTarget;
class MVRScreenMode;
class MVRShaderEffect;
class MVRTexture;

// Bits of Clear.
enum : int {
    MVR_CLEAR_COLOR = 1,
    MVR_CLEAR_DEPTH = 2,
};

// The abstract graphics device: the one object through which everything
// draws. A process-wide singleton; the backend implements every drawing
// operation. The device owns the built-in render states and the four built-in
// variants of the base effect; its constructor creates the shader-constant
// registry and the global shader constants.
class MVRGraphicsSubSystem : public MVRSingleton<MVRGraphicsSubSystem> {
public:
    MVRGraphicsSubSystem();
    ~MVRGraphicsSubSystem() override;

    MVRGraphicsSubSystem(const MVRGraphicsSubSystem&) = delete;
    MVRGraphicsSubSystem& operator=(const MVRGraphicsSubSystem&) = delete;

    // Forwards to the global shader constants.
    virtual void RefreshCommonShaderConstants();
    virtual void InitGraphics(MVRScreenMode& mode) = 0;
    virtual void ShutDownGraphics() = 0;
    virtual void ReadBackBufferPixel(int iX, int iY, unsigned char* pResult) = 0;
    virtual void SetStreamOutput(MVRMesh* pMesh) = 0;
    virtual void GetViewPort(MVRViewPort* pViewPort) = 0;
    virtual void SwapBuffers() = 0;
    // iBits: MVR_CLEAR_COLOR and/or MVR_CLEAR_DEPTH.
    virtual void Clear(int iBits) = 0;
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void RestoreToPrimaryTarget() = 0;
    virtual void SetRenderTarget(MVRRenderTarget* pTarget, int iTargetIndex) = 0;
    virtual void StallUntilGPUIsIdle() = 0;
    virtual void SetViewport(const MVRViewPort& viewPort) = 0;
    // Pixels from the top-left corner.
    virtual void SetScissorRect(int iLeft, int iTop, int iRight, int iBottom) = 0;
    virtual void SetMultipleViewports(int iCount, MVRViewPort* pViewPorts) = 0;
    virtual void SetRenderTargets(int iCount, MVRRenderTarget** ppTargets,
                                  MVRDepthStencilTarget* pDepthTarget, int iArg) = 0;
    virtual void SetRasterizerState(MVRRasterizerState& state) = 0;
    virtual void SetDepthStencilState(MVRDepthStencilState& state) = 0;
    virtual void SetBlendState(MVRBlendState& state, const float* pBlendFactors, int iSampleMask) = 0;
    virtual void ResetSamplers() = 0;
    virtual void SetConstantBuffer(MVRConstantBuffer& buffer, int iArg0, int iArg1) = 0;
    virtual void CopyBackBufferToTexture(MVRTexture& texture) = 0;
    virtual void CopyDepthBufferToTexture(MVRTexture& texture) = 0;
    virtual void CopyBackBufferToImage(MVRImage& image) = 0;
    virtual bool TryBeginCritical();
    virtual void BeginCritical();
    virtual void EndCritical();
    virtual void AcquireThreadOwnership() = 0;
    virtual void ReleaseThreadOwnership() = 0;
    // Switches dithering of the colour output on or off and answers whether
    // it was on (exact colours, such as selection ids, are drawn without).
    // A device without dithering does nothing and answers false.
    virtual bool SetDithering(bool) { return false; }
    // Whether the world-view matrix in force mirrors space (a negative
    // determinant): a mirror turns every triangle's winding on the screen
    // over, so the device takes the opposite winding as the front faces of
    // the rasterizer state in force, and culling keeps the same faces of a
    // mesh in a mirrored world as in the plain one. Called by
    // MVRGlobalShaderConstants whenever it refreshes the matrices.
    virtual void SetMirroredWinding(bool) {}

    // Start-up after construction: the engine callbacks' OnInitGraphics,
    // shader utilities, built-in states, the texture, effect, lighting and
    // model managers, the four built-in effects, immediate and debug drawing.
    void PostConstruct();
    // PostConstruct, then InitGraphics when the mode has a width and height.
    void Initialize(MVRScreenMode& mode);
    // ShutDownGraphics, then PreDestruct.
    void ShutDown();
    // Releases what PostConstruct made, in reverse; a second run releases nothing.
    void PreDestruct();

    // Creates the built-in states through the graphics factory and applies
    // state 0 of the rasterizer, depth-stencil and blend groups.
    void CreateStates();
    // Deletes the platform object of every built-in state; the handles stay.
    void DestroyStates();

    // The primary target is not owned.
    void SetPrimaryTarget(MVRPrimaryTarget* pTarget) { m_pPrimaryTarget = pTarget; }
    MVRPrimaryTarget* GetPrimaryTarget() const { return m_pPrimaryTarget; }

    void InitializeShaderConstants() {}
    void ShutDownShaderConstants() {}

    // 2D mode on the primary target; silent no-ops without one.
    void Begin2DMode();
    void Begin2DMode(int iWidth, int iHeight, bool bScaleToVirtualScreen);
    void End2DMode();
    // 2D mode bracketed by the text system (called also without a primary target).
    void Begin2D();
    void End2D();

    MVRColor4 m_ClearColor;
    MVRPrimaryTarget* m_pPrimaryTarget;
    eMVRRendererType m_RendererType;
    bool m_bPointSpritesSupported;
    bool m_b32BitIndicesSupported;
    bool m_bFloatTexturesSupported;
    bool m_bVertexTexturesSupported;
    bool m_bConstantBuffersSupported;
    bool m_bInstancingSupported;
    bool m_bStandardDerivativesSupported;
    bool m_bBackBufferReadback;
    int m_iMaxTextureSize;   // the largest texture side the device takes; 0 when not known
    MVRShaderEffect* m_pActiveEffect;               // not owned; an effect clears it when it goes
    MVRShaderEffect* m_pDefaultEffect;              // "supershader.fx", flags 0
    MVRShaderEffect* m_pVertexColorEffect;          // flags 0x20000
    MVRShaderEffect* m_pVertexColorTexturedEffect;  // flags 0x60000
    MVRShaderEffect* m_pTexturedEffect;             // flags 0x40000
    MVRRasterizerState m_RasterizerStates[MVR_BUILTIN_RASTERIZER_STATES];
    MVRDepthStencilState m_DepthStencilStates[MVR_BUILTIN_DEPTHSTENCIL_STATES];
    MVRBlendState m_BlendStates[MVR_BUILTIN_BLEND_STATES];
    MVRSamplerState m_SamplerStates[MVR_BUILTIN_SAMPLER_STATES];
    // The view frustum the lighting manager rebuilds each frame and tests
    // point lights against.
    MVRFrustum m_ViewFrustum;
};
