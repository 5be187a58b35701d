#version 100
// Columns of the chart, vertex program: one template shape (the column) per
// data point.
//
// Macros (Plexaro3D.smr; the lighting key fills the light slots):
//   HAS_NORMAL 0x10000, PLX_INSTANCED 0x10000000, SELECTION_PASS 0x40000000,
//   LIGHT0 / LIGHTFUNC0 (a directional light in slot 0).
//
// Layouts:
//   per vertex: the template model's position and normal;
//   PLX_INSTANCED: also the 44-byte instance record per instance: texture
//     coordinate 1 (position, size), texture coordinate 2 (scale), colours
//     0, 1, 2 (the column's colour, selection colours A and B). The column's
//     vertex is p * scale + position, then the world matrix.
//   Without PLX_INSTANCED the columns are drawn one by one: "matWorld" holds
//     the column's scale and position, "Material" its colour and
//     "SelectionIndex" its selection colour.
// Chart colours hold red in the low byte: they arrive as (R, G, B, A).

#if !defined(SELECTION_PASS) && defined(HAS_NORMAL) && defined(LIGHT0)
#define LIGHTING
#endif

uniform mat4 matWorldViewProj;

attribute vec4 vPosition;
#ifdef PLX_INSTANCED
attribute vec4 vTexCoord1;
attribute vec4 vTexCoord2;
#ifdef SELECTION_PASS
attribute vec4 vColor2;
varying vec4 vSelection;
#else
attribute vec4 vColor;
varying vec4 vVertexColor;
#endif
#endif
#ifdef LIGHTING
uniform mat4 matWorld;
attribute vec3 vNormal;
varying vec3 vWorldNormal;
#endif

void main()
{
#ifdef PLX_INSTANCED
    vec4 position = vec4(vPosition.xyz * vTexCoord2.xyz + vTexCoord1.xyz, 1.0);
#ifdef SELECTION_PASS
    vSelection = vColor2;
#else
    vVertexColor = vColor;
#endif
#else
    vec4 position = vec4(vPosition.xyz, 1.0);
#endif
    // Engine matrices are row-major for row vectors.
    gl_Position = position * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
#ifdef LIGHTING
#ifdef PLX_INSTANCED
    vec3 normal = vNormal / max(abs(vTexCoord2.xyz), vec3(1e-6));
#else
    vec3 normal = vNormal;
#endif
    vWorldNormal = (vec4(normal, 0.0) * matWorld).xyz;
#endif
}
