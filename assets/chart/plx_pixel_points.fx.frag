#version 100
// One-pixel points of the chart, fragment program: the vertex colour times
// Material.m_DiffuseColor (macros and layout: see the vertex program).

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
varying vec4 vVertexColor;
#ifdef PLX_CLIPPED
varying float vClipDistance;
#endif

void main()
{
#ifdef PLX_CLIPPED
    if (vClipDistance < 0.0) discard;
#endif
    gl_FragColor = vVertexColor * Material.m_DiffuseColor;
}
