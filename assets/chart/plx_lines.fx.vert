#version 100
// Thick lines of the chart, vertex program: every segment is a band drawn as
// one quad, widened across the segment as it appears on the screen, so that
// it is as many pixels wide as its width whatever its distance.
//
// Macros (Plexaro3D.smr): PLX_INSTANCED 0x10000000, PLX_ANTIALIASED
// 0x20000000.
//
// Record layout: the toolkit's 56-byte line record:
//   vPosition      this end (x, y, z; w unused)
//   vNormal        the other end
//   vTexCoord0     x: side offset (its sign picks the side), y: across-line
//                  coordinate (0 or 1), z: the width in pixels
//   vColor         colour of this end, vColor1 colour of the other end
//                  (chart colours hold red in the low byte: (R, G, B, A))
//   vColor2, vBlendWeights  selection colours A and B (colours 2 and 3)
// Without PLX_INSTANCED a record is one corner of the quad. With it a record
// is one whole segment (this end p0, the other end p1), read per instance,
// and the corner comes from the per-vertex texture coordinate 1 of the
// toolkit's lines quad: x the end (0: p0, 1: p1), y the across-line
// coordinate, z the side sign.
//
// The band is z pixels wide, centred on the segment. "screenSize" is
// (width, height, 1 / width, 1 / height) of the target in pixels.

uniform mat4 matWorldViewProj;
uniform vec4 screenSize;

attribute vec4 vPosition;
attribute vec3 vNormal;
attribute vec3 vTexCoord0;
attribute vec4 vColor;
#ifdef PLX_INSTANCED
attribute vec4 vTexCoord1;
attribute vec4 vColor1;
#endif

varying vec4 vVertexColor;
#ifdef PLX_ANTIALIASED
varying float vAcross;
varying float vWidth;
#endif

void main()
{
#ifdef PLX_INSTANCED
    float end = vTexCoord1.x;
    vec3 herePoint = end < 0.5 ? vPosition.xyz : vNormal;
    vec3 therePoint = end < 0.5 ? vNormal : vPosition.xyz;
    float side = vTexCoord1.z;
    float across = vTexCoord1.y;
    vVertexColor = end < 0.5 ? vColor : vColor1;
#else
    vec3 herePoint = vPosition.xyz;
    vec3 therePoint = vNormal;
    float side = vTexCoord0.x;
    float across = vTexCoord0.y;
    vVertexColor = vColor;
#endif
    float width = vTexCoord0.z;

    // Engine matrices are row-major for row vectors.
    vec4 here = vec4(herePoint, 1.0) * matWorldViewProj;
    vec4 there = vec4(therePoint, 1.0) * matWorldViewProj;

    // Both ends in pixels; the direction from this end towards the other.
    vec2 pixels = 0.5 * screenSize.xy;
    vec2 along = there.xy / there.w * pixels - here.xy / here.w * pixels;
    float alongLength = length(along);
    along = alongLength > 1e-6 ? along / alongLength : vec2(1.0, 0.0);
    // Seen from the other end the direction is reversed, and so is the side:
    // the corners of a segment make one quad.
    vec2 normal = vec2(-along.y, along.x) * (side < 0.0 ? -1.0 : 1.0);

    // Half the width in pixels, turned into clip units.
    gl_Position = here;
    gl_Position.xy += normal * width * screenSize.zw * here.w;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
#ifdef PLX_ANTIALIASED
    vAcross = across;
    vWidth = width;
#endif
}
