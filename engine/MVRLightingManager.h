#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/MVRColor.h"
#include "foundation/MVRMatrix.h"
#include "foundation/MVRSingleton.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRLightTypes.h"
#include "graphics/MVRRenderPassType.h"
#include "graphics/MVRShaderConstant.h"

class MVRCamera;
class MVRSceneWorldInterface;
class MVRTexture;

// Bits of MVRProjector::m_uiFlags.
enum : uint32_t {
    MVR_PROJECTOR_CASTS_SHADOWS = 1,
    MVR_PROJECTOR_HAS_TEXTURE = 2,
};

// What one of the constants "Projector0" to "Projector3" holds: 100 bytes.
struct MVRProjectorShaderData {
    MVRMatrix4 m_ViewProjection;   // the projector camera's view x projection
    float m_afReserved[8];         // 0
    float m_fColorAlpha;           // the fourth colour component of the spot light
};
static_assert(sizeof(MVRProjectorShaderData) == 100, "a projector constant is 100 bytes");

// A texture projector or shadow caster attached to one spot light.
struct MVRProjector {
    MVRCamera* m_pCamera;          // owned
    MVRTexture* m_pTexture;        // not owned; may be null
    uint32_t m_uiFlags;            // MVR_PROJECTOR_CASTS_SHADOWS | MVR_PROJECTOR_HAS_TEXTURE
    MVRProjectorShaderData m_ShaderData;
};

// A set of lights.
class MVRLightingContextInterface {
public:
    virtual ~MVRLightingContextInterface() {}
    virtual unsigned int GetDirectionalLightsCount() const = 0;
    virtual unsigned int GetPointLightsCount() const = 0;
    virtual unsigned int GetSpotLightsCount() const = 0;
    virtual unsigned int GetProjectorsCount() const = 0;
    virtual MVRDirectionalLight* GetDirectionalLight(unsigned int i) const = 0;
    virtual MVRPointLight* GetPointLight(unsigned int i) const = 0;
    virtual MVRSpotLight* GetSpotLight(unsigned int i) const = 0;
    virtual MVRProjector* GetProjector(unsigned int i) const = 0;
};

// Every light and projector of the process; owns them all.
class MVRMainLightingContext : public MVRLightingContextInterface {
public:
    MVRMainLightingContext() {}
    ~MVRMainLightingContext() override { Destroy(); }
    MVRMainLightingContext(const MVRMainLightingContext&) = delete;
    MVRMainLightingContext& operator=(const MVRMainLightingContext&) = delete;

    // Deletes every light and every projector with its camera (projected
    // textures are not deleted).
    void Destroy();

    unsigned int GetDirectionalLightsCount() const override { return Count(m_DirectionalLights); }
    unsigned int GetPointLightsCount() const override { return Count(m_PointLights); }
    unsigned int GetSpotLightsCount() const override { return Count(m_SpotLights); }
    unsigned int GetProjectorsCount() const override { return Count(m_Projectors); }
    MVRDirectionalLight* GetDirectionalLight(unsigned int i) const override { return m_DirectionalLights[i]; }
    MVRPointLight* GetPointLight(unsigned int i) const override { return m_PointLights[i]; }
    MVRSpotLight* GetSpotLight(unsigned int i) const override { return m_SpotLights[i]; }
    MVRProjector* GetProjector(unsigned int i) const override { return m_Projectors[i]; }

    std::vector<MVRDirectionalLight*> m_DirectionalLights;
    std::vector<MVRPointLight*> m_PointLights;
    std::vector<MVRSpotLight*> m_SpotLights;
    std::vector<MVRProjector*> m_Projectors;

private:
    template <class T>
    static unsigned int Count(const std::vector<T>& v) {
        return static_cast<unsigned int>(v.size());
    }
};

// The lights of one forward draw (at most four in all); owns nothing.
// Accessors index the arrays without range tests.
class MVRForwardRenderingLightingContext : public MVRLightingContextInterface {
public:
    MVRForwardRenderingLightingContext() { Clear(); }

    void Clear();

    unsigned int GetDirectionalLightsCount() const override { return m_uiDirectionalLightsCount; }
    unsigned int GetPointLightsCount() const override { return m_uiPointLightsCount; }
    unsigned int GetSpotLightsCount() const override { return m_uiSpotLightsCount; }
    unsigned int GetProjectorsCount() const override { return m_uiProjectorsCount; }
    MVRDirectionalLight* GetDirectionalLight(unsigned int i) const override { return m_apDirectionalLights[i]; }
    MVRPointLight* GetPointLight(unsigned int i) const override { return m_apPointLights[i]; }
    MVRSpotLight* GetSpotLight(unsigned int i) const override { return m_apSpotLights[i]; }
    MVRProjector* GetProjector(unsigned int i) const override { return m_apProjectors[i]; }

    MVRDirectionalLight* m_apDirectionalLights[4];
    MVRPointLight* m_apPointLights[4];
    MVRSpotLight* m_apSpotLights[4];
    MVRProjector* m_apProjectors[4];
    unsigned int m_uiDirectionalLightsCount;
    unsigned int m_uiPointLightsCount;
    unsigned int m_uiSpotLightsCount;
    unsigned int m_uiProjectorsCount;
};

// The engine's forward lighting: owns every light, splits each frame's
// lights into contexts of at most four, and draws the world once per
// context, the first opaque with the ambient colour and every further one
// added on top with black ambient.
//
// Every effect activation reads its three shader-flag words: it asks for the
// variant
//   ((flags | m_uiLightingKey) & ~m_uiRemovedShaderFlags) | m_uiForcedShaderFlags.
// Lighting key: slot s (0-3) holds the kind of its light in bits 2s, 2s + 1
// (1 directional, 2 spot, 3 point) and a spot light's projector flags in
// bits 2s + 8, 2s + 9; slots are filled with the directional, then the spot,
// then the point lights.
class MVRLightingManager : public MVRSingleton<MVRLightingManager> {
public:
    // Becomes the singleton; binds its shader constants in the registry of
    // the graphics device, writes the ambient colour into
    // "AmbientLightColor" and takes the texture manager's white texture as
    // the default projector texture (null while there is no texture
    // manager); the three words start at 0.
    MVRLightingManager();
    // Deletes every light and projector.
    ~MVRLightingManager() override;

    MVRLightingManager(const MVRLightingManager&) = delete;
    MVRLightingManager& operator=(const MVRLightingManager&) = delete;

    // New lights, owned by the manager until it is destroyed.
    MVRDirectionalLight* AddDirectionalLight(const MVRVector3& direction, const MVRColor4& color);
    MVRPointLight* AddPointLight(const MVRVector3& position, const MVRColor4& color, float fRadius);
    // With bCastsShadows or a projected texture the light also gets a
    // projector: a camera at the light's position (near 2, far 120, aspect 1,
    // field of view fAngle).
    MVRSpotLight* AddSpotLight(const MVRVector3& position, const MVRVector3& direction, const MVRColor4& color,
                               float fAngle, bool bCastsShadows, MVRTexture* pProjectedTexture);

    // This frame's contexts: lights in the order directional, spot, point
    // (point lights outside the view frustum left out), cut every four.
    void GenerateLightingContexts();
    unsigned int FormulateLightingKey(MVRLightingContextInterface& context);
    // The key, then the lights into "Light0".."Light3" and each spot light's
    // projector into the "Projector" constant of its slot.
    void SetShaderConstants(MVRLightingContextInterface& context);
    // The world drawn once per context (nothing without lights); afterwards
    // blending is off, the ambient colour and the removed flags restored.
    void RenderAllLightsPassesForward(eMVRRenderPassType pass, MVRSceneWorldInterface* pWorld);
    void RenderSpotLightsShadows(eMVRRenderPassType, MVRSceneWorldInterface*) {}
    // Debug drawing of every light, placed ten units along the direction
    // from the eye.
    void DebugRender(const MVRVector3& eye, const MVRVector3& direction);

    MVRShaderConstant m_aProjectorConstants[4];          // "Projector0" to "Projector3", 100 bytes
    MVRShaderConstant m_aProjectorTextureConstants[4];   // all "ProjectorTexture", 80 bytes
    MVRShaderConstant m_SpotsShadowMapAtlasConstant;     // "SpotsShadowMapAtlas", 80 bytes
    MVRShaderConstant m_AmbientLightColorConstant;       // "AmbientLightColor", 80 bytes
    MVRShaderConstant m_UnusedConstant;                  // never bound
    MVRColor4 m_AmbientColor;
    MVRTexture* m_pDefaultProjectorTexture;              // not owned
    std::map<MVRSpotLight*, MVRProjector*> m_SpotLightProjectors;
    MVRMainLightingContext m_MainLightingContext;
    std::vector<MVRForwardRenderingLightingContext> m_ForwardContexts;
    uint32_t m_uiLightingKey;          // added to every activation: the lights of the current context
    uint32_t m_uiRemovedShaderFlags;   // removed from every activation
    uint32_t m_uiForcedShaderFlags;    // forced on every activation (after the removal)

private:
    MVRProjector* FindProjector(MVRSpotLight* pLight) const;
    void SetAmbient(const MVRColor4& color);
};

// The ambient light bit of the effect flags: removed from the additive draws,
// which must not add the ambient light again.
enum : uint32_t { MVR_SHADER_FLAG_AMBIENT = 0x1000000 };

// The lighting key: two bits a light slot (slot s at bit 2s, four slots), the
// light's kind in them; a spot light's projector flags sit at bit 2s + 8.
enum : uint32_t {
    MVR_LIGHT_KEY_DIRECTIONAL = 1,
    MVR_LIGHT_KEY_SPOT = 2,
    MVR_LIGHT_KEY_POINT = 3,
    MVR_LIGHT_KEY_SLOTS = 4,
};
constexpr uint32_t MVRLightKeyOf(uint32_t uiKind, uint32_t uiSlot) { return uiKind << (2u * uiSlot); }
constexpr uint32_t MVRLightKeyProjectorOf(uint32_t uiProjectorFlags, uint32_t uiSlot) {
    return uiProjectorFlags << (2u * uiSlot + 8u);
}
