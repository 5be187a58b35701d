#version 100
// Points of the immediate drawing, fragment program: the vertex colour.

precision mediump float;

varying vec4 vVertexColor;

void main()
{
    gl_FragColor = vVertexColor;
}
