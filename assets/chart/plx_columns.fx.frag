#version 100
// Columns of the chart, fragment program (macros and layouts: see the vertex
// program).
//
//   colour = Material.m_DiffuseColor, times the column's colour when
//            instanced (drawn one by one the material is the column's colour);
//   lit:     colour.rgb *= AmbientLightColor.rgb + the directional light of
//            slot 0 ("Light0" rows: direction the light travels, colour).
//   SELECTION_PASS: exact bytes (draw without blending): the instance's
//            colour 2 (selection colour B) when instanced, else
//            "SelectionIndex".

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

#if !defined(SELECTION_PASS) && defined(HAS_NORMAL) && defined(LIGHT0)
#define LIGHTING
#endif

#ifdef SELECTION_PASS

#ifdef PLX_INSTANCED
varying vec4 vSelection;
#else
uniform vec4 SelectionIndex;
#endif

void main()
{
#ifdef PLX_INSTANCED
    gl_FragColor = vSelection;
#else
    gl_FragColor = SelectionIndex;
#endif
}

#else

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

#ifdef LIGHTING
uniform vec4 AmbientLightColor;
uniform mat4 Light0;
varying vec3 vWorldNormal;

vec4 Row(mat4 light, int row)
{
    vec4 unit = vec4(0.0);
    if (row == 0) unit.x = 1.0;
    else if (row == 1) unit.y = 1.0;
    else if (row == 2) unit.z = 1.0;
    else unit.w = 1.0;
    return unit * light;
}

vec3 ComputeDirectionalLight(mat4 light, vec3 position, vec3 normal)
{
    vec3 direction = normalize(Row(light, 0).xyz);
    return Row(light, 1).rgb * max(dot(normal, -direction), 0.0);
}
#endif

void main()
{
    vec4 color = Material.m_DiffuseColor;
#ifdef PLX_INSTANCED
    color *= vVertexColor;
#endif
#ifdef LIGHTING
    vec3 normal = normalize(vWorldNormal);
    color.rgb *= AmbientLightColor.rgb + LIGHTFUNC0(Light0, vec3(0.0), normal);
#endif
    gl_FragColor = color;
}

#endif
