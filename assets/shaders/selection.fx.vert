#version 100
// The selection pass, vertex program: positions only.
//
// Vertex layout: position first (x, y, z); any further elements are not read.

uniform mat4 matWorldViewProj;

attribute vec3 vPosition;

void main()
{
    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(vPosition, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
