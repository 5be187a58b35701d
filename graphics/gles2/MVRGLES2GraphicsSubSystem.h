#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MVRThread.h"
#include "graphics/MVRGraphicsSubSystem.h"

// What the device's construction would otherwise read from the driver. A
// test seam, not a setting: tests install it around NewGraphicsSubSystemGLES2
// so that an ES 3.2 driver can stand for an ES 2 one (or an emulator).
struct MVRGLES2ProbeOverride {
    int iMajorVersion = 0;                // GL_MAJOR_VERSION as an ES 2 context reports it: 0
    int iMinorVersion = 0;
    const char* pExtensions = nullptr;    // blank-separated; null keeps the driver's list
    int iMaxVertexTextureUnits = -1;      // negative keeps the driver's value
};

// The OpenGL ES device: the only backend of the graphics device. It probes the
// context once at construction and creates the OpenGL ES factory. It never
// owns the EGL surface or context: it draws into whatever framebuffer is bound
// when the first scene begins.
class MVRGLES2GraphicsSubSystem : public MVRGraphicsSubSystem {
public:
    MVRGLES2GraphicsSubSystem();
    ~MVRGLES2GraphicsSubSystem() override;

    // Whole-token, case-sensitive search of the context's extensions.
    bool IsExtensionSupported(const std::string& strName) const;
    void CreateMSAAResolveTargets(int, int, int) {}

    void InitGraphics(MVRScreenMode& mode) override;
    // Deletes the graphics factory.
    void ShutDownGraphics() override;
    void ReadBackBufferPixel(int iX, int iY, unsigned char* pResult) override;
    void SetStreamOutput(MVRMesh* pMesh) override;
    // The GL viewport in pixels from the top-left corner of the primary target.
    void GetViewPort(MVRViewPort* pViewPort) override;
    void SwapBuffers() override;
    void Clear(int iBits) override;
    // The first call records the framebuffer and viewport it finds.
    void BeginScene() override;
    void EndScene() override;
    void RestoreToPrimaryTarget() override;
    // Draws into the target's colour target (SetColorTarget); the index is ignored.
    void SetRenderTarget(MVRRenderTarget* pTarget, int iTargetIndex) override;
    // Binds the framebuffer of an OpenGL ES colour target and sets the viewport
    // to its size; anything else (null, a plain texture) changes nothing.
    void SetColorTarget(MVRPlatformTexture* pTarget);
    void StallUntilGPUIsIdle() override;
    void SetViewport(const MVRViewPort& viewPort) override;
    void SetScissorRect(int iLeft, int iTop, int iRight, int iBottom) override;
    void SetMultipleViewports(int iCount, MVRViewPort* pViewPorts) override;
    // With colour targets: draws into the first one (SetColorTarget). With
    // none: draws into the depth target's own framebuffer, the viewport at
    // its size; without a depth target nothing changes.
    void SetRenderTargets(int iCount, MVRRenderTarget** ppTargets, MVRDepthStencilTarget* pDepthTarget,
                          int iArg) override;
    // An empty state handle applies nothing.
    void SetRasterizerState(MVRRasterizerState& state) override;
    void SetDepthStencilState(MVRDepthStencilState& state) override;
    void SetBlendState(MVRBlendState& state, const float* pBlendFactors, int iSampleMask) override;
    void ResetSamplers() override;
    void SetConstantBuffer(MVRConstantBuffer& buffer, int iArg0, int iArg1) override;
    void CopyBackBufferToTexture(MVRTexture& texture) override;
    void CopyDepthBufferToTexture(MVRTexture& texture) override;
    // Reads width x height RGBA pixels from (0, 0) into an image that holds
    // 4 bytes per pixel; any other image is left alone.
    void CopyBackBufferToImage(MVRImage& image) override;
    bool TryBeginCritical() override;
    void BeginCritical() override;
    void EndCritical() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    // GL_DITHER.
    bool SetDithering(bool bEnabled) override;
    void SetMirroredWinding(bool bMirrored) override;

    // Test seam: the next constructions read these values instead of the
    // driver's (null restores the driver).
    static void SetProbeOverride(const MVRGLES2ProbeOverride* pOverride);

    int32_t m_iPrimaryFramebuffer;
    int32_t m_aiPrimaryViewport[4];
    std::vector<int32_t> m_CompressedTextureFormats;
    std::vector<std::string> m_Extensions;
    bool m_bFirstScene;

private:
    // The height the viewport and scissor rectangles are flipped with.
    int32_t FlipHeight() const;
    // glFrontFace from the rasterizer state's front winding and the mirror.
    void ApplyFrontFace();

    bool m_bFrontCounterClockwise = false;   // of the rasterizer state in force
    bool m_bMirroredWinding = false;         // of the world-view matrix in force
};

// The new OpenGL ES device (and its factory), probed on the current context.
MVRGraphicsSubSystem* NewGraphicsSubSystemGLES2();

// The context stays with the application's GL thread on Android: both do nothing.
void AcquireOpenGLContextInThread();
void ReleaseOpenGLContextFromThread();

// Taken only by the device's critical-section operations.
extern MVRCriticalSection g_OpenGLCriticalSection;
