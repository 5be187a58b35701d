#version 100
// Waterfall slice markers of the chart (instances of a 3D template model on
// flat slices), vertex program: one shared set of markers in normalised
// height, lifted to the slice's heights and moved to its z, drawn once per
// slice.
//
// Macros (Plexaro3D.smr): PACKED_FLOAT 0x02000000, PLX_INSTANCED 0x10000000,
// HAS_NORMAL 0x10000, HAS_VERTEX_COLOR 0x20000 (the instance's colour),
// LIGHT0 / LIGHTFUNC0 (a directional light in slot 0).
//
// Layouts: the template model's position and normal per vertex; with
// PLX_INSTANCED the 44-byte instance record per instance: texture
// coordinate 1 (position (x, h, z), size), texture coordinate 2 (scale),
// colours 0, 1, 2 (the instance's colour, selection colours A and B, B the
// point index, lowest byte in r). Without PLX_INSTANCED each instance is one
// draw: "matWorld" is its scale and position, "SelectionIndex" its point
// index and the material's diffuse colour its colour.
//
// Contract: heights, "WaterFallSliceOffsset" as in plx_waterfall_solid.fx;
// the instance's y becomes h × the height of its point at the slice row,
// clamped to the clip range, its z moves by the slice's z.

uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform mat4 matViewProj;
uniform sampler2D HeightMapTexture;
uniform vec4 TextureDimensionsInv;
uniform vec4 PackedFloatParams;
uniform vec4 WaterFallSliceOffsset;

attribute vec4 vPosition;
attribute vec3 vNormal;
#ifdef PLX_INSTANCED
attribute vec4 vTexCoord1;
attribute vec4 vTexCoord2;
attribute vec4 vColor;
attribute vec4 vColor2;
varying vec4 vVertexColor;
#else
uniform vec4 SelectionIndex;
#endif
varying vec3 vWorldNormal;

float Height(float point)
{
    vec2 texel = vec2((2.0 * point + 1.0) * TextureDimensionsInv.x,
                      (2.0 * WaterFallSliceOffsset.x + 1.0) * TextureDimensionsInv.y);
    vec4 t = texture2DLod(HeightMapTexture, texel, 0.0);
#ifdef PACKED_FLOAT
    float f = t.a + t.r / 255.0 + t.g / 65025.0 + t.b / 16581375.0;
    return PackedFloatParams.x + f * PackedFloatParams.y;
#else
    return t.r;
#endif
}

float Lifted(float h, float point)
{
    return clamp(h * Height(point), WaterFallSliceOffsset.z, WaterFallSliceOffsset.w);
}

void main()
{
    const vec4 kBytes = vec4(1.0, 256.0, 65536.0, 16777216.0);
#ifdef PLX_INSTANCED
    float point = floor(dot(vColor2 * 255.0, kBytes) + 0.5);
    vec3 centre = vec3(vTexCoord1.x, Lifted(vTexCoord1.y, point), vTexCoord1.z + WaterFallSliceOffsset.y);
    vec4 position = vec4(vPosition.xyz * vTexCoord2.xyz + centre, 1.0);
    // Engine matrices are row-major for row vectors.
    gl_Position = position * matWorldViewProj;
    vVertexColor = vColor;
    vec3 normal = vNormal / max(abs(vTexCoord2.xyz), vec3(1e-6));
    vWorldNormal = (vec4(normal, 0.0) * matWorld).xyz;
#else
    float point = floor(dot(SelectionIndex * 255.0, kBytes) + 0.5);
    // The draw's world matrix places the instance at (x, h, z).
    vec4 world = vec4(vPosition.xyz, 1.0) * matWorld;
    vec4 origin = vec4(0.0, 0.0, 0.0, 1.0) * matWorld;
    world.y += Lifted(origin.y, point) - origin.y;
    world.z += WaterFallSliceOffsset.y;
    gl_Position = world * matViewProj;
    vWorldNormal = (vec4(vNormal, 0.0) * matWorld).xyz;
#endif
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
}
