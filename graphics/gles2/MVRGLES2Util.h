#pragma once

#include <cstddef>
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
// Each table is sized by a count named here: the count of the values of its
// set (the last enumerator + 1); the address modes add the three values
// after the named ones (4-6), which have no names and clamp. The
// definitions list their entries without a size, one commented row per
// value, and assert that they hold exactly the count, so that a table can
// neither lose a row to zero-filling nor let a new value of its set fall
// outside it; the tables the factory fills are filled from such lists or by
// enumerator. A usage or render mode past its set is looked up as 0.
constexpr size_t MVR_GLES2_COMPARISON_COUNT = static_cast<size_t>(MVR_COMPARISON_ALWAYS) + 1;
constexpr size_t MVR_GLES2_BLEND_FACTOR_COUNT = static_cast<size_t>(MVR_BLEND_INV_BLEND_ALPHA) + 1;
constexpr size_t MVR_GLES2_BLEND_OP_COUNT = static_cast<size_t>(MVR_BLEND_OP_MAX) + 1;
constexpr size_t MVR_GLES2_FILTER_COUNT = static_cast<size_t>(MVR_FILTER_ANISOTROPIC) + 1;
constexpr size_t MVR_GLES2_UNNAMED_ADDRESS_MODES = 3;   // 4-6
constexpr size_t MVR_GLES2_ADDRESS_MODE_COUNT =
    static_cast<size_t>(MVR_ADDRESS_BORDER) + 1 + MVR_GLES2_UNNAMED_ADDRESS_MODES;
constexpr size_t MVR_GLES2_DATA_USAGE_COUNT = static_cast<size_t>(MVR_DATA_USAGE_SAMPLE) + 1;
constexpr size_t MVR_GLES2_RENDER_MODE_COUNT = static_cast<size_t>(MVR_RENDER_MODE_POINT_LIST) + 1;
constexpr size_t MVR_GLES2_DATA_TYPE_COUNT = static_cast<size_t>(MVR_DATA_TYPE_COUNT);
constexpr size_t MVR_GLES2_TEXTURE_FORMAT_COUNT = static_cast<size_t>(MVR_TEXTURE_FORMAT_PVRTC2_RGBA) + 1;
extern const uint32_t g_GLCompareFunc[MVR_GLES2_COMPARISON_COUNT];                   // by comparison
extern uint32_t g_MalvornToGLES2BlendFactorsMap[MVR_GLES2_BLEND_FACTOR_COUNT];       // by blend factor; filled by the factory
extern const uint32_t g_GLES2BlendEquation[MVR_GLES2_BLEND_OP_COUNT];                // by blend operation
extern const uint32_t g_GLES2MinMagFilter[MVR_GLES2_FILTER_COUNT];                   // by filter
extern const uint32_t g_GLES2AddressMode[MVR_GLES2_ADDRESS_MODE_COUNT];              // by address mode
extern uint32_t g_GLES2VertexAttribUsageMap[MVR_GLES2_DATA_USAGE_COUNT];             // by eMVRDataUsage; filled by the factory
extern uint32_t g_GLES2RenderMode[MVR_GLES2_RENDER_MODE_COUNT];                      // by eMVRRenderMode; filled by the factory
extern const uint32_t g_MalvornToGLES2DataType[MVR_GLES2_DATA_TYPE_COUNT];           // by eMVRDataType
extern const uint32_t g_OpenGLES2TextureFormatMap[MVR_GLES2_TEXTURE_FORMAT_COUNT];   // by eMVRTextureFormat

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
