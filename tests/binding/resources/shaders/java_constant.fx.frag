#version 100
// The test effect of the Java binding tests, fragment program: every pixel
// is the constant "JavaColor" (red, green, blue, alpha), which only Java sets.

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

uniform vec4 JavaColor;

void main()
{
    gl_FragColor = JavaColor;
}
