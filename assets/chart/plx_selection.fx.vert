#version 100
// The selection output of plain chart vertices, vertex program.
//
// Vertex layout: the toolkit's 36-byte vertex (position, texture coordinate,
// colour, selection colour A, selection colour B read as colour 2).

uniform mat4 matWorldViewProj;

attribute vec4 vPosition;
attribute vec4 vColor2;
varying vec4 vSelection;

void main()
{
    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(vPosition.xyz, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
    vSelection = vColor2;
}
