#pragma once

#include <cstdint>

#include "graphics/MVRShaderConstant.h"
#include "graphics/gles2/MVRGLES2.h"

// Lookup tables that translate engine values into GL enumerants. Entries not
// listed are 0. Read them through MVRGLES2Util::Lookup, which answers 0 for
// an engine value outside the table (descriptors are filled field by field,
// also from Java, so a value may be anything).
extern const uint32_t g_GLCompareFunc[9];
extern uint32_t g_MalvornToGLES2BlendFactorsMap[20];   // filled by the factory
extern const uint32_t g_GLES2BlendEquation[6];
extern const uint32_t g_GLES2MinMagFilter[4];
extern const uint32_t g_GLES2AddressMode[7];
extern uint32_t g_GLES2VertexAttribUsageMap[15];       // filled by the factory
extern uint32_t g_GLES2RenderMode[11];                 // filled by the factory
extern const uint32_t g_MalvornToGLES2DataType[11];
extern const uint32_t g_OpenGLES2TextureFormatMap[33];

// Attribute location that marks an element without an OpenGL ES attribute.
enum : uint32_t { MVR_GLES2_NO_ATTRIBUTE = 255 };

class MVRGLES2Util {
public:
    // Logs "OpenGL <label> = <glGetString(name)>".
    static void PrintGLString(const char* pLabel, GLenum name);
    // Logs every pending GL error after the named call, until none is left.
    static void CheckGLESError(const char* pLabel);
    // Fills the attribute-location, render-mode and blend-factor tables.
    static void CreateGLES2DeclUsageMapAndRenderModes();
    // The engine constant type of a GL uniform type; 0 for types the engine
    // does not upload (integers, booleans, 2x2 matrices, ...).
    static eMVRShaderConstantType ShaderConstantTypeFromGLEnumType(GLenum type);

    template <size_t N>
    static uint32_t Lookup(const uint32_t (&table)[N], int64_t iIndex) {
        return (iIndex >= 0 && iIndex < static_cast<int64_t>(N)) ? table[iIndex] : 0u;
    }
};
