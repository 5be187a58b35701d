/*
 * Owns the scene's lights and draws the world once for each group of up to four of them. The Add
 * methods fill the main context; GenerateLightingContexts then splits it into forward contexts
 * that only borrow the light pointers, and RenderAllLightsPassesForward walks these, calling
 * SetShaderConstants before each draw. A spot light that casts shadows or projects a texture also
 * gets a projector with its own camera, found again through a map keyed by the light. The lighting
 * key and the constants number their slots in the same order, directional, spot, point, and must
 * keep doing so.
 */
#include "engine/MVRLightingManager.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/MVRCamera.h"
#include "engine/MVRSceneWorld.h"
#include "foundation/MVRGeometry.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRImmediateMesh.h"
#include "graphics/MVRTextureManager.h"

// ---------------------------------------------------------------------------
// Contexts

void MVRMainLightingContext::Destroy() {
    // The main context owns its lights, so pointers returned by the Add methods are dead after
    // this. Clearing the lists afterwards makes a second call harmless.
    for (MVRDirectionalLight* pLight : m_DirectionalLights) delete pLight;
    for (MVRPointLight* pLight : m_PointLights) delete pLight;
    for (MVRSpotLight* pLight : m_SpotLights) delete pLight;
    // A projector owns the camera made for it in AddSpotLight. Its texture was handed in by the
    // caller and is left alone.
    for (MVRProjector* pProjector : m_Projectors) {
        delete pProjector->m_pCamera;
        delete pProjector;
    }
    m_DirectionalLights.clear();
    m_PointLights.clear();
    m_SpotLights.clear();
    m_Projectors.clear();
}

// Resets the slots as well as the counts, so that a context reused for the next group keeps no
// pointer from the previous one.
void MVRForwardRenderingLightingContext::Clear() {
    for (int i = 0; i < 4; ++i) {
        m_apDirectionalLights[i] = nullptr;
        m_apPointLights[i] = nullptr;
        m_apSpotLights[i] = nullptr;
        m_apProjectors[i] = nullptr;
    }
    m_uiDirectionalLightsCount = m_uiPointLightsCount = m_uiSpotLightsCount = m_uiProjectorsCount = 0;
}

// ---------------------------------------------------------------------------
// Manager

MVRLightingManager::MVRLightingManager()
    : m_AmbientColor(0.05f, 0.05f, 0.05f, 1.0f),
      m_pDefaultProjectorTexture(nullptr),
      m_uiLightingKey(0),
      m_uiRemovedShaderFlags(0),
      m_uiForcedShaderFlags(0) {
    // The registry belongs to the graphics device.
    if (MVRShaderConstantsManager::ms_Singleton) {
        // Without the registry the constants stay unbound; the code that sets them later tests
        // m_pEntry first.
        for (int i = 0; i < 4; ++i) {
            const std::string strName = "Projector" + std::to_string(i);
            m_aProjectorConstants[i].BindToName(strName.c_str(), 100);
        }
        // All elements are bound to the same name, which is why SetShaderConstants only sets
        // element 0.
        for (MVRShaderConstant& rConstant : m_aProjectorTextureConstants) rConstant.BindToName("ProjectorTexture", 80);
        m_SpotsShadowMapAtlasConstant.BindToName("SpotsShadowMapAtlas", 80);
        m_AmbientLightColorConstant.BindToName("AmbientLightColor", 80);
        // Has to follow the binding above, because SetAmbient does nothing while its constant has
        // no entry.
        SetAmbient(m_AmbientColor);
    }
    if (MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton) m_pDefaultProjectorTexture = pTextures->GetWhite();
}

MVRLightingManager::~MVRLightingManager() {
    // The forward contexts point at lights owned by the main context, so they go before the lights
    // are deleted.
    m_ForwardContexts.clear();
    m_MainLightingContext.Destroy();
    m_SpotLightProjectors.clear();
}

// Only uploads the colour; m_AmbientColor is not changed. The forward passes depend on this when
// they switch ambient to black and later restore it from that member.
void MVRLightingManager::SetAmbient(const MVRColor4& color) {
    if (!m_AmbientLightColorConstant.m_pEntry) return;
    m_AmbientLightColorConstant.Set(MVRVector4(color.r, color.g, color.b, color.a));
}

// The manager keeps ownership; the returned pointer is for adjusting the light. The direction is
// stored as given, without being normalised.
MVRDirectionalLight* MVRLightingManager::AddDirectionalLight(const MVRVector3& direction, const MVRColor4& color) {
    MVRDirectionalLight* pLight = new MVRDirectionalLight;
    pLight->m_Direction = MVRVector4(direction.x, direction.y, direction.z, 0.0f);
    pLight->m_Color = color;
    m_MainLightingContext.m_DirectionalLights.push_back(pLight);
    return pLight;
}

MVRPointLight* MVRLightingManager::AddPointLight(const MVRVector3& position, const MVRColor4& color, float fRadius) {
    MVRPointLight* pLight = new MVRPointLight;
    pLight->m_Position = MVRVector4(position.x, position.y, position.z, 0.0f);
    pLight->m_Color = color;
    pLight->m_Radius = fRadius;
    // Stored next to the radius, so a radius of 20 gives 0.05. The radius must not be zero, and
    // code that changes one of the two fields later has to change the other, since culling reads
    // m_Radius.
    pLight->m_InvRadius = 1.0f / fRadius;
    m_MainLightingContext.m_PointLights.push_back(pLight);
    return pLight;
}

MVRSpotLight* MVRLightingManager::AddSpotLight(const MVRVector3& position, const MVRVector3& direction,
                                               const MVRColor4& color, float fAngle, bool bCastsShadows,
                                               MVRTexture* pProjectedTexture) {
    MVRSpotLight* pLight = new MVRSpotLight;
    pLight->m_Position = MVRVector4(position.x, position.y, position.z, 0.0f);
    pLight->m_Color = color;
    pLight->m_Direction = MVRVector4(direction.x, direction.y, direction.z, 0.0f);
    // fAngle is the full cone angle in radians and must be above zero. For 60 degrees (about
    // 1.047) the cosine of the half angle is 0.866 and the third component is 1 / (0.866 - 1),
    // about -7.46. With c the cosine of the angle off the axis, (c - x) * z then runs from 0 on
    // the axis to 1 at the cone's edge.
    const float fCosHalf = std::cos(fAngle * 0.5f);
    pLight->m_SpotAngles = MVRVector4(1.0f, fCosHalf, 1.0f / (fCosHalf - 1.0f), 0.0f);
    m_MainLightingContext.m_SpotLights.push_back(pLight);

    // A plain spot light needs no view of its own, so it gets no projector and FindProjector
    // returns null for it.
    if (bCastsShadows || pProjectedTexture) {
        MVRCamera* pCamera = new MVRCamera();
        pCamera->Init(MVRVector3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f);
        pCamera->SetLoc(position);
        pCamera->SetNearClip(2.0f);
        pCamera->SetFarClip(120.0f);
        pCamera->SetAspectRatio(1.0f);
        // The camera takes the full angle, not the half angle used for m_SpotAngles; with an
        // aspect ratio of 1 its view is equally wide both ways.
        pCamera->SetFovAngle(fAngle);

        MVRProjector* pProjector = new MVRProjector;
        pProjector->m_pCamera = pCamera;
        pProjector->m_pTexture = pProjectedTexture;
        // These bits go into the lighting key, and the texture bit also decides whether
        // SetShaderConstants sets the projector's texture.
        pProjector->m_uiFlags = (bCastsShadows ? MVR_PROJECTOR_CASTS_SHADOWS : 0u) |
                                (pProjectedTexture ? MVR_PROJECTOR_HAS_TEXTURE : 0u);
        // The whole structure is later uploaded as raw bytes, so no field may be left undefined.
        // The view-projection matrix stays zero until SetShaderConstants computes it.
        std::memset(&pProjector->m_ShaderData, 0, sizeof pProjector->m_ShaderData);
        pProjector->m_ShaderData.m_fColorAlpha = color.a;
        m_MainLightingContext.m_Projectors.push_back(pProjector);
        // The only link from a light to its projector; neither is given a pointer to the other
        // here.
        m_SpotLightProjectors[pLight] = pProjector;
    }
    return pLight;
}

MVRProjector* MVRLightingManager::FindProjector(MVRSpotLight* pLight) const {
    const auto it = m_SpotLightProjectors.find(pLight);
    return it != m_SpotLightProjectors.end() ? it->second : nullptr;
}

// Takes directional lights first, then spot lights, then the point lights in view, and cuts a
// context after every fourth. One directional, two spot and three visible point lights give one
// context with the directional, both spots and a point light, and a second with the remaining two
// point lights.
void MVRLightingManager::GenerateLightingContexts() {
    m_ForwardContexts.clear();

    // The view frustum from the current world-view and projection constants.
    MVRFrustum localFrustum;
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // A reference, so with a device present the update below also refreshes the device's own
    // frustum. The local one only serves when there is no device.
    MVRFrustum& frustum = pDevice ? pDevice->m_ViewFrustum : localFrustum;
    const MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    bool bHaveFrustum = false;
    if (pGlobals) {
        const void* pProjection = pGlobals->m_Constants[MVR_GSC_MAT_PROJ].GetRawData();
        const void* pWorldView = pGlobals->m_Constants[MVR_GSC_MAT_WORLD_VIEW].GetRawData();
        // If either matrix has no data, bHaveFrustum stays false and every point light is kept
        // rather than tested against an unset frustum.
        if (pProjection && pWorldView) {
            float afProjection[16], afWorldView[16];
            std::memcpy(afProjection, pProjection, sizeof afProjection);
            std::memcpy(afWorldView, pWorldView, sizeof afWorldView);
            frustum.Update(afProjection, afWorldView);
            bHaveFrustum = true;
        }
    }

    MVRForwardRenderingLightingContext working;
    unsigned int k = 0;
    // k counts lights of all kinds together. Cutting at four keeps each index inside its array of
    // four, even when all the lights are of one kind; projectors cannot outnumber the spot lights.
    auto cutWhenFull = [&]() {
        if (k == 4) {
            m_ForwardContexts.push_back(working);
            working.Clear();
            k = 0;
        }
    };
    const MVRMainLightingContext& all = m_MainLightingContext;
    for (MVRDirectionalLight* pLight : all.m_DirectionalLights) {
        working.m_apDirectionalLights[working.m_uiDirectionalLightsCount++] = pLight;
        ++k;
        cutWhenFull();
    }
    for (MVRSpotLight* pLight : all.m_SpotLights) {
        working.m_apSpotLights[working.m_uiSpotLightsCount++] = pLight;
        // The context carries the projector of its own spot light, which is
        // what the key and the constants look up.
        if (MVRProjector* pProjector = FindProjector(pLight))
            working.m_apProjectors[working.m_uiProjectorsCount++] = pProjector;
        ++k;
        cutWhenFull();
    }
    for (MVRPointLight* pLight : all.m_PointLights) {
        // Only point lights are culled, by the sphere of their radius; directional and spot lights
        // always enter a context.
        if (bHaveFrustum && !frustum.CanViewSphere(pLight->m_Position.x, pLight->m_Position.y, pLight->m_Position.z,
                                                   pLight->m_Radius))
            continue;
        working.m_apPointLights[working.m_uiPointLightsCount++] = pLight;
        ++k;
        cutWhenFull();
    }
    // Stores the last, partly filled group. With exactly four lights the cut has already emptied
    // it, so no empty context is added, and with no lights the list stays empty.
    if (working.m_uiDirectionalLightsCount + working.m_uiSpotLightsCount + working.m_uiPointLightsCount > 0)
        m_ForwardContexts.push_back(working);
}

// Each light adds bits for its kind at slot s, which runs on across the three loops. A context
// with one directional, two spot and one point light uses slots 0, 1 and 2, and 3. Lights beyond
// MVR_LIGHT_KEY_SLOTS are left out of the key.
unsigned int MVRLightingManager::FormulateLightingKey(MVRLightingContextInterface& context) {
    unsigned int uiKey = 0, s = 0;
    for (unsigned int i = 0; i < context.GetDirectionalLightsCount(); ++i, ++s)
        if (s < MVR_LIGHT_KEY_SLOTS) uiKey |= MVRLightKeyOf(MVR_LIGHT_KEY_DIRECTIONAL, s);
    for (unsigned int i = 0; i < context.GetSpotLightsCount(); ++i, ++s) {
        if (s >= MVR_LIGHT_KEY_SLOTS) continue;
        uiKey |= MVRLightKeyOf(MVR_LIGHT_KEY_SPOT, s);
        // Projector bits share the slot of their spot light, so the key tells a plain spot light
        // from one with shadows or a texture.
        if (const MVRProjector* pProjector = FindProjector(context.GetSpotLight(i)))
            uiKey |= MVRLightKeyProjectorOf(pProjector->m_uiFlags, s);
    }
    for (unsigned int i = 0; i < context.GetPointLightsCount(); ++i, ++s)
        if (s < MVR_LIGHT_KEY_SLOTS) uiKey |= MVRLightKeyOf(MVR_LIGHT_KEY_POINT, s);
    return uiKey;
}

void MVRLightingManager::SetShaderConstants(MVRLightingContextInterface& context) {
    // Comes before the check for the constants, so the key is up to date even when there is
    // nothing to upload to.
    m_uiLightingKey = FormulateLightingKey(context);
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    if (!pGlobals) return;
    unsigned int s = 0;
    // s is the light's slot across all kinds, as in FormulateLightingKey, and the loops stop after
    // slot 3.
    for (unsigned int i = 0; i < context.GetDirectionalLightsCount() && s <= 3; ++i, ++s)
        pGlobals->SetLight(s, *context.GetDirectionalLight(i));
    for (unsigned int i = 0; i < context.GetSpotLightsCount() && s <= 3; ++i, ++s) {
        MVRSpotLight* pLight = context.GetSpotLight(i);
        pGlobals->SetLight(s, *pLight);
        MVRProjector* pProjector = FindProjector(pLight);
        // The loop header still advances s, so a spot light without a projector keeps its slot.
        if (!pProjector) continue;
        MVRCamera& camera = *pProjector->m_pCamera;
        // Recomputed on each call, so a projector camera that has moved since the last pass is
        // picked up.
        camera.ComputeMatrices();
        pProjector->m_ShaderData.m_ViewProjection = camera.GetViewMatrix() * camera.GetProjectionMatrix();
        // Indexed by the light's slot, not by a count of projectors: a spot light in slot 2 fills
        // Projector2 even if it is the only one with a projector.
        if (m_aProjectorConstants[s].m_pEntry) {
            m_aProjectorConstants[s].SetRaw(&pProjector->m_ShaderData, sizeof pProjector->m_ShaderData);
        }
        if ((pProjector->m_uiFlags & MVR_PROJECTOR_HAS_TEXTURE) && m_aProjectorTextureConstants[0].m_pEntry)
            m_aProjectorTextureConstants[0].SetTexture(pProjector->m_pTexture);
    }
    for (unsigned int i = 0; i < context.GetPointLightsCount() && s <= 3; ++i, ++s)
        pGlobals->SetLight(s, *context.GetPointLight(i));
}

void MVRLightingManager::RenderAllLightsPassesForward(eMVRRenderPassType pass, MVRSceneWorldInterface* pWorld) {
    GenerateLightingContexts();
    // Kept so that flags removed by the caller survive: the later passes add to them, and the end
    // puts them back.
    const uint32_t uiRemembered = m_uiRemovedShaderFlags;
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (pDevice) pDevice->SetBlendState(pDevice->m_BlendStates[0], nullptr, static_cast<int>(0xFFFFFFFFu));
    // With no contexts the world is not drawn here at all, not even with ambient light. Nothing
    // but the blend state has been changed yet, so there is nothing to restore.
    if (m_ForwardContexts.empty() || !pWorld) return;

    SetShaderConstants(m_ForwardContexts[0]);
    pWorld->DrawEntities(pass, pWorld->GetMainCamera());

    // Ambient light must count once, however many passes follow. Six visible lights make two
    // passes, and only the first carries ambient; from here on the shader flag is removed and the
    // constant is black.
    m_uiRemovedShaderFlags = uiRemembered | MVR_SHADER_FLAG_AMBIENT;
    if (pDevice) pDevice->SetBlendState(pDevice->m_BlendStates[1], nullptr, static_cast<int>(0xFFFFFFFFu));
    SetAmbient(MVRColor4::Black);
    for (size_t i = 1; i < m_ForwardContexts.size(); ++i) {
        SetShaderConstants(m_ForwardContexts[i]);
        pWorld->DrawEntities(pass, pWorld->GetMainCamera());
    }

    // Puts back the blend state, ambient colour and removed flags, so that later drawing and the
    // next call start from the same state as this one.
    if (pDevice) pDevice->SetBlendState(pDevice->m_BlendStates[0], nullptr, static_cast<int>(0xFFFFFFFFu));
    SetAmbient(m_AmbientColor);
    m_uiRemovedShaderFlags = uiRemembered;
}

void MVRLightingManager::DebugRender(const MVRVector3& eye, const MVRVector3& direction) {
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (!pGlobals || !pDevice) return;
    MVRSetDebugMaterial();

    MVRMatrixStack& world = pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    // The stack is pushed by hand, so the depth is checked first; when it is full the directional
    // lights are skipped.
    if (world.m_iTop + 1 < MVR_MATRIX_STACK_DEPTH) {
        // Copied before m_iTop moves, because Top() then refers to the new entry.
        const MVRMatrix4 top = world.Top();
        ++world.m_iTop;
        world.Top() = top;
        // Directional lights have no position, so their lines are drawn around a point ten times
        // the view direction away from the eye.
        world.Top().Translate(eye.x + 10.0f * direction.x, eye.y + 10.0f * direction.y, eye.z + 10.0f * direction.z);
        pGlobals->RefreshCommonShaderConstants();
        for (const MVRDirectionalLight* pLight : m_MainLightingContext.m_DirectionalLights) {
            const MVRVector4& d = pLight->m_Direction;
            MVRImmediateDraw::Color3f(pLight->m_Color.r, pLight->m_Color.g, pLight->m_Color.b);
            MVRImmediateDraw::Begin(MVR_RENDER_MODE_LINE_LIST);
            // For a direction of unit length the line is 7 units long, from 2 behind the centre to
            // 5 ahead of it.
            MVRImmediateDraw::Vertex3f(-2.0f * d.x, -2.0f * d.y, -2.0f * d.z);
            MVRImmediateDraw::Vertex3f(5.0f * d.x, 5.0f * d.y, 5.0f * d.z);
            MVRImmediateDraw::End();
        }
        // Each push is matched by a pop, and the constants are refreshed after both so that they
        // follow the stack.
        --world.m_iTop;
        pGlobals->RefreshCommonShaderConstants();
    }

    pDevice->SetRasterizerState(pDevice->m_RasterizerStates[3]);
    MVRVector3 side, up;
    // The two axes depend only on the view direction, so they are computed once and shared by all
    // the circles.
    ComputePlaneSpace(direction.Normalized(), side, up);
    for (const MVRPointLight* pLight : m_MainLightingContext.m_PointLights) {
        // Each round pops what it pushed, so if there is no room now there will be none for the
        // later lights either.
        if (world.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) break;
        const MVRMatrix4 top = world.Top();
        ++world.m_iTop;
        world.Top() = top;
        world.Top().Translate(pLight->m_Position.x, pLight->m_Position.y, pLight->m_Position.z);
        pGlobals->RefreshCommonShaderConstants();
        MVRImmediateDraw::BillBoardCircle(side, up, direction, pLight->m_Radius);
        --world.m_iTop;
        pGlobals->RefreshCommonShaderConstants();
    }
    for (const MVRSpotLight* pLight : m_MainLightingContext.m_SpotLights) {
        if (world.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) break;
        const MVRMatrix4 top = world.Top();
        ++world.m_iTop;
        world.Top() = top;
        world.Top().Translate(pLight->m_Position.x, pLight->m_Position.y, pLight->m_Position.z);
        pGlobals->RefreshCommonShaderConstants();
        // Recovers the half angle from the cosine stored by AddSpotLight: 0.866 gives 30 degrees,
        // and a cone 1000 long then has a base radius of 1000 * tan(30), about 577.
        const float fHalfAngle = std::acos(pLight->m_SpotAngles.y);
        MVRDebugDraw::RenderCone(1000.0f, 1000.0f * std::tan(fHalfAngle), MVRVector3(pLight->m_Direction));
        MVRDebugDraw::RenderSphere(1.0f, nullptr);
        --world.m_iTop;
        pGlobals->RefreshCommonShaderConstants();
    }
    // Ends the rasterizer state set before the circles and cones, so the projector cameras below
    // are drawn with state 0.
    pDevice->SetRasterizerState(pDevice->m_RasterizerStates[0]);
    for (MVRProjector* pProjector : m_MainLightingContext.m_Projectors) pProjector->m_pCamera->DebugRender();
}
