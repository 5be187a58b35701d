/*
 * Engine enum values index these tables directly to give GL enumerants, and one function goes the
 * other way, from a GL uniform type to an engine constant type. Six tables are constant, while
 * three start zeroed and hold real values only after CreateGLES2DeclUsageMapAndRenderModes has
 * run. That call must come before any vertex declaration is compiled, because Compile copies the
 * attribute locations into the declaration, and before any draw looks up its primitive. The two
 * logging helpers stand apart from the tables.
 */
#include "graphics/gles2/MVRGLES2Util.h"

#include <iterator>

#include "foundation/MVRLog.h"

// Entry 0 is not a GL comparison (GL_NEVER is 0x0200), so a caller can tell "no comparison" from
// "never passes" and must not hand the 0 to GL as a function.
const uint32_t g_GLCompareFunc[] = {
    0,             // 0: no comparison
    GL_NEVER,      // MVR_COMPARISON_NEVER
    GL_LESS,       // MVR_COMPARISON_LESS
    GL_EQUAL,      // MVR_COMPARISON_EQUAL
    GL_LEQUAL,     // MVR_COMPARISON_LESS_EQUAL
    GL_GREATER,    // MVR_COMPARISON_GREATER
    GL_NOTEQUAL,   // MVR_COMPARISON_NOT_EQUAL
    GL_GEQUAL,     // MVR_COMPARISON_GREATER_EQUAL
    GL_ALWAYS,     // MVR_COMPARISON_ALWAYS
};
static_assert(std::size(g_GLCompareFunc) == MVR_GLES2_COMPARISON_COUNT, "one entry a value");

// GL_ZERO is itself 0, so until the table is filled every factor reads as GL_ZERO, and an entry
// left out later looks the same as MVR_BLEND_ZERO.
uint32_t g_MalvornToGLES2BlendFactorsMap[MVR_GLES2_BLEND_FACTOR_COUNT] = {};

// Subtract is source minus destination, reverse subtract the opposite: weighted inputs of 0.75 and
// 0.25 give 0.5 with the first and -0.5, clamped to 0 in a normalised target, with the second.
const uint32_t g_GLES2BlendEquation[] = {
    0,                          // 0: no operation
    GL_FUNC_ADD,                // MVR_BLEND_OP_ADD
    GL_FUNC_SUBTRACT,           // MVR_BLEND_OP_SUBTRACT
    GL_FUNC_REVERSE_SUBTRACT,   // MVR_BLEND_OP_REV_SUBTRACT
    GL_FUNC_ADD,                // MVR_BLEND_OP_MIN (adds on OpenGL ES)
    GL_FUNC_ADD,                // MVR_BLEND_OP_MAX (adds on OpenGL ES)
};
static_assert(std::size(g_GLES2BlendEquation) == MVR_GLES2_BLEND_OP_COUNT, "one entry a value");

// Both filters are valid for minification and magnification, but neither samples mip levels; a
// mipmapped minification filter cannot come from this table.
const uint32_t g_GLES2MinMagFilter[] = {
    0,           // 0: no filter
    GL_NEAREST,  // MVR_FILTER_POINT
    GL_LINEAR,   // MVR_FILTER_LINEAR
    GL_LINEAR,   // MVR_FILTER_ANISOTROPIC (linear on OpenGL ES)
};
static_assert(std::size(g_GLES2MinMagFilter) == MVR_GLES2_FILTER_COUNT, "one entry a value");

// Unlike most of the tables, entry 0 is a real mode here. A value outside the table still looks up
// as 0, which is no GL wrap mode.
const uint32_t g_GLES2AddressMode[] = {
    GL_REPEAT,            // MVR_ADDRESS_REPEAT
    GL_MIRRORED_REPEAT,   // MVR_ADDRESS_MIRROR
    GL_CLAMP_TO_EDGE,     // MVR_ADDRESS_CLAMP
    GL_CLAMP_TO_EDGE,     // MVR_ADDRESS_BORDER (no border colour on OpenGL ES)
    GL_CLAMP_TO_EDGE,     // 4 (unnamed)
    GL_CLAMP_TO_EDGE,     // 5 (unnamed)
    GL_CLAMP_TO_EDGE,     // 6 (unnamed)
};
static_assert(std::size(g_GLES2AddressMode) == MVR_GLES2_ADDRESS_MODE_COUNT, "one entry a value");

// Zero is a real location, the one positions use, so a declaration compiled before the fill would
// put all its usages at 0 plus their usage index.
uint32_t g_GLES2VertexAttribUsageMap[MVR_GLES2_DATA_USAGE_COUNT] = {};

uint32_t g_GLES2RenderMode[MVR_GLES2_RENDER_MODE_COUNT] = {};

// Gives only the component type; the component count comes from the vertex element, and Compile
// marks UBYTE alone as normalised, so a byte of 255 reaches the shader as 1.0. The 0 entries are
// not types glVertexAttribPointer accepts.
const uint32_t g_MalvornToGLES2DataType[] = {
    GL_FLOAT,            // MVR_DATA_TYPE_FLOAT
    GL_UNSIGNED_INT,     // MVR_DATA_TYPE_UINT32
    GL_UNSIGNED_SHORT,   // MVR_DATA_TYPE_UINT16
    GL_UNSIGNED_BYTE,    // MVR_DATA_TYPE_UBYTE
    GL_FLOAT,            // MVR_DATA_TYPE_FLOAT2X
    GL_FLOAT,            // MVR_DATA_TYPE_FLOAT_ALT
    GL_INT,              // MVR_DATA_TYPE_INT32
    GL_SHORT,            // MVR_DATA_TYPE_INT16
    GL_BYTE,             // MVR_DATA_TYPE_BYTE
    0,                   // MVR_DATA_TYPE_HALF (no OpenGL ES component type)
    0,                   // MVR_DATA_TYPE_NONE
};
static_assert(std::size(g_MalvornToGLES2DataType) == MVR_GLES2_DATA_TYPE_COUNT, "one entry a value");

// A format alone does not fix the texel layout: A8 and R32F both map to GL_ALPHA and differ only
// in component type. The ETC1 and PVRTC entries are compressed formats from extensions, for
// glCompressedTexImage2D. The fifteen zeros keep positions equal to engine values, which puts the
// last entry at 32.
const uint32_t g_OpenGLES2TextureFormatMap[] = {
    0,                                     // MVR_TEXTURE_FORMAT_UNKNOWN
    GL_RGB,                                // MVR_TEXTURE_FORMAT_RGB8
    GL_RGBA,                               // MVR_TEXTURE_FORMAT_RGBA8
    GL_RGBA,                               // MVR_TEXTURE_FORMAT_ARGB32
    GL_RGBA, GL_RGBA,                      // 4, 5
    GL_RGBA,                               // MVR_TEXTURE_FORMAT_RG32F
    GL_RGBA,                               // 7
    GL_ALPHA,                              // MVR_TEXTURE_FORMAT_R32F
    GL_RGBA,                               // MVR_TEXTURE_FORMAT_R16F
    GL_ALPHA,                              // MVR_TEXTURE_FORMAT_A8
    GL_RGBA,                               // MVR_TEXTURE_FORMAT_DXT1 (no OpenGL ES format)
    GL_RGBA,                               // MVR_TEXTURE_FORMAT_DXT5 (no OpenGL ES format)
    GL_ETC1_RGB8_OES,                      // MVR_TEXTURE_FORMAT_ETC1
    GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,    // MVR_TEXTURE_FORMAT_PVRTC4_RGB
    GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,   // MVR_TEXTURE_FORMAT_PVRTC4_RGBA
    GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,    // MVR_TEXTURE_FORMAT_PVRTC2_RGB
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 17-31
    GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,   // MVR_TEXTURE_FORMAT_PVRTC2_RGBA
};
static_assert(std::size(g_OpenGLES2TextureFormatMap) == MVR_GLES2_TEXTURE_FORMAT_COUNT, "one entry a value");

void MVRGLES2Util::PrintGLString(const char* pLabel, GLenum name) {
    // glGetString answers null on an error, such as a name it does not know, and null must not
    // reach %s.
    const GLubyte* pText = glGetString(name);
    MVRPrintln("OpenGL %s = %s", pLabel, pText ? reinterpret_cast<const char*>(pText) : "");
}

void MVRGLES2Util::CheckGLESError(const char* pLabel) {
    // Each glGetError call returns and clears one flag, and several can be pending. Errors left by
    // earlier calls are logged under this label too, so check straight after the call of interest.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        MVRPrintln("after %s() glError (0x%x)\n", pLabel, error);
}

// Makes no GL calls and writes the same values each time, so repeating it is harmless. Compile
// adds the usage index to the location stored here: texture coordinate 2 lands at 3 + 2 = 5,
// colour 1 at 12. The ranges touch, so texture coordinate 8 would land on colour 0 at 11 and
// colour 3 on the blend weights at 14.
void MVRGLES2Util::CreateGLES2DeclUsageMapAndRenderModes() {
    // Attribute location of each usage.
    static const uint32_t s_aUsageLocations[] = {
        0,                        // MVR_DATA_USAGE_POSITION
        14,                       // MVR_DATA_USAGE_BLENDWEIGHTS
        15,                       // MVR_DATA_USAGE_BLENDINDICES
        1,                        // MVR_DATA_USAGE_NORMAL
        MVR_GLES2_NO_ATTRIBUTE,   // MVR_DATA_USAGE_PSIZE
        3,                        // MVR_DATA_USAGE_TEXCOORD: coordinates 0-7 at 3-10
        2,                        // MVR_DATA_USAGE_TANGENT
        MVR_GLES2_NO_ATTRIBUTE,   // MVR_DATA_USAGE_BINORMAL
        MVR_GLES2_NO_ATTRIBUTE,   // MVR_DATA_USAGE_TESSFACTOR
        MVR_GLES2_NO_ATTRIBUTE,   // MVR_DATA_USAGE_POSITIONT
        11,                       // MVR_DATA_USAGE_COLOR: colours 0-2 at 11-13
        MVR_GLES2_NO_ATTRIBUTE,   // MVR_DATA_USAGE_FOG
        MVR_GLES2_NO_ATTRIBUTE,   // MVR_DATA_USAGE_DEPTH
        MVR_GLES2_NO_ATTRIBUTE,   // MVR_DATA_USAGE_SAMPLE
    };
    // A missing row would leave its usage at 0, sharing the position's location.
    static_assert(std::size(s_aUsageLocations) == MVR_GLES2_DATA_USAGE_COUNT, "one attribute location per data usage");
    for (size_t i = 0; i < std::size(s_aUsageLocations); ++i) g_GLES2VertexAttribUsageMap[i] = s_aUsageLocations[i];

    // The primitive of each render mode.
    static const uint32_t s_aPrimitives[] = {
        0,                   // 0: no render mode
        GL_TRIANGLES,        // MVR_RENDER_MODE_TRIANGLE_LIST
        GL_TRIANGLE_FAN,     // MVR_RENDER_MODE_TRIANGLE_FAN
        GL_TRIANGLE_STRIP,   // MVR_RENDER_MODE_TRIANGLE_STRIP
        GL_LINE_STRIP,       // MVR_RENDER_MODE_LINE_STRIP
        GL_LINES,            // MVR_RENDER_MODE_LINE_LIST
        GL_POINTS,           // MVR_RENDER_MODE_POINT_LIST
    };
    static_assert(std::size(s_aPrimitives) == MVR_GLES2_RENDER_MODE_COUNT, "one primitive per render mode");
    // GL_POINTS is also 0, so a mode that looks up as 0 cannot be told from a point list by its
    // result.
    for (size_t i = 0; i < std::size(s_aPrimitives); ++i) g_GLES2RenderMode[i] = s_aPrimitives[i];

    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_ZERO] = GL_ZERO;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_ONE] = GL_ONE;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_SRC_COLOR] = GL_SRC_COLOR;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_INV_SRC_COLOR] = GL_ONE_MINUS_SRC_COLOR;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_SRC_ALPHA] = GL_SRC_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_INV_SRC_ALPHA] = GL_ONE_MINUS_SRC_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_DEST_ALPHA] = GL_DST_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_INV_DEST_ALPHA] = GL_ONE_MINUS_DST_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_DEST_COLOR] = GL_DST_COLOR;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_INV_DEST_COLOR] = GL_ONE_MINUS_DST_COLOR;
    // The colour factor is the smaller of source alpha and 1 minus destination alpha: alphas of
    // 0.75 and 0.5 give 0.5. The alpha factor is 1.
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_SRC_ALPHA_SAT] = GL_SRC_ALPHA_SATURATE;
    // This factor and the three after it read the constant set with glBlendColor, so their result
    // depends on that state as well.
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_BLEND_FACTOR] = GL_CONSTANT_COLOR;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_INV_BLEND_FACTOR] = GL_ONE_MINUS_CONSTANT_COLOR;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_BLEND_ALPHA] = GL_CONSTANT_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_INV_BLEND_ALPHA] = GL_ONE_MINUS_CONSTANT_ALPHA;
}

eMVRShaderConstantType MVRGLES2Util::ShaderConstantTypeFromGLEnumType(GLenum type) {
    switch (type) {
        case GL_FLOAT: return MVR_SHADER_CONSTANT_FLOAT;
        case GL_FLOAT_VEC2: return MVR_SHADER_CONSTANT_FLOAT2;
        case GL_FLOAT_VEC3: return MVR_SHADER_CONSTANT_FLOAT3;
        case GL_FLOAT_VEC4: return MVR_SHADER_CONSTANT_FLOAT4;
        case GL_FLOAT_MAT3: return MVR_SHADER_CONSTANT_MATRIX3X3;
        case GL_FLOAT_MAT4: return MVR_SHADER_CONSTANT_MATRIX4X4;
        // A sampler uniform holds a texture unit number, set with glUniform1i, rather than float
        // data like the types above.
        case GL_SAMPLER_2D: return MVR_SHADER_CONSTANT_SAMPLER2D;
        case GL_SAMPLER_CUBE: return MVR_SHADER_CONSTANT_SAMPLERCUBE;
        default: return MVR_SHADER_CONSTANT_UNKNOWN;
    }
}
