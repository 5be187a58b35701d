#version 100
// The selection output of plain chart vertices, fragment program: selection
// colour B as exact bytes (draw without blending).

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

varying vec4 vSelection;

void main()
{
    gl_FragColor = vSelection;
}
