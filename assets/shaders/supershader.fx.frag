#version 100
// The engine's base effect, fragment program: white, or the vertex colour
// (HAS_VERTEX_COLOR), times the diffuse texture (HAS_TEXCOORD).

precision mediump float;

#ifdef HAS_VERTEX_COLOR
varying vec4 vVertexColor;
#endif
#ifdef HAS_TEXCOORD
uniform sampler2D DiffuseTexture;
varying vec2 vUV;
#endif

void main()
{
    vec4 color = vec4(1.0);
#ifdef HAS_VERTEX_COLOR
    color = vVertexColor;
#endif
#ifdef HAS_TEXCOORD
    color *= texture2D(DiffuseTexture, vUV);
#endif
    gl_FragColor = color;
}
