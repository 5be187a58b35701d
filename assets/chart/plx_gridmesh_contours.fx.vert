#version 100
#define PLX_CONTOURS
// Generated from plx_gridmesh.fx.vert with PLX_CONTOURS defined: edit that file and copy it here.
// Grid (height-map) surface of the chart, vertex program. The same program
// serves "plx_gridmesh.fx", "plx_gridmesh_contours.fx" (PLX_CONTOURS) and
// "plx_gridmesh_skirt.fx" (PLX_SKIRT); the two others are this file with
// their macro defined after the version line.
//
// Macros (Plexaro3D.smr): PACKED_FLOAT 0x02000000 (heights packed in RGBA8),
// NO_DERIVATIVES 0x00200000, DEPTH_PASS 0x00400000, SELECTION_PASS
// 0x40000000, LIGHT0 / LIGHTFUNC0 (a directional light in slot 0),
// PLX_PLAIN_SURFACE 0x00800000 (a filled surface, white, by its palette
// along the heights or in its cell colours, without solid cells, wireframe,
// contours or clip planes: the cell centre's height and the line
// coordinates are left out, and float heights share their texel reads
// between the height and the normal).
//
// Vertex layout (the grid mesh's 32-byte tile vertex): position (x, y, z, w)
// of the flat tile, built over the whole surface's width × depth with one
// tile's cells, w 1 (a skirt's lower edge: w 0); texture coordinate (u, v in
// the tile, u, v of the centre of the vertex's cell in the tile).
//
// Contract:
//   tile placement  "MeshCellOfssetScalePosition" (sx, sz, ox, oz): mesh
//                   position x' = x sx + ox, z' = z sz + oz;
//                   "MeshCellOfssetScaleTexCoord" (su, sv, ou, ov): surface
//                   uv = tile uv (su, sv) + (ou, ov);
//                   "MeshCellSize" (width, depth) of the tile mesh.
//   heights         "HeightMapTexture", w × h texels, one per data point
//                   (R32F, or with PACKED_FLOAT RGBA8 words 0xAARRGGBB read
//                   as min + range (a + r/255 + g/255^2 + b/255^3) with
//                   "PackedFloatParams" (min, range, max, 0)), sampled
//                   bilinearly at the surface uv (uv 0 and 1 at the outer
//                   texel centres; "TextureDimensionsInv" (0.5/w, 0.5/h, …)),
//                   plus "HeightMapOffsetsTexture" r; y = (height + offset)
//                   "MeshCellOfssetScaleHeights".x + ….y.
//   skirts          PLX_SKIRT: the upper edge at the surface, the lower edge at
//                   the lowest height ("PackedFloatParams" x), lit with
//                   "GridParams.SurfaceNormal".
//   lines           the wireframe and contour coordinates: (x' + ContourOffset.x)
//                   ContourScale.x, (height + ContourOffset.y) ContourScale.y,
//                   (z' + ContourOffset.z) ContourScale.z; lines at integers.
// The split "GridParams.*" and "GradientMinMax.*" rows are live uniforms
// (the device has no constant blocks).


uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform sampler2D HeightMapTexture;
uniform sampler2D HeightMapOffsetsTexture;
uniform vec4 TextureDimensionsInv;
uniform vec4 PackedFloatParams;
uniform vec4 MeshCellOfssetScalePosition;
uniform vec4 MeshCellOfssetScaleTexCoord;
uniform vec4 MeshCellOfssetScaleHeights;
uniform vec4 MeshCellSize;

struct GridParameters
{
    vec4 ContourScale;
    vec4 ContourOffset;
    vec4 ContourThickness;
    vec4 ContourColorX;
    vec4 ContourColorY;
    vec4 ContourColorZ;
    vec4 Params;
    vec4 SurfaceNormal;
    vec4 Lighting;
};
uniform GridParameters GridParams;

attribute vec4 vPosition;
attribute vec4 vTexCoord0;

varying vec3 vMeshPosition;   // the position in the mesh's space (clipping)
varying vec3 vLines;          // wireframe x, contour, wireframe z coordinates
varying float vHeight;        // the data height at the vertex
varying float vCellHeight;    // the data height at the centre of the cell
varying vec2 vCellUV;         // the centre of the cell in surface uv
varying vec3 vWorldNormal;

float Height(vec2 texel)
{
    vec4 t = texture2DLod(HeightMapTexture, texel, 0.0);
#ifdef PACKED_FLOAT
    float f = t.a + t.r / 255.0 + t.g / 65025.0 + t.b / 16581375.0;
    return PackedFloatParams.x + f * PackedFloatParams.y;
#else
    return t.r;
#endif
}

// The bilinear height at surface uv (0..1 over the outer texel centres).
float SurfaceHeight(vec2 uv)
{
    vec2 texels = 0.5 / TextureDimensionsInv.xy;
    vec2 g = clamp(uv, 0.0, 1.0) * (texels - 1.0);
    vec2 g0 = min(floor(g), max(texels - 2.0, 0.0));
    vec2 f = g - g0;
    vec2 inv = 1.0 / texels;
    vec2 t00 = (g0 + 0.5) * inv;
    float h00 = Height(t00);
    float h10 = Height(t00 + vec2(inv.x, 0.0));
    float h01 = Height(t00 + vec2(0.0, inv.y));
    float h11 = Height(t00 + inv);
    return mix(mix(h00, h10, f.x), mix(h01, h11, f.x), f.y);
}

#if defined(PLX_PLAIN_SURFACE) && !defined(PACKED_FLOAT)
#define PLX_SHARED_TEXELS
// Float heights are read nearest, so a texel gives the same value wherever
// inside it it is read. One data step along x or z is exactly one texel, so
// the bilinear height at uv and the four heights one step away (the normal)
// read one patch of 12 texels around the centre's lower texel (c, r) with
// the centre's own fraction: columns c - 1 .. c + 2 on the rows r and r + 1,
// and the rows r - 1 and r + 2 on the columns c and c + 1. The sampler clamps
// at the edges, so a step off the map reads the border texel, which is where
// the clamped step lands.
//
// The height at uv into height, the x and z differences of the heights one
// step away into hx and hz.
void SharedHeights(vec2 uv, out float height, out float hx, out float hz)
{
    vec2 texels = 0.5 / TextureDimensionsInv.xy;
    vec2 g = clamp(uv, 0.0, 1.0) * (texels - 1.0);
    vec2 g0 = min(floor(g), max(texels - 2.0, 0.0));
    vec2 f = g - g0;
    vec2 inv = 1.0 / texels;
    vec2 t00 = (g0 + 0.5) * inv;
    vec2 t01 = t00 + vec2(0.0, inv.y);
    vec2 sx = vec2(inv.x, 0.0), sz = vec2(0.0, inv.y);
    // Row r (a) and row r + 1 (b) over columns c - 1 .. c + 2.
    float a0 = Height(t00 - sx), a1 = Height(t00), a2 = Height(t00 + sx), a3 = Height(t00 + 2.0 * sx);
    float b0 = Height(t01 - sx), b1 = Height(t01), b2 = Height(t01 + sx), b3 = Height(t01 + 2.0 * sx);
    // Columns c (l) and c + 1 (m) on the rows r - 1 (0) and r + 2 (3).
    float l0 = Height(t00 - sz), m0 = Height(t00 + sx - sz);
    float l3 = Height(t01 + sz), m3 = Height(t01 + sx + sz);

    float a12 = mix(a1, a2, f.x), b12 = mix(b1, b2, f.x);
    height = mix(a12, b12, f.y);
    hx = mix(mix(a2, a3, f.x), mix(b2, b3, f.x), f.y) - mix(mix(a0, a1, f.x), mix(b0, b1, f.x), f.y);
    hz = mix(b12, mix(l3, m3, f.x), f.y) - mix(mix(l0, m0, f.x), a12, f.y);
}
#endif

float Offset(vec2 uv)
{
    vec2 texel = TextureDimensionsInv.xy + clamp(uv, 0.0, 1.0) * (TextureDimensionsInv.zw - TextureDimensionsInv.xy);
    return texture2DLod(HeightMapOffsetsTexture, texel, 0.0).r;
}

void main()
{
    vec2 tileUV = vec2(vPosition.x / MeshCellSize.x, vPosition.z / MeshCellSize.y) + 0.5;
    vec2 uv = tileUV * MeshCellOfssetScaleTexCoord.xy + MeshCellOfssetScaleTexCoord.zw;
    vCellUV = vTexCoord0.zw * MeshCellOfssetScaleTexCoord.xy + MeshCellOfssetScaleTexCoord.zw;

    vec2 texels = 0.5 / TextureDimensionsInv.xy;
    vec2 du = 1.0 / max(texels - 1.0, 1.0);
#ifdef PLX_SHARED_TEXELS
    float surface, hx, hz;
    SharedHeights(uv, surface, hx, hz);
    float height = surface + Offset(uv);
#else
    float height = SurfaceHeight(uv) + Offset(uv);
#endif
#ifdef PLX_SKIRT
    if (vPosition.w < 0.5) height = PackedFloatParams.x;
#endif
    vHeight = height;
#ifdef PLX_PLAIN_SURFACE
    vCellHeight = 0.0;
#else
    vCellHeight = SurfaceHeight(vCellUV) + Offset(vCellUV);
#endif

    vec3 p = vec3(vPosition.x * MeshCellOfssetScalePosition.x + MeshCellOfssetScalePosition.z,
                  height * MeshCellOfssetScaleHeights.x + MeshCellOfssetScaleHeights.y,
                  vPosition.z * MeshCellOfssetScalePosition.y + MeshCellOfssetScalePosition.w);
    vMeshPosition = p;
#ifdef PLX_PLAIN_SURFACE
    vLines = vec3(0.0);
#else
    vLines = vec3((p.x + GridParams.ContourOffset.x) * GridParams.ContourScale.x,
                  (height + GridParams.ContourOffset.y) * GridParams.ContourScale.y,
                  (p.z + GridParams.ContourOffset.z) * GridParams.ContourScale.z);
#endif

#ifdef PLX_SKIRT
    vec3 normal = GridParams.SurfaceNormal.xyz;
#else
    // The slope over one data step along each axis.
    float dx = MeshCellSize.x * MeshCellOfssetScalePosition.x / MeshCellOfssetScaleTexCoord.x * du.x;
    float dz = MeshCellSize.y * MeshCellOfssetScalePosition.y / MeshCellOfssetScaleTexCoord.y * du.y;
#ifdef PLX_SHARED_TEXELS
    hx *= MeshCellOfssetScaleHeights.x;
    hz *= MeshCellOfssetScaleHeights.x;
#else
    float hx = (SurfaceHeight(uv + vec2(du.x, 0.0)) - SurfaceHeight(uv - vec2(du.x, 0.0))) * MeshCellOfssetScaleHeights.x;
    float hz = (SurfaceHeight(uv + vec2(0.0, du.y)) - SurfaceHeight(uv - vec2(0.0, du.y))) * MeshCellOfssetScaleHeights.x;
#endif
    vec3 normal = normalize(vec3(-hx * dz, 2.0 * dx * dz, -hz * dx));
#endif
    vWorldNormal = (vec4(normal, 0.0) * matWorld).xyz;

    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(p, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
}
