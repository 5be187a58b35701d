#version 100
// This file: drawn one by one, float heights.

// Height-map columns of the chart, vertex program: every column is the
// template shape (the unit cylinder or cube, y from -0.5 to 0.5) standing on
// its data point, as high as the height map says at the column's place.
//
// Macros (the flags 0x50001: HAS_NORMAL, HAS_TEXCOORD and the lighting key
// 1, a directional light in slot 0: LIGHT0 / LIGHTFUNC0).
//
// Height: the column at (x, y, z) in chart-world coordinates reads
// "HeightMapTexture" (a vertex texture) at
//   uv = ((x - o.x) / o.z, (z - o.y) / o.w),  o = "WorldXZOffsetSize"
// and its vertex p becomes (p.x * s + x, y + (p.y + 0.5) * height,
// p.z * s + z), s the column's size: the column runs from y to y + height.
//   float heights: the texture's red channel is the height;
//   packed heights: RGBA8 texels hold the four base-255 digits of the
//     normalised height, most significant in alpha: height = P.x + P.y *
//     (a / 255 + r / 255^2 + g / 255^3 + b / 255^4), P = "PackedFloatParams"
//     (minimum, maximum - minimum, maximum, 0).
//
// Layouts:
//   per vertex: the template model's position and normal;
//   instanced: also the 44-byte instance record per instance: texture
//     coordinate 1 (position, size), texture coordinate 2 (scale), colours
//     0, 1, 2 (the column's colour, selection colours A and B); the column's
//     colour is the instance colour times "Material";
//   one by one (not instanced): "matWorld" holds the column's size on its
//     diagonal and its position in its last row, "Material" its colour; the
//     per-column selection index ("SelectionIndex") is not drawn: height-map
//     columns take no part in picking.
// Chart colours hold red in the low byte: they arrive as (R, G, B, A).

uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform vec4 WorldXZOffsetSize;
uniform sampler2D HeightMapTexture;
#ifdef PLX_PACKED_HEIGHTS
uniform vec4 PackedFloatParams;
#endif

attribute vec4 vPosition;
attribute vec3 vNormal;
#ifdef PLX_COLUMN_INSTANCES
attribute vec4 vTexCoord1;
attribute vec4 vTexCoord2;
attribute vec4 vColor;
varying vec4 vVertexColor;
#endif
varying vec3 vWorldNormal;

float Height(vec2 place)
{
    vec2 uv = (place - WorldXZOffsetSize.xy) / WorldXZOffsetSize.zw;
    vec4 texel = texture2DLod(HeightMapTexture, uv, 0.0);
#ifdef PLX_PACKED_HEIGHTS
    float fraction = dot(texel.argb, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    return PackedFloatParams.x + PackedFloatParams.y * fraction;
#else
    return texel.r;
#endif
}

void main()
{
#ifdef PLX_COLUMN_INSTANCES
    vec3 place = vTexCoord1.xyz;
    vec3 size = vTexCoord2.xyz;
    float height = Height(place.xz);
    vec4 position = vec4(vPosition.x * size.x + place.x, place.y + (vPosition.y + 0.5) * height,
                         vPosition.z * size.z + place.z, 1.0);
    vVertexColor = vColor;
#else
    // The column's own matrix: size s on the diagonal, place in the last row.
    vec3 place = (vec4(0.0, 0.0, 0.0, 1.0) * matWorld).xyz;
    float s = (vec4(1.0, 0.0, 0.0, 0.0) * matWorld).x;
    s = abs(s) > 1e-6 ? s : 1e-6;
    float height = Height(place.xz);
    // In the column's own space, so that its matrix brings it to y + height.
    vec4 position = vec4(vPosition.x, (vPosition.y + 0.5) * height / s, vPosition.z, 1.0);
#endif
    // Engine matrices are row-major for row vectors.
    gl_Position = position * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    vWorldNormal = (vec4(vNormal, 0.0) * matWorld).xyz;
}
