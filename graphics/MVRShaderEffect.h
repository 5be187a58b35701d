#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/MVRPointerWrapper.h"
#include "graphics/MVRPlatformEffect.h"
#include "graphics/MVRRenderPassType.h"

class MVRShaderMacroResolver;

// Feature bits that MVREffect::Activate adds for a pass type (the others are
// named in the vertex-declaration header and in the effects' macro files).
enum : uint32_t {
    MVR_SHADER_FLAG_PASS_7 = 0x100000,         // pass type 7
    MVR_SHADER_FLAG_DEPTH_PASS = 0x20000000,   // pass type 2 (MVR_RENDER_PASS_DEPTH)
    MVR_SHADER_FLAG_PASS_1 = 0x40000000,       // pass type 1
};

// The compile option every effect load of the engine passes.
enum : int { MVR_SHADER_COMPILE_OPTION = 17 };

// One compiled shader effect: one effect file compiled for one set of feature
// flags, wrapping the backend's platform effect. The platform effect is null
// while the effect is empty (never loaded, or loading failed); an empty effect
// stays usable as an object, and activating it or refreshing a constant
// through it does nothing.
class MVRShaderEffect : public MVRPointerWrapper<MVRPlatformEffect> {
public:
    MVRShaderEffect() {}
    // Starts empty, then loads.
    explicit MVRShaderEffect(const char* pFile, uint32_t uiFeatureFlags = 0,
                             MVRShaderMacroResolver* pResolver = nullptr,
                             int iCompileOption = MVR_SHADER_COMPILE_OPTION);
    // An effect that is still the device's active one leaves it without an
    // active effect (the next activation binds its program again), so that
    // no constant is refreshed through a freed effect.
    ~MVRShaderEffect() override;

    // Replaces the platform effect by the cache variant of the file for these
    // flags ("cache/shaders/<file>[.<flags>].gles2.shader"). A variant that is
    // not in the cooked assets is logged ("Missing shader ...") and leaves the
    // effect empty, as does one that does not compile or link.
    void Load(const char* pFile, uint32_t uiFeatureFlags, MVRShaderMacroResolver* pResolver,
              int iCompileOption);
    // Makes this the device's active effect and activates its program; nothing
    // when it already is the active effect or when it is empty.
    void Activate();
    // Uploads one registry entry through the platform effect (nothing when empty).
    void RefreshConstant(int iConstantIndex);

    bool IsEmpty() const { return m_pPointer == nullptr; }
};

// An effect family: one effect file with all its variants, each loaded the
// first time it is asked for. Variants stay (also empty ones) until the
// family is destroyed.
class MVREffect {
public:
    explicit MVREffect(const char* pName);
    ~MVREffect();

    MVREffect(const MVREffect&) = delete;
    MVREffect& operator=(const MVREffect&) = delete;

    // The variant for exactly these flags, loaded on first request; never null.
    MVRShaderEffect* AquireShaderEffect(uint32_t uiFlags);
    // Activates the variant for
    //   ((flags | lighting key) & ~removed flags) | forced flags
    // (the lighting manager's three words) plus the bit of the pass type.
    void Activate(eMVRRenderPassType pass, uint32_t uiFlags);
    // The flags Activate asks for.
    static uint32_t EffectiveFlags(eMVRRenderPassType pass, uint32_t uiFlags);

    std::string m_strName;
    std::map<uint32_t, std::unique_ptr<MVRShaderEffect>> m_Variants;
};
