/*
 * Runs a frame as an ordered list of passes. SubmitPasses opens the scene, lets each enabled pass
 * draw in the order added, closes the scene and swaps buffers. The passes share one device, so
 * each sets the target and depth state it needs, and what one leaves behind is what the next
 * finds. The depth pass publishes its target through a global shader constant, and its presence
 * stops the forward pass from clearing depth. The selection pass draws entity ids, which ReadPixel
 * and ReadPixels fetch afterwards.
 */
#include "engine/MVRRenderPass.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/MVRCamera.h"
#include "engine/MVREngine.h"
#include "engine/MVREngineCallbacks.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRSceneWorld.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRDrawingStack.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"

namespace {

// Null while no device exists. The size helpers and the selection pass's OnResize allow for that,
// whereas the SubmitRendering methods need a device.
MVRGraphicsSubSystem* Device() { return MVRGraphicsSubSystem::ms_Singleton; }

MVRPrimaryTarget* PrimaryTarget() {
    MVRGraphicsSubSystem* pDevice = Device();
    return pDevice ? pDevice->GetPrimaryTarget() : nullptr;
}

// The size of the primary target, 1 x 1 without one.
void PrimarySize(int& iWidth, int& iHeight) {
    const MVRPrimaryTarget* pTarget = PrimaryTarget();
    iWidth = pTarget ? pTarget->m_iWidth : 1;
    iHeight = pTarget ? pTarget->m_iHeight : 1;
}

// Needs the global constants singleton to exist, which is why the depth pass's destructor tests
// for it before calling this.
MVRShaderConstant& GlobalConstant(eMVRGlobalShaderConstant index) {
    return MVRGlobalShaderConstants::ms_Singleton->m_Constants[index];
}

// The effects of the passes are loaded with no feature flags and no macro
// resolver, with the compile option 0x11.
MVRShaderEffect* LoadPassEffect(const char* pFile) {
    // The caller owns the effect; the passes put it straight into a smart pointer.
    MVRShaderEffect* pEffect = new MVRShaderEffect();
    pEffect->Load(pFile, 0, nullptr, 0x11);
    return pEffect;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pass and pipeline

MVRRenderPass::MVRRenderPass(MVRRenderingPipeline* pPipeline, eMVRRenderPassType type)
    : m_pWorld(nullptr), m_pCallback(nullptr), m_pPipeline(pPipeline), m_bEnabled(true), m_Type(type) {
    // Without a primary target the viewport keeps its default size.
    if (const MVRPrimaryTarget* pTarget = PrimaryTarget()) {
        m_ViewPort.Width = pTarget->m_iWidth;
        m_ViewPort.Height = pTarget->m_iHeight;
    }
}

void MVRRenderPass::UpdateViewport() {
    if (const MVRPrimaryTarget* pTarget = PrimaryTarget()) {
        m_ViewPort.Width = pTarget->m_iWidth;
        m_ViewPort.Height = pTarget->m_iHeight;
    }
}

MVRRenderingPipeline::MVRRenderingPipeline() : m_bBeginEndScene(true), m_bSwapBuffers(true), m_pCallBack(nullptr) {}

MVRRenderingPipeline::~MVRRenderingPipeline() {
    // Deletes through the list, not the map: when two passes share a type, the map knows only the
    // later one.
    for (MVRRenderPass* pPass : m_Passes) delete pPass;
    m_Passes.clear();
    m_PassesByType.clear();
}

MVRRenderPass* MVRRenderingPipeline::FindPassByType(eMVRRenderPassType type) {
    auto it = m_PassesByType.find(type);
    return it != m_PassesByType.end() ? it->second : nullptr;
}

// The map key comes from the caller of AddRenderPass and need not match the class of the pass, so
// the cast is checked and a pass of another class gives null.
MVRSelectionPass* MVRRenderingPipeline::GetSelectionPass() const {
    auto it = m_PassesByType.find(MVR_RENDER_PASS_SELECTION);
    return it != m_PassesByType.end() ? dynamic_cast<MVRSelectionPass*>(it->second) : nullptr;
}

// The pipeline takes ownership, so the same pass must not be added twice. A second pass of a type
// runs as well as the first, but lookups by type then find only the second.
void MVRRenderingPipeline::AddRenderPass(eMVRRenderPassType type, MVRRenderPass* pPass) {
    m_Passes.push_back(pPass);
    m_PassesByType[type] = pPass;
}

void MVRRenderingPipeline::Update(float fDeltaTime) {
    for (size_t i = 0; i < m_Passes.size(); ++i)
        if (m_Passes[i]->m_bEnabled) m_Passes[i]->Update(fDeltaTime);
}

void MVRRenderingPipeline::Resize(unsigned int uiWidth, unsigned int uiHeight) {
    // A zero side, as a minimized window can report, is ignored, so the passes keep their last
    // usable size. Disabled passes are resized too and fit when they are enabled again.
    if (uiWidth == 0 || uiHeight == 0) return;
    for (size_t i = 0; i < m_Passes.size(); ++i) m_Passes[i]->OnResize(uiWidth, uiHeight);
}

void MVRRenderingPipeline::SubmitPasses(std::vector<MVRSceneEntity*>& entities) {
    MVRGraphicsSubSystem* pDevice = Device();
    // With the flag off, the scene begin and end and their callbacks are skipped, and the caller
    // has to bracket the frame. With it on, both callbacks run inside the device's scene, so they
    // may draw.
    if (m_bBeginEndScene) {
        if (pDevice) pDevice->BeginScene();
        if (m_pCallBack) m_pCallBack->OnBeginScene();
    }
    // A pass may add passes while the frame runs: the list is re-read.
    for (size_t i = 0; i < m_Passes.size(); ++i)
        if (m_Passes[i]->m_bEnabled) m_Passes[i]->SubmitRendering(entities);
    if (m_bBeginEndScene) {
        if (m_pCallBack) m_pCallBack->OnEndScene();
        if (pDevice) pDevice->EndScene();
    }
    if (pDevice) {
        // The next activation of any effect binds it again.
        pDevice->m_pActiveEffect = nullptr;
        if (m_bSwapBuffers) pDevice->SwapBuffers();
    }
}

// ---------------------------------------------------------------------------
// Depth pass

MVRDepthPass::MVRDepthPass(MVRRenderingPipeline* pPipeline, MVRSceneWorldInterface* pWorld)
    : MVRRenderPass(pPipeline, MVR_RENDER_PASS_DEPTH) {
    m_pWorld = pWorld;
    int iWidth = 1, iHeight = 1;
    PrimarySize(iWidth, iHeight);
    const MVRGraphicsSubSystem* pDevice = Device();
    // A float texture can hold the FLT_MAX that SubmitRendering clears to; the four-channel format
    // is the fallback for devices without float textures.
    const eMVRTextureFormat format =
        pDevice && pDevice->m_bFloatTexturesSupported ? MVR_TEXTURE_FORMAT_R32F : MVR_TEXTURE_FORMAT_ARGB32;
    m_pDepthTarget = std::make_unique<MVRDepthStencilTarget>(iWidth, iHeight, format, 1, 0, 1, true);
    // From here on, effects that use the global depth texture read this pass's target.
    MVRShaderConstant& depth = GlobalConstant(MVR_GSC_DEPTH_TEXTURE);
    depth.SetTexture(m_pDepthTarget.get());
}

MVRDepthPass::~MVRDepthPass() {
    // "DepthTexture" must not keep pointing at the target deleted here.
    if (MVRGlobalShaderConstants::ms_Singleton) {
        MVRShaderConstant& depth = GlobalConstant(MVR_GSC_DEPTH_TEXTURE);
        // Cleared only if the constant still points at this target, because a depth pass created
        // later may have put its own there. The target is still alive at this point, as members
        // are destroyed after the destructor's body.
        if (depth.m_pEntry && depth.m_pEntry->m_pTexture == m_pDepthTarget.get()) depth.m_pEntry->m_pTexture = nullptr;
    }
}

void MVRDepthPass::SubmitRendering(std::vector<MVRSceneEntity*>&) {
    MVRGraphicsSubSystem* pDevice = Device();
    // The clear to FLT_MAX belongs to the depth target: the passes after this
    // one (the selection pass clears the screen again with the device's
    // clear colour) get the frame's clear colour back.
    const MVRColor4 clearColor = pDevice->m_ClearColor;
    pDevice->m_ClearColor = MVRColor4(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX);
    pDevice->ResetSamplers();
    pDevice->SetRenderTargets(0, nullptr, m_pDepthTarget.get(), 0);
    pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    pDevice->SetDepthStencilState(pDevice->m_DepthStencilStates[1]);
    // Without a world the target is still cleared, so no depths from an earlier frame remain in
    // it.
    if (m_pWorld) {
        MVRCamera* pCamera = m_pWorld->GetMainCamera();
        pCamera->Activate();
        m_pWorld->DrawEntitiesRaw(m_Type, pCamera);
    }
    pDevice->m_ClearColor = clearColor;
    pDevice->RestoreToPrimaryTarget();
}

// ---------------------------------------------------------------------------
// Forward lighting pass

MVRForwardLightingPass::MVRForwardLightingPass(MVRRenderingPipeline* pPipeline, MVRSceneWorldInterface* pWorld)
    : MVRRenderPass(pPipeline, MVR_RENDER_PASS_FORWARD_LIGHTING) {
    m_pWorld = pWorld;
}

void MVRForwardLightingPass::Update(float fDeltaTime) {
    UpdateViewport();
    if (m_pCallback) m_pCallback->OnUpdate(fDeltaTime);
}

// Holds until the next Update, which takes the size from the primary target again.
void MVRForwardLightingPass::OnResize(unsigned int uiWidth, unsigned int uiHeight) {
    m_ViewPort.Width = static_cast<int32_t>(uiWidth);
    m_ViewPort.Height = static_cast<int32_t>(uiHeight);
}

void MVRForwardLightingPass::SubmitRendering(std::vector<MVRSceneEntity*>&) {
    MVRGraphicsSubSystem* pDevice = Device();
    pDevice->RestoreToPrimaryTarget();
    pDevice->SetDepthStencilState(pDevice->m_DepthStencilStates[0]);
    if (m_pCallback) m_pCallback->OnSubmitRendering();
    // The callback above runs even without a world, with the primary target already bound. A pass
    // without a pipeline cannot look for a depth pass and clears depth itself.
    if (!m_pWorld) return;
    // A depth pass has laid the depth down already.
    if (!m_pPipeline || !m_pPipeline->FindPassByType(MVR_RENDER_PASS_DEPTH)) pDevice->Clear(MVR_CLEAR_DEPTH);
    pDevice->SetViewport(m_ViewPort);
    m_pWorld->GetMainCamera()->Activate();
    if (MVRLightingManager* pLighting = MVRLightingManager::ms_Singleton)
        pLighting->RenderAllLightsPassesForward(m_Type, m_pWorld);
}

// ---------------------------------------------------------------------------
// Sky-box pass

MVRSkyBoxPass::MVRSkyBoxPass(MVRRenderingPipeline* pPipeline, MVRSceneWorldInterface* pWorld)
    : MVRRenderPass(pPipeline, MVR_RENDER_PASS_SKYBOX),
      m_SunShininessStrength(256.0f, 12.0f),
      m_SunDirection(-1.0f, -1.0f, 0.0f),
      m_SunColor(1.0f, 0.4f, 0.1f) {
    m_pWorld = pWorld;
    m_SunShininessStrengthConstant.BindToName("SunShininessStrength", 80);
    m_SunDirectionConstant.BindToName("SunDirection", 80);
    m_SunColorConstant.BindToName("SunColor", 80);
    m_SkyCubeTextureConstant.BindToName("SkyCubeTexture", 80);
    // Order matters: the mesh is built with the effect, and Create fills the mesh.
    m_pEffect.reset(LoadPassEffect("skybox.fx"));
    m_pBoxMesh = std::make_unique<MVRIndexedMesh>(0x11, m_pEffect.get(), MVR_DATA_TYPE_UINT16);
    Create(3000.0f);
    // Turns (-1, -1, 0) into about (-0.707, -0.707, 0). SubmitRendering replaces it with the
    // world's main light direction each time it draws.
    m_SunDirection.Normalize();
}

MVRSkyBoxPass::~MVRSkyBoxPass() = default;

void MVRSkyBoxPass::Create(float fSize) {
    // Uses the same 0x11 as the mesh in the constructor, so both describe the same vertex layout.
    // The CPU box is needed only during this call.
    MVRCPUIndexedMesh box(0x11, MVR_DATA_TYPE_UINT16);
    box.CreateBox(fSize, fSize, fSize);
    m_pBoxMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
    m_pBoxMesh->LockFill(box);
}

void MVRSkyBoxPass::Update(float fDeltaTime) {
    UpdateViewport();
    if (m_pCallback) m_pCallback->OnUpdate(fDeltaTime);
}

void MVRSkyBoxPass::OnResize(unsigned int uiWidth, unsigned int uiHeight) {
    m_ViewPort.Width = static_cast<int32_t>(uiWidth);
    m_ViewPort.Height = static_cast<int32_t>(uiHeight);
}

void MVRSkyBoxPass::SubmitRendering(std::vector<MVRSceneEntity*>&) {
    // Leaves before anything is touched, so without a sky texture the colour clear below does not
    // happen either.
    if (!m_pWorld || !m_pWorld->GetSkyTexture()) return;
    MVRGraphicsSubSystem* pDevice = Device();
    pDevice->RestoreToPrimaryTarget();
    if (m_pCallback) m_pCallback->OnSubmitRendering();
    pDevice->SetDepthStencilState(pDevice->m_DepthStencilStates[6]);
    m_SunDirection = m_pWorld->GetMainLightDirection();

    // The box is 3000 wide around the eye: the far clip must reach it.
    MVRCamera* pCamera = m_pWorld->GetMainCamera();
    // Saved here and put back at the end. With sides of 3000 and the eye at the centre, the box's
    // corners lie 1500 * sqrt(3), about 2598, away, so a far clip of 3000 takes in the whole box.
    // Activate has to follow SetFarClip for the camera to be applied with the new value.
    const float fFarClip = pCamera->GetFarClip();
    pCamera->SetFarClip(3000.0f);
    pCamera->Activate();

    pDevice->SetBlendState(pDevice->m_BlendStates[0], nullptr, static_cast<int>(0xFFFFFFFFu));
    pDevice->SetViewport(m_ViewPort);
    // This colour stays on the device after the pass, so later clears that do not set their own
    // use it too.
    pDevice->m_ClearColor = MVRColor4(0.0f, 0.0f, 0.0f, 0.0f);
    pDevice->Clear(MVR_CLEAR_COLOR);

    m_SunShininessStrengthConstant.Set(MVRVector4(m_SunShininessStrength.x, m_SunShininessStrength.y, 0.0f, 0.0f));
    m_SunDirectionConstant.Set(MVRVector4(m_SunDirection.x, m_SunDirection.y, m_SunDirection.z, 0.0f));
    m_SunColorConstant.Set(MVRVector4(m_SunColor.r, m_SunColor.g, m_SunColor.b, 1.0f));
    m_SkyCubeTextureConstant.SetTexture(m_pWorld->GetSkyTexture());
    // Skips activating an effect that is already active. SubmitPasses resets the active effect
    // after each frame, so the first use in a frame does activate it.
    if (pDevice->m_pActiveEffect != m_pEffect.get()) m_pEffect->Activate();

    // The camera turns but never moves relative to the box.
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    g.SetMatrixMode(MVR_MATRIX_MODE_VIEW);
    MVRMatrixStack& view = g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW];
    // The changes below go to the pushed entry, so the pop brings the camera's view back. If the
    // push fails, nothing is drawn, since zeroing would damage the camera's own matrix.
    const bool bPushed = mvr_drawing::Push(view);
    if (bPushed) {
        // Elements 12 to 14 hold the translation. With them at 0 only the rotation is left, so the
        // box stays centred on the eye.
        view.Top().d[12] = 0.0f;
        view.Top().d[13] = 0.0f;
        view.Top().d[14] = 0.0f;
        // The shaders see the stack only through these constants, so they are refreshed after the
        // change and once more after the pop. Otherwise later draws would use the view without its
        // translation.
        pDevice->RefreshCommonShaderConstants();
        m_pBoxMesh->Render();
        mvr_drawing::Pop(view);
        pDevice->RefreshCommonShaderConstants();
    }
    g.SetMatrixMode(MVR_MATRIX_MODE_WORLD);

    GlobalConstant(MVR_GSC_DIFFUSE_TEXTURE).SetZeros(3 * static_cast<int>(sizeof(float)));
    pDevice->SetDepthStencilState(pDevice->m_DepthStencilStates[0]);
    // The camera is not activated again here; a later pass that draws with it calls Activate
    // itself and so gets the restored distance.
    pCamera->SetFarClip(fFarClip);
}

// ---------------------------------------------------------------------------
// GUI pass

MVRGuiPass::MVRGuiPass(MVRRenderingPipeline* pPipeline) : MVRRenderPass(pPipeline, MVR_RENDER_PASS_GUI) {}

// Draws whatever the application's OnDrawInterface draws, on top of the passes that ran before it.
// Without an engine or callbacks only the target and viewport are set.
void MVRGuiPass::SubmitRendering(std::vector<MVRSceneEntity*>&) {
    MVRGraphicsSubSystem* pDevice = Device();
    pDevice->RestoreToPrimaryTarget();
    pDevice->SetViewport(m_ViewPort);
    MVREngine* pEngine = MVREngine::ms_Singleton;
    if (pEngine && pEngine->m_pCallbacks) pEngine->m_pCallbacks->OnDrawInterface();
}

// ---------------------------------------------------------------------------
// Selection pass

MVRSelectionPass::MVRSelectionPass(MVRRenderingPipeline* pPipeline, MVRSceneWorldInterface* pWorld)
    : MVRRenderPass(pPipeline, MVR_RENDER_PASS_SELECTION) {
    m_pWorld = pWorld;
    m_pEffect.reset(LoadPassEffect("selection.fx"));
    int iWidth = 1, iHeight = 1;
    PrimarySize(iWidth, iHeight);
    // Creates the storage for the ids. Without a primary target the size is 1 x 1, so the pass can
    // exist before there is anything to draw on.
    OnResize(static_cast<unsigned int>(iWidth), static_cast<unsigned int>(iHeight));
}

// The targets, then the effect.
MVRSelectionPass::~MVRSelectionPass() { ReleaseTargets(); }

// A null colour target is also what tells SubmitRendering and the read methods to use the image
// copy.
void MVRSelectionPass::ReleaseTargets() {
    m_pColorTarget.reset();
    m_pDepthTarget.reset();
}

// Picks one of two ways to keep the ids: a copy of the back buffer in memory, when the device asks
// for that or there is no device, or a colour and depth target of its own. A refused size returns
// early and leaves storage and viewport as they were.
void MVRSelectionPass::OnResize(unsigned int uiWidth, unsigned int uiHeight) {
    if (uiWidth > MVR_SELECTION_MAX_SIDE || uiHeight > MVR_SELECTION_MAX_SIDE) {
        MVRPrintln("MVRSelectionPass::OnResize: %u x %u has a side above %u pixels: refused, the selection "
                   "keeps %u x %u",
                   uiWidth, uiHeight, static_cast<unsigned>(MVR_SELECTION_MAX_SIDE), m_SelectionImage.m_uiWidth,
                   m_SelectionImage.m_uiHeight);
        return;
    }
    const MVRGraphicsSubSystem* pDevice = Device();
    if (!pDevice || pDevice->m_bBackBufferReadback) {
        // Zeroed, so that reads before the first picking frame give id 0.
        const uint64_t uiBytes = static_cast<uint64_t>(uiWidth) * uiHeight * 4u;
        uint8_t* pPixels = new (std::nothrow) uint8_t[static_cast<size_t>(uiBytes)]();
        if (!pPixels) {
            MVRPrintln("MVRSelectionPass::OnResize: out of memory for a %u x %u selection copy: refused, the "
                       "selection keeps %u x %u",
                       uiWidth, uiHeight, m_SelectionImage.m_uiWidth, m_SelectionImage.m_uiHeight);
            return;
        }
        // Old storage goes only once the new block is there, so running out of memory keeps the
        // previous copy readable.
        ReleaseTargets();
        delete[] m_SelectionImage.m_pPixels;
        m_SelectionImage.m_pPixels = pPixels;
        m_SelectionImage.m_uiWidth = uiWidth;
        m_SelectionImage.m_uiHeight = uiHeight;
        m_SelectionImage.m_uiBytesPerPixel = 4;
    } else {
        // Releasing first means the old and new targets never take up memory together.
        ReleaseTargets();
        const int iWidth = static_cast<int>(uiWidth), iHeight = static_cast<int>(uiHeight);
        m_pColorTarget = std::make_unique<MVRRenderTarget>(iWidth, iHeight, MVR_TEXTURE_FORMAT_ARGB32, 1);
        m_pDepthTarget = std::make_unique<MVRDepthStencilTarget>(iWidth, iHeight, static_cast<eMVRTextureFormat>(0x40),
                                                                 1, 0, 1, false);
    }
    // The viewport follows the primary target, not the size passed in, so the two can differ.
    UpdateViewport();
}

void MVRSelectionPass::SubmitRendering(std::vector<MVRSceneEntity*>&) {
    MVRGraphicsSubSystem* pDevice = Device();
    // With its own target the pass leaves the back buffer alone. That target stays bound
    // afterwards; the forward, sky-box and GUI passes each go back to the primary target first.
    if (m_pColorTarget) {
        MVRRenderTarget* apTargets[1] = {m_pColorTarget.get()};
        pDevice->SetRenderTargets(1, apTargets, m_pDepthTarget.get(), 0);
    } else {
        pDevice->RestoreToPrimaryTarget();
    }
    pDevice->SetViewport(m_ViewPort);
    pDevice->SetDepthStencilState(pDevice->m_DepthStencilStates[0]);
    pDevice->SetBlendState(pDevice->m_BlendStates[0], nullptr, static_cast<int>(0xFFFFFFFFu));
    // Ids are exact bytes: no dithering while they are drawn.
    const bool bDithering = pDevice->SetDithering(false);

    // Background pixels read as id 0.
    const MVRColor4 clearColor = pDevice->m_ClearColor;
    pDevice->m_ClearColor = MVRColor4(0.0f, 0.0f, 0.0f, 0.0f);
    pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    if (pDevice->m_pActiveEffect != m_pEffect.get()) m_pEffect->Activate();
    if (m_pWorld) {
        MVRCamera* pCamera = m_pWorld->GetMainCamera();
        pCamera->Activate();
        m_pWorld->DrawEntitiesRaw(m_Type, pCamera);
    }
    // Has to come before the second clear below, which is meant to use the device's colour and not
    // the zeros.
    pDevice->m_ClearColor = clearColor;
    if (!m_pColorTarget) {
        // The copy must be taken before the clear wipes the ids.
        pDevice->CopyBackBufferToImage(m_SelectionImage);
        // The passes that follow never clear colour: the ids must not be
        // presented. The back buffer gets the device's clear colour back.
        pDevice->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    }
    // Puts back the setting that was found, which may have been off already.
    pDevice->SetDithering(bDithering);
}

// Gives the id drawn at a pixel of the last selection frame, 0 for background. The bounds leave
// out the last column and row: in a viewport 800 wide, x runs from 0 to 798, and 799 gives 0.
unsigned int MVRSelectionPass::ReadPixel(unsigned int uiX, unsigned int uiY) {
    if (uiX >= static_cast<unsigned int>(m_ViewPort.Width) - 1u ||
        uiY >= static_cast<unsigned int>(m_ViewPort.Height) - 1u)
        return 0;
    if (m_pColorTarget) {
        // A target that cannot be read leaves the id 0.
        uint32_t uiValue = 0;
        m_pColorTarget->ReadPixels(static_cast<int>(uiX), static_cast<int>(uiY), 1, 1, MVR_TEXTURE_FORMAT_RGBA8,
                                   &uiValue);
        return uiValue;
    }
    // The copy may have another size than the viewport: reads stay inside it.
    const MVRImage& image = m_SelectionImage;
    if (!image.m_pPixels || image.m_uiBytesPerPixel != 4 || uiX >= image.m_uiWidth || uiY >= image.m_uiHeight)
        return 0;
    // Rows are addressed from the far end, so y = 0 is the last row stored. In an 800 x 600 image,
    // x = 10 and y = 0 give (599 * 800 + 10) * 4 = 1,916,840.
    const size_t uiOffset =
        (static_cast<size_t>(image.m_uiHeight - 1u - uiY) * image.m_uiWidth + uiX) * 4u;
    const uint8_t* p = image.m_pPixels + uiOffset;
    // The first byte is the lowest: 0x34, 0x12, 0x00 give 0x1234, or 4660. The fourth byte is left
    // out.
    return static_cast<unsigned int>(p[0]) | (static_cast<unsigned int>(p[1]) << 8) |
           (static_cast<unsigned int>(p[2]) << 16);
}

// Fills pOut row by row with iWidth * iHeight ids, so pOut must have room for that many. Only the
// starting corner decides between true and false; the rectangle may reach past the edge.
bool MVRSelectionPass::ReadPixels(int iX, int iY, int iWidth, int iHeight, int* pOut) {
    // A negative coordinate becomes a huge unsigned one, -1 turning into 4294967295, so the range
    // test below rejects it as well.
    const unsigned int uiX = static_cast<unsigned int>(iX), uiY = static_cast<unsigned int>(iY);
    if (uiX >= static_cast<unsigned int>(m_ViewPort.Width) - 1u ||
        uiY >= static_cast<unsigned int>(m_ViewPort.Height) - 1u)
        return false;
    // An empty rectangle or a null buffer counts as success, with nothing written.
    if (iWidth <= 0 || iHeight <= 0 || !pOut) return true;
    if (m_pColorTarget) {
        // Zeroed first, so pixels the target does not deliver read as id 0.
        std::memset(pOut, 0, static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight) * sizeof(int));
        m_pColorTarget->ReadPixels(iX, iY, iWidth, iHeight, MVR_TEXTURE_FORMAT_RGBA8, pOut);
        return true;
    }
    // ReadPixel checks each position by itself, so parts of the rectangle outside the copy become
    // 0. In a rectangle 4 wide, i = 1 and j = 2 land in pOut[9].
    for (int j = 0; j < iHeight; ++j)
        for (int i = 0; i < iWidth; ++i)
            pOut[static_cast<size_t>(j) * static_cast<size_t>(iWidth) + static_cast<size_t>(i)] =
                static_cast<int>(ReadPixel(uiX + static_cast<unsigned int>(i), uiY + static_cast<unsigned int>(j)));
    return true;
}
