#version 100
// One-pixel points of the chart, vertex program, drawn as a point list.
//
// Macros (Plexaro3D.smr): PLX_CLIPPED 0x08000000.
//
// Vertex layout: the toolkit's 36-byte vertex (position, texture coordinate,
// colour, selection colours A and B); chart colours hold red in the low byte
// and arrive as (R, G, B, A). Every vertex is one pixel at its position.
//
// PLX_CLIPPED: "ClipPlanes" holds six planes (n, d); a point is kept where
// n . p + d >= 0 for all six, p the vertex position as given.

uniform mat4 matWorldViewProj;

attribute vec4 vPosition;
attribute vec4 vColor;
varying vec4 vVertexColor;

#ifdef PLX_CLIPPED
uniform vec4 ClipPlanes[6];
varying float vClipDistance;
#endif

void main()
{
    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(vPosition.xyz, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
    vVertexColor = vColor;
#ifdef PLX_CLIPPED
    float distance = 1.0;
    for (int i = 0; i < 6; ++i) distance = min(distance, dot(ClipPlanes[i].xyz, vPosition.xyz) + ClipPlanes[i].w);
    vClipDistance = distance;
#endif
}
