/*
 * Runs the chart inside the engine's lifecycle: initialisation builds the pipeline, the drawing
 * toolkit and the main light, an update advances the active world and then the pipeline, and a
 * drawn frame submits the world's visible entities. The pipeline pointer doubles as the started
 * flag, so a repeated start or shutdown does nothing. The active world may be set before or after
 * the start and may be null. The frame callbacks return early while there is no graphics
 * subsystem.
 */
#include "chart/scene/PLXCallbacks.h"

#include <cstdint>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXRenderingPipeline.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVREngine.h"
#include "engine/MVRLightingManager.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRLightTypes.h"
#include "reflection/MVRRegistration.h"

namespace {

// Variants with this bit are never asked for by the chart.
const uint32_t kChartRemovedShaderFlag = MVR_SHADER_FLAG_AMBIENT;

}  // namespace

PLXCallbacks::PLXCallbacks()
    : m_pActiveWorld(nullptr),
      m_pMainLight(nullptr),
      m_pRenderingPipeline(nullptr),
      m_bDrawFps(false),
      m_bDrawXyzGizmo(false) {}

PLXCallbacks::~PLXCallbacks() {}

void PLXCallbacks::OnFileSystemInitialized() {
    MVRFileSystem::MountFilePackage("PLXAssets.android.pkg");
    MVRFileSystem::MountFilePackage("MVRAssets.android.pkg");
}

void PLXCallbacks::OnInitEngine(MVREngine*) {
    // Started once: a second call (Java calls the callbacks by hand too)
    // would leak the pipeline and add a second main light.
    if (m_pRenderingPipeline) return;
    // A world made active before the engine started reaches the passes here.
    m_pRenderingPipeline = new PLXRenderingPipeline(m_pActiveWorld, PLX_PIPELINE_SELECTION_PASS);
    m_pRenderingPipeline->m_bSwapBuffers = false;   // the Java view presents the frame
    PLXImmediateDraw::Init(256);
    // Without a lighting manager the chart still starts; m_pMainLight then stays null, which is
    // why OnUpdate tests it.
    if (MVRLightingManager* pLighting = MVRLightingManager::ms_Singleton) {
        pLighting->m_uiRemovedShaderFlags |= kChartRemovedShaderFlag;
        m_pMainLight = pLighting->AddDirectionalLight(MVRVector3::i, MVRColor4::White);
    }
}

void PLXCallbacks::OnShutdownEngine(MVREngine*) {
    // Only what OnInitEngine started is shut down.
    if (!m_pRenderingPipeline) return;
    MVRDeleteAndClear(m_pRenderingPipeline);
    PLXImmediateDraw::Shutdown();
    // The lighting manager owns the light, so the pointer is only forgotten here. m_pActiveWorld
    // is kept, so a later OnInitEngine hands the same world to its new pipeline.
    m_pMainLight = nullptr;
}

void PLXCallbacks::OnUpdate(float fDeltaTime) {
    if (!MVRGraphicsSubSystem::ms_Singleton) return;
    if (m_pMainLight) m_pMainLight->m_Color = MVRColor4::White;
    if (m_pActiveWorld) {
        m_pActiveWorld->Update(fDeltaTime);
        // The culling mode belongs to the toolkit, not to the world, so it is set again on every
        // update; a change of world or of handedness takes effect with the next one.
        PLXImmediateDraw::SetDefaultFaceCullingMode(!m_pActiveWorld->IsLeftHanded());
    }
    if (m_pRenderingPipeline) m_pRenderingPipeline->Update(fDeltaTime);
}

void PLXCallbacks::OnDrawFrame() {
    if (!MVRGraphicsSubSystem::ms_Singleton || !m_pRenderingPipeline) return;
    if (m_pActiveWorld) {
        m_pRenderingPipeline->SubmitPasses(m_pActiveWorld->GetVisibleEntities());
    } else {
        std::vector<MVRSceneEntity*> none;
        m_pRenderingPipeline->SubmitPasses(none);
    }
}

void PLXCallbacks::OnDrawInterface() {
    if (!MVRGraphicsSubSystem::ms_Singleton || !m_pActiveWorld) return;
    m_pActiveWorld->RenderHUD();
}

MVRRenderingPipeline* PLXCallbacks::GetRenderingPipeline() { return m_pRenderingPipeline; }

void PLXCallbacks::SetActiveWorld(PLXSceneWorld* pWorld) {
    m_pActiveWorld = pWorld;
    if (m_pRenderingPipeline) m_pRenderingPipeline->SetWorld(pWorld);
    PLXSceneWorld::SetActiveWorld(pWorld);
}

void PLXCallbacks::OnResize(int iWidth, int iHeight) {
    // The sides are widened to 64 bits before multiplying, as the product could overflow an int.
    // At 4 bytes a pixel, 32768 x 32768 gives 4294967296, one more than 32 bits hold, and is
    // refused; 32768 x 32767 passes. The sign test comes first because a negative side would turn
    // into a huge unsigned value.
    if (iWidth <= 0 || iHeight <= 0 ||
        static_cast<uint64_t>(iWidth) * static_cast<uint64_t>(iHeight) * 4u > 0xFFFFFFFFull) {
        MVRPrintln("PLXCallbacks::OnResize: refused size %d x %d", iWidth, iHeight);
        return;
    }
    if (m_pRenderingPipeline)
        m_pRenderingPipeline->Resize(static_cast<unsigned int>(iWidth), static_cast<unsigned int>(iHeight));
}

PLXCallbacks* PLXCallbacks::GetCallBacks() {
    MVREngine* pEngine = MVREngine::ms_Singleton;
    // The dynamic_cast gives null both for callbacks of another type and for a null m_pCallbacks,
    // so callers have a single case to test.
    return pEngine ? dynamic_cast<PLXCallbacks*>(pEngine->m_pCallbacks) : nullptr;
}

bool PLXCallbacks::IsVertexTexturesSupported() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice && pDevice->m_bVertexTexturesSupported;
}

MVR_DEFINE_NO_MEMBERS(PLXCallbacks, PLXCallbacks)
MVR_REGISTER_CORE_CLASS(PLXCallbacks, MVR_INIT_ORDER_PLXCallbacks)
