#version 100
// The engine's base effect, vertex program.
//
// Feature macros, defined by the shader-cache writer from the variant's flags
// (Default.smr names the feature bits; the lighting key fills the light slots):
//   HAS_NORMAL        0x10000     vertices carry a normal
//   HAS_VERTEX_COLOR  0x20000     vertices carry a colour
//   HAS_TEXCOORD      0x40000     vertices carry a texture coordinate
//   USE_AMBIENT       0x1000000   lit vertices take the ambient light too
//                                 (fragment program)
//   DEPTH_PASS        0x20000000  the depth pass: packed depth out
//   SELECTION_PASS    0x40000000  the selection pass: "SelectionIndex" out
//   LIGHT0..LIGHT3    the kind of light in slot 0..3 (bits 2s and 2s + 1 of
//                     the flags: 1 directional, 2 spot, 3 point), and
//                     LIGHTFUNC0..LIGHTFUNC3 the function that lights with it
// The other bits of Default.smr (tangent, skinning, ...) change nothing here.
// Vertices are lit when they carry a normal and at least one slot holds a light.
//
// Vertex layout: the effect manager's declaration for the flags (position,
// normal, texture coordinate, colour, in that order). Vertex colours are the
// engine's 0xAARRGGBB words stored little-endian: they reach vColor as
// (B, G, R, A) and are handed on as (R, G, B, A).

#if defined(DEPTH_PASS) || defined(SELECTION_PASS)
#define ID_PASS
#endif
#if !defined(ID_PASS) && defined(HAS_NORMAL) && \
    (defined(LIGHT0) || defined(LIGHT1) || defined(LIGHT2) || defined(LIGHT3))
#define LIGHTING
#endif

uniform mat4 matWorldViewProj;

attribute vec3 vPosition;
#ifdef LIGHTING
uniform mat4 matWorld;
attribute vec3 vNormal;
varying vec3 vWorldPosition;
varying vec3 vWorldNormal;
#endif
#if defined(HAS_VERTEX_COLOR) && !defined(ID_PASS)
attribute vec4 vColor;
varying vec4 vVertexColor;
#endif
#if defined(HAS_TEXCOORD) && !defined(ID_PASS)
attribute vec2 vTexCoord0;
varying vec2 vUV;
#endif

void main()
{
    vec4 position = vec4(vPosition, 1.0);
    // Engine matrices are row-major for row vectors.
    gl_Position = position * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
#ifdef LIGHTING
    vWorldPosition = (position * matWorld).xyz;
    vWorldNormal = (vec4(vNormal, 0.0) * matWorld).xyz;
#endif
#if defined(HAS_VERTEX_COLOR) && !defined(ID_PASS)
    vVertexColor = vColor.bgra;
#endif
#if defined(HAS_TEXCOORD) && !defined(ID_PASS)
    vUV = vTexCoord0;
#endif
}
