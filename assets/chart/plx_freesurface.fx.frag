#version 100
// Free surface of the chart, fragment program (macros and contract: see the
// vertex program). Lighting and lines as the grid program (mode 0, no
// fill and no lines, still draws the fill); back faces are
// lit from their own side. PLX_CLIPPED: "ClipPlanes" (n, d) x 6, kept where
// n . p + d >= 0 for all six.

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
uniform sampler2D IndexingTexture;
uniform sampler2D CellInfoTexture;
#ifdef PLX_CLIPPED
uniform vec4 ClipPlanes[6];
#endif

varying vec3 vDataPosition;
varying vec2 vUV;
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

float Axial(float value, vec4 row)
{
    return row.y != row.x ? row.z * (value - row.x) / (row.y - row.x) : 0.0;
}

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
#ifdef PLX_CLIPPED
    float inside = 1.0;
    for (int i = 0; i < 6; ++i) inside = min(inside, dot(ClipPlanes[i].xyz, vDataPosition) + ClipPlanes[i].w);
    if (inside < 0.0) discard;
#endif
    vec2 cells = GridParams.ContourScale.xz;
    vec2 cellUV = (min(floor(vUV * cells), cells - 1.0) + 0.5) / cells;

#if defined(SELECTION_PASS)
    vec4 word = texture2D(IndexingTexture, cellUV);
    gl_FragColor = vec4(word.b, word.g, word.r, word.a);
#elif defined(DEPTH_PASS)
    gl_FragColor = vec4(0.0);
#else
    vec4 color = vec4(1.0);
    if (GridParams.Params.x > 0.5) {
        vec3 p = vDataPosition;
        float t = Axial(p.y, GradientMinMax.YMinMaxFactor) + Axial(p.x, GradientMinMax.XMinMaxFactor) +
                  Axial(p.z, GradientMinMax.ZMinMaxFactor);
        float r = length(p.xz);
        float len = length(p);
        if (GradientMinMax.XMinMaxFactor.w != 0.0 && GradientMinMax.XMinMaxFactor.y != 0.0)
            t += GradientMinMax.XMinMaxFactor.w * r / GradientMinMax.XMinMaxFactor.y;
        if (GradientMinMax.YMinMaxFactor.w != 0.0 && r > 0.0)
            t += GradientMinMax.YMinMaxFactor.w * (atan(p.z, p.x) / 3.14159265 + 1.0) * 0.5;
        if (GradientMinMax.ZMinMaxFactor.w != 0.0 && len > 0.0)
            t += GradientMinMax.ZMinMaxFactor.w * acos(clamp(p.y / len, -1.0, 1.0)) / 3.14159265;
        color = texture2D(DiffuseTexture, vec2(clamp(t, 0.0, 1.0), 0.5)).bgra;
    }
    vec4 cell = texture2D(CellInfoTexture, cellUV);
    if (cell != vec4(0.0)) color = cell;
    color *= Material.m_DiffuseColor;
#ifdef LIGHTING
    vec3 normal = normalize(vWorldNormal);
    if (!gl_FrontFacing) normal = -normal;
    vec3 lit = AmbientLightColor.rgb + LIGHTFUNC0(Light0, vDataPosition, normal);
    color.rgb *= mix(vec3(1.0), lit, GridParams.Lighting.x);
#endif
    float fill = GridParams.Params.y;
    float wire = GridParams.ContourColorX.w > 0.5
                     ? max(Line(vUV.x * cells.x, GridParams.ContourThickness.x),
                           Line(vUV.y * cells.y, GridParams.ContourThickness.z))
                     : 0.0;
    float contour = Line((vDataPosition.y - GridParams.ContourOffset.y) * GridParams.ContourScale.y,
                         GridParams.ContourThickness.y);
    // Without the fill bit only the lines show; with no lines either (mode
    // 0) the surface is drawn filled all the same.
    bool linesOnly = fill < 0.5 && (GridParams.ContourColorX.w > 0.5 || GridParams.ContourThickness.y > 0.0);
    if (linesOnly && wire <= 0.0 && contour <= 0.0) discard;
    vec4 base = !linesOnly ? color : vec4(GridParams.ContourColorX.rgb, 0.0);
    base = mix(base, vec4(GridParams.ContourColorY.rgb, color.a), contour);
    base = mix(base, vec4(GridParams.ContourColorX.rgb, color.a), wire);
    gl_FragColor = base;
#endif
}
