#version 100
// Text glyphs, fragment program: the text colour with the atlas's alpha as
// coverage (see ascii.fx.vert). A distance-field atlas (ASCII_DISTANCE_FIELD)
// holds distances around 0.5 at the outline: inside from 0.5 up.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

uniform sampler2D DiffuseTexture;
// Texels across the atlas; 0 leaves the coordinates as they are.
uniform float AsciiAtlasSize;

varying vec2 vUV;
varying vec2 vCellOrigin;
varying vec4 vTextColor;

void main()
{
    // The atlas is filtered linearly: at the quad's edges a sample would
    // take in the border texels of the neighbouring cell (a faint line under
    // a blank whose neighbour's glyph reaches its cell's edge). The samples
    // stay half a texel inside the glyph's own cell.
    vec2 uv = vUV;
    if (AsciiAtlasSize > 0.0) {
        float h = 0.5 / AsciiAtlasSize;
        uv = clamp(uv, vCellOrigin + h, vCellOrigin + (1.0 / 16.0 - h));
    }
    float coverage = texture2D(DiffuseTexture, uv).a;
#ifdef ASCII_DISTANCE_FIELD
    coverage = coverage >= 0.5 ? 1.0 : 0.0;
#endif
    gl_FragColor = vec4(vTextColor.rgb, vTextColor.a * coverage);
}
