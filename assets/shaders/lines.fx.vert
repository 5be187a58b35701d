#version 100
// Thick lines of the immediate drawing, vertex program. Every segment is a
// quad of four vertices; each vertex carries its end of the segment, the other
// end, and a side offset in pixels (minus or plus the width), and is moved
// sideways in screen space by half that offset, across the segment as it
// appears on the screen. So a line is as many pixels wide as its width
// whatever its distance; "screenSize" is (width, height, 1 / width,
// 1 / height) of the screen in pixels.
//
// Vertex layout (60 bytes):
//   vPosition   this end (x, y, z; w unused)
//   vNormal     the other end
//   vTexCoord0  second width twice, then u, v (not used here)
//   vTexCoord1  side offset, end selector (0 or 1), width
//   vColor      the 0xAARRGGBB word stored little-endian: it reaches vColor
//               as (B, G, R, A) and is handed on as (R, G, B, A).

uniform mat4 matWorldViewProj;
uniform vec4 screenSize;

attribute vec4 vPosition;
attribute vec3 vNormal;
attribute vec3 vTexCoord1;
attribute vec4 vColor;

varying vec4 vVertexColor;

void main()
{
    // Engine matrices are row-major for row vectors.
    vec4 here = vec4(vPosition.xyz, 1.0) * matWorldViewProj;
    vec4 there = vec4(vNormal, 1.0) * matWorldViewProj;

    // Both ends in pixels; the direction from this end towards the other.
    vec2 pixels = 0.5 * screenSize.xy;
    vec2 hereOnScreen = here.xy / here.w * pixels;
    vec2 thereOnScreen = there.xy / there.w * pixels;
    vec2 along = thereOnScreen - hereOnScreen;
    float alongLength = length(along);
    along = alongLength > 1e-6 ? along / alongLength : vec2(1.0, 0.0);
    // Seen from the other end the direction is reversed, and so is the side:
    // the four corners of a segment make one quad.
    vec2 across = vec2(-along.y, along.x);

    // Half the side offset in pixels, turned back into clip units.
    vec2 offset = across * (0.5 * vTexCoord1.x) * 2.0 * screenSize.zw;
    gl_Position = here;
    gl_Position.xy += offset * here.w;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    vVertexColor = vColor.bgra;
}
