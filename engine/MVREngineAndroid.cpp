#include "engine/MVREngineAndroid.h"

#include "engine/MVREngineCallbacks.h"
#include "engine/MVRInput.h"
#include "engine/MVRText.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"

MVREngineAndroid::MVREngineAndroid(JNIEnv* pEnv, unsigned uiWidth, unsigned uiHeight,
                                   const std::string& strCallbacksTypeName)
    : MVREngine(strCallbacksTypeName), m_pPrimaryTarget(nullptr), m_pJNIEnv(pEnv) {
    m_ScreenMode.m_uiWidth = uiWidth;
    m_ScreenMode.m_uiHeight = uiHeight;
    m_ScreenMode.m_bIsWindowed = false;
    m_RendererType = MVR_RENDERER_TYPE_GLES2;
    if (!s_bIsAlive) return;
    // Only the base is complete while this body runs: should a step throw,
    // the base's destructor runs but this class's does not, so what the
    // steps made is released here.
    try {
        new MVRMouse();
        MVRGraphicsSubSystem* pDevice = NewGraphicsSubSystemGLES2();
        pDevice->PostConstruct();
        m_pPrimaryTarget = new MVRFakePrimaryTarget(static_cast<int>(uiWidth), static_cast<int>(uiHeight));
        pDevice->SetPrimaryTarget(m_pPrimaryTarget);
        MVRText::Initialize();
        if (m_pCallbacks) m_pCallbacks->OnInitEngine(this);
    } catch (...) {
        Release();
        throw;
    }
}

MVREngineAndroid::~MVREngineAndroid() {
    if (m_pCallbacks) m_pCallbacks->OnShutdownEngine(this);
    Release();
}

void MVREngineAndroid::Release() {
    // The text system's effects, meshes and font go while the device lives.
    MVRText::Shutdown();
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (pDevice) pDevice->SetPrimaryTarget(nullptr);
    MVRDeleteAndClear(m_pPrimaryTarget);
    if (pDevice) {
        pDevice->PreDestruct();
        pDevice->ShutDown();
        delete pDevice;
        MVRGraphicsSubSystem::ms_Singleton = nullptr;
    }
    MVRDeleteAndClear(MVRMouse::ms_Singleton);
}
