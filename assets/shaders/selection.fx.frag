#version 100
// The selection pass, fragment program: "SelectionIndex" written unchanged.
// It holds the bytes of the selection id (low byte first) divided by 255, so
// that the pixel's red, green and blue bytes are the id's bytes 0, 1 and 2.
// Exact bytes: the pass draws without blending or dithering.

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

uniform vec4 SelectionIndex;

void main()
{
    gl_FragColor = SelectionIndex;
}
