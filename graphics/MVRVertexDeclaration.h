#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MVRPlatformVertexDeclaration;
class MVRShaderEffect;

// Element and index data types; g_MalvornDataTypeSize gives the bytes of each.
enum eMVRDataType : int {
    MVR_DATA_TYPE_FLOAT = 0,
    MVR_DATA_TYPE_UINT32 = 1,     // also 32-bit indices
    MVR_DATA_TYPE_UINT16 = 2,     // also 16-bit indices
    MVR_DATA_TYPE_UBYTE = 3,      // read normalised to 0..1 (packed colours)
    MVR_DATA_TYPE_FLOAT2X = 4,    // 8 bytes
    MVR_DATA_TYPE_FLOAT_ALT = 5,  // 4 bytes
    MVR_DATA_TYPE_INT32 = 6,
    MVR_DATA_TYPE_INT16 = 7,
    MVR_DATA_TYPE_BYTE = 8,
    MVR_DATA_TYPE_HALF = 9,       // 2 bytes, no OpenGL ES component type
    MVR_DATA_TYPE_NONE = 10,      // 0 bytes
    MVR_DATA_TYPE_COUNT = 11
};

// Bytes per component of each eMVRDataType. Ordinary writable storage: every
// stride, element and index size is computed from it when needed, so a value
// stored here (from Java, for instance) takes effect for later computations.
extern uint32_t g_MalvornDataTypeSize[MVR_DATA_TYPE_COUNT];

// What a vertex element carries. Only position, blend weights and indices,
// normal, texture coordinate, tangent and colour have attributes on OpenGL ES.
enum eMVRDataUsage : int {
    MVR_DATA_USAGE_POSITION = 0,
    MVR_DATA_USAGE_BLENDWEIGHTS = 1,
    MVR_DATA_USAGE_BLENDINDICES = 2,
    MVR_DATA_USAGE_NORMAL = 3,
    MVR_DATA_USAGE_PSIZE = 4,
    MVR_DATA_USAGE_TEXCOORD = 5,
    MVR_DATA_USAGE_TANGENT = 6,
    MVR_DATA_USAGE_BINORMAL = 7,
    MVR_DATA_USAGE_TESSFACTOR = 8,
    MVR_DATA_USAGE_POSITIONT = 9,
    MVR_DATA_USAGE_COLOR = 10,
    MVR_DATA_USAGE_FOG = 11,
    MVR_DATA_USAGE_DEPTH = 12,
    MVR_DATA_USAGE_SAMPLE = 13,
};

// Legacy vertex-format bits: position (4 floats) is always present.
enum : uint32_t {
    MVR_VERTEX_FORMAT_TEXCOORD0 = 0x10,   // texture coordinate i is 0x10 << i, i = 0..7
    MVR_VERTEX_FORMAT_NORMAL = 0x1000,    // 3 floats
    MVR_VERTEX_FORMAT_COLOR = 0x2000,     // 4 floats
};

// Shader feature bits implied by a vertex layout; the same bits select the
// variants of shader effects.
enum : uint32_t {
    MVR_SHADER_FLAG_NORMAL = 0x10000,
    MVR_SHADER_FLAG_VERTEX_COLOR = 0x20000,
    MVR_SHADER_FLAG_TEXCOORD = 0x40000,
    MVR_SHADER_FLAG_TANGENT = 0x80000,
    MVR_SHADER_FLAG_SKINNING = 0x200000,
};

// Marks a per-instance element in m_iUsageIndex.
constexpr int32_t MVR_VERTEX_ELEMENT_PER_INSTANCE = static_cast<int32_t>(0x80000000u);

struct MVRVertexElement {
    int32_t m_iOffset;       // byte offset inside the vertex (or instance) record
    int32_t m_iUsageIndex;   // index among elements of the same usage; bit 31: per instance
    int32_t m_iComponents;   // 1-4
    eMVRDataType m_DataType;
    eMVRDataUsage m_Usage;
};

typedef std::vector<MVRVertexElement> MVRVertexElementList;

// The layout of one vertex (and, for instanced drawing, of one instance
// record). The declaration does not delete m_pPlatformDeclaration: its owner
// deletes the platform declaration first and then the declaration.
//
// Meshes may draw with a declaration they do not own (MVRMesh's declaration
// constructors). When the owner deletes it while such a mesh lives on (a
// shut-down frees the chart toolkit's declarations, and Java keeps its
// meshes for the next start), the mesh is first handed a copy of its own.
class MVRVertexDeclaration {
public:
    MVRVertexDeclaration();
    ~MVRVertexDeclaration();
    MVRVertexDeclaration(const MVRVertexDeclaration&) = default;
    MVRVertexDeclaration& operator=(const MVRVertexDeclaration&) = default;
    explicit MVRVertexDeclaration(unsigned uiLegacyVertexFormat);
    // As above, then compiles a platform declaration through the graphics factory.
    MVRVertexDeclaration(unsigned uiLegacyVertexFormat, MVRShaderEffect* pEffect);

    // Appends a per-vertex element at offset m_uiVertexStride.
    void AddElement(eMVRDataType type, char cComponents, eMVRDataUsage usage, char cUsageIndex);
    // Appends a per-instance element at offset m_uiInstanceStride.
    void AddInstanceElement(eMVRDataType type, char cComponents, eMVRDataUsage usage, char cUsageIndex);
    // The common step: appends the element and grows the matching stride. A
    // per-instance element is marked (bit 31) only when the graphics device
    // supports instancing; otherwise the backend treats it as per-vertex.
    void AddElement(int iOffset, eMVRDataType type, char cComponents, eMVRDataUsage usage,
                    char cUsageIndex, bool bPerInstance);

    // Offset of the first per-vertex element of that usage and exact usage
    // index; -1 when there is none.
    int CalculateComponentsOffset(eMVRDataUsage usage, char cUsageIndex) const;
    // Shader feature bits of the layout; the caller stores them in m_uiShaderFlags.
    unsigned CalculateShaderFlags() const;

    // Appends the elements of a legacy vertex format; returns their total size.
    static unsigned FillVertexElementsFromLegacyVertexFormat(MVRVertexElementList& elements,
                                                             unsigned uiLegacyVertexFormat);

    MVRPlatformVertexDeclaration* m_pPlatformDeclaration;
    uint32_t m_uiVertexStride;
    uint32_t m_uiInstanceStride;
    uint32_t m_uiShaderFlags;
    MVRVertexElementList m_Elements;
};

// What an owner of a declaration does with it: deletes its platform
// declaration first, then the declaration (null: nothing).
struct MVROwnedDeclarationDeleter {
    void operator()(MVRVertexDeclaration* pDeclaration) const;
};
using MVROwnedDeclaration = std::unique_ptr<MVRVertexDeclaration, MVROwnedDeclarationDeleter>;

// The same for a raw owning pointer, which it then clears.
void MVRDeleteDeclaration(MVRVertexDeclaration*& rpDeclaration);
