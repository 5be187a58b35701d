#version 100
// Waterfall slice outline of the chart, vertex program: the thick lines of
// "plx_lines.fx" over one shared slice outline in normalised height, lifted
// to the slice's heights and moved to its z, drawn once per slice.
//
// Macros (Plexaro3D.smr): PACKED_FLOAT 0x02000000, PLX_INSTANCED 0x10000000,
// HAS_TANGENT 0x00080000 (here: coloured by the palette "DiffuseTexture").
//
// Record layout: the toolkit's 56-byte line record (see plx_lines.fx);
// positions are (x, h, z) with h 0 at the base and 1 at the top and z the
// slice-local depth (+T/2 front or 0, -T/2 back); selection colour B
// (colour 3, lowest byte in r) is the point index of the segment's start.
//
// Contract: heights, "WaterFallSliceOffsset" and "WaterFallTexCoordCalcParams"
// as in plx_waterfall_solid.fx; each end's y is h × the height of its point
// at the slice row, clamped to the clip range; z moves by the slice's z.
//
// The far end's point index. A record carries only its start's selection
// colours, so the index of the segment's end is derived from the two ends,
// by a rule that holds for every segment of the slice outline:
//   - an end at the base (h 0) sits at height 0 whatever its point;
//   - both ends at the top on the same face (equal z) and not the same
//     position: a step along the curve, +1 on the front face (z >= 0), -1 on
//     the back face (z < 0, only thick slices have one, drawn from the last
//     point down to the first);
//   - any other segment (up or down to the base, across the slice between
//     its faces, a repeated vertex) keeps the start's point.
// Which end a corner sits at: with PLX_INSTANCED texture coordinate 1's x
// (0: start, 1: end); without, the corner's side sign and across-line
// coordinate (the start's corners have side > 0 at across 0 and side < 0 at
// across 1, the end's the opposite).

uniform mat4 matWorldViewProj;
uniform vec4 screenSize;
uniform sampler2D HeightMapTexture;
uniform vec4 TextureDimensionsInv;
uniform vec4 PackedFloatParams;
uniform vec4 WaterFallSliceOffsset;
uniform vec4 WaterFallTexCoordCalcParams;

attribute vec4 vPosition;
attribute vec3 vNormal;
attribute vec3 vTexCoord0;
attribute vec4 vColor;
attribute vec4 vBlendWeights;
#ifdef PLX_INSTANCED
attribute vec4 vTexCoord1;
attribute vec4 vColor1;
#endif

varying vec4 vVertexColor;
varying float vAcross;
varying float vWidth;
#ifdef HAS_TANGENT
varying float vPaletteCoord;
#endif

float Height(float point)
{
    vec2 texel = vec2((2.0 * point + 1.0) * TextureDimensionsInv.x,
                      (2.0 * WaterFallSliceOffsset.x + 1.0) * TextureDimensionsInv.y);
    vec4 t = texture2DLod(HeightMapTexture, texel, 0.0);
#ifdef PACKED_FLOAT
    float f = t.a + t.r / 255.0 + t.g / 65025.0 + t.b / 16581375.0;
    return PackedFloatParams.x + f * PackedFloatParams.y;
#else
    return t.r;
#endif
}

vec3 Lift(vec3 p, float point)
{
    float y = clamp(p.y * Height(point), WaterFallSliceOffsset.z, WaterFallSliceOffsset.w);
    return vec3(p.x, y, p.z + WaterFallSliceOffsset.y);
}

void main()
{
#ifdef PLX_INSTANCED
    float end = vTexCoord1.x;
    vec3 startPoint = vPosition.xyz;
    vec3 endPoint = vNormal;
    float side = vTexCoord1.z;
    float across = vTexCoord1.y;
    vVertexColor = end < 0.5 ? vColor : vColor1;
#else
    float side = vTexCoord0.x;
    float across = vTexCoord0.y;
    float end = side * (1.0 - 2.0 * across) < 0.0 ? 1.0 : 0.0;
    vec3 startPoint = end < 0.5 ? vPosition.xyz : vNormal;
    vec3 endPoint = end < 0.5 ? vNormal : vPosition.xyz;
    vVertexColor = vColor;
#endif
    float width = vTexCoord0.z;

    float startIndex = floor(dot(vBlendWeights * 255.0, vec4(1.0, 256.0, 65536.0, 16777216.0)) + 0.5);
    float step = 0.0;
    if (startPoint.y > 0.5 && endPoint.y > 0.5 && startPoint.z == endPoint.z && startPoint.x != endPoint.x)
        step = startPoint.z >= 0.0 ? 1.0 : -1.0;
    vec3 start = Lift(startPoint, startIndex);
    vec3 finish = Lift(endPoint, startIndex + step);
    vec3 herePoint = end < 0.5 ? start : finish;
    vec3 therePoint = end < 0.5 ? finish : start;

    // Engine matrices are row-major for row vectors.
    vec4 here = vec4(herePoint, 1.0) * matWorldViewProj;
    vec4 there = vec4(therePoint, 1.0) * matWorldViewProj;

    vec2 pixels = 0.5 * screenSize.xy;
    vec2 along = there.xy / there.w * pixels - here.xy / here.w * pixels;
    float alongLength = length(along);
    along = alongLength > 1e-6 ? along / alongLength : vec2(1.0, 0.0);
    vec2 normal = vec2(-along.y, along.x) * (side < 0.0 ? -1.0 : 1.0);

    gl_Position = here;
    gl_Position.xy += normal * width * screenSize.zw * here.w;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
    vAcross = across;
    vWidth = width;
#ifdef HAS_TANGENT
    vec4 c = WaterFallTexCoordCalcParams;
    float value = c.x < 0.5 ? herePoint.y : WaterFallSliceOffsset.y;
    float t = c.z != 0.0 ? (value - c.y) / c.z : 0.0;
    vPaletteCoord = clamp(t, c.w, 1.0 - c.w);
#endif
}
