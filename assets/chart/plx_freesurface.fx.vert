#version 100
// Free surface of the chart, vertex program.
//
// Macros (Plexaro3D.smr): PACKED_FLOAT 0x02000000, NO_DERIVATIVES 0x00200000,
// DEPTH_PASS 0x00400000, PLX_CLIPPED 0x08000000, SELECTION_PASS 0x40000000,
// LIGHT0 / LIGHTFUNC0 (a directional light in slot 0).
//
// Vertex layout (the free surface mesh's 48-byte vertex): position (x, y, z,
// 1), normal (x, y, z, 0), texture coordinate (col / (w - 1), row / (h - 1),
// 0, 0).
//
// Contract:
//   position      p = position + "DataPositionOffset".xyz, then displaced by
//                 d, the "HeightMapTexture" value of the vertex (w × h
//                 texels; R32F, or with PACKED_FLOAT RGBA8 decoded by
//                 "PackedFloatParams" as in the grid program): with
//                 "DisplacementAxesConstraints".w set along the normal,
//                 p += normal d c.xyz, else along the axes, p += d c.xyz.
//   palette       t = the sum over the axes of factor (p - min) / (max - min)
//                 ("GradientMinMax" rows Y, X, Z: min, max, axial factor,
//                 extra factor) plus X.w times the radial distance
//                 length(p.xz) / X.max, Y.w times the azimuth
//                 (atan(z, x) / pi + 1) / 2 and Z.w times the polar angle
//                 acos(y / |p|) / pi; "DiffuseTexture" at (t, 0.5), read as
//                 .bgra (a gradient texture of the texture manager, see the
//                 grid program).
//   cells         cell (col, row) = floor(uv (w - 1, h - 1)), with w - 1 and
//                 h - 1 from GridParams.ContourScale x and z; a non-zero
//                 "CellInfoTexture" word overrides the colour; selection
//                 writes the "IndexingTexture" word (byte 0 as red).
//   lines         wireframe on the cell borders, contours of p.y every
//                 1 / ContourScale.y from ContourOffset.y.

uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform sampler2D HeightMapTexture;
uniform vec4 TextureDimensionsInv;
uniform vec4 PackedFloatParams;
uniform vec4 DataPositionOffset;
uniform vec4 DisplacementAxesConstraints;

attribute vec4 vPosition;
attribute vec3 vNormal;
attribute vec4 vTexCoord0;

varying vec3 vDataPosition;
varying vec2 vUV;
varying vec3 vWorldNormal;

float Displacement(vec2 uv)
{
    vec2 texel = TextureDimensionsInv.xy + uv * (TextureDimensionsInv.zw - TextureDimensionsInv.xy);
    vec4 t = texture2DLod(HeightMapTexture, texel, 0.0);
#ifdef PACKED_FLOAT
    float f = t.a + t.r / 255.0 + t.g / 65025.0 + t.b / 16581375.0;
    return PackedFloatParams.x + f * PackedFloatParams.y;
#else
    return t.r;
#endif
}

void main()
{
    vec3 p = vPosition.xyz + DataPositionOffset.xyz;
    float d = Displacement(vTexCoord0.xy);
    vec3 c = DisplacementAxesConstraints.xyz;
    p += DisplacementAxesConstraints.w > 0.5 ? vNormal * d * c : d * c;
    vDataPosition = p;
    vUV = vTexCoord0.xy;
    vWorldNormal = (vec4(vNormal, 0.0) * matWorld).xyz;
    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(p, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
}
