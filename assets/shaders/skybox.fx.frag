#version 100
// The sky box, fragment program: the sky cube map looked up by the view
// direction, plus the sun around the direction the main light comes from.
//   SunDirection          xyz: the direction the light travels
//   SunColor              rgb: the sun's colour
//   SunShininessStrength  x: how tight the sun's glow is (an exponent),
//                         y: how strong it is

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

uniform samplerCube SkyCubeTexture;
uniform vec4 SunDirection;
uniform vec4 SunColor;
uniform vec4 SunShininessStrength;

varying vec3 vDirection;

void main()
{
    vec3 direction = normalize(vDirection);
    vec3 sky = textureCube(SkyCubeTexture, direction).rgb;
    float facing = max(dot(direction, -normalize(SunDirection.xyz)), 0.0);
    float sun = pow(facing, SunShininessStrength.x) * SunShininessStrength.y;
    gl_FragColor = vec4(sky + SunColor.rgb * sun, 1.0);
}
