#version 100
// Models and batches of the chart, vertex program.
//
// Macros (Plexaro3D.smr; the lighting key fills the light slots):
//   HAS_NORMAL 0x10000, HAS_VERTEX_COLOR 0x20000, HAS_TEXCOORD 0x40000,
//   PLX_INSTANCED 0x10000000, SELECTION_PASS 0x40000000, LIGHT0 / LIGHTFUNC0
//   (only a directional light in slot 0 is written).
//
// Layouts:
//   plain (HAS_VERTEX_COLOR, HAS_TEXCOORD): the toolkit's 36-byte vertex
//     (position, texture coordinate, colour, selection colours A and B);
//   lit (with HAS_NORMAL): the toolkit's 48-byte lit vertex (position,
//     normal, texture coordinate, colour, selection colours A and B);
//   model (HAS_NORMAL alone): the template model's position and normal;
//   PLX_INSTANCED: the template model's position and normal per vertex, and
//     the 44-byte instance record per instance: texture coordinate 1
//     (position, size), texture coordinate 2 (scale), colours 0, 1, 2 (the
//     instance's colour, selection colours A and B). The instance's vertex is
//     p * scale + position (the size is not applied), then the world
//     matrix; its colour is the instance's colour (HAS_VERTEX_COLOR names
//     the instance's colour here). Instances read no texture.
// Chart colours hold red in the low byte: they arrive as (R, G, B, A).

#if !defined(SELECTION_PASS) && defined(HAS_NORMAL) && defined(LIGHT0)
#define LIGHTING
#endif
#if defined(HAS_TEXCOORD) && !defined(PLX_INSTANCED) && !defined(SELECTION_PASS)
#define TEXTURED
#endif

uniform mat4 matWorldViewProj;

attribute vec4 vPosition;
#ifdef PLX_INSTANCED
attribute vec4 vTexCoord1;
attribute vec4 vTexCoord2;
#endif
#if defined(SELECTION_PASS) && defined(PLX_INSTANCED)
attribute vec4 vColor2;
varying vec4 vSelection;
#endif
#if defined(HAS_VERTEX_COLOR) && !defined(SELECTION_PASS)
attribute vec4 vColor;
varying vec4 vVertexColor;
#endif
#ifdef TEXTURED
attribute vec2 vTexCoord0;
varying vec2 vUV;
#endif
#ifdef LIGHTING
uniform mat4 matWorld;
attribute vec3 vNormal;
varying vec3 vWorldPosition;
varying vec3 vWorldNormal;
#endif

void main()
{
#ifdef PLX_INSTANCED
    vec4 position = vec4(vPosition.xyz * vTexCoord2.xyz + vTexCoord1.xyz, 1.0);
#else
    vec4 position = vec4(vPosition.xyz, 1.0);
#endif
    // Engine matrices are row-major for row vectors.
    gl_Position = position * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
#if defined(SELECTION_PASS) && defined(PLX_INSTANCED)
    vSelection = vColor2;
#endif
#if defined(HAS_VERTEX_COLOR) && !defined(SELECTION_PASS)
    vVertexColor = vColor;
#endif
#ifdef TEXTURED
    vUV = vTexCoord0;
#endif
#ifdef LIGHTING
    vWorldPosition = (position * matWorld).xyz;
#ifdef PLX_INSTANCED
    vec3 normal = vNormal / max(abs(vTexCoord2.xyz), vec3(1e-6));
#else
    vec3 normal = vNormal;
#endif
    vWorldNormal = (vec4(normal, 0.0) * matWorld).xyz;
#endif
}
