#version 100
// Waterfall slice surface of the chart, vertex program. One shared slice
// geometry in normalised height is drawn once per slice; this program lifts
// it to the slice's heights and moves it to the slice's z.
//
// Macros (Plexaro3D.smr): PACKED_FLOAT 0x02000000 (heights packed in RGBA8),
// SELECTION_PASS 0x40000000.
//
// Vertex layout: the toolkit's 36-byte vertex: position (x, h, z, 0) with h
// 0 at the base and 1 at the top and z the slice-local depth (±T/2 or 0);
// texture coordinate (unused); colour (white); selection colour A (the
// entity id, colour 1) and selection colour B (the point index, colour 2,
// lowest byte in r).
//
// Contract:
//   heights   "HeightMapTexture", points per slice × slice count texels,
//             texel (point, slice row) holds the height (R32F, or with
//             PACKED_FLOAT RGBA8 read as min + range (a + r/255 + g/255^2 +
//             b/255^3) with "PackedFloatParams" (min, range, max, 0)), read
//             at texel centres ("TextureDimensionsInv" (0.5/w, 0.5/h, …)).
//   slice     "WaterFallSliceOffsset" (k, z, clip min, clip max): the slice
//             row k, its z, and the clip range. The vertex's y is h × height,
//             clamped to clip min..clip max; its z is moved by z.
//   palette   "WaterFallTexCoordCalcParams" (mode, range min, range size,
//             0.5 / palette width): mode 0 by height (the vertex's y), else
//             by slice z; the coordinate (value − min) / size, clamped to the
//             palette's outer texel centres (0 for an empty range), read
//             from "DiffuseTexture" in the fragment program.
//   selection SELECTION_PASS writes "SelectionIndex" (the id of the slice's
//             point 0 as bytes, lowest first) + the point index, the point
//             nearest to the fragment.

uniform mat4 matWorldViewProj;
uniform sampler2D HeightMapTexture;
uniform vec4 TextureDimensionsInv;
uniform vec4 PackedFloatParams;
uniform vec4 WaterFallSliceOffsset;
uniform vec4 WaterFallTexCoordCalcParams;

attribute vec4 vPosition;
attribute vec4 vColor;
attribute vec4 vColor2;

#ifdef SELECTION_PASS
varying float vPointIndex;
#else
varying vec4 vVertexColor;
varying float vPaletteCoord;
#endif

float Height(float point, float slice)
{
    vec2 texel = vec2((2.0 * point + 1.0) * TextureDimensionsInv.x, (2.0 * slice + 1.0) * TextureDimensionsInv.y);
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
    float point = floor(dot(vColor2 * 255.0, vec4(1.0, 256.0, 65536.0, 16777216.0)) + 0.5);
    float y = clamp(vPosition.y * Height(point, WaterFallSliceOffsset.x), WaterFallSliceOffsset.z,
                    WaterFallSliceOffsset.w);
    vec3 p = vec3(vPosition.x, y, vPosition.z + WaterFallSliceOffsset.y);

    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(p, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
#ifdef SELECTION_PASS
    vPointIndex = point;
#else
    vVertexColor = vColor;
    vec4 c = WaterFallTexCoordCalcParams;
    float value = c.x < 0.5 ? y : WaterFallSliceOffsset.y;
    float t = c.z != 0.0 ? (value - c.y) / c.z : 0.0;
    vPaletteCoord = clamp(t, c.w, 1.0 - c.w);
#endif
}
