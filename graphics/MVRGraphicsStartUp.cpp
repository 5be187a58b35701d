// The graphics device's start-up after construction and its shut-down.

#include "engine/MVREngine.h"
#include "engine/MVREngineCallbacks.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRModelManager.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRScreenMode.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {

const char* const s_pBaseEffect = "supershader.fx";

MVRShaderEffect* NewBaseEffect(uint32_t uiFlags) {
    MVRShaderEffect* pEffect = new MVRShaderEffect();
    pEffect->Load(s_pBaseEffect, uiFlags, nullptr, MVR_SHADER_COMPILE_OPTION);
    return pEffect;
}

}  // namespace

void MVRGraphicsSubSystem::PostConstruct() {
    // The application layer first, while no graphics resource exists. An
    // engine without a callbacks object has nobody to tell.
    if (MVREngine* pEngine = MVREngine::ms_Singleton)
        if (pEngine->m_pCallbacks) pEngine->m_pCallbacks->OnInitGraphics();

    MVRShaderUtils::InitShaderUtils();
    CreateStates();

    // Each constructor makes itself the singleton. The lighting manager
    // takes the texture manager's white texture, so this order is fixed.
    new MVRTextureManager();
    new MVREffectManager();
    new MVRLightingManager();
    new MVRModelManager();

    // A missing "supershader.fx" leaves the effects allocated and empty.
    m_pDefaultEffect = NewBaseEffect(0);
    m_pVertexColorEffect = NewBaseEffect(MVR_SHADER_FLAG_VERTEX_COLOR);
    m_pTexturedEffect = NewBaseEffect(MVR_SHADER_FLAG_TEXCOORD);
    m_pVertexColorTexturedEffect = NewBaseEffect(MVR_SHADER_FLAG_VERTEX_COLOR | MVR_SHADER_FLAG_TEXCOORD);

    // The debug drawing builds on the immediate drawing's declarations.
    MVRImmediateDraw::Init();
    MVRDebugDraw::Init();
}

void MVRGraphicsSubSystem::Initialize(MVRScreenMode& mode) {
    PostConstruct();
    if (mode.m_uiWidth != 0 && mode.m_uiHeight != 0) {
        MVRScreenMode copy(mode);
        InitGraphics(copy);
    }
}

void MVRGraphicsSubSystem::ShutDown() {
    ShutDownGraphics();
    PreDestruct();
}

void MVRGraphicsSubSystem::PreDestruct() {
    // The debug meshes are drawn over the immediate drawing's declarations:
    // they go first.
    MVRDebugDraw::Shutdown();
    MVRImmediateDraw::Shutdown();

    // Models release their textures into a living texture manager.
    MVRDeleteAndClear(MVRModelManager::ms_Singleton);
    MVRDeleteAndClear(MVRLightingManager::ms_Singleton);
    MVRDeleteAndClear(MVREffectManager::ms_Singleton);
    MVRDeleteAndClear(MVRTextureManager::ms_Singleton);

    MVRShaderUtils::ShutdownShaderUtils();

    MVRDeleteAndClear(m_pDefaultEffect);
    MVRDeleteAndClear(m_pVertexColorEffect);
    MVRDeleteAndClear(m_pTexturedEffect);
    MVRDeleteAndClear(m_pVertexColorTexturedEffect);

    DestroyStates();

    // Every effect it could name is gone.
    m_pActiveEffect = nullptr;
}
