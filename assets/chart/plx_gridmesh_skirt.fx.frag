#version 100
#define PLX_SKIRT
// Generated from plx_gridmesh.fx.frag with PLX_SKIRT defined: edit that file and copy it here.
// Grid (height-map) surface of the chart, fragment program (macros and
// contract: see the vertex program).
//
//   colour   the cell's "CellInfoTexture" word when it is not 0 (0xAARRGGBB,
//            arriving as (R, G, B, A)); else the palette "DiffuseTexture" at
//            (height - min) / (max - min) of "GradientMinMax.YMinMaxFactor"
//            when GridParams.Params.x is set (the cell centre's height when
//            Params.w is set), else white; times Material.m_DiffuseColor.
//            The palette is a gradient texture of the texture manager, whose
//            words hold a stop's red in the byte format 3 reads as blue: it
//            is read as .bgra, so that a stop's colour is drawn as given.
//   lit      colour.rgb *= mix(1, AmbientLightColor + light of slot 0,
//            GridParams.Lighting.x).
//   fill     Params.y 0 keeps only the lines.
//   lines    wireframe where ContourColorX.w is set (ContourThickness.x and
//            .z pixels wide), contour lines with PLX_CONTOURS
//            (ContourThickness.y pixels, ContourColorY); without
//            derivatives a line is 5 % of its interval per pixel of thickness.
//   clipping "ClipPlanes" (n, d) x 6: kept where n . p + d >= 0 for all, p
//            the mesh-space position (zero planes keep everything).
//   PLX_PLAIN_SURFACE  the fill only, white or by the palette along the
//            heights: no clip planes, lines or solid cells (the grid mesh
//            asks for it when the series uses none of them).
//   PLX_NO_CELL_COLORS (0x04000000, with PLX_PLAIN_SURFACE) no cell colours
//            either: white or the palette, times the material (asked for
//            while no cell has a colour; the vertex program is the plain
//            one).
//   SELECTION_PASS  exact bytes: the cell's "IndexingTexture" word with its
//            byte 0 as red (the selection id's byte order).
//   DEPTH_PASS      depth only.

#if !defined(NO_DERIVATIVES) && !defined(SELECTION_PASS) && !defined(DEPTH_PASS)
#extension GL_OES_standard_derivatives : enable
#define PLX_DERIVATIVES
#endif

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

#if !defined(SELECTION_PASS) && !defined(DEPTH_PASS) && defined(LIGHT0)
#define LIGHTING
#endif

struct GridParameters
{
    vec4 ContourScale;
    vec4 ContourOffset;
    vec4 ContourThickness;
    vec4 ContourColorX;
    vec4 ContourColorY;
    vec4 ContourColorZ;
    vec4 Params;
    vec4 SurfaceNormal;
    vec4 Lighting;
};
uniform GridParameters GridParams;

uniform vec4 ClipPlanes[6];
uniform sampler2D IndexingTexture;
uniform sampler2D CellInfoTexture;

varying vec3 vMeshPosition;
varying vec3 vLines;
varying float vHeight;
varying float vCellHeight;
varying vec2 vCellUV;
varying vec3 vWorldNormal;

#if !defined(SELECTION_PASS) && !defined(DEPTH_PASS)
struct MaterialParameters
{
    vec4 m_DiffuseColor;
    vec4 m_SpecularColor;
    vec2 m_SpecularPowerBumpiness;
};
uniform MaterialParameters Material;

struct GradientParameters
{
    vec4 YMinMaxFactor;
    vec4 XMinMaxFactor;
    vec4 ZMinMaxFactor;
};
uniform GradientParameters GradientMinMax;
uniform sampler2D DiffuseTexture;

#ifdef LIGHTING
uniform vec4 AmbientLightColor;
uniform mat4 Light0;

vec4 Row(mat4 light, int row)
{
    vec4 unit = vec4(0.0);
    if (row == 0) unit.x = 1.0;
    else if (row == 1) unit.y = 1.0;
    else if (row == 2) unit.z = 1.0;
    else unit.w = 1.0;
    return unit * light;
}

vec3 ComputeDirectionalLight(mat4 light, vec3 position, vec3 normal)
{
    vec3 direction = Row(light, 0).xyz;
    if (dot(direction, direction) <= 0.0) return vec3(0.0);
    return Row(light, 1).rgb * max(dot(normal, -normalize(direction)), 0.0);
}
#endif

// 1 on a line of the coordinate (at its integers), thickness in pixels.
float Line(float coordinate, float thickness)
{
    if (thickness <= 0.0) return 0.0;
    float distance = abs(fract(coordinate - 0.5) - 0.5);
#ifdef PLX_DERIVATIVES
    float pixels = distance / max(fwidth(coordinate), 1e-6);
    return 1.0 - smoothstep(0.5 * thickness - 0.5, 0.5 * thickness + 0.5, pixels);
#else
    return distance < 0.05 * thickness ? 1.0 : 0.0;
#endif
}
#endif

void main()
{
#ifndef PLX_PLAIN_SURFACE
    float inside = 1.0;
    for (int i = 0; i < 6; ++i) inside = min(inside, dot(ClipPlanes[i].xyz, vMeshPosition) + ClipPlanes[i].w);
    if (inside < 0.0) discard;
#endif

#if defined(SELECTION_PASS)
    vec4 word = texture2D(IndexingTexture, vCellUV);
    gl_FragColor = vec4(word.b, word.g, word.r, word.a);
#elif defined(DEPTH_PASS)
    gl_FragColor = vec4(0.0);
#else
    vec4 color = vec4(1.0);
    if (GridParams.Params.x > 0.5) {
        vec4 range = GradientMinMax.YMinMaxFactor;
#ifdef PLX_PLAIN_SURFACE
        float height = vHeight;   // no solid cells: the height where the fragment lies
#else
        float height = GridParams.Params.w > 0.5 ? vCellHeight : vHeight;
#endif
        float t = range.y != range.x ? (height - range.x) / (range.y - range.x) : 0.0;
        color = texture2D(DiffuseTexture, vec2(clamp(t, 0.0, 1.0), 0.5)).bgra;
    }
#ifndef PLX_NO_CELL_COLORS
    vec4 cell = texture2D(CellInfoTexture, vCellUV);
    if (cell != vec4(0.0)) color = cell;
#endif
    color *= Material.m_DiffuseColor;
#ifdef LIGHTING
    vec3 normal = normalize(vWorldNormal);
    if (!gl_FrontFacing) normal = -normal;
    vec3 lit = AmbientLightColor.rgb + LIGHTFUNC0(Light0, vMeshPosition, normal);
    color.rgb *= mix(vec3(1.0), lit, GridParams.Lighting.x);
#endif

#ifdef PLX_PLAIN_SURFACE
    gl_FragColor = color;
#else
    float fill = GridParams.Params.y;
    float wire = GridParams.ContourColorX.w > 0.5
                     ? max(Line(vLines.x, GridParams.ContourThickness.x), Line(vLines.z, GridParams.ContourThickness.z))
                     : 0.0;
#ifdef PLX_CONTOURS
    float contour = Line(vLines.y, GridParams.ContourThickness.y);
#else
    float contour = 0.0;
#endif
    if (fill < 0.5 && wire <= 0.0 && contour <= 0.0) discard;
    vec4 base = fill > 0.5 ? color : vec4(GridParams.ContourColorX.rgb, 0.0);
    base = mix(base, vec4(GridParams.ContourColorY.rgb, color.a), contour);
    base = mix(base, vec4(GridParams.ContourColorX.rgb, color.a), wire);
    gl_FragColor = base;
#endif
#endif
}
