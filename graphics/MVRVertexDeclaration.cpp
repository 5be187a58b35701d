/*
 * Builds the byte layout of vertex and instance records, either one element at a time or from
 * legacy format bits, and derives offsets and shader feature bits from it. The short add methods
 * place an element at the end of the current stride and pass it to the full AddElement, which
 * stores it and grows that stride. The lookup and flag methods only read the element list, so
 * flags must be computed after the last element is added. Deletion goes through the owner's
 * helpers at the end, since the destructor leaves the platform declaration alone.
 */
#include "graphics/MVRVertexDeclaration.h"

#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"

// One entry per eMVRDataType.
static_assert(MVR_DATA_TYPE_NONE + 1 == MVR_DATA_TYPE_COUNT, "MVR_DATA_TYPE_COUNT follows the last data type");
// Indexed directly by the enum value, so rows must stay in enum order; the assertion above checks
// the count, not the order.
uint32_t g_MalvornDataTypeSize[MVR_DATA_TYPE_COUNT] = {
    4,  // MVR_DATA_TYPE_FLOAT
    4,  // MVR_DATA_TYPE_UINT32
    2,  // MVR_DATA_TYPE_UINT16
    1,  // MVR_DATA_TYPE_UBYTE
    8,  // MVR_DATA_TYPE_FLOAT2X
    4,  // MVR_DATA_TYPE_FLOAT_ALT
    4,  // MVR_DATA_TYPE_INT32
    2,  // MVR_DATA_TYPE_INT16
    1,  // MVR_DATA_TYPE_BYTE
    2,  // MVR_DATA_TYPE_HALF
    0,  // MVR_DATA_TYPE_NONE
};

MVRVertexDeclaration::MVRVertexDeclaration()
    : m_pPlatformDeclaration(nullptr), m_uiVertexStride(0), m_uiInstanceStride(0), m_uiShaderFlags(0) {}

// The body runs before m_Elements is destroyed, so the layout can still be copied here.
MVRVertexDeclaration::~MVRVertexDeclaration() { MVRMesh::HoldCopiesOf(*this); }

MVRVertexDeclaration::MVRVertexDeclaration(unsigned uiLegacyVertexFormat)
    : m_pPlatformDeclaration(nullptr), m_uiVertexStride(0), m_uiInstanceStride(0), m_uiShaderFlags(0) {
    m_uiVertexStride = FillVertexElementsFromLegacyVertexFormat(m_Elements, uiLegacyVertexFormat);
}

MVRVertexDeclaration::MVRVertexDeclaration(unsigned uiLegacyVertexFormat, MVRShaderEffect* pEffect)
    : MVRVertexDeclaration(uiLegacyVertexFormat) {
    // The delegated constructor has already filled m_Elements; the graphics factory must exist by
    // now, as its pointer is used unchecked.
    m_pPlatformDeclaration = MVRGraphicsFactory::ms_Singleton->CreateDeclaration(m_Elements, pEffect);
}

void MVRVertexDeclaration::AddElement(eMVRDataType type, char cComponents, eMVRDataUsage usage,
                                      char cUsageIndex) {
    // The stride is read before the call grows it: 4 floats and then 3 floats land at offsets 0
    // and 16 and leave a stride of 28.
    AddElement(static_cast<int>(m_uiVertexStride), type, cComponents, usage, cUsageIndex, false);
}

void MVRVertexDeclaration::AddInstanceElement(eMVRDataType type, char cComponents, eMVRDataUsage usage,
                                              char cUsageIndex) {
    AddElement(static_cast<int>(m_uiInstanceStride), type, cComponents, usage, cUsageIndex, true);
}

void MVRVertexDeclaration::AddElement(int iOffset, eMVRDataType type, char cComponents,
                                      eMVRDataUsage usage, char cUsageIndex, bool bPerInstance) {
    int32_t iUsageIndex = cUsageIndex;
    // Without a device (tools, CPU-only use) there is no instancing to mark.
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (bPerInstance && pDevice && pDevice->m_bInstancingSupported)
        iUsageIndex |= MVR_VERTEX_ELEMENT_PER_INSTANCE;

    MVRVertexElement element;
    element.m_iOffset = iOffset;
    element.m_iUsageIndex = iUsageIndex;
    element.m_iComponents = cComponents;
    element.m_DataType = type;
    element.m_Usage = usage;
    m_Elements.push_back(element);

    // The stride grows by the element's size whatever iOffset is, so gaps left by explicit offsets
    // are not counted.
    const uint32_t uiSize = static_cast<uint32_t>(cComponents) * g_MalvornDataTypeSize[type];
    if (bPerInstance)
        m_uiInstanceStride += uiSize;
    else
        m_uiVertexStride += uiSize;
}

int MVRVertexDeclaration::CalculateComponentsOffset(eMVRDataUsage usage, char cUsageIndex) const {
    for (const MVRVertexElement& e : m_Elements) {
        // A per-instance element has bit 31 set and so never equals a char index.
        if (e.m_Usage == usage && e.m_iUsageIndex == static_cast<int32_t>(cUsageIndex))
            return e.m_iOffset;
    }
    // Offset 0 is a valid result, so callers must test for >= 0.
    return -1;
}

// Only usage index 0 counts: a lone texture coordinate 1 sets no bit. Normal plus texture
// coordinate 0 gives 0x50000.
unsigned MVRVertexDeclaration::CalculateShaderFlags() const {
    unsigned uiFlags = 0;
    if (CalculateComponentsOffset(MVR_DATA_USAGE_NORMAL, 0) >= 0)
        uiFlags |= MVR_SHADER_FLAG_NORMAL;
    if (CalculateComponentsOffset(MVR_DATA_USAGE_TANGENT, 0) >= 0)
        uiFlags |= MVR_SHADER_FLAG_TANGENT;
    if (CalculateComponentsOffset(MVR_DATA_USAGE_COLOR, 0) >= 0)
        uiFlags |= MVR_SHADER_FLAG_VERTEX_COLOR;
    if (CalculateComponentsOffset(MVR_DATA_USAGE_TEXCOORD, 0) >= 0)
        uiFlags |= MVR_SHADER_FLAG_TEXCOORD;
    if (CalculateComponentsOffset(MVR_DATA_USAGE_BLENDINDICES, 0) >= 0)
        uiFlags |= MVR_SHADER_FLAG_SKINNING;
    return uiFlags;
}

static void AppendElement(MVRVertexElementList& elements, int32_t iOffset, int32_t iComponents,
                          eMVRDataUsage usage, int32_t iUsageIndex) {
    MVRVertexElement e;
    e.m_iOffset = iOffset;
    e.m_iUsageIndex = iUsageIndex;
    e.m_iComponents = iComponents;
    e.m_DataType = MVR_DATA_TYPE_FLOAT;
    e.m_Usage = usage;
    elements.push_back(e);
}

// Offsets start at 0 even if the list already has elements. Format 0x1030 gives 16 + 12 + 8 + 8 =
// 44 bytes.
unsigned MVRVertexDeclaration::FillVertexElementsFromLegacyVertexFormat(MVRVertexElementList& elements,
                                                                        unsigned uiLegacyVertexFormat) {
    unsigned uiOffset = 0;
    AppendElement(elements, uiOffset, 4, MVR_DATA_USAGE_POSITION, 0);
    uiOffset += 16;
    if (uiLegacyVertexFormat & MVR_VERTEX_FORMAT_NORMAL) {
        AppendElement(elements, uiOffset, 3, MVR_DATA_USAGE_NORMAL, 0);
        uiOffset += 12;
    }
    if (uiLegacyVertexFormat & MVR_VERTEX_FORMAT_TEXCOORD0) {
        // Texture coordinates are taken from 0 upwards while their bits are consecutive.
        for (int i = 0; i < 8; ++i) {
            AppendElement(elements, uiOffset, 2, MVR_DATA_USAGE_TEXCOORD, i);
            uiOffset += 8;
            // With 0x50 only coordinate 0 is taken, because bit 0x20 is clear. Stopping at 7 keeps
            // the next shift from reading 0x1000, the normal bit, as a coordinate.
            if (i == 7 || !(uiLegacyVertexFormat & (MVR_VERTEX_FORMAT_TEXCOORD0 << (i + 1))))
                break;
        }
    }
    if (uiLegacyVertexFormat & MVR_VERTEX_FORMAT_COLOR) {
        AppendElement(elements, uiOffset, 4, MVR_DATA_USAGE_COLOR, 0);
        uiOffset += 16;
    }
    return uiOffset;
}

void MVROwnedDeclarationDeleter::operator()(MVRVertexDeclaration* pDeclaration) const {
    if (!pDeclaration) return;
    delete pDeclaration->m_pPlatformDeclaration;
    // Cleared before the delete because the destructor passes this declaration to MVRMesh, which
    // must not find a freed pointer in it.
    pDeclaration->m_pPlatformDeclaration = nullptr;
    delete pDeclaration;
}

void MVRDeleteDeclaration(MVRVertexDeclaration*& rpDeclaration) {
    MVROwnedDeclarationDeleter()(rpDeclaration);
    // The parameter is a reference, so the caller's own pointer becomes null and a repeated call
    // does nothing.
    rpDeclaration = nullptr;
}
