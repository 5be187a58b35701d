/*
 * Sets up the list of render passes for a chart and prepares the device around each frame. The
 * constructor links the object to its base as the frame callback, so OnBeginScene and OnEndScene
 * run around the passes it added. Between frames the setters only store values or hand them on to
 * the passes; OnBeginScene turns the stored clear colour and override viewport into device state.
 * The selection pass's enabled flag links the two halves, since it also decides who clears the
 * back buffer. Passes are optional, so their pointers are tested before use.
 */
#include "chart/scene/PLXRenderingPipeline.h"

#include "chart/draw/PLXImmediateDraw.h"
#include "engine/MVRCamera.h"
#include "engine/MVRSceneWorld.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"

PLXRenderingPipeline::PLXRenderingPipeline(MVRSceneWorldInterface* pWorld, unsigned int uiFlags)
    : m_pDepthPass(nullptr),
      m_pForwardLightingPass(nullptr),
      m_pSkyBoxPass(nullptr),
      m_pSelectionPass(nullptr),
      m_pCamera(nullptr),
      m_afClearColor{0.0f, 0.0f, 0.0f, 0.0f},
      m_bOverrideViewport(false),
      m_OverrideViewport() {
    m_pCallBack = this;

    m_pOverlayTexture = std::make_unique<MVRTexture>();
    // Without a texture manager the handle stays empty and counts as not loaded; DrawWaterMark
    // then draws nothing.
    if (MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton)
        m_pOverlayTexture->m_pPointer = pTextures->CreateInternalTexture("textures//pxw.dds");
    m_pOverlayTexture->m_bLoaded = m_pOverlayTexture->m_pPointer != nullptr;   // the handle owns it

    if (pWorld) m_pCamera = pWorld->GetMainCamera();

    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // This is tested once, here, so the device has to exist before the pipeline for its
    // capabilities to count. With no device, no depth pass is made.
    if (pDevice && !pDevice->m_bStandardDerivativesSupported) {
        m_pDepthPass = new MVRDepthPass(this, pWorld);
        AddRenderPass(MVR_RENDER_PASS_DEPTH, m_pDepthPass);
    }
    if (uiFlags & PLX_PIPELINE_SELECTION_PASS) {
        m_pSelectionPass = new MVRSelectionPass(this, pWorld);
        m_pSelectionPass->m_bEnabled = false;
        AddRenderPass(MVR_RENDER_PASS_SELECTION, m_pSelectionPass);
        // The pointer is kept apart from the singleton because the destructor has to find this
        // manager even after another one has become the singleton.
        m_pOwnSelectionManager = new MVRSelectionManager();   // the singleton; deleted with the pipeline
    }
    if (uiFlags & PLX_PIPELINE_SKYBOX_PASS) {
        m_pSkyBoxPass = new MVRSkyBoxPass(this, pWorld);
        AddRenderPass(MVR_RENDER_PASS_SKYBOX, m_pSkyBoxPass);
    }
    m_pForwardLightingPass = new MVRForwardLightingPass(this, pWorld);
    AddRenderPass(MVR_RENDER_PASS_FORWARD_LIGHTING, m_pForwardLightingPass);
    // No member keeps the GUI pass; the base's pass list holds it and deletes it with the others.
    AddRenderPass(MVR_RENDER_PASS_GUI, new MVRGuiPass(this));
}

PLXRenderingPipeline::~PLXRenderingPipeline() {
    m_pOverlayTexture.reset();   // the overlay mark, then the selection manager
    // The singleton, whoever made it; then the pipeline's own, when a manager
    // Java made had taken its place.
    MVRSelectionManager* pSingleton = MVRSelectionManager::ms_Singleton;
    delete pSingleton;
    // The comparison prevents a second delete when both pointers name one manager, and IsLive
    // covers an own manager that something else has already deleted.
    if (m_pOwnSelectionManager != pSingleton && MVRSelectionManager::IsLive(m_pOwnSelectionManager))
        delete m_pOwnSelectionManager;
    m_pOwnSelectionManager = nullptr;
}

// The GUI pass is built without a world and is not told of a change. The camera is looked up at
// this moment, so OnBeginScene writes its aspect ratio to the camera that was the main one at the
// last call.
void PLXRenderingPipeline::SetWorld(MVRSceneWorldInterface* pWorld) {
    if (m_pForwardLightingPass) m_pForwardLightingPass->SetWorld(pWorld);
    if (m_pSkyBoxPass) m_pSkyBoxPass->SetWorld(pWorld);
    if (m_pSelectionPass) m_pSelectionPass->SetWorld(pWorld);
    if (m_pDepthPass) m_pDepthPass->SetWorld(pWorld);
    m_pCamera = pWorld ? pWorld->GetMainCamera() : nullptr;
}

void PLXRenderingPipeline::Resize(unsigned int uiWidth, unsigned int uiHeight) {
    if (m_pSelectionPass) m_pSelectionPass->OnResize(uiWidth, uiHeight);
}

void PLXRenderingPipeline::SetViewport(const MVRViewPort& viewPort) {
    if (m_pSelectionPass) m_pSelectionPass->SetViewport(viewPort);
    if (m_pSkyBoxPass) m_pSkyBoxPass->SetViewport(viewPort);
    if (m_pForwardLightingPass) m_pForwardLightingPass->SetViewport(viewPort);
}

// Takes effect at the next OnBeginScene, which applies it again on every frame while enabled.
// Disabling it does not put an earlier viewport back into the passes; SetViewport does that.
void PLXRenderingPipeline::SetOverrideViewport(const MVRViewPort& viewPort, bool bEnabled) {
    m_OverrideViewport = viewPort;
    m_bOverrideViewport = bEnabled;
}

void PLXRenderingPipeline::SetClearColor(float r, float g, float b, float a) {
    m_afClearColor[0] = r;
    m_afClearColor[1] = g;
    m_afClearColor[2] = b;
    m_afClearColor[3] = a;
}

void PLXRenderingPipeline::OnBeginScene() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    if (!pDevice || !pGlobals) return;
    const MVRPrimaryTarget* pTarget = pDevice->GetPrimaryTarget();
    // Without a primary target the size falls back to 1 x 1, which keeps the reciprocals and the
    // aspect ratio below finite.
    float fWidth = pTarget ? static_cast<float>(pTarget->m_iWidth) : 1.0f;
    float fHeight = pTarget ? static_cast<float>(pTarget->m_iHeight) : 1.0f;

    // The identity has to be in place before the refresh, which would otherwise publish the matrix
    // left on top of the stack. Only the top entry is replaced; the stack's depth stays as it is.
    pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = MVRMatrix4::Identity;
    pDevice->RefreshCommonShaderConstants();
    PLXImmediateDraw::BeginScene();

    // The override comes before the screen size is published, so shaders and camera work with the
    // viewport's size and not the target's.
    if (m_bOverrideViewport) {
        SetViewport(m_OverrideViewport);
        fWidth = static_cast<float>(m_OverrideViewport.Width);
        fHeight = static_cast<float>(m_OverrideViewport.Height);
    }
    MVRShaderConstant& screenSize = pGlobals->m_Constants[MVR_GSC_SCREEN_SIZE];
    // An 800 x 400 area gives (800, 400, 0.00125, 0.0025), and the camera below gets an aspect
    // ratio of 2.
    screenSize.Set(MVRVector4(fWidth, fHeight, 1.0f / fWidth, 1.0f / fHeight));
    screenSize.RefreshValueInActiveShader();
    if (m_pCamera) m_pCamera->m_fAspectRatio = fWidth / fHeight;

    // Set even when the clear below is skipped, because the selection pass clears to this colour
    // later in the frame.
    pDevice->m_ClearColor = MVRColor4(m_afClearColor[0], m_afClearColor[1], m_afClearColor[2], m_afClearColor[3]);
    // An enabled selection pass that copies the back buffer clears it before
    // drawing its ids and clears it again to this colour after the copy, so
    // a clear here would be overwritten unseen: one full-target clear less
    // per picking frame, the same pixels.
    const bool bSelectionClears = m_pSelectionPass && m_pSelectionPass->m_bEnabled &&
                                  !m_pSelectionPass->GetRenderTarget() && pDevice->m_bBackBufferReadback;
    if (!bSelectionClears) pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
}

void PLXRenderingPipeline::OnEndScene() { PLXImmediateDraw::EndScene(); }

void PLXRenderingPipeline::DrawWaterMark() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton;
    if (!pDevice || !pGlobals || !pTextures || !m_pOverlayTexture || !m_pOverlayTexture->m_pPointer) return;

    pDevice->SetBlendState(pDevice->m_BlendStates[2], nullptr, static_cast<int>(0xFFFFFFFFu));
    pDevice->Begin2DMode();
    pDevice->SetRasterizerState(pDevice->m_RasterizerStates[2]);
    pGlobals->SetMaterial(MVRMaterial{MVRVector4(1.0f, 1.0f, 1.0f, 1.0f), MVRVector4(0.4f, 0.4f, 0.4f, 1.0f),
                                      MVRVector2(64.0f, 0.5f)});
    const float fWidth = static_cast<float>(m_pOverlayTexture->GetWidth());
    const float fHeight = static_cast<float>(m_pOverlayTexture->GetHeight());
    // 2D mode counts y up from the bottom edge: the top edge of the virtual
    // screen is its height.
    const MVRPrimaryTarget* pTarget = pDevice->GetPrimaryTarget();
    const float fTop = pTarget ? static_cast<float>(pTarget->m_iVirtualHeight) : fHeight;
    // The texture's size is used directly as virtual units: a 128 x 32 mark on a virtual height of
    // 600 spans y from 568 to 600.
    const float fBottom = fTop - fHeight;

    // The order matters: the white quad goes down first and the mark is blended over it, both with
    // the same corners.
    MVRTexture* const apTextures[2] = {pTextures->GetWhite(), m_pOverlayTexture.get()};
    for (MVRTexture* pTexture : apTextures) {
        pGlobals->m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(pTexture);
        MVRImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
        // The strip runs bottom left, bottom right, top left, top right, which makes two triangles
        // sharing a diagonal. Since y counts up, v is 1 at the bottom and 0 at the top, which
        // keeps the image upright.
        MVRImmediateDraw::TexCoord2f(0.0f, 1.0f);
        MVRImmediateDraw::Vertex2f(0.0f, fBottom);
        MVRImmediateDraw::TexCoord2f(1.0f, 1.0f);
        MVRImmediateDraw::Vertex2f(fWidth, fBottom);
        MVRImmediateDraw::TexCoord2f(0.0f, 0.0f);
        MVRImmediateDraw::Vertex2f(0.0f, fTop);
        MVRImmediateDraw::TexCoord2f(1.0f, 0.0f);
        MVRImmediateDraw::Vertex2f(fWidth, fTop);
        MVRImmediateDraw::End(pDevice->m_pTexturedEffect);
    }
    pDevice->End2DMode();
}
