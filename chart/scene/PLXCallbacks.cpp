#include "chart/scene/PLXCallbacks.h"

#include <cstdint>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVREngine.h"
#include "engine/MVRLightingManager.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRLightTypes.h"
#include "reflection/MVRRegistration.h"

namespace {

// Variants with this bit are never asked for by the chart.
const uint32_t kChartRemovedShaderFlag = 0x1000000;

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
    PLXImmediateDraw::Init(256);
    if (MVRLightingManager* pLighting = MVRLightingManager::ms_Singleton) {
        pLighting->m_uiRemovedShaderFlags |= kChartRemovedShaderFlag;
        m_pMainLight = pLighting->AddDirectionalLight(MVRVector3::i, MVRColor4::White);
    }
}

void PLXCallbacks::OnShutdownEngine(MVREngine*) {
    PLXImmediateDraw::Shutdown();
    m_pMainLight = nullptr;
}

void PLXCallbacks::OnUpdate(float fDeltaTime) {
    if (!MVRGraphicsSubSystem::ms_Singleton) return;
    if (m_pMainLight) m_pMainLight->m_Color = MVRColor4::White;
    if (m_pActiveWorld) {
        m_pActiveWorld->Update(fDeltaTime);
        PLXImmediateDraw::SetDefaultFaceCullingMode(!m_pActiveWorld->IsLeftHanded());
    }
}

void PLXCallbacks::OnDrawFrame() {}

void PLXCallbacks::OnDrawInterface() {
    if (!MVRGraphicsSubSystem::ms_Singleton || !m_pActiveWorld) return;
    m_pActiveWorld->RenderHUD();
}

MVRRenderingPipeline* PLXCallbacks::GetRenderingPipeline() { return nullptr; }

void PLXCallbacks::SetActiveWorld(PLXSceneWorld* pWorld) {
    m_pActiveWorld = pWorld;
    PLXSceneWorld::SetActiveWorld(pWorld);
}

void PLXCallbacks::OnResize(int iWidth, int iHeight) {
    if (iWidth <= 0 || iHeight <= 0 ||
        static_cast<uint64_t>(iWidth) * static_cast<uint64_t>(iHeight) * 4u > 0xFFFFFFFFull) {
        MVRPrintln("PLXCallbacks::OnResize: refused size %d x %d", iWidth, iHeight);
        return;
    }
}

PLXCallbacks* PLXCallbacks::GetCallBacks() {
    MVREngine* pEngine = MVREngine::ms_Singleton;
    return pEngine ? dynamic_cast<PLXCallbacks*>(pEngine->m_pCallbacks) : nullptr;
}

bool PLXCallbacks::IsVertexTexturesSupported() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice && pDevice->m_bVertexTexturesSupported;
}

MVR_DEFINE_NO_MEMBERS(PLXCallbacks, PLXCallbacks)
MVR_REGISTER_CORE_CLASS(PLXCallbacks, MVR_INIT_ORDER_PLXCallbacks)
