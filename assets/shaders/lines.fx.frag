#version 100
// Thick lines of the immediate drawing, fragment program: the vertex colour
// times the material's diffuse colour.

precision mediump float;

struct MaterialParameters
{
    vec4 m_DiffuseColor;
    vec4 m_SpecularColor;
    vec2 m_SpecularPowerBumpiness;
};
uniform MaterialParameters Material;

varying vec4 vVertexColor;

void main()
{
    gl_FragColor = vVertexColor * Material.m_DiffuseColor;
}
