#version 100
// Points of the immediate drawing, vertex program: the textured-colour layout
// (position, texture coordinate, colour) drawn as one-pixel points. The
// colour is the 0xAARRGGBB word stored little-endian: it reaches vColor as
// (B, G, R, A) and is handed on as (R, G, B, A).

uniform mat4 matWorldViewProj;

attribute vec4 vPosition;
attribute vec4 vColor;

varying vec4 vVertexColor;

void main()
{
    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(vPosition.xyz, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
    vVertexColor = vColor.bgra;
}
