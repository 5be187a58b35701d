#pragma once

// The variants of the engine's effects that the library asks for, in one
// table per effect. The base effect ("supershader.fx") is asked for by the
// device's built-in effects, by the effect manager's vertex declarations and
// by every model draw, whose flags are its geometry's layout bits, the
// ambient bit in the first lighting context, the specular-texture bit of its
// material, the lighting key of the context (one to four lights, two bits a
// slot) and the bit of the pass. The build
// fails when assets/shaders/manifest.txt lacks one of these variants
// (tools/variantcheck).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/MVRLightingManager.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"

// A model material with a specular texture asks for its variant with this bit.
enum : uint32_t { MVR_SHADER_FLAG_SPECULAR_TEXTURE = 0x4000000 };

namespace mvr_effects {

constexpr uint32_t N = MVR_SHADER_FLAG_NORMAL;
constexpr uint32_t VC = MVR_SHADER_FLAG_VERTEX_COLOR;
constexpr uint32_t TC = MVR_SHADER_FLAG_TEXCOORD;
constexpr uint32_t TAN = MVR_SHADER_FLAG_TANGENT;

// The device's built-in effects (plain, vertex colour, texture coordinate,
// both) and the vertex declarations made for them.
constexpr uint32_t kBuiltInLayouts[] = {0, VC, TC, VC | TC};
// The layouts of the geometries the library makes and reads: the STL import
// and the unit models (normal), the OBJ import (normal, texture coordinate,
// tangent), and model files with normals, texture coordinates and colours.
constexpr uint32_t kModelLayouts[] = {N, N | VC, N | TC, N | VC | TC, N | TC | TAN};

}  // namespace mvr_effects

// One variant of one effect file.
struct MVREffectVariant {
    std::string m_strFile;
    uint32_t m_uiFlags;
};

// Every lighting key the lighting manager forms for a context of one to four
// lights without projectors (directional lights first, then spot, then point
// lights, one slot each), each once, in increasing order.
std::vector<uint32_t> MVRLightingKeys();

// Every variant of the engine's effects the library asks for, each once.
std::vector<MVREffectVariant> MVREngineEffectVariants();
