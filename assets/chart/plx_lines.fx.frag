#version 100
// Thick lines of the chart, fragment program (macros and layout: see the
// vertex program).
//
//   colour = the colour interpolated between the two ends times
//            Material.m_DiffuseColor;
//   PLX_ANTIALIASED: the alpha falls off over the outer pixel on each side
//            of the band (the toolkit widens anti-aliased lines by 2).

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
#ifdef PLX_ANTIALIASED
varying float vAcross;
varying float vWidth;
#endif

void main()
{
    vec4 color = vVertexColor * Material.m_DiffuseColor;
#ifdef PLX_ANTIALIASED
    // Pixels from the nearer edge of the band.
    float edge = min(vAcross, 1.0 - vAcross) * vWidth;
    color.a *= clamp(edge, 0.0, 1.0);
#endif
    gl_FragColor = color;
}
