#include "graphics/gles2/MVRGLES2Util.h"

#include "foundation/MVRLog.h"

const uint32_t g_GLCompareFunc[9] = {
    0, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS,
};

uint32_t g_MalvornToGLES2BlendFactorsMap[20] = {};

const uint32_t g_GLES2BlendEquation[6] = {
    0, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD, GL_FUNC_ADD,
};

const uint32_t g_GLES2MinMagFilter[4] = {0, GL_NEAREST, GL_LINEAR, GL_LINEAR};

const uint32_t g_GLES2AddressMode[7] = {
    GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
    GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
};

uint32_t g_GLES2VertexAttribUsageMap[15] = {};

uint32_t g_GLES2RenderMode[11] = {};

const uint32_t g_MalvornToGLES2DataType[11] = {
    GL_FLOAT, GL_UNSIGNED_INT, GL_UNSIGNED_SHORT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT,
    GL_INT, GL_SHORT, GL_BYTE, 0, 0,
};

const uint32_t g_OpenGLES2TextureFormatMap[33] = {
    0,                                     // 0
    GL_RGB,                                // 1 RGB8
    GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA,    // 2-5
    GL_RGBA, GL_RGBA,                      // 6, 7
    GL_ALPHA,                              // 8
    GL_RGBA,                               // 9
    GL_ALPHA,                              // 10
    GL_RGBA, GL_RGBA,                      // 11, 12 (DXT: no OpenGL ES format)
    GL_ETC1_RGB8_OES,                      // 13
    GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,    // 14
    GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,   // 15
    GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,    // 16
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 17-31
    GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,   // 32
};

void MVRGLES2Util::PrintGLString(const char* pLabel, GLenum name) {
    const GLubyte* pText = glGetString(name);
    MVRPrintln("OpenGL %s = %s", pLabel, pText ? reinterpret_cast<const char*>(pText) : "");
}

void MVRGLES2Util::CheckGLESError(const char* pLabel) {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        MVRPrintln("after %s() glError (0x%x)\n", pLabel, error);
}

void MVRGLES2Util::CreateGLES2DeclUsageMapAndRenderModes() {
    static const uint32_t s_aUsageLocations[14] = {
        0,                        // 0 position
        14,                       // 1 blend weights
        15,                       // 2 blend indices
        1,                        // 3 normal
        MVR_GLES2_NO_ATTRIBUTE,   // 4
        3,                        // 5 texture coordinates 0-7 (3-10)
        2,                        // 6 tangent
        MVR_GLES2_NO_ATTRIBUTE,   // 7
        MVR_GLES2_NO_ATTRIBUTE,   // 8
        MVR_GLES2_NO_ATTRIBUTE,   // 9
        11,                       // 10 colours 0-2 (11-13)
        MVR_GLES2_NO_ATTRIBUTE,   // 11
        MVR_GLES2_NO_ATTRIBUTE,   // 12
        MVR_GLES2_NO_ATTRIBUTE,   // 13
    };
    for (int i = 0; i < 14; ++i) g_GLES2VertexAttribUsageMap[i] = s_aUsageLocations[i];

    g_GLES2RenderMode[1] = GL_TRIANGLES;
    g_GLES2RenderMode[2] = GL_TRIANGLE_FAN;
    g_GLES2RenderMode[3] = GL_TRIANGLE_STRIP;
    g_GLES2RenderMode[4] = GL_LINE_STRIP;
    g_GLES2RenderMode[5] = GL_LINES;
    g_GLES2RenderMode[6] = GL_POINTS;

    g_MalvornToGLES2BlendFactorsMap[1] = GL_ZERO;
    g_MalvornToGLES2BlendFactorsMap[2] = GL_ONE;
    g_MalvornToGLES2BlendFactorsMap[3] = GL_SRC_COLOR;
    g_MalvornToGLES2BlendFactorsMap[4] = GL_ONE_MINUS_SRC_COLOR;
    g_MalvornToGLES2BlendFactorsMap[5] = GL_SRC_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[6] = GL_ONE_MINUS_SRC_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[7] = GL_DST_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[8] = GL_ONE_MINUS_DST_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[9] = GL_DST_COLOR;
    g_MalvornToGLES2BlendFactorsMap[10] = GL_ONE_MINUS_DST_COLOR;
    g_MalvornToGLES2BlendFactorsMap[11] = GL_SRC_ALPHA_SATURATE;
    g_MalvornToGLES2BlendFactorsMap[16] = GL_CONSTANT_COLOR;
    g_MalvornToGLES2BlendFactorsMap[17] = GL_ONE_MINUS_CONSTANT_COLOR;
    g_MalvornToGLES2BlendFactorsMap[18] = GL_CONSTANT_ALPHA;
    g_MalvornToGLES2BlendFactorsMap[19] = GL_ONE_MINUS_CONSTANT_ALPHA;
}

eMVRShaderConstantType MVRGLES2Util::ShaderConstantTypeFromGLEnumType(GLenum type) {
    switch (type) {
        case GL_FLOAT: return MVR_SHADER_CONSTANT_FLOAT;
        case GL_FLOAT_VEC2: return MVR_SHADER_CONSTANT_FLOAT2;
        case GL_FLOAT_VEC3: return MVR_SHADER_CONSTANT_FLOAT3;
        case GL_FLOAT_VEC4: return MVR_SHADER_CONSTANT_FLOAT4;
        case GL_FLOAT_MAT3: return MVR_SHADER_CONSTANT_MATRIX3X3;
        case GL_FLOAT_MAT4: return MVR_SHADER_CONSTANT_MATRIX4X4;
        case GL_SAMPLER_2D: return MVR_SHADER_CONSTANT_SAMPLER2D;
        case GL_SAMPLER_CUBE: return MVR_SHADER_CONSTANT_SAMPLERCUBE;
        default: return MVR_SHADER_CONSTANT_UNKNOWN;
    }
}
