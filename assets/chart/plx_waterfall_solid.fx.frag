#version 100
// Waterfall slice surface of the chart, fragment program (macros, layout
// and contract: see the vertex program).
//
//   colour:         "DiffuseTexture" (the slice's palette, a gradient
//                   texture of the texture manager whose words hold a stop's
//                   red in the byte read as blue: read as .bgra, so that a
//                   stop's colour is drawn as given) at the palette
//                   coordinate, times the vertex colour and the material's
//                   diffuse colour.
//   SELECTION_PASS: exact bytes (draw without blending): "SelectionIndex"
//                   read as an integer (lowest byte in r) plus the nearest
//                   point index, written back as bytes.

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

#ifdef SELECTION_PASS

uniform vec4 SelectionIndex;
varying float vPointIndex;

void main()
{
    vec4 b = floor(SelectionIndex * 255.0 + 0.5);
    float id = b.r + b.g * 256.0 + b.b * 65536.0 + floor(vPointIndex + 0.5);
    float r = mod(id, 256.0);
    id = floor(id / 256.0);
    float g = mod(id, 256.0);
    id = floor(id / 256.0);
    float bl = mod(id, 256.0);
    gl_FragColor = vec4(r, g, bl, b.a) / 255.0;
}

#else

struct MaterialParameters
{
    vec4 m_DiffuseColor;
    vec4 m_SpecularColor;
    vec2 m_SpecularPowerBumpiness;
};
uniform MaterialParameters Material;
uniform sampler2D DiffuseTexture;

varying vec4 vVertexColor;
varying float vPaletteCoord;

void main()
{
    gl_FragColor = texture2D(DiffuseTexture, vec2(vPaletteCoord, 0.5)).bgra * vVertexColor * Material.m_DiffuseColor;
}

#endif
