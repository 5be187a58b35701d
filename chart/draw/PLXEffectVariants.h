#pragma once

// The variants of the chart's effects that the toolkit loads. Each effect the
// toolkit holds is one row of its effect table (PLXImmediateDrawMembers.cpp):
// the member, its request (the effect file, the feature bits it always asks
// for and the bits it adds on a device without float textures (packed height
// maps), without standard derivatives or with instancing) and what it needs of
// the device. PLXImmediateDraw::Init loads every effect through its row, so
// the table is what the code asks for; the build expands each row over the
// eight device kinds and fails when assets/chart/manifest.txt lacks one of the
// variants (tools/variantcheck).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/draw/PLXImmediateDraw.h"
#include "engine/MVRLightingManager.h"
#include "graphics/MVRVertexDeclaration.h"

// Feature bits of the chart's effects (Plexaro3D.smr names them too), beside
// the vertex-layout bits of MVRVertexDeclaration.h and the device bits of
// PLXImmediateDraw.h.
enum : uint32_t {
    PLX_FLAG_DEPTH_PASS = 0x400000,         // the surface's depth output
    PLX_FLAG_PLAIN_SURFACE = 0x800000,      // a grid surface's fill without palette, lines or clip planes
    // With the plain fill: no cell colours either (the engine's models use
    // the bit for their specular texture; no chart effect has one).
    PLX_FLAG_NO_CELL_COLORS = 0x4000000,
    PLX_FLAG_CLIPPED = 0x8000000,           // clip planes
    PLX_FLAG_ANTIALIASED = 0x20000000,      // anti-aliased lines
    PLX_FLAG_SELECTION_PASS = 0x40000000,   // the selection output
    // The waterfall outline's palette texture (the macro file's tangent bit).
    PLX_FLAG_TEXTURED_STROKE = MVR_SHADER_FLAG_TANGENT,
    // The lighting key of the chart's one light: a directional light in
    // slot 0, as the engine's lighting manager forms it.
    PLX_FLAG_MAIN_LIGHT = MVRLightKeyOf(MVR_LIGHT_KEY_DIRECTIONAL, 0),
};

// One effect the toolkit loads and the bits each device capability adds.
struct PLXEffectRequest {
    const char* m_pFile;
    uint32_t m_uiFlags;
    uint32_t m_uiWhenPackedHeightmaps;   // added without float textures
    uint32_t m_uiWhenNoDerivatives;      // added without standard derivatives
    uint32_t m_uiWhenInstancing;         // added with instancing
    bool m_bResolver;                    // loaded with the chart's macro file

    // The flags asked for on a device with these capabilities.
    constexpr uint32_t FlagsFor(bool bFloatTextures, bool bDerivatives, bool bInstancing) const {
        return m_uiFlags | (bFloatTextures ? 0u : m_uiWhenPackedHeightmaps) |
               (bDerivatives ? 0u : m_uiWhenNoDerivatives) | (bInstancing ? m_uiWhenInstancing : 0u);
    }
};

// Short names for the rows of the effect table.
namespace plx_effects {

constexpr uint32_t N = MVR_SHADER_FLAG_NORMAL;
constexpr uint32_t L = PLX_FLAG_MAIN_LIGHT;
constexpr uint32_t P = PLX_FLAG_PACKED_HEIGHTMAPS;
constexpr uint32_t D = PLX_FLAG_NO_DERIVATIVES;
constexpr uint32_t C = PLX_FLAG_INSTANCING;
constexpr uint32_t S = PLX_FLAG_SELECTION_PASS;

}  // namespace plx_effects

// One variant of one effect file.
struct PLXEffectVariant {
    std::string m_strFile;
    uint32_t m_uiFlags;
};

// Every variant a row of the table gives on any device (each row over the
// eight combinations of float textures, derivatives and instancing), each
// once.
std::vector<PLXEffectVariant> PLXChartEffectVariants();
