#version 100
// Sprite points of the chart, vertex program.
//
// Macros (Plexaro3D.smr): PLX_CLIPPED 0x08000000, PLX_INSTANCED 0x10000000,
// SELECTION_PASS 0x40000000.
//
// Vertex layout: the toolkit's 36-byte vertex (position 4 floats, texture
// coordinate 2 floats, colour, selection colour A, selection colour B; the
// three words read as colours 0, 1 and 2). Chart colours hold red in the low
// byte: they arrive as (R, G, B, A). The texture coordinate is (corner, point
// size in pixels). With PLX_INSTANCED the 36-byte record is the per-instance
// stream and the corner comes from the per-vertex texture coordinate 1 (the
// toolkit's points quad: the corner number in all four components).
//
// A sprite is point size pixels wide around its position, its corners as
// the toolkit's billboard corners: 0 (-1, 1) uv (0, 1), 1 (1, 1) uv (1, 1),
// 2 (1, -1) uv (1, 0), 3 (-1, -1) uv (0, 0). With a size of 0 or less every
// corner stays on the position (a point list: one pixel) and the sprite is
// read at its centre. "screenSize" is (width, height, 1 / width, 1 / height)
// of the target in pixels.
//
// PLX_CLIPPED: "ClipPlanes" holds six planes (n, d); a point is kept where
// n . p + d >= 0 for all six, p the vertex position as given.

uniform mat4 matWorldViewProj;
uniform vec4 screenSize;

attribute vec4 vPosition;
attribute vec2 vTexCoord0;
#ifdef PLX_INSTANCED
attribute vec4 vTexCoord1;
#endif
#ifdef SELECTION_PASS
attribute vec4 vColor2;
varying vec4 vSelection;
#else
attribute vec4 vColor;
varying vec4 vVertexColor;
#endif
varying vec2 vUV;

#ifdef PLX_CLIPPED
uniform vec4 ClipPlanes[6];
varying float vClipDistance;
#endif

void main()
{
#ifdef PLX_INSTANCED
    float corner = vTexCoord1.x;
#else
    float corner = vTexCoord0.x;
#endif
    float size = vTexCoord0.y;
    vec2 offset = vec2((corner > 0.5 && corner < 2.5) ? 1.0 : -1.0, corner < 1.5 ? 1.0 : -1.0);

    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(vPosition.xyz, 1.0) * matWorldViewProj;
    if (size > 0.0) {
        // Half the size in pixels, in clip units.
        gl_Position.xy += offset * size * screenSize.zw * gl_Position.w;
        vUV = 0.5 * offset + 0.5;
    } else {
        vUV = vec2(0.5, 0.5);
    }
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_PointSize = 1.0;
#ifdef SELECTION_PASS
    vSelection = vColor2;
#else
    vVertexColor = vColor;
#endif
#ifdef PLX_CLIPPED
    float distance = 1.0;
    for (int i = 0; i < 6; ++i) distance = min(distance, dot(ClipPlanes[i].xyz, vPosition.xyz) + ClipPlanes[i].w);
    vClipDistance = distance;
#endif
}
