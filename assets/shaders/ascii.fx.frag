#version 100
// Text glyphs, fragment program: the text colour with the atlas's alpha as
// coverage (see ascii.fx.vert). A distance-field atlas (ASCII_DISTANCE_FIELD)
// holds distances around 0.5 at the outline: inside from 0.5 up.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

uniform sampler2D DiffuseTexture;

varying vec2 vUV;
varying vec4 vTextColor;

void main()
{
    float coverage = texture2D(DiffuseTexture, vUV).a;
#ifdef ASCII_DISTANCE_FIELD
    coverage = coverage >= 0.5 ? 1.0 : 0.0;
#endif
    gl_FragColor = vec4(vTextColor.rgb, vTextColor.a * coverage);
}
