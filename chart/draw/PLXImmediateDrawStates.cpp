// The toolkit's render-state stacks, its default and toolkit states, and the
// state facades.

#include "chart/draw/PLXImmediateDraw.h"

#include <algorithm>

#include "chart/draw/PLXRenderStates.h"
#include "chart/draw/PLXStateStacks.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"

namespace {

// Looked up on each call rather than kept, so the helpers and getters below follow the device as
// it comes and goes, and do nothing or return null without one.
MVRGraphicsSubSystem* Device() { return MVRGraphicsSubSystem::ms_Singleton; }

void Apply(MVRBlendState& state) {
    if (MVRGraphicsSubSystem* pDevice = Device()) pDevice->SetBlendState(state, nullptr, static_cast<int>(0xFFFFFFFFu));
}
void Apply(MVRRasterizerState& state) {
    if (MVRGraphicsSubSystem* pDevice = Device()) pDevice->SetRasterizerState(state);
}
void Apply(MVRDepthStencilState& state) {
    if (MVRGraphicsSubSystem* pDevice = Device()) pDevice->SetDepthStencilState(state);
}

template <class T>
void Pop(std::vector<T*>& stack) {
    // Popping an empty stack does nothing. When the last entry goes, no state is applied, so the
    // device keeps the one just popped.
    if (stack.empty()) return;
    stack.pop_back();
    if (!stack.empty()) Apply(*stack.back());
}

template <class T>
T* Top(const std::vector<T*>& stack) {
    return stack.empty() ? nullptr : stack.back();
}

// Entries of the going state become the default; the top is applied again
// when it was one of them.
template <class T>
int Forget(std::vector<T*>& stack, const T* pState, T* pDefault) {
    // A null state would match no real entry, so it counts as nothing to forget.
    if (!pState) return 0;
    // Read before the loop, which overwrites the entries it compares. With D as the default,
    // forgetting S in [D, S, T, S] leaves [D, D, T, D], returns 2 and applies D, because S was on
    // top.
    const bool bTop = !stack.empty() && stack.back() == pState;
    int iCount = 0;
    for (T*& pEntry : stack)
        if (pEntry == pState) {
            pEntry = pDefault;
            ++iCount;
        }
    // Without a device there is no default: the entries go.
    if (!pDefault) stack.erase(std::remove(stack.begin(), stack.end(), nullptr), stack.end());
    // Entries replaced lower down need no call now; Pop applies them when they come to the top.
    if (bTop && pDefault) Apply(*pDefault);
    return iCount;
}

}  // namespace

// The stacks hold plain pointers, so a state that may still be stacked must be withdrawn here
// before it is destroyed. The return value is the number of entries that named it.
int PLXForgetStackedState(const MVRBlendState* pState) {
    MVRGraphicsSubSystem* pDevice = Device();
    return Forget(PLXImmediateDraw::m_pBlendStates, pState, pDevice ? &pDevice->m_BlendStates[0] : nullptr);
}

int PLXForgetStackedState(const MVRRasterizerState* pState) {
    MVRGraphicsSubSystem* pDevice = Device();
    return Forget(PLXImmediateDraw::m_pRasterizerStates, pState, pDevice ? &pDevice->m_RasterizerStates[0] : nullptr);
}

int PLXForgetStackedState(const MVRDepthStencilState* pState) {
    MVRGraphicsSubSystem* pDevice = Device();
    return Forget(PLXImmediateDraw::m_pDepthStencilStates, pState,
                  pDevice ? &pDevice->m_DepthStencilStates[0] : nullptr);
}

// Makes the state current at once and keeps its address, not a copy. The object must therefore
// stay alive until it is popped, forgotten or cleared by EndScene.
void PLXImmediateDraw::PushBlendState(MVRBlendState& state) {
    Apply(state);
    m_pBlendStates.push_back(&state);
}

void PLXImmediateDraw::PushRasterizerState(MVRRasterizerState& state) {
    Apply(state);
    m_pRasterizerStates.push_back(&state);
}

void PLXImmediateDraw::PushDepthStencilState(MVRDepthStencilState& state) {
    Apply(state);
    m_pDepthStencilStates.push_back(&state);
}

void PLXImmediateDraw::PopBlendState() { Pop(m_pBlendStates); }
void PLXImmediateDraw::PopRasterizerState() { Pop(m_pRasterizerStates); }
void PLXImmediateDraw::PopDepthStencilState() { Pop(m_pDepthStencilStates); }

// Null when nothing is stacked, as after EndScene. The result is the toolkit's own record; a state
// set directly on the device does not show here.
MVRBlendState* PLXImmediateDraw::GetBlendState() { return Top(m_pBlendStates); }
MVRRasterizerState* PLXImmediateDraw::GetRasterizerState() { return Top(m_pRasterizerStates); }
MVRDepthStencilState* PLXImmediateDraw::GetDepthStencilState() { return Top(m_pDepthStencilStates); }

// Puts the device's slot 0 states at the bottom of each stack, so that the last balanced Pop
// within the scene returns to the defaults. The stacks are not emptied here, so a second call
// without EndScene adds another layer.
void PLXImmediateDraw::BeginScene() {
    MVRGraphicsSubSystem* pDevice = Device();
    if (pDevice == nullptr) return;
    PushBlendState(pDevice->m_BlendStates[0]);
    PushRasterizerState(pDevice->m_RasterizerStates[0]);
    PushDepthStencilState(pDevice->m_DepthStencilStates[0]);
}

// Clearing also drops pushes that were never popped, so they cannot leak into the next scene. No
// state is applied, and the device keeps whatever was set last.
void PLXImmediateDraw::EndScene() {
    ++m_uiSceneSerial;
    m_pBlendStates.clear();
    m_pRasterizerStates.clear();
    m_pDepthStencilStates.clear();
}

// The slot numbers in these getters must agree with the order in which the device fills its state
// tables. The pointers refer into the device, so callers must not delete them or keep them beyond
// its life.
MVRDepthStencilState* PLXImmediateDraw::GetDefaultDepthStencilState() {
    return Device() ? &Device()->m_DepthStencilStates[0] : nullptr;
}
MVRDepthStencilState* PLXImmediateDraw::GetDepthTestDisabledWriteEnabledState() {
    return Device() ? &Device()->m_DepthStencilStates[4] : nullptr;
}
MVRDepthStencilState* PLXImmediateDraw::GetDepthTestEnabledWriteDisabledState() {
    return Device() ? &Device()->m_DepthStencilStates[5] : nullptr;
}
MVRDepthStencilState* PLXImmediateDraw::GetDepthTestDisabledWriteDisabledState() {
    return Device() ? &Device()->m_DepthStencilStates[6] : nullptr;
}

void PLXImmediateDraw::SetDefaultMaterial() {
    // The material stays in the global constants until another SetMaterial call replaces it.
    if (MVRGlobalShaderConstants::ms_Singleton) MVRGlobalShaderConstants::ms_Singleton->SetMaterial(m_DefaultMaterial);
}

MVRBlendState* PLXBlendStates::GetDefaultBlendState() { return Device() ? &Device()->m_BlendStates[0] : nullptr; }
MVRBlendState* PLXBlendStates::GetAlphaBlendState() { return Device() ? &Device()->m_BlendStates[2] : nullptr; }
MVRBlendState* PLXBlendStates::GetHudAlphaBlendState() { return Device() ? &Device()->m_BlendStates[4] : nullptr; }

MVRDepthStencilState* PLXDepthStencilStates::GetDefaultDepthState() {
    return Device() ? &Device()->m_DepthStencilStates[0] : nullptr;
}
// Shares slot 5 with GetDepthTestEnabledWriteDisabledState, so both getters return the same
// object.
MVRDepthStencilState* PLXDepthStencilStates::GetDepthWriteDisabledState() {
    return Device() ? &Device()->m_DepthStencilStates[5] : nullptr;
}
// This is slot 6, the same object as GetDepthTestDisabledWriteDisabledState, so a change to that
// slot reaches the users of both.
MVRDepthStencilState* PLXDepthStencilStates::GetDepthTestDisabledState() {
    return Device() ? &Device()->m_DepthStencilStates[6] : nullptr;
}

MVRRasterizerState* PLXRasterizerStates::GetCullBackFacesState() {
    return Device() ? &Device()->m_RasterizerStates[0] : nullptr;
}
// PLXInstancesMesh::Render also leaves this slot set on the device when it finishes.
MVRRasterizerState* PLXRasterizerStates::GetFillDoubleSideState() {
    return Device() ? &Device()->m_RasterizerStates[2] : nullptr;
}
MVRRasterizerState* PLXRasterizerStates::GetWireframeState() {
    return Device() ? &Device()->m_RasterizerStates[3] : nullptr;
}
// Comes from the toolkit rather than from the device's table, so its lifetime follows the toolkit.
MVRRasterizerState* PLXRasterizerStates::GetCoplanarLinesState() {
    return PLXImmediateDraw::GetCoplanarLinesRasterizerState();
}

// The two flags are separate bits and can be combined: both together are 0x30000.
unsigned int PLXGlobalShaderConstants::SHADER_FLAG_LIGHTING = 0x10000u;
unsigned int PLXGlobalShaderConstants::SHADER_FLAG_VERTEXCOLORS = 0x20000u;

void PLXGlobalShaderConstants::SetMaterial(MVRMaterial& material) {
    if (MVRGlobalShaderConstants::ms_Singleton) MVRGlobalShaderConstants::ms_Singleton->SetMaterial(material);
}

MVRShaderConstant* PLXGlobalShaderConstants::GetDiffuseTexture() {
    MVRGlobalShaderConstants* p = MVRGlobalShaderConstants::ms_Singleton;
    // Points into the singleton's own array, so the caller must not delete it, and it is valid
    // only as long as the singleton.
    return p ? &p->m_Constants[MVR_GSC_DIFFUSE_TEXTURE] : nullptr;
}
