/*
 * Runs the engine's graphics device on a GL context that the application has made current.
 * Construction enters the context, makes the factory and turns what the driver reports into
 * capability flags. Between BeginScene and EndScene the state setters translate descriptors
 * through the lookup tables and pass them to the state cache, which outlives the device. The
 * engine counts rows from the top and GL from the bottom, so viewports and scissor boxes are
 * flipped by the primary target's height. The first BeginScene records the framebuffer and
 * viewport that RestoreToPrimaryTarget goes back to.
 */
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"

#include "foundation/MVRLog.h"
#include "foundation/MVRMemory.h"
#include "foundation/MVRString.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRTGAImage.h"
#include "graphics/MVRTexture.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Context.h"
#include "graphics/gles2/MVRGLES2GraphicsFactory.h"
#include "graphics/gles2/MVRGLES2StateCache.h"
#include "graphics/gles2/MVRGLES2Texture.h"
#include "graphics/gles2/MVRGLES2Util.h"

// Taken by BeginCritical and TryBeginCritical and given back by EndCritical; the drawing and state
// methods here do not take it themselves.
MVRCriticalSection g_OpenGLCriticalSection;

namespace {
const MVRGLES2ProbeOverride* s_pProbeOverride = nullptr;
}

// Keeps the pointer, not a copy, and only the constructor reads it: the object must live until the
// devices it is meant for are made. Null goes back to asking the driver.
void MVRGLES2GraphicsSubSystem::SetProbeOverride(const MVRGLES2ProbeOverride* pOverride) {
    s_pProbeOverride = pOverride;
}

// Does nothing, and neither does its counterpart below: the critical section keeps other threads
// out but does not make the context current on the calling thread.
void AcquireOpenGLContextInThread() {}

void ReleaseOpenGLContextFromThread() {}

MVRGraphicsSubSystem* NewGraphicsSubSystemGLES2() { return new MVRGLES2GraphicsSubSystem(); }

MVRGLES2GraphicsSubSystem::MVRGLES2GraphicsSubSystem()
    : m_iPrimaryFramebuffer(-1), m_aiPrimaryViewport{0, 0, 0, 0}, m_bFirstScene(true) {
    // Comes first so that the context's generation is settled before anything is made on it. The
    // application's context must be current on this thread.
    MVRGLES2EnterContext();
    // The pointer is not kept because the factory is reached, and later deleted, through
    // MVRGraphicsFactory::ms_Singleton.
    new MVRGLES2GraphicsFactory();
    MVRPrintln("GLES2 SubSystem successfully Initialized");
    // A new device may stand on a new context: nothing is known of it.
    MVRGLES2StateCache::EndScene();
    MVRGLES2StateCache::Invalidate();
    // GL starts with culling off. This follows the invalidation so that the cache cannot take an
    // earlier device's setting for this context's.
    MVRGLES2StateCache::SetCapability(GL_CULL_FACE, true);
    MVRGLES2Util::PrintGLString("Version", GL_VERSION);
    MVRGLES2Util::PrintGLString("Vendor", GL_VENDOR);
    MVRGLES2Util::PrintGLString("Extensions", GL_EXTENSIONS);

    GLint iFormatCount = 0;
    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &iFormatCount);
    if (iFormatCount > 0) {
        std::vector<GLint> formats(static_cast<size_t>(iFormatCount));
        glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
        for (GLint iFormat : formats) m_CompressedTextureFormats.push_back(iFormat);
    }

    const MVRGLES2ProbeOverride* pOverride = s_pProbeOverride;
    GLint iMaxVertexUnits = 0, iMaxCombinedUnits = 0;
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &iMaxVertexUnits);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &iMaxCombinedUnits);
    // A negative override keeps the driver's number, while 0 plays a device without vertex
    // textures.
    if (pOverride && pOverride->iMaxVertexTextureUnits >= 0) iMaxVertexUnits = pOverride->iMaxVertexTextureUnits;
    MVRPrintln("GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS = %d ", iMaxVertexUnits);
    MVRPrintln("GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS = %d", iMaxCombinedUnits);

    // An ES 2 context does not know these queries and leaves both at 0.
    GLint iMajor = 0, iMinor = 0;
    // An override replaces both numbers, even with 0, and the driver is not asked at all.
    if (pOverride) {
        iMajor = pOverride->iMajorVersion;
        iMinor = pOverride->iMinorVersion;
    } else {
        glGetIntegerv(GL_MAJOR_VERSION, &iMajor);
        glGetIntegerv(GL_MINOR_VERSION, &iMinor);
        // The failed queries of an ES 2 context leave an error behind.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    MVRPrintln("OpenGL ES Version : Major %d Minor %d", iMajor, iMinor);

    // An override without an extension list still gets the driver's own list.
    if (pOverride && pOverride->pExtensions) {
        MVRStringTools::SplitIntoTokens(pOverride->pExtensions, m_Extensions);
    } else {
        const GLubyte* pExtensions = glGetString(GL_EXTENSIONS);
        // glGetString answers null on failure, which becomes an empty list here.
        MVRStringTools::SplitIntoTokens(pExtensions ? reinterpret_cast<const char*>(pExtensions) : "",
                                        m_Extensions);
    }

    m_bPointSpritesSupported = false;
    m_b32BitIndicesSupported = false;
    m_bConstantBuffersSupported = false;
    // An ES 2 context left iMajor at 0 and gets false; ES 3.1 reports 3 and gets true.
    m_bInstancingSupported = iMajor > 2;
    // Derivatives are core in ES 3 and an extension in ES 2. Where they are absent, the hint below
    // would raise a GL error, hence the condition on it.
    const bool bDerivatives = iMajor > 2 || IsExtensionSupported("GL_OES_standard_derivatives");
    const bool bEmulator = IsExtensionSupported("ANDROID_EMU_gles_max_version_3_0");
    if (bDerivatives) glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT_OES, GL_NICEST);
    m_bVertexTexturesSupported = iMaxVertexUnits > 0;
    m_bStandardDerivativesSupported = bDerivatives;
    // A driver that lists the emulator token gets no float textures, even when it reports version
    // 3.
    m_bFloatTexturesSupported = iMajor > 2 && !bEmulator;
    m_bBackBufferReadback = true;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_iMaxTextureSize);
    // Set on an ES 3 context too, so effects transpose matrices themselves instead of leaving it
    // to GL.
    m_RendererType = MVR_RENDERER_TYPE_GLES2;
}

MVRGLES2GraphicsSubSystem::~MVRGLES2GraphicsSubSystem() {
    // The factory this device made is deleted by ShutDownGraphics; a device
    // destroyed without it does not leak the factory.
    MVRDeleteAndClear(MVRGraphicsFactory::ms_Singleton);
    m_Extensions.clear();
    m_CompressedTextureFormats.clear();
    // The cache is static and outlives this device, so it must not stay trusted for the next one.
    MVRGLES2StateCache::EndScene();
}

// Compares whole tokens: a text search for GL_OES_texture_float would also hit
// GL_OES_texture_float_linear.
bool MVRGLES2GraphicsSubSystem::IsExtensionSupported(const std::string& strName) const {
    for (const std::string& strToken : m_Extensions)
        if (strToken == strName) return true;
    return false;
}

int32_t MVRGLES2GraphicsSubSystem::FlipHeight() const {
    // Without a primary target both directions flip with 0, so that a
    // viewport set and read back again is the one given.
    return m_pPrimaryTarget ? m_pPrimaryTarget->m_iHeight : 0;
}

void MVRGLES2GraphicsSubSystem::InitGraphics(MVRScreenMode&) {}

void MVRGLES2GraphicsSubSystem::ShutDownGraphics() {
    // Clears the singleton as well, so the destructor's own delete finds nothing left.
    MVRDeleteAndClear(MVRGraphicsFactory::ms_Singleton);
    MVRPrintln("GLES2 SubSystem successfully ShutDown");
}

void MVRGLES2GraphicsSubSystem::ReadBackBufferPixel(int, int, unsigned char*) {}

void MVRGLES2GraphicsSubSystem::SetStreamOutput(MVRMesh*) {}

// Asks GL itself, so a viewport set by the application is reported too. The flip is the inverse of
// the one in SetViewport.
void MVRGLES2GraphicsSubSystem::GetViewPort(MVRViewPort* pViewPort) {
    GLint aiViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, aiViewport);
    pViewPort->TopLeftX = aiViewport[0];
    pViewPort->TopLeftY = FlipHeight() - aiViewport[1] - aiViewport[3];
    pViewPort->Width = aiViewport[2];
    pViewPort->Height = aiViewport[3];
}

void MVRGLES2GraphicsSubSystem::SwapBuffers() {}

// Bits other than colour and depth are ignored. glClear obeys the scissor box and the write masks
// in force, so a depth clear has no effect while depth writes are off.
void MVRGLES2GraphicsSubSystem::Clear(int iBits) {
    glClearColor(m_ClearColor.r, m_ClearColor.g, m_ClearColor.b, m_ClearColor.a);
    GLbitfield mask = 0;
    if (iBits & MVR_CLEAR_COLOR) mask |= GL_COLOR_BUFFER_BIT;
    if (iBits & MVR_CLEAR_DEPTH) mask |= GL_DEPTH_BUFFER_BIT;
    glClear(mask);
}

void MVRGLES2GraphicsSubSystem::BeginScene() {
    // The application may have used the context since the last scene: the
    // state cache starts from nothing and is trusted until EndScene.
    MVRGLES2StateCache::BeginScene();
    // Recorded once per device, so the application must have its framebuffer and viewport in place
    // before the first scene.
    if (!m_bFirstScene) return;
    GLint iFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &iFramebuffer);
    // The application may draw into a framebuffer object of its own, so the binding is not taken
    // to be 0.
    m_iPrimaryFramebuffer = iFramebuffer;
    glGetIntegerv(GL_VIEWPORT, m_aiPrimaryViewport);
    m_bFirstScene = false;
}

void MVRGLES2GraphicsSubSystem::EndScene() { MVRGLES2StateCache::EndScene(); }

void MVRGLES2GraphicsSubSystem::RestoreToPrimaryTarget() {
    // Before the first scene nothing has been recorded to restore.
    if (m_bFirstScene) return;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_iPrimaryFramebuffer));
    glViewport(0, 0, m_aiPrimaryViewport[2], m_aiPrimaryViewport[3]);
}

void MVRGLES2GraphicsSubSystem::SetRenderTarget(MVRRenderTarget* pTarget, int) {
    // A null target leaves the current framebuffer and viewport alone.
    if (pTarget) SetColorTarget(pTarget->m_pPointer);
}

void MVRGLES2GraphicsSubSystem::SetColorTarget(MVRPlatformTexture* pTarget) {
    // The cast gives null for a null pointer and for a texture that is no colour target; either
    // way nothing changes.
    MVRGLES2ColorTarget* pColor = dynamic_cast<MVRGLES2ColorTarget*>(pTarget);
    if (!pColor) return;
    glBindFramebuffer(GL_FRAMEBUFFER, pColor->m_uiFramebuffer);
    glViewport(0, 0, pColor->m_Info.m_iWidth, pColor->m_Info.m_iHeight);
}

void MVRGLES2GraphicsSubSystem::StallUntilGPUIsIdle() {}

void MVRGLES2GraphicsSubSystem::SetViewport(const MVRViewPort& vp) {
    // With a primary target 800 high, a viewport at top 100 and height 200 starts at GL row 800 -
    // 100 - 200 = 500; GetViewPort turns it back with 800 - 500 - 200 = 100.
    glViewport(vp.TopLeftX, FlipHeight() - vp.TopLeftY - vp.Height, vp.Width, vp.Height);
}

// Takes edges, while GL wants a corner and a size: at height 800, top 100 and bottom 300 give row
// 800 - 300 = 500 and a height of 200.
void MVRGLES2GraphicsSubSystem::SetScissorRect(int iLeft, int iTop, int iRight, int iBottom) {
    glScissor(iLeft, FlipHeight() - iBottom, iRight - iLeft, iBottom - iTop);
}

void MVRGLES2GraphicsSubSystem::SetMultipleViewports(int, MVRViewPort*) {}

void MVRGLES2GraphicsSubSystem::SetRenderTargets(int iCount, MVRRenderTarget** ppTargets,
                                                 MVRDepthStencilTarget* pDepthTarget, int) {
    // With colour targets only the first one is bound, and the depth target passed along is not
    // looked at.
    if (iCount > 0) {
        if (ppTargets && ppTargets[0]) SetColorTarget(ppTargets[0]->m_pPointer);
        return;
    }
    // Depth only: the depth target's own framebuffer, at the target's size.
    MVRGLES2DepthStencilTarget* pDepth =
        pDepthTarget ? dynamic_cast<MVRGLES2DepthStencilTarget*>(pDepthTarget->m_pPointer) : nullptr;
    if (!pDepth || pDepth->m_uiFramebuffer == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, pDepth->m_uiFramebuffer);
    glViewport(0, 0, pDepth->m_Info.m_iWidth, pDepth->m_Info.m_iHeight);
}

void MVRGLES2GraphicsSubSystem::SetRasterizerState(MVRRasterizerState& state) {
    if (!state.m_pPointer) return;
    const MVRRasterizerDescriptor& d = static_cast<MVRGLES2RasterizerState*>(state.m_pPointer)->m_Descriptor;
    if (d.CullMode == MVR_CULL_NONE) {
        MVRGLES2StateCache::SetCapability(GL_CULL_FACE, false);
    } else {
        MVRGLES2StateCache::SetCapability(GL_CULL_FACE, true);
        // Any mode other than none and front culls back faces.
        MVRGLES2StateCache::CullFace(d.CullMode == MVR_CULL_FRONT ? GL_FRONT : GL_BACK);
    }
    // Kept because SetMirroredWinding may change the winding later without a new rasterizer state.
    m_bFrontCounterClockwise = d.FrontIsCounterClockwise;
    ApplyFrontFace();
    MVRGLES2StateCache::SetCapability(GL_SCISSOR_TEST, d.ScissorEnable);
    MVRGLES2StateCache::LineWidth(d.LineWidth);
}

// The mirror setting outlives rasterizer states: each new state is combined with it until it is
// switched back.
void MVRGLES2GraphicsSubSystem::SetMirroredWinding(bool bMirrored) {
    if (bMirrored == m_bMirroredWinding) return;
    m_bMirroredWinding = bMirrored;
    ApplyFrontFace();
}

// The two flags cancel out: counter-clockwise fronts give GL_CCW unmirrored and GL_CW mirrored,
// and clockwise fronts the reverse.
void MVRGLES2GraphicsSubSystem::ApplyFrontFace() {
    // Under a mirror the faces wound as the state's front faces reach the
    // screen wound the other way.
    MVRGLES2StateCache::FrontFace(m_bFrontCounterClockwise != m_bMirroredWinding ? GL_CCW : GL_CW);
}

void MVRGLES2GraphicsSubSystem::SetDepthStencilState(MVRDepthStencilState& state) {
    if (!state.m_pPointer) return;
    const MVRDepthStencilDescriptor& d =
        static_cast<MVRGLES2DepthStencilState*>(state.m_pPointer)->m_Descriptor;
    MVRGLES2StateCache::SetCapability(GL_DEPTH_TEST, d.DepthEnable);
    // GL writes no depth while the depth test is off, so this mask matters only with DepthEnable
    // set.
    MVRGLES2StateCache::DepthMask(d.DepthWriteMask == MVR_DEPTH_WRITE_MASK_ALL ? GL_TRUE : GL_FALSE);
    MVRGLES2StateCache::DepthFunc(MVRGLES2Util::Lookup(g_GLCompareFunc, d.DepthFunc));
}

void MVRGLES2GraphicsSubSystem::SetBlendState(MVRBlendState& state, const float*, int) {
    if (!state.m_pPointer) return;
    const MVRSimpleBlendDescriptor& d = static_cast<MVRGLES2BlendState*>(state.m_pPointer)->m_Descriptor;
    MVRGLES2StateCache::BlendFunc(MVRGLES2Util::Lookup(g_MalvornToGLES2BlendFactorsMap, d.SrcBlend),
                                  MVRGLES2Util::Lookup(g_MalvornToGLES2BlendFactorsMap, d.DestBlend));
    // The caller's blend factor is not used; factors that refer to the constant colour work with
    // zero.
    MVRGLES2StateCache::BlendColor(0.0f, 0.0f, 0.0f, 0.0f);
    MVRGLES2StateCache::BlendEquation(MVRGLES2Util::Lookup(g_GLES2BlendEquation, d.BlendOp));
    MVRGLES2StateCache::SetCapability(GL_BLEND, d.Enabled);
}

void MVRGLES2GraphicsSubSystem::ResetSamplers() {}

void MVRGLES2GraphicsSubSystem::SetConstantBuffer(MVRConstantBuffer&, int, int) {}

void MVRGLES2GraphicsSubSystem::CopyBackBufferToTexture(MVRTexture&) {}

void MVRGLES2GraphicsSubSystem::CopyDepthBufferToTexture(MVRTexture&) {}

// Reads from the framebuffer bound at the moment, starting at its lower left corner, so the bottom
// row comes first in the image.
void MVRGLES2GraphicsSubSystem::CopyBackBufferToImage(MVRImage& image) {
    // glReadPixels writes width x height x 4 bytes: only an image laid out
    // that way has room for them.
    if (!image.m_pPixels || image.m_uiBytesPerPixel != 4) return;
    // The application may have left another alignment: at 8, a row of 3 pixels, 12 bytes, would be
    // padded to 16 and the read would run past the image.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, static_cast<GLsizei>(image.m_uiWidth), static_cast<GLsizei>(image.m_uiHeight),
                 GL_RGBA, GL_UNSIGNED_BYTE, image.m_pPixels);
}

// False means the section is not held, so EndCritical must not follow.
bool MVRGLES2GraphicsSubSystem::TryBeginCritical() {
    if (!g_OpenGLCriticalSection.m_pPointer->TryBegin()) return false;
    AcquireOpenGLContextInThread();
    return true;
}

void MVRGLES2GraphicsSubSystem::BeginCritical() {
    g_OpenGLCriticalSection.m_pPointer->Begin();
    AcquireOpenGLContextInThread();
}

void MVRGLES2GraphicsSubSystem::EndCritical() {
    // Undoes BeginCritical in reverse, so the context is let go before another thread can enter.
    ReleaseOpenGLContextFromThread();
    g_OpenGLCriticalSection.m_pPointer->End();
}

void MVRGLES2GraphicsSubSystem::AcquireThreadOwnership() { AcquireOpenGLContextInThread(); }

void MVRGLES2GraphicsSubSystem::ReleaseThreadOwnership() { ReleaseOpenGLContextFromThread(); }

// Answers the earlier setting so that the caller can put it back. It is asked of GL and set there
// directly, past the state cache.
bool MVRGLES2GraphicsSubSystem::SetDithering(bool bEnabled) {
    const bool bWasEnabled = glIsEnabled(GL_DITHER) == GL_TRUE;
    if (bEnabled)
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
    return bWasEnabled;
}
