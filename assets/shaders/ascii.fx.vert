#version 100
// Text glyphs, vertex program. Every glyph is a quad of the glyph size (the
// fourth position component) with its lower-left corner at the position.
// Flat text (screen space, or no mode bit) spans +x and +y of the current
// world, its corners k 0 bottom-left, 1 top-left, 2 top-right, 3
// bottom-right; billboard text, whose positions are in world space already,
// spans -"CameraSide" and +"CameraUp", its corners 0 bottom-left, 1
// bottom-right, 2 top-right, 3 top-left. Either way the corners run
// clockwise as the camera sees the text (x right, y up), the winding of the
// engine's front faces: both triangles of a glyph (corners 0 1 2 and 3 0 2,
// or the strip 0 1 3 2) survive back-face culling. The atlas holds 16 x 16 cells, the
// cell of glyph g at column g mod 16 and row g div 16 counted from the top
// of the image (the first texture row).
//
// Feature macros (AsciiMacros.smr):
//   ASCII_BILLBOARD       0x1  billboard text
//   ASCII_SCREEN_SPACE    0x2  flat text
//   ASCII_DISTANCE_FIELD  0x4  the atlas holds distances (fragment program)
//   ASCII_INSTANCED       0x8  one text vertex per glyph, drawn once per
//                              instance over the text system's quad mesh,
//                              whose corner number arrives in vTexCoord2
//
// Text vertex (44 bytes):
//   vPosition   x, y, z, glyph size
//   vTexCoord0  glyph index, corner number (without instancing)
//   vTexCoord1  the caller's vector: anchor x, y, angle (radians), depth.
//               Flat text is turned by the angle about the anchor (the
//               text then runs along (cos a, -sin a) with y up, as the axis
//               label layout measures its angles); an angle of 0 leaves it.
//   vColor      the colour bytes R, G, B, A in memory order: they arrive as
//               (R, G, B, A).

uniform mat4 matWorldViewProj;
#ifdef ASCII_BILLBOARD
uniform vec3 CameraSide;
uniform vec3 CameraUp;
#endif

attribute vec4 vPosition;
attribute vec2 vTexCoord0;
attribute vec4 vTexCoord1;
attribute vec4 vColor;
#ifdef ASCII_INSTANCED
attribute vec4 vTexCoord2;
#endif

varying vec2 vUV;
varying vec2 vCellOrigin;   // the glyph cell's corner of least u and v
varying vec4 vTextColor;

void main()
{
#ifdef ASCII_INSTANCED
    float corner = vTexCoord2.x;
#else
    float corner = vTexCoord0.y;
#endif
#ifdef ASCII_BILLBOARD
    // -CameraSide: the side mirrors the corners' turn.
    float right = (corner > 0.5 && corner < 2.5) ? 1.0 : 0.0;
    float up = corner > 1.5 ? 1.0 : 0.0;
#else
    float right = corner > 1.5 ? 1.0 : 0.0;
    float up = (corner > 0.5 && corner < 2.5) ? 1.0 : 0.0;
#endif
    float size = vPosition.w;
    vec3 p = vPosition.xyz;
#ifdef ASCII_BILLBOARD
    p += (CameraUp * up - CameraSide * right) * size;
#else
    p.xy += vec2(right, up) * size;
    float c = cos(vTexCoord1.z);
    float s = sin(vTexCoord1.z);
    vec2 d = p.xy - vTexCoord1.xy;
    p.xy = vTexCoord1.xy + vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
#endif
    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(p, 1.0) * matWorldViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;

    float glyph = floor(vTexCoord0.x + 0.5);
    float row = floor(glyph / 16.0);
    float column = glyph - 16.0 * row;
    vUV = vec2((column + right) / 16.0, (row + 1.0 - up) / 16.0);
    vCellOrigin = vec2(column, row) / 16.0;
    vTextColor = vColor;
}
