#pragma once

// The variants of the chart's effects that the toolkit loads, in one table.
// Each row is one effect the toolkit holds: the effect file, the feature bits
// it always asks for and the bits it adds on a device without float textures
// (packed height maps), without standard derivatives or with instancing.
// PLXImmediateDraw::Init loads every effect through its row, so the table is
// what the code asks for; the build expands each row over the eight device
// kinds and fails when assets/chart/manifest.txt lacks one of the variants
// (tools/variantcheck).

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

namespace plx_effects {

constexpr uint32_t N = MVR_SHADER_FLAG_NORMAL;
constexpr uint32_t L = PLX_FLAG_MAIN_LIGHT;
constexpr uint32_t P = PLX_FLAG_PACKED_HEIGHTMAPS;
constexpr uint32_t D = PLX_FLAG_NO_DERIVATIVES;
constexpr uint32_t C = PLX_FLAG_INSTANCING;
constexpr uint32_t S = PLX_FLAG_SELECTION_PASS;

// Sprite points, thick lines, one-pixel points, plain selection colours.
constexpr PLXEffectRequest kPoints{"plx_points.fx", 0, 0, 0, 0, false};
constexpr PLXEffectRequest kPointsClipped{"plx_points.fx", PLX_FLAG_CLIPPED, 0, 0, 0, true};
constexpr PLXEffectRequest kPointsInstance{"plx_points.fx", C, 0, 0, 0, true};
constexpr PLXEffectRequest kPointsClippedInstance{"plx_points.fx", PLX_FLAG_CLIPPED | C, 0, 0, 0, true};
constexpr PLXEffectRequest kPointsSelection{"plx_points.fx", S, 0, 0, 0, true};
constexpr PLXEffectRequest kPointsInstanceSelection{"plx_points.fx", S | C, 0, 0, 0, true};
constexpr PLXEffectRequest kLines{"plx_lines.fx", 0, 0, 0, 0, false};
constexpr PLXEffectRequest kLinesAA{"plx_lines.fx", PLX_FLAG_ANTIALIASED, 0, 0, 0, true};
constexpr PLXEffectRequest kLinesInstance{"plx_lines.fx", C, 0, 0, 0, true};
constexpr PLXEffectRequest kLinesAAInstance{"plx_lines.fx", PLX_FLAG_ANTIALIASED | C, 0, 0, 0, true};
constexpr PLXEffectRequest kPixelPoints{"plx_pixel_points.fx", 0, 0, 0, 0, false};
constexpr PLXEffectRequest kPixelPointsClipped{"plx_pixel_points.fx", PLX_FLAG_CLIPPED, 0, 0, 0, true};
constexpr PLXEffectRequest kSelection{"plx_selection.fx", 0, 0, 0, 0, false};

// Models and batches.
constexpr PLXEffectRequest kModelsTexturedColor{
    "plx_models.fx", MVR_SHADER_FLAG_VERTEX_COLOR | MVR_SHADER_FLAG_TEXCOORD, 0, 0, 0, true};
constexpr PLXEffectRequest kModelsTexturedLitColor{
    "plx_models.fx", N | MVR_SHADER_FLAG_VERTEX_COLOR | MVR_SHADER_FLAG_TEXCOORD | L, 0, 0, 0, true};
constexpr PLXEffectRequest kModelsLit{"plx_models.fx", N | L, 0, 0, 0, true};
// The same two without the texture, for geometry whose texture is the white
// one (the axis walls): the same pixels without a texture fetch per fragment.
constexpr PLXEffectRequest kModelsColor{"plx_models.fx", MVR_SHADER_FLAG_VERTEX_COLOR, 0, 0, 0, true};
constexpr PLXEffectRequest kModelsLitColor{"plx_models.fx", N | MVR_SHADER_FLAG_VERTEX_COLOR | L, 0, 0, 0, true};
constexpr PLXEffectRequest kModelsInstance{"plx_models.fx", C | N | MVR_SHADER_FLAG_VERTEX_COLOR | L, 0, 0, 0, true};
constexpr PLXEffectRequest kModelsSelection{"plx_models.fx", S | MVR_SHADER_FLAG_TEXCOORD, 0, 0, 0, true};
constexpr PLXEffectRequest kModelsSelectionInstance{
    "plx_models.fx", S | C | N | MVR_SHADER_FLAG_VERTEX_COLOR | L, 0, 0, 0, true};

// Columns, drawn one by one or instanced.
constexpr PLXEffectRequest kColumns{"plx_columns.fx", N | L, 0, 0, C, true};
constexpr PLXEffectRequest kColumnsSelection{"plx_columns.fx", S | N | L, 0, 0, C, true};

// Surfaces (devices with vertex textures only).
constexpr PLXEffectRequest kFreeSurface{"plx_freesurface.fx", N | L, P, D, 0, true};
constexpr PLXEffectRequest kFreeSurfaceSelection{"plx_freesurface.fx", S | N | L, P, 0, 0, true};
constexpr PLXEffectRequest kFreeSurfaceClipped{"plx_freesurface.fx", PLX_FLAG_CLIPPED | N | L, P, D, 0, true};
constexpr PLXEffectRequest kFreeSurfaceDepth{"plx_freesurface.fx", PLX_FLAG_DEPTH_PASS | N | L, P, 0, 0, true};
constexpr PLXEffectRequest kColumnsHeightmap{
    "plx_columnsheightmap.fx", N | MVR_SHADER_FLAG_TEXCOORD | L, 0, 0, 0, true};
constexpr PLXEffectRequest kColumnsHeightmapPacked{
    "plx_columnsheightmap_packedfloat.fx", N | MVR_SHADER_FLAG_TEXCOORD | L, 0, 0, 0, true};
constexpr PLXEffectRequest kGridMesh{"plx_gridmesh.fx", N | L, P, D, 0, true};
constexpr PLXEffectRequest kGridMeshPlain{"plx_gridmesh.fx", PLX_FLAG_PLAIN_SURFACE | N | L, P, D, 0, true};
constexpr PLXEffectRequest kGridMeshPlainUncoloured{
    "plx_gridmesh.fx", PLX_FLAG_PLAIN_SURFACE | PLX_FLAG_NO_CELL_COLORS | N | L, P, D, 0, true};
constexpr PLXEffectRequest kGridMeshSelection{"plx_gridmesh.fx", S | N | L, P, 0, 0, true};
constexpr PLXEffectRequest kGridMeshDepth{"plx_gridmesh.fx", PLX_FLAG_DEPTH_PASS | N | L, P, 0, 0, true};
constexpr PLXEffectRequest kGridMeshContours{"plx_gridmesh_contours.fx", N | L, P, D, 0, true};
constexpr PLXEffectRequest kGridMeshSkirt{"plx_gridmesh_skirt.fx", N | L, P, 0, 0, true};
constexpr PLXEffectRequest kWaterFallSolid{"plx_waterfall_solid.fx", 0, P, 0, 0, true};
constexpr PLXEffectRequest kWaterFallSolidSelection{"plx_waterfall_solid.fx", S, P, 0, 0, true};
constexpr PLXEffectRequest kWaterFallStroke{"plx_waterfall_stroke.fx", 0, P, 0, C, true};
constexpr PLXEffectRequest kWaterFallTexturedStroke{"plx_waterfall_stroke.fx", PLX_FLAG_TEXTURED_STROKE, P, 0, C, true};
// Instanced markers also read a per-instance colour.
constexpr PLXEffectRequest kWaterFallMarkers{
    "plx_waterfall_markers.fx", N | L, P, 0, C | MVR_SHADER_FLAG_VERTEX_COLOR, true};
constexpr PLXEffectRequest kInstancesColumnsHeightmap{
    "plx_instancecolumnsheightmap.fx", N | MVR_SHADER_FLAG_TEXCOORD | L, 0, 0, 0, false};
constexpr PLXEffectRequest kInstancesColumnsHeightmapPacked{
    "plx_instancecolumnsheightmap_packedfloat.fx", N | MVR_SHADER_FLAG_TEXCOORD | L, 0, 0, 0, false};

// Every row above.
constexpr const PLXEffectRequest* kAll[] = {
    &kPoints, &kPointsClipped, &kPointsInstance, &kPointsClippedInstance, &kPointsSelection,
    &kPointsInstanceSelection, &kLines, &kLinesAA, &kLinesInstance, &kLinesAAInstance, &kPixelPoints,
    &kPixelPointsClipped, &kSelection, &kModelsTexturedColor, &kModelsTexturedLitColor, &kModelsLit,
    &kModelsColor, &kModelsLitColor,
    &kModelsInstance, &kModelsSelection, &kModelsSelectionInstance, &kColumns, &kColumnsSelection, &kFreeSurface,
    &kFreeSurfaceSelection, &kFreeSurfaceClipped, &kFreeSurfaceDepth, &kColumnsHeightmap, &kColumnsHeightmapPacked,
    &kGridMesh, &kGridMeshPlain, &kGridMeshPlainUncoloured, &kGridMeshSelection, &kGridMeshDepth,
    &kGridMeshContours, &kGridMeshSkirt, &kWaterFallSolid,
    &kWaterFallSolidSelection, &kWaterFallStroke, &kWaterFallTexturedStroke, &kWaterFallMarkers,
    &kInstancesColumnsHeightmap, &kInstancesColumnsHeightmapPacked,
};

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
