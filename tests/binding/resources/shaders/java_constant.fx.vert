#version 100
// The test effect of the Java binding tests, vertex program: positions in
// clip space as given (x and y; a quad over the target draws every pixel).

attribute vec4 vPosition;

void main()
{
    gl_Position = vec4(vPosition.xy, 0.0, 1.0);
}
