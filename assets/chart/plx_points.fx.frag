#version 100
// Sprite points of the chart, fragment program (macros and layout: see the
// vertex program).
//
//   colour = vertex colour * "DiffuseTexture" (the sprite: white, the shape in
//            alpha) * Material.m_DiffuseColor; sprite alpha below 0.5 is
//            discarded.
//   SELECTION_PASS: the vertex's selection colour B as exact bytes (inside
//            the sprite's shape; draw without blending).

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

uniform sampler2D DiffuseTexture;
varying vec2 vUV;
#ifdef SELECTION_PASS
varying vec4 vSelection;
#else
struct MaterialParameters
{
    vec4 m_DiffuseColor;
    vec4 m_SpecularColor;
    vec2 m_SpecularPowerBumpiness;
};
uniform MaterialParameters Material;
varying vec4 vVertexColor;
#endif
#ifdef PLX_CLIPPED
varying float vClipDistance;
#endif

void main()
{
#ifdef PLX_CLIPPED
    if (vClipDistance < 0.0) discard;
#endif
    vec4 sprite = texture2D(DiffuseTexture, vUV);
    if (sprite.a < 0.5) discard;
#ifdef SELECTION_PASS
    gl_FragColor = vSelection;
#else
    gl_FragColor = vVertexColor * sprite * Material.m_DiffuseColor;
#endif
}
