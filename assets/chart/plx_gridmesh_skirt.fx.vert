#version 100
#define PLX_SKIRT
// Generated from plx_gridmesh.fx.vert with PLX_SKIRT defined: edit that file and copy it here.
// Grid (height-map) surface of the chart, vertex program. The same program
// serves "plx_gridmesh.fx", "plx_gridmesh_contours.fx" (PLX_CONTOURS) and
// "plx_gridmesh_skirt.fx" (PLX_SKIRT); the two others are this file with
// their macro defined after the version line.
//
// Macros (Plexaro3D.smr): PACKED_FLOAT 0x02000000 (heights packed in RGBA8),
// NO_DERIVATIVES 0x00200000, DEPTH_PASS 0x00400000, SELECTION_PASS
// 0x40000000, LIGHT0 / LIGHTFUNC0 (a directional light in slot 0).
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

    float height = SurfaceHeight(uv) + Offset(uv);
#ifdef PLX_SKIRT
    if (vPosition.w < 0.5) height = PackedFloatParams.x;
#endif
    vHeight = height;
    vCellHeight = SurfaceHeight(vCellUV) + Offset(vCellUV);

    vec3 p = vec3(vPosition.x * MeshCellOfssetScalePosition.x + MeshCellOfssetScalePosition.z,
                  height * MeshCellOfssetScaleHeights.x + MeshCellOfssetScaleHeights.y,
                  vPosition.z * MeshCellOfssetScalePosition.y + MeshCellOfssetScalePosition.w);
    vMeshPosition = p;
    vLines = vec3((p.x + GridParams.ContourOffset.x) * GridParams.ContourScale.x,
                  (height + GridParams.ContourOffset.y) * GridParams.ContourScale.y,
                  (p.z + GridParams.ContourOffset.z) * GridParams.ContourScale.z);

#ifdef PLX_SKIRT
    vec3 normal = GridParams.SurfaceNormal.xyz;
#else
    // The slope over one data step along each axis.
    vec2 texels = 0.5 / TextureDimensionsInv.xy;
    vec2 du = 1.0 / max(texels - 1.0, 1.0);
    float dx = MeshCellSize.x * MeshCellOfssetScalePosition.x / MeshCellOfssetScaleTexCoord.x * du.x;
    float dz = MeshCellSize.y * MeshCellOfssetScalePosition.y / MeshCellOfssetScaleTexCoord.y * du.y;
    float hx = (SurfaceHeight(uv + vec2(du.x, 0.0)) - SurfaceHeight(uv - vec2(du.x, 0.0))) * MeshCellOfssetScaleHeights.x;
    float hz = (SurfaceHeight(uv + vec2(0.0, du.y)) - SurfaceHeight(uv - vec2(0.0, du.y))) * MeshCellOfssetScaleHeights.x;
    vec3 normal = normalize(vec3(-hx * dz, 2.0 * dx * dz, -hz * dx));
#endif
    vWorldNormal = (vec4(normal, 0.0) * matWorld).xyz;

    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(p, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
}
