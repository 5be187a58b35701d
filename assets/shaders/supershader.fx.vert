#version 100
// The engine's base effect, vertex program.
//
// Feature macros (Default.smr, defined by the shader-cache writer):
//   HAS_VERTEX_COLOR  0x20000  vertices carry a colour
//   HAS_TEXCOORD      0x40000  vertices carry a texture coordinate
//
// Vertex colours are the engine's 0xAARRGGBB words stored little-endian:
// they reach vColor as (B, G, R, A) and are handed on as (R, G, B, A).

uniform mat4 matWorldViewProj;

attribute vec3 vPosition;
#ifdef HAS_VERTEX_COLOR
attribute vec4 vColor;
varying vec4 vVertexColor;
#endif
#ifdef HAS_TEXCOORD
attribute vec2 vTexCoord0;
varying vec2 vUV;
#endif

void main()
{
    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(vPosition, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
#ifdef HAS_VERTEX_COLOR
    vVertexColor = vColor.bgra;
#endif
#ifdef HAS_TEXCOORD
    vUV = vTexCoord0;
#endif
}
