#pragma once

#include <cstdint>

#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTextureInfo.h"
#include "graphics/MVRVertexDeclaration.h"
#include "graphics/gles2/MVRGLES2.h"

// Lookup tables that translate engine values into GL enumerants. Entries not
// listed are 0. Read them through MVRGLES2Util::Lookup, which answers 0 for
// an engine value outside the table (descriptors are filled field by field,
// also from Java, so a value may be anything).
//
// Each size is stated against the values that index it: a table runs to the
// last enumerator of its set, or holds a fixed number of entries that the
// static_asserts below check against that enumerator, so that a new value
// cannot fall outside its table and read 0 unnoticed. The index comments of
// the definitions name the value of every entry.
extern const uint32_t g_GLCompareFunc[MVR_COMPARISON_ALWAYS + 1];                   // by comparison
extern uint32_t g_MalvornToGLES2BlendFactorsMap[MVR_BLEND_INV_BLEND_ALPHA + 1];     // by blend factor; filled by the factory
extern const uint32_t g_GLES2BlendEquation[MVR_BLEND_OP_MAX + 1];                   // by blend operation
extern const uint32_t g_GLES2MinMagFilter[MVR_FILTER_ANISOTROPIC + 1];              // by filter
extern const uint32_t g_GLES2AddressMode[7];                                        // by address mode 0-6
extern uint32_t g_GLES2VertexAttribUsageMap[15];                                    // by eMVRDataUsage; filled by the factory
extern uint32_t g_GLES2RenderMode[11];                                              // by eMVRRenderMode; filled by the factory
extern const uint32_t g_MalvornToGLES2DataType[MVR_DATA_TYPE_COUNT];                // by eMVRDataType
extern const uint32_t g_OpenGLES2TextureFormatMap[MVR_TEXTURE_FORMAT_PVRTC2_RGBA + 1];   // by eMVRTextureFormat
// The three tables of fixed sizes hold every value of their sets (address
// modes 4-6 have no names and clamp; usage and render-mode values up to 14
// and 10 are looked up as 0).
static_assert(MVR_ADDRESS_BORDER < 7, "g_GLES2AddressMode holds every address mode");
static_assert(MVR_DATA_USAGE_SAMPLE < 15, "g_GLES2VertexAttribUsageMap holds every data usage");
static_assert(MVR_RENDER_MODE_POINT_LIST < 11, "g_GLES2RenderMode holds every render mode");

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
