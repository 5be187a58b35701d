#version 100
// Waterfall slice outline of the chart, fragment program (macros, layout and
// contract: see the vertex program).
//
//   colour = vertex colour × the material's diffuse colour, times the
//            palette "DiffuseTexture" at the palette coordinate with
//            HAS_TANGENT (a gradient texture, read as .bgra as in
//            plx_waterfall_solid.fx); the band's edges fade over one pixel.

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

struct MaterialParameters
{
    vec4 m_DiffuseColor;
    vec4 m_SpecularColor;
    vec2 m_SpecularPowerBumpiness;
};
uniform MaterialParameters Material;
#ifdef HAS_TANGENT
uniform sampler2D DiffuseTexture;
varying float vPaletteCoord;
#endif

varying vec4 vVertexColor;
varying float vAcross;
varying float vWidth;

void main()
{
    vec4 color = vVertexColor * Material.m_DiffuseColor;
#ifdef HAS_TANGENT
    color *= texture2D(DiffuseTexture, vec2(vPaletteCoord, 0.5)).bgra;
#endif
    float edge = min(vAcross, 1.0 - vAcross) * vWidth;
    color.a *= clamp(edge, 0.0, 1.0);
    gl_FragColor = color;
}
