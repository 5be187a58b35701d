#version 100
// Waterfall slice markers of the chart, fragment program (macros, layouts
// and contract: see the vertex program).
//
//   colour = the material's diffuse colour, times the instance's colour
//            with PLX_INSTANCED; rgb lit by AmbientLightColor plus the
//            directional light of slot 0 ("Light0" rows: direction the
//            light travels, colour) with LIGHT0.

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

struct MaterialParameters
{
    vec4 m_DiffuseColor;
    vec4 m_SpecularColor;
    vec2 m_SpecularPowerBumpiness;
};
uniform MaterialParameters Material;
#ifdef PLX_INSTANCED
varying vec4 vVertexColor;
#endif
varying vec3 vWorldNormal;

#ifdef LIGHT0
uniform vec4 AmbientLightColor;
uniform mat4 Light0;
#endif

void main()
{
    vec4 color = Material.m_DiffuseColor;
#ifdef PLX_INSTANCED
    color *= vVertexColor;
#endif
#ifdef LIGHT0
    vec3 direction = normalize((vec4(1.0, 0.0, 0.0, 0.0) * Light0).xyz);
    vec3 lightColor = (vec4(0.0, 1.0, 0.0, 0.0) * Light0).rgb;
    float diffuse = max(dot(normalize(vWorldNormal), -direction), 0.0);
    color.rgb *= AmbientLightColor.rgb + lightColor * diffuse;
#endif
    gl_FragColor = color;
}
