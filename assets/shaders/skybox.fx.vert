#version 100
// The sky box, vertex program. The box is centred on the eye (the pass takes
// the translation out of the view matrix), so a vertex's position is also the
// direction from the eye towards it. The world matrix is not applied: the
// sky does not follow the entities' transforms.
//
// Vertex layout: legacy format 0x11, position (x, y, z) and one texture
// coordinate set (not read).

uniform mat4 matViewProj;

attribute vec3 vPosition;

varying vec3 vDirection;

void main()
{
    // Engine matrices are row-major for row vectors.
    gl_Position = vec4(vPosition, 1.0) * matViewProj;
    // The engine's projections map depth to 0..w; GL expects -w..w.
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    // Unit length here: the box's corners are 1500 units away, and the
    // squared length of that overflows a mediump float in the fragment
    // program.
    vDirection = normalize(vPosition);
}
