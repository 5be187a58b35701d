#version 100
// The engine's base effect, fragment program (macros: see the vertex program).
//
//   colour = Material.m_DiffuseColor, times the vertex colour (HAS_VERTEX_COLOR),
//            times "DiffuseTexture" (HAS_TEXCOORD);
//   lit:     colour.rgb *= AmbientLightColor.rgb (only with USE_AMBIENT) + the
//            light of every slot. The additive lighting contexts and the
//            chart remove USE_AMBIENT, so that the ambient light is added once
//            or not at all.
//   DEPTH_PASS:     the window depth (0..1) packed into the four channels:
//                   depth = dot(rgba, vec4(1, 1/255, 1/65025, 1/16581375)).
//   SELECTION_PASS: "SelectionIndex" as it is (exact bytes: draw without
//                   blending).
//
// Lights: "Light0".."Light3" each hold one light record, whose 4-float rows
// are read as e_r * Light (the record is uploaded as a matrix):
//   directional: direction (the way the light travels), colour;
//   point:       position, colour, (radius, 1 / radius);
//   spot:        position, colour, direction, (1, cos(angle / 2),
//                1 / (cos(angle / 2) - 1), 0).

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

#if defined(DEPTH_PASS) || defined(SELECTION_PASS)
#define ID_PASS
#endif
#if !defined(ID_PASS) && defined(HAS_NORMAL) && \
    (defined(LIGHT0) || defined(LIGHT1) || defined(LIGHT2) || defined(LIGHT3))
#define LIGHTING
#endif

#if defined(DEPTH_PASS)

vec4 PackDepth(float depth)
{
    // 1.0 itself would wrap around to 0.
    vec4 encoded = fract(min(depth, 0.99999994) * vec4(1.0, 255.0, 65025.0, 16581375.0));
    encoded -= encoded.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
    return encoded;
}

void main()
{
    gl_FragColor = PackDepth(gl_FragCoord.z);
}

#elif defined(SELECTION_PASS)

uniform vec4 SelectionIndex;

void main()
{
    gl_FragColor = SelectionIndex;
}

#else

struct MaterialParameters
{
    vec4 m_DiffuseColor;
    vec4 m_SpecularColor;
    vec2 m_SpecularPowerBumpiness;
};
uniform MaterialParameters Material;

#ifdef HAS_VERTEX_COLOR
varying vec4 vVertexColor;
#endif
#ifdef HAS_TEXCOORD
uniform sampler2D DiffuseTexture;
varying vec2 vUV;
#endif

#ifdef LIGHTING
#ifdef USE_AMBIENT
uniform vec4 AmbientLightColor;
#endif
varying vec3 vWorldPosition;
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

vec3 ComputePointLight(mat4 light, vec3 position, vec3 normal)
{
    vec3 toLight = Row(light, 0).xyz - position;
    float lightDistance = length(toLight);
    float attenuation = clamp(1.0 - lightDistance * Row(light, 2).y, 0.0, 1.0);
    return Row(light, 1).rgb * max(dot(normal, toLight / max(lightDistance, 1e-6)), 0.0) * attenuation;
}

vec3 ComputeSpotLight(mat4 light, vec3 position, vec3 normal)
{
    vec3 toLight = Row(light, 0).xyz - position;
    vec3 l = toLight / max(length(toLight), 1e-6);
    vec4 angles = Row(light, 3);
    float cosine = dot(-l, normalize(Row(light, 2).xyz));
    // 1 on the axis, 0 at the cone's edge and outside it.
    float cone = clamp(1.0 - (cosine - angles.x) * angles.z, 0.0, 1.0);
    return Row(light, 1).rgb * max(dot(normal, l), 0.0) * cone;
}

#ifdef LIGHT0
uniform mat4 Light0;
#endif
#ifdef LIGHT1
uniform mat4 Light1;
#endif
#ifdef LIGHT2
uniform mat4 Light2;
#endif
#ifdef LIGHT3
uniform mat4 Light3;
#endif
#endif

void main()
{
    vec4 color = Material.m_DiffuseColor;
#ifdef HAS_VERTEX_COLOR
    color *= vVertexColor;
#endif
#ifdef HAS_TEXCOORD
    color *= texture2D(DiffuseTexture, vUV);
#endif
#ifdef LIGHTING
    vec3 normal = normalize(vWorldNormal);
#ifdef USE_AMBIENT
    vec3 light = AmbientLightColor.rgb;
#else
    vec3 light = vec3(0.0);
#endif
#ifdef LIGHT0
    light += LIGHTFUNC0(Light0, vWorldPosition, normal);
#endif
#ifdef LIGHT1
    light += LIGHTFUNC1(Light1, vWorldPosition, normal);
#endif
#ifdef LIGHT2
    light += LIGHTFUNC2(Light2, vWorldPosition, normal);
#endif
#ifdef LIGHT3
    light += LIGHTFUNC3(Light3, vWorldPosition, normal);
#endif
    color.rgb *= light;
#endif
    gl_FragColor = color;
}

#endif
