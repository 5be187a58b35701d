/*
 * Loads a model into flat arrays that refer to one another by index, and draws its render nodes.
 * LoadModel empties the model, then hands obj and stl files to importers that wrap one mesh in a
 * single-geometry model, and any other file to ReadModelFile, which reads section after section
 * through ModelSource. CheckModel runs once all sections are in and tests the cross references, so
 * that the drawing code can index the arrays directly. A refusal at any depth is thrown as
 * ModelRefused, which LoadModel turns into a log line and an empty model. The drawing functions
 * share m_WorkMaterial, which the instance callback may change, and differ in the opacity they
 * accept and the state they set.
 */
#include "engine/MVRModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "engine/MVREffectVariants.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRModelManager.h"
#include "engine/MVRObjLoader.h"
#include "engine/MVRStlLoader.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/MVRVertexDeclaration.h"

cDefaultModelInstanceCallback g_DefaultModeInstanceCallback;
// While true, RenderNodeRaw activates no effect and draws with whatever effect the caller left
// active.
bool g_bMVRModelDoNotChangeShadersRawRender = false;

namespace {

// Record sizes of the model file.
constexpr uint64_t kGeometryMinBytes = 5 * 4 + 4 + 24 + 4;            // empty geometry record
// A skinned record adds its bind matrix (64 bytes) and three words: bone count, palette base and
// palette count. The bones themselves are counted separately, once their number is known.
constexpr uint64_t kSkinnedGeometryMinBytes = kGeometryMinBytes + 64 + 12;
constexpr uint64_t kEffectNameBytes = 16;
constexpr uint64_t kTextureNameBytes = 64;
constexpr uint64_t kMaterialBytes = 48;
// Name 64, type 4, matrix 64, then five words for the child count and the four indices: 64 + 4 +
// 64 + 20 = 152. This must follow any change in ReadModelNodesRec.
constexpr uint64_t kNodeBytes = 152;
// One matrix and the length of the geometry list; the list itself may be empty.
constexpr uint64_t kRenderNodeMinBytes = 68;
// Name 64 and six words: 64 + 24 = 88, without keys or values.
constexpr uint64_t kAnimationMinBytes = 88;
constexpr uint64_t kLightBytes = 132;
constexpr uint64_t kSubsetBytes = 16;
constexpr uint64_t kMatrixBytes = 64;

// Node trees may be this deep including the root: the matrix stack that
// walks them holds 32 matrices.
constexpr int kMaxNodeDepth = 31;
// The bone palette holds 256 matrices.
constexpr uint32_t kPaletteSize = 256;

// Added to the flags of the lit draws. The lighting manager can strip it again at activation,
// which is how its additive passes leave the ambient light out.
constexpr uint32_t kAmbientFlag = MVR_SHADER_FLAG_AMBIENT;
constexpr uint32_t kSpecularTextureFlag = MVR_SHADER_FLAG_SPECULAR_TEXTURE;

const char* const kBaseEffect = "supershader.fx";
const char* const kWhiteName = "DEFAULT_WHITE_TEXTURE";
const char* const kNormalName = "DEFAULT_NORMAL_TEXTURE";

// Why a model file is refused; caught by LoadModel, which logs it.
struct ModelRefused {
    const char* m_pReason;
};

// Takes string literals only in practice: the pointer is kept in the exception and printed after
// the stack has unwound, so a temporary buffer would be gone by then.
[[noreturn]] void Refuse(const char* pReason) { throw ModelRefused{pReason}; }

// Assembled byte by byte, so the address needs no alignment and the result does not depend on the
// byte order of the machine. The bytes 01 02 00 00 give 0x201 = 513.
uint32_t DecodeU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Copies the bit pattern with memcpy, since reading the integer through a float pointer would
// break the aliasing rules.
float DecodeF32(const uint8_t* p) {
    const uint32_t u = DecodeU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The bytes of a model file, read front to back. Every read is checked
// against the bytes left; a buffer stream is read in place.
class ModelSource {
public:
    // The stream must outlive this object, which keeps the pointer and does not close it. For a
    // buffer stream m_pRaw is set, and all later reads go through it and m_uiPos; otherwise the
    // stream's own cursor moves along with m_uiPos.
    explicit ModelSource(MVRFileStream* pStream) : m_pStream(pStream) {
        m_uiSize = pStream->GetSize();
        if (pStream->IsBuffer()) m_pRaw = static_cast<const uint8_t*>(pStream->GetRawData());
    }

    // Cannot wrap below zero, because m_uiPos advances only after a test against this value.
    uint64_t Left() const { return m_uiSize - m_uiPos; }

    // Refuses the file unless n records of at least uiBytes each fit in what is left.
    void NeedRecords(uint64_t n, uint64_t uiBytes, const char* pWhat) const {
        // Divides instead of multiplying, so a huge count cannot overflow the product. With 100
        // bytes left and 16-byte records, 100 / 16 = 6, so a count of 6 passes and 7 is refused.
        // Callers use it before they allocate, which keeps a false count from asking for a giant
        // array.
        if (uiBytes != 0 && n > Left() / uiBytes) Refuse(pWhat);
    }

    void Read(void* pOut, uint64_t n) {
        if (n > Left()) Refuse("the file ends early");
        if (n == 0) return;
        if (m_pRaw) {
            // A buffer is read in place; its cursor is never used again.
            std::memcpy(pOut, m_pRaw + m_uiPos, n);
        } else {
            m_pStream->Read(pOut, static_cast<unsigned>(n), 1);
        }
        m_uiPos += n;
    }

    // The next n bytes in place when the stream is a buffer (null otherwise,
    // and nothing is consumed).
    const uint8_t* Borrow(uint64_t n) {
        if (n > Left()) Refuse("the file ends early");
        // Tested after the length, so a block that is too long is refused for both kinds of
        // stream. On null the caller must fetch the same bytes with Read, as the position has not
        // moved.
        if (!m_pRaw) return nullptr;
        const uint8_t* p = m_pRaw + m_uiPos;
        m_uiPos += n;
        return p;
    }

    uint32_t U32() {
        uint8_t b[4];
        Read(b, 4);
        return DecodeU32(b);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        uint8_t b[4];
        Read(b, 4);
        return DecodeF32(b);
    }
    void Floats(float* pOut, unsigned n) {
        for (unsigned i = 0; i < n; ++i) pOut[i] = F32();
    }
    void Matrix(MVRMatrix4& m) { Floats(m.d, 16); }
    void Box(MVRBBox& box) {
        Floats(box.min.v, 3);
        Floats(box.max.v, 3);
    }
    // A name field of uiField bytes, taken up to its first NUL or the end of
    // the field; cut to fit pOut (NUL-terminated) when one is given.
    std::string Name(char* pOut, size_t uiOut, unsigned uiField) {
        // Room for the longest name field of the format; uiField must not exceed 64. The whole
        // field is consumed even when the name ends early, which keeps the next record aligned
        // with the reader.
        uint8_t field[64];
        Read(field, uiField);
        size_t n = 0;
        while (n < uiField && field[n] != 0) ++n;
        if (pOut) {
            // One byte is kept for the terminator, so uiOut must be at least 1. A 64-character
            // name read into char[64] is stored with 63 characters, while the returned string
            // still has all 64.
            const size_t uiCopy = std::min(n, uiOut - 1);
            std::memcpy(pOut, field, uiCopy);
            pOut[uiCopy] = 0;
        }
        return std::string(reinterpret_cast<const char*>(field), n);
    }

private:
    MVRFileStream* m_pStream;
    const uint8_t* m_pRaw = nullptr;
    uint64_t m_uiSize = 0;
    uint64_t m_uiPos = 0;
};

// Arrays sized from file counts: the count has been checked against the
// bytes left, and a failed allocation refuses the file.
template <class T>
T* NewArray(uint64_t n) {
    // An empty section is a null pointer with a count of zero. Elements of plain types such as
    // float or a pointer come uninitialised and must be filled before anything reads them.
    if (n == 0) return nullptr;
    T* p = new (std::nothrow) T[static_cast<size_t>(n)];
    if (!p) Refuse("out of memory");
    return p;
}

// A scratch block for one geometry's vertices or indices: the manager's
// buffer when the block fits, else an allocation of its own.
class Scratch {
public:
    // Two blocks that are alive at the same time must not be given the same shared buffer, since
    // nothing marks it as taken. LoadGeometry uses one buffer for vertices and another for
    // indices.
    Scratch(uint8_t* pShared, uint64_t uiSharedSize, uint64_t uiNeed) {
        if (pShared && uiNeed <= uiSharedSize) {
            m_pData = pShared;
        } else {
            m_pOwn = new (std::nothrow) uint8_t[static_cast<size_t>(std::max<uint64_t>(uiNeed, 1))];
            if (!m_pOwn) Refuse("out of memory");
            m_pData = m_pOwn;
        }
    }
    // m_pOwn is null when the shared buffer is in use, so that one is not deleted. The destructor
    // also runs while a refusal unwinds, which frees a private block on the error path.
    ~Scratch() { delete[] m_pOwn; }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    uint8_t* Data() { return m_pData; }

private:
    uint8_t* m_pData = nullptr;
    uint8_t* m_pOwn = nullptr;
};

// The largest of n 16-bit little-endian indices (the engine's targets are
// little-endian, as the index blocks handed to the device are).
uint32_t MaxIndex16(const uint8_t* p, uint32_t n) {
    static_assert(sizeof(uint16_t) == 2, "16-bit indices");
    // Sixteen running maxima, so that the loop runs as vector code.
    constexpr uint32_t kLanes = 16;
    // Each lane keeps the maximum of every sixteenth index. For n = 20 the first loop takes
    // indices 0 to 15, the lanes are merged, and the last loop takes 16 to 19. With n = 0 the
    // result is 0.
    uint16_t lanes[kLanes] = {};
    uint32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        uint16_t block[kLanes];
        // memcpy rather than a cast: a block borrowed from a buffer file may start at an odd
        // address.
        std::memcpy(block, p + 2 * static_cast<size_t>(i), sizeof block);
        for (uint32_t k = 0; k < kLanes; ++k) lanes[k] = std::max(lanes[k], block[k]);
    }
    uint16_t uiMax = 0;
    for (uint32_t k = 0; k < kLanes; ++k) uiMax = std::max(uiMax, lanes[k]);
    for (; i < n; ++i) {
        uint16_t v;
        std::memcpy(&v, p + 2 * static_cast<size_t>(i), 2);
        uiMax = std::max(uiMax, v);
    }
    return uiMax;
}

// The largest of n 32-bit little-endian indices.
uint32_t MaxIndex32(const uint8_t* p, uint32_t n) {
    uint32_t uiMax = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, p + 4 * static_cast<size_t>(i), 4);
        uiMax = std::max(uiMax, v);
    }
    return uiMax;
}

// n 32-bit indices, each below 65,536, as 16-bit ones. pOut may be pIn
// itself: index i is read before its two bytes are written at 2i <= 4i.
void NarrowIndices(const uint8_t* pIn, uint8_t* pOut, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, pIn + 4 * static_cast<size_t>(i), 4);
        const uint16_t us = static_cast<uint16_t>(v);
        std::memcpy(pOut + 2 * static_cast<size_t>(i), &us, 2);
    }
}

// Bytes of one index of the file's index type: 2 for 16-bit, 4 for 32-bit,
// 0 for a type that holds no indices.
uint32_t FileIndexSize(uint32_t uiIndexType) {
    if (uiIndexType == MVR_DATA_TYPE_UINT16) return 2;
    if (uiIndexType == MVR_DATA_TYPE_UINT32) return 4;
    return 0;
}

// Without a device the answer is false, which sends 32-bit indices down the narrowing path.
bool Device32BitIndices() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice && pDevice->m_b32BitIndicesSupported;
}

// Null without an effect manager. Callers store the null together with the name, and the drawing
// code tests the pointer before it activates anything.
MVREffect* AquireEffect(const char* pName) {
    return MVREffectManager::ms_Singleton ? MVREffectManager::ms_Singleton->Aquire(pName) : nullptr;
}

// Reads one geometry record: five words, the vertex and index blocks, the subsets, the box and the
// rasterizer setting. Only what the mesh needs is checked here; subset ranges and materials wait
// for CheckGeometry, because the material section comes later in the file.
void LoadGeometry(MVRModelGeometry& g, ModelSource& source) {
    g.m_uiShaderFlags = source.U32();
    const uint32_t uiVertexCount = source.U32();
    const uint32_t uiVertexBytes = source.U32();
    const uint32_t uiIndexType = source.U32();
    const uint32_t uiIndexCount = source.U32();

    // Bit 0 is set for the lookup only; g keeps the flags as the file has them.
    MVRVertexDeclaration* pDeclaration =
        MVREffectManager::ms_Singleton ? MVREffectManager::ms_Singleton->GetDeclaration(g.m_uiShaderFlags | 1)
                                       : nullptr;
    if (!pDeclaration || !MVRGraphicsFactory::ms_Singleton) Refuse("no graphics device");
    const unsigned uiStride = pDeclaration->m_uiVertexStride;

    // The index block holds count x size of the file's index type. A device
    // that draws 32-bit indices keeps them; on others they become 16-bit
    // indices when every one is below 65,536.
    const bool bIndexed = uiVertexCount != 0 && uiIndexCount != 0;
    const uint32_t uiIndexSize = FileIndexSize(uiIndexType);
    if (bIndexed && uiIndexSize == 0) Refuse("indices other than 16-bit");
    const bool bKeep32 = bIndexed && uiIndexSize == 4 && Device32BitIndices();
    // Stored in the geometry at once, so that CleanUpAll can delete the mesh if a later read
    // refuses the file. It is created even for an empty geometry, and the drawing code counts on
    // that.
    g.m_pMesh = new MVRIndexedMesh(pDeclaration, bKeep32 ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16);
    g.m_pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;

    if (uiVertexCount != 0) {
        // Tested before the scratch block is allocated, so the size of that allocation is bounded
        // by the size of the file.
        if (uiVertexBytes > source.Left()) Refuse("a vertex block reaches past the end of the file");
        MVRModelManager* pManager = MVRModelManager::ms_Singleton;
        // A buffer file hands out its own bytes without a copy. For any other stream the pointer
        // is null and the block is read into scratch memory, which lives until the mesh has been
        // filled.
        const uint8_t* pVertices = source.Borrow(uiVertexBytes);
        std::unique_ptr<Scratch> vertexScratch;
        if (!pVertices) {
            vertexScratch.reset(new Scratch(pManager ? pManager->m_pLoadingVertexBuffer : nullptr,
                                            MVRModelManager::s_uiLoadingVertexBufferSize, uiVertexBytes));
            source.Read(vertexScratch->Data(), uiVertexBytes);
            pVertices = vertexScratch->Data();
        }
        // The number of whole vertices in the block, not the count in the file, is the limit for
        // indices. With a stride of 32 and 100 bytes there are 3 vertices, so index 2 passes and
        // index 3 is refused. A stride of 0 gives no vertices, and then no index passes.
        const unsigned uiVertices = uiStride != 0 ? uiVertexBytes / uiStride : 0;
        if (uiIndexCount != 0) {
            // Multiplied in 64 bits: 0x80000000 indices of 4 bytes would wrap to 0 in 32 bits and
            // slip past the length test.
            uint64_t uiIndexBytes = static_cast<uint64_t>(uiIndexCount) * uiIndexSize;
            if (uiIndexBytes > source.Left()) Refuse("an index block reaches past the end of the file");
            uint8_t* const pSharedIndices = pManager ? pManager->m_pLoadingIndexBuffer : nullptr;
            const uint8_t* pIndices = source.Borrow(uiIndexBytes);
            std::unique_ptr<Scratch> indexScratch;
            if (!pIndices) {
                indexScratch.reset(
                    new Scratch(pSharedIndices, MVRModelManager::s_uiLoadingIndexBufferSize, uiIndexBytes));
                source.Read(indexScratch->Data(), uiIndexBytes);
                pIndices = indexScratch->Data();
            }
            const uint32_t uiMaxIndex =
                uiIndexSize == 4 ? MaxIndex32(pIndices, uiIndexCount) : MaxIndex16(pIndices, uiIndexCount);
            // The largest index decides, not the vertex count: with 65,535 as the largest value
            // the indices are narrowed, with 65,536 the file is refused, as a 16-bit index would
            // wrap to 0.
            if (uiIndexSize == 4 && !bKeep32) {
                if (uiMaxIndex > 0xFFFFu) Refuse("indices other than 16-bit");
                // Narrowed in place when read into a scratch block, else
                // into one of their own (a buffer file is not written).
                uiIndexBytes = static_cast<uint64_t>(uiIndexCount) * 2;
                if (!indexScratch)
                    indexScratch.reset(
                        new Scratch(pSharedIndices, MVRModelManager::s_uiLoadingIndexBufferSize, uiIndexBytes));
                NarrowIndices(pIndices, indexScratch->Data(), uiIndexCount);
                pIndices = indexScratch->Data();
            }
            // Both figures are known only here, after the width is settled. Without the test a
            // draw could fetch vertices from beyond the buffer.
            if (uiMaxIndex >= uiVertices) Refuse("an index names no vertex");
            g.m_pMesh->FillRaw(const_cast<unsigned char*>(pVertices), uiVertexBytes,
                               const_cast<unsigned char*>(pIndices), static_cast<unsigned>(uiIndexBytes),
                               bKeep32 ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16);
        } else {
            // The qualified name picks the base class version, which takes vertices alone. The
            // index count then stays zero, and that is what DrawableCount and DrawSubset look at
            // to choose a plain vertex draw.
            g.m_pMesh->MVRMesh::FillRaw(const_cast<unsigned char*>(pVertices), uiVertexBytes);
        }
    }

    const uint32_t uiSubsets = source.U32();
    source.NeedRecords(uiSubsets, kSubsetBytes, "a subset count larger than the file");
    // The array is allocated before the count is set. If the allocation refuses the file, the
    // count does not yet promise elements that CleanUpAll would visit. The other sections follow
    // the same order.
    g.m_pSubsets = NewArray<sModelSubset>(uiSubsets);
    g.m_uiNumSubsets = uiSubsets;
    for (uint32_t i = 0; i < uiSubsets; ++i) {
        sModelSubset& s = g.m_pSubsets[i];
        s.m_uiFirstIndex = source.U32();
        s.m_uiIndexCount = source.U32();
        s.m_uiMaterial = source.U32();
        // The raw number is cast unchecked; CheckGeometry compares it with the known modes before
        // anything is drawn.
        s.m_eRenderMode = static_cast<eMVRRenderMode>(source.U32());
    }
    source.Box(g.m_BoundingBox);
    g.m_uiRasterizerState = source.U32();
}

void LoadSkinnedGeometry(MVRModelSkinnedGeometry& g, ModelSource& source) {
    LoadGeometry(g, source);
    source.Matrix(g.m_BindMatrix);
    const uint32_t uiBones = source.U32();
    g.m_uiPaletteBase = source.U32();
    g.m_uiPaletteCount = source.U32();
    // Each bone takes 64 bytes of matrix and 4 bytes of slot, 68 in all, so one test covers both
    // arrays.
    source.NeedRecords(uiBones, kMatrixBytes + 4, "a bone count larger than the file");
    g.m_pBoneMatrices = NewArray<MVRMatrix4>(uiBones);
    g.m_puiBoneSlots = NewArray<uint32_t>(uiBones);
    g.m_uiNumBones = uiBones;
    // The file holds all matrices first and then all slots, not pairs, so the two loops cannot be
    // merged.
    for (uint32_t i = 0; i < uiBones; ++i) source.Matrix(g.m_pBoneMatrices[i]);
    for (uint32_t i = 0; i < uiBones; ++i) g.m_puiBoneSlots[i] = source.U32();
}

void ReadNodeChildren(MVRModelNode& node, uint32_t uiChildren, ModelSource& source, int iDepth);

// One Node record into the node, then its children.
void ReadModelNodesRec(MVRModelNode& node, ModelSource& source, int iDepth) {
    // Tested before anything is read. The root is level 1 and its children level 2, so a chain of
    // 31 nodes passes and the 32nd is refused. This also bounds the recursion of CheckNodes and of
    // the node destructors for loaded files.
    if (iDepth > kMaxNodeDepth) Refuse("a node tree deeper than 31 levels");
    source.Name(node.m_szName, sizeof node.m_szName, 64);
    node.m_uiType = source.U32();
    source.Matrix(node.m_LocalMatrix);
    // The child count stands in the middle of the record. The four indices behind it must be read
    // before the children, whose records start only after this one ends.
    const uint32_t uiChildren = source.U32();
    node.m_iRenderNode = source.I32();
    node.m_iLightInstance = source.I32();
    node.m_iReserved = source.I32();
    node.m_iBoneSlot = source.I32();
    ReadNodeChildren(node, uiChildren, source, iDepth);
}

void ReadNodeChildren(MVRModelNode& node, uint32_t uiChildren, ModelSource& source, int iDepth) {
    source.NeedRecords(uiChildren, kNodeBytes, "a child count larger than the file");
    node.m_pChildren = NewArray<MVRModelNode>(uiChildren);
    // Set before the children are read, each of which the constructor has already put in a valid
    // empty state. A refusal halfway down therefore leaves a tree that can be destroyed normally.
    node.m_uiNumChildren = uiChildren;
    for (uint32_t i = 0; i < uiChildren; ++i) ReadModelNodesRec(node.m_pChildren[i], source, iDepth + 1);
}

// Serves plain and skinned render nodes alike, as their records are the same; which geometry array
// the indices refer to is settled in CheckModel. The pointer and the count are references to the
// model's own members, so a partly read list is already known to CleanUpAll.
void LoadRenderNodes(MVRModelRenderNode*& rpNodes, uint32_t& ruiCount, ModelSource& source) {
    const uint32_t n = source.U32();
    source.NeedRecords(n, kRenderNodeMinBytes, "a render node count larger than the file");
    rpNodes = NewArray<MVRModelRenderNode>(n);
    ruiCount = n;
    for (uint32_t i = 0; i < n; ++i) {
        MVRModelRenderNode& r = rpNodes[i];
        source.Matrix(r.m_Matrix);
        const uint32_t uiGeometries = source.U32();
        source.NeedRecords(uiGeometries, 4, "a geometry list larger than the file");
        r.m_puiGeometries = NewArray<uint32_t>(uiGeometries);
        r.m_uiNumGeometries = uiGeometries;
        for (uint32_t k = 0; k < uiGeometries; ++k) r.m_puiGeometries[k] = source.U32();
    }
}

void LoadAnimation(MVRModelAnimation& a, ModelSource& source) {
    source.Name(a.m_szNodeName, sizeof a.m_szNodeName, 64);
    // The counts stay zero until their arrays exist, so an animation that is refused in between
    // never claims keys it does not have.
    a.m_uiNumKeys = 0;
    a.m_uiNumValues = 0;
    const uint32_t uiKeys = source.U32();
    const uint32_t uiValues = source.U32();
    a.m_uiReserved0 = source.U32();
    a.m_uiValuesPerKey = source.U32();
    a.m_uiReserved1 = source.U32();
    a.m_uiPlaying = source.U32();
    // Added in 64 bits, as two 32-bit counts could wrap to a small sum. Keys and values are both
    // 4-byte floats, so they can be tested together.
    source.NeedRecords(static_cast<uint64_t>(uiKeys) + uiValues, 4, "an animation larger than the file");
    // With eight values a key, 10 keys need 80 values: 80 / 8 = 10 passes, 79 / 8 = 9 is refused.
    // Dividing the values avoids an overflow of the keys times eight. Other values per key are not
    // tested here.
    if (a.m_uiValuesPerKey == 8 && uiValues / 8 < uiKeys) Refuse("an animation with fewer values than its keys");
    a.m_pfKeyTimes = NewArray<float>(uiKeys);
    a.m_uiNumKeys = uiKeys;
    a.m_pfValues = NewArray<float>(uiValues);
    a.m_uiNumValues = uiValues;
    source.Floats(a.m_pfKeyTimes, uiKeys);
    source.Floats(a.m_pfValues, uiValues);
}

// --- checks of the indices, once the whole file is read --------------------

bool NodeIndexOk(int32_t i, uint32_t uiCount) { return i == -1 || (i >= 0 && static_cast<uint32_t>(i) < uiCount); }

// Visits the node and then its children, and refuses at the first bad index. An index of -1 means
// that the node has no such link; other negative values are refused.
void CheckNodes(const MVRModel& m, const MVRModelNode& node) {
    if (!NodeIndexOk(node.m_iRenderNode, m.m_uiNumRenderNodes)) Refuse("a node names no render node");
    if (!NodeIndexOk(node.m_iLightInstance, m.m_uiNumLightInstances)) Refuse("a node names no light instance");
    if (!NodeIndexOk(node.m_iBoneSlot, std::min(m.m_uiNumBoneSlots, kPaletteSize)))
        Refuse("a node names no bone slot");
    for (uint32_t i = 0; i < node.m_uiNumChildren; ++i) CheckNodes(m, node.m_pChildren[i]);
}

// The number of vertices or indices a subset range counts in.
uint32_t DrawableCount(const MVRModelGeometry& g) {
    // A geometry without a mesh counts as zero, so only an empty subset range would fit it.
    // LoadFromMesh uses the same count to make one subset that spans the whole mesh.
    if (!g.m_pMesh) return 0;
    const uint32_t uiIndices = g.m_pMesh->GetIndexCount();
    return uiIndices != 0 ? uiIndices : g.m_pMesh->GetVertexBuffer()->m_uiVertexCount;
}

void CheckGeometry(const MVRModel& m, const MVRModelGeometry& g) {
    const uint64_t uiCount = DrawableCount(g);
    for (uint32_t i = 0; i < g.m_uiNumSubsets; ++i) {
        const sModelSubset& s = g.m_pSubsets[i];
        // The sum is taken in 64 bits: a first index of 0xFFFFFFFF with a count of 2 would wrap to
        // 1 and look valid. An empty range that starts exactly at the end passes.
        if (static_cast<uint64_t>(s.m_uiFirstIndex) + s.m_uiIndexCount > uiCount)
            Refuse("a subset reaches past its mesh");
        if (s.m_uiMaterial >= m.m_uiNumMaterials) Refuse("a subset names no material");
        // Relies on the enum values from triangle list to point list being contiguous. A new mode
        // outside that span needs a change here.
        if (s.m_eRenderMode < MVR_RENDER_MODE_TRIANGLE_LIST || s.m_eRenderMode > MVR_RENDER_MODE_POINT_LIST)
            Refuse("a subset with an unknown render mode");
    }
    if (g.m_uiRasterizerState > 2) Refuse("an unknown rasterizer state");
}

void CheckSkinning(const MVRModel& m, const MVRModelSkinnedGeometry& g) {
    // Base 200 with 56 matrices ends at 256 and passes; with 57 it is refused.
    if (static_cast<uint64_t>(g.m_uiPaletteBase) + g.m_uiPaletteCount > kPaletteSize)
        Refuse("a bone palette past its 256 slots");
    for (uint32_t i = 0; i < g.m_uiNumBones; ++i)
        if (g.m_puiBoneSlots[i] >= m.m_uiNumBoneSlots || g.m_puiBoneSlots[i] >= kPaletteSize)
            Refuse("a bone names no bone slot");
    // Every blend index of every vertex must name a palette matrix.
    if (!(g.m_uiShaderFlags & MVR_SHADER_FLAG_SKINNING) || !g.m_pMesh) return;
    MVRPlatformVertexBuffer* pBuffer = g.m_pMesh->GetVertexBuffer();
    const int iOffset = g.m_pMesh->m_pVertexDeclaration->CalculateComponentsOffset(MVR_DATA_USAGE_BLENDINDICES, 0);
    const unsigned uiStride = g.m_pMesh->m_pVertexDeclaration->m_uiVertexStride;
    // The four blend indices are floats and take 16 bytes. A layout without them, or without room
    // for them inside the stride, has nothing to read here.
    if (iOffset < 0 || static_cast<unsigned>(iOffset) + 16 > uiStride) return;
    const uint8_t* pData = static_cast<const uint8_t*>(pBuffer->Lock(MVR_LOCK_READ_ONLY));
    bool bOk = true;
    const unsigned uiVertices = std::min(pBuffer->m_uiVertexCount, pBuffer->m_uiCapacity);
    for (unsigned v = 0; pData && bOk && v < uiVertices; ++v) {
        for (int k = 0; k < 4; ++k) {
            const float f = DecodeF32(pData + static_cast<size_t>(v) * uiStride + iOffset + 4 * k);
            // Written as a negated range so that a NaN, for which every comparison is false, also
            // fails. With a palette of 20, 0.0 to 19.5 pass and 20.0 fails.
            if (!(f >= 0.0f && f < static_cast<float>(g.m_uiPaletteCount))) bOk = false;
        }
    }
    // Unlocked before the refusal is thrown, so the exception cannot leave the buffer locked. The
    // loop therefore records the failure in bOk instead of refusing on the spot.
    pBuffer->Unlock();
    if (!bOk) Refuse("a blend index past the bone palette");
}

void CheckModel(const MVRModel& m) {
    for (uint32_t i = 0; i < m.m_uiNumGeometries; ++i) CheckGeometry(m, m.m_pGeometries[i]);
    for (uint32_t i = 0; i < m.m_uiNumSkinnedGeometries; ++i) {
        CheckGeometry(m, m.m_pSkinnedGeometries[i]);
        CheckSkinning(m, m.m_pSkinnedGeometries[i]);
    }
    for (uint32_t i = 0; i < m.m_uiNumMaterials; ++i) {
        const MVRModelMaterial& mat = m.m_pMaterials[i];
        // m_uiNumTextures includes the two built-in slots, so 0 and 1 are valid even in a file
        // without textures.
        if (mat.m_ucDiffuseTexture >= m.m_uiNumTextures || mat.m_ucNormalTexture >= m.m_uiNumTextures ||
            mat.m_ucSpecularTexture >= m.m_uiNumTextures)
            Refuse("a material names no texture slot");
        // 255 stands for a material without an effect and is let through whatever the number of
        // effects.
        if (mat.m_ucEffect != 255 && mat.m_ucEffect >= m.m_uiNumEffects) Refuse("a material names no effect");
    }
    for (uint32_t i = 0; i < m.m_uiNumRenderNodes; ++i)
        for (uint32_t k = 0; k < m.m_pRenderNodes[i].m_uiNumGeometries; ++k)
            if (m.m_pRenderNodes[i].m_puiGeometries[k] >= m.m_uiNumGeometries)
                Refuse("a render node names no geometry");
    // The same test as for plain render nodes, but against the skinned array: index 0 here is a
    // different geometry from index 0 there.
    for (uint32_t i = 0; i < m.m_uiNumSkinnedRenderNodes; ++i)
        for (uint32_t k = 0; k < m.m_pSkinnedRenderNodes[i].m_uiNumGeometries; ++k)
            if (m.m_pSkinnedRenderNodes[i].m_puiGeometries[k] >= m.m_uiNumSkinnedGeometries)
                Refuse("a skinned render node names no skinned geometry");
    for (uint32_t i = 0; i < m.m_uiNumLightInstances; ++i)
        if (m.m_puiLightInstances[i] >= m.m_uiNumLights) Refuse("a light instance names no light");
    CheckNodes(m, m.m_RootNode);
}

// The root node is a member of the model and is not recreated between loads, so its old tree and
// links have to be cleared by hand.
void ResetNode(MVRModelNode& node, const char* pName) {
    node.DestroyChildren();
    std::strncpy(node.m_szName, pName, sizeof node.m_szName - 1);
    node.m_szName[sizeof node.m_szName - 1] = 0;
    node.m_uiType = 0;
    node.m_LocalMatrix = MVRMatrix4::Identity;
    node.m_iRenderNode = node.m_iLightInstance = node.m_iReserved = node.m_iBoneSlot = -1;
}

bool EndsWith(const char* pPath, const char* pEnd) {
    const size_t n = std::strlen(pPath);
    // Compares exactly three characters, so pEnd must have that length. The dot is not part of the
    // test, and the comparison is case-sensitive.
    return n >= 3 && std::strcmp(pPath + n - 3, pEnd) == 0;
}

// The two built-in texture slots.
void SetBuiltInTextures(MVRModel& m) {
    MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton;
    m.m_ppTextures[0] = pTextures ? pTextures->GetWhite() : nullptr;
    m.m_ppTextures[1] = pTextures ? pTextures->GetDefaultNormal() : nullptr;
    std::strcpy(m.m_pTextureNames[0], kWhiteName);
    std::strcpy(m.m_pTextureNames[1], kNormalName);
}

// Reads the sections of a model file in order. The file textures' names
// (whole, also when they fill their field) go to rTextureNames.
void ReadModelFile(MVRModel& m, ModelSource& source, std::vector<std::string>& rTextureNames) {
    source.U32();   // header word, not interpreted

    const uint32_t uiGeometries = source.U32();
    source.NeedRecords(uiGeometries, kGeometryMinBytes, "a geometry count larger than the file");
    m.m_pGeometries = NewArray<MVRModelGeometry>(uiGeometries);
    m.m_uiNumGeometries = uiGeometries;
    for (uint32_t i = 0; i < uiGeometries; ++i) LoadGeometry(m.m_pGeometries[i], source);

    const uint32_t uiSkinned = source.U32();
    source.NeedRecords(uiSkinned, kSkinnedGeometryMinBytes, "a skinned geometry count larger than the file");
    m.m_pSkinnedGeometries = NewArray<MVRModelSkinnedGeometry>(uiSkinned);
    m.m_uiNumSkinnedGeometries = uiSkinned;
    for (uint32_t i = 0; i < uiSkinned; ++i) LoadSkinnedGeometry(m.m_pSkinnedGeometries[i], source);

    const uint32_t uiEffects = source.U32();
    source.NeedRecords(uiEffects, kEffectNameBytes, "an effect count larger than the file");
    m.m_ppEffects = NewArray<MVREffect*>(uiEffects);
    for (uint32_t i = 0; i < uiEffects; ++i) {
        char acName[17];
        source.Name(acName, sizeof acName, 16);
        m.m_EffectNames.push_back(acName);
        m.m_ppEffects[i] = AquireEffect(acName);
        // Raised one effect at a time, since the pointer array is uninitialised. After a refusal
        // at the third name the count is 2, and CleanUpAll releases just the two effects whose
        // pointer and name are both in place.
        m.m_uiNumEffects = i + 1;
    }

    const uint32_t uiTextures = source.U32();
    source.NeedRecords(uiTextures, kTextureNameBytes, "a texture count larger than the file");
    m.m_uiNumTextures = 0;
    m.m_pTextureNames = NewArray<char[64]>(static_cast<uint64_t>(uiTextures) + 2);
    m.m_ppTextures = NewArray<MVRTexture*>(static_cast<uint64_t>(uiTextures) + 2);
    m.m_uiNumTextures = uiTextures + 2;
    // Cleared at once, because file textures are acquired only after the whole file has been
    // accepted, and not at all without a texture manager.
    for (uint32_t i = 0; i < m.m_uiNumTextures; ++i) m.m_ppTextures[i] = nullptr;
    SetBuiltInTextures(m);
    // File texture 0 lands in slot 2, behind the built-in ones. The uncut name goes to
    // rTextureNames, as the 64-byte slot loses the last character of a name that fills its field.
    for (uint32_t i = 0; i < uiTextures; ++i) rTextureNames.push_back(source.Name(m.m_pTextureNames[i + 2], 64, 64));

    const uint32_t uiMaterials = source.U32();
    source.NeedRecords(uiMaterials, kMaterialBytes, "a material count larger than the file");
    m.m_pMaterials = NewArray<MVRModelMaterial>(uiMaterials);
    m.m_uiNumMaterials = uiMaterials;
    for (uint32_t i = 0; i < uiMaterials; ++i) {
        MVRModelMaterial& mat = m.m_pMaterials[i];
        source.Floats(mat.m_vDiffuseColor.v, 4);
        source.Floats(mat.m_vSpecularColor.v, 4);
        mat.m_vSpecularPowerBumpiness.x = source.F32();
        mat.m_vSpecularPowerBumpiness.y = source.F32();
        mat.m_fOpacity = source.F32();
        uint8_t slots[4];
        source.Read(slots, 4);
        mat.m_ucDiffuseTexture = slots[0];
        mat.m_ucNormalTexture = slots[1];
        mat.m_ucSpecularTexture = slots[2];
        mat.m_ucEffect = slots[3];
    }

    std::strcpy(m.m_RootNode.m_szName, "RootNode");
    // The root's record is shorter than that of other nodes: just a matrix and the child count.
    // Its name is fixed, and its links keep the -1 that ResetNode gave them.
    source.Matrix(m.m_RootNode.m_LocalMatrix);
    ReadNodeChildren(m.m_RootNode, source.U32(), source, 1);

    source.Box(m.m_BoundingBox);
    LoadRenderNodes(m.m_pRenderNodes, m.m_uiNumRenderNodes, source);
    LoadRenderNodes(m.m_pSkinnedRenderNodes, m.m_uiNumSkinnedRenderNodes, source);

    const uint32_t uiAnimations = source.U32();
    source.NeedRecords(uiAnimations, kAnimationMinBytes, "an animation count larger than the file");
    m.m_pAnimations = NewArray<MVRModelAnimation>(uiAnimations);
    m.m_uiNumAnimations = uiAnimations;
    for (uint32_t i = 0; i < uiAnimations; ++i) LoadAnimation(m.m_pAnimations[i], source);

    const uint32_t uiLights = source.U32();
    source.NeedRecords(uiLights, kLightBytes, "a light count larger than the file");
    m.m_pLights = NewArray<sModelLight>(uiLights);
    m.m_uiNumLights = uiLights;
    // Kept as raw bytes; the getters of sModelLight decode the fields they need by offset.
    for (uint32_t i = 0; i < uiLights; ++i) source.Read(m.m_pLights[i].m_aucData, kLightBytes);

    const uint32_t uiLightInstances = source.U32();
    source.NeedRecords(uiLightInstances, 4, "a light instance count larger than the file");
    m.m_puiLightInstances = NewArray<uint32_t>(uiLightInstances);
    m.m_uiNumLightInstances = uiLightInstances;
    for (uint32_t i = 0; i < uiLightInstances; ++i) m.m_puiLightInstances[i] = source.U32();

    // Bone slots are palette slots: more than the palette holds name nothing.
    m.m_uiNumBoneSlots = source.U32();
    if (m.m_uiNumBoneSlots > kPaletteSize) Refuse("more bone slots than the 256 of the palette");
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

MVRModelNode::MVRModelNode()
    : m_uiType(0),
      m_LocalMatrix(MVRMatrix4::Identity),
      m_uiNumChildren(0),
      m_iRenderNode(-1),
      m_iLightInstance(-1),
      m_iReserved(-1),
      m_iBoneSlot(-1),
      m_pChildren(nullptr) {
    std::memset(m_szName, 0, sizeof m_szName);
    std::strcpy(m_szName, "noname");
}

MVRModelNode::~MVRModelNode() { DestroyChildren(); }

void MVRModelNode::DestroyChildren() {
    // Runs the destructor of each child, which in turn destroys its own children, so one call
    // frees the whole subtree. Clearing the pointer and count makes a second call harmless.
    delete[] m_pChildren;
    m_pChildren = nullptr;
    m_uiNumChildren = 0;
}

MVRModelMaterial::MVRModelMaterial()
    : m_fOpacity(0.0f), m_ucDiffuseTexture(0), m_ucNormalTexture(1), m_ucSpecularTexture(0), m_ucEffect(0) {
    m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_vSpecularColor = MVRVector4(0.4f, 0.4f, 0.4f, 1.0f);
    m_vSpecularPowerBumpiness = MVRVector2(64.0f, 0.5f);
}

uint32_t sModelLight::GetType() const { return DecodeU32(m_aucData + 64); }

MVRVector3 sModelLight::GetColor() const {
    return MVRVector3(DecodeF32(m_aucData + 68), DecodeF32(m_aucData + 72), DecodeF32(m_aucData + 76));
}

float sModelLight::GetRadius() const { return DecodeF32(m_aucData + 84); }

void MVRModelNodeFinderByIndex::ProcessNode(MVRModelNode* pNode) {
    // The index looked for is one higher than the render node index: 1 finds the node that links
    // to render node 0, and 0 matches nodes without one, whose link is -1. The walk does not stop
    // at a hit, so the last match in tree order wins.
    if (pNode->m_iRenderNode + 1 == m_iIndex) m_pFound = pNode;
}

void MVRModelNodeFinderByName::ProcessNode(MVRModelNode* pNode) {
    // Also keeps the last match when names repeat, whereas FindNodeRec returns the first.
    if (m_strName == pNode->m_szName) m_pFound = pNode;
}

// ---------------------------------------------------------------------------
// MVRModel

MVRModel::MVRModel(const char* pPath)
    : m_uiNumGeometries(0),
      m_pGeometries(nullptr),
      m_uiNumSkinnedGeometries(0),
      m_pSkinnedGeometries(nullptr),
      m_uiNumMaterials(0),
      m_pMaterials(nullptr),
      m_uiNumTextures(0),
      m_pTextureNames(nullptr),
      m_ppTextures(nullptr),
      m_uiNumAnimations(0),
      m_pAnimations(nullptr),
      m_uiNumLights(0),
      m_pLights(nullptr),
      m_uiNumEffects(0),
      m_ppEffects(nullptr),
      m_uiNumRenderNodes(0),
      m_pRenderNodes(nullptr),
      m_uiNumSkinnedRenderNodes(0),
      m_pSkinnedRenderNodes(nullptr),
      m_uiNumBoneSlots(0),
      m_uiNumLightInstances(0),
      m_puiLightInstances(nullptr) {
    // A load that fails is reported only in the log; the object is then an empty model. A null
    // path likewise gives an empty one.
    if (pPath) LoadModel(this, pPath);
}

MVRModel::~MVRModel() {
    CleanUpAll();
    // CleanUpAll leaves the node tree alone, so it is freed separately.
    m_RootNode.DestroyChildren();
}

void MVRModel::CleanUpAll() {
    // Goes up with every clean-up, not with every successful load: a refused file raises it twice,
    // once on entry to LoadModel and once after the failure.
    ++m_uiLoadCount;
    // One Release for each Aquire made by LoadModel, matched by key. When the manager is already
    // gone there is nothing left to give back, and only the keys are dropped.
    if (MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton)
        for (const std::string& strKey : m_TextureKeys) pTextures->Release(strKey.c_str());
    m_TextureKeys.clear();
    // m_EffectNames runs parallel to m_ppEffects, so it must be cleared only after this loop. A
    // null entry was never acquired and is skipped.
    if (MVREffectManager* pEffects = MVREffectManager::ms_Singleton)
        for (uint32_t i = 0; i < m_uiNumEffects; ++i)
            if (m_ppEffects[i]) pEffects->Release(m_EffectNames[i].c_str());
    m_EffectNames.clear();

    for (uint32_t i = 0; i < m_uiNumGeometries; ++i) {
        // The model owns its meshes, including one passed to LoadFromMesh. The meshes and lists
        // inside a record must go before the array of records that points to them.
        delete m_pGeometries[i].m_pMesh;
        delete[] m_pGeometries[i].m_pSubsets;
    }
    delete[] m_pGeometries;
    m_pGeometries = nullptr;
    for (uint32_t i = 0; i < m_uiNumSkinnedGeometries; ++i) {
        MVRModelSkinnedGeometry& g = m_pSkinnedGeometries[i];
        delete g.m_pMesh;
        delete[] g.m_pSubsets;
        delete[] g.m_pBoneMatrices;
        delete[] g.m_puiBoneSlots;
    }
    delete[] m_pSkinnedGeometries;
    m_pSkinnedGeometries = nullptr;
    delete[] m_pMaterials;
    m_pMaterials = nullptr;
    delete[] m_pTextureNames;
    m_pTextureNames = nullptr;
    delete[] m_ppTextures;
    m_ppTextures = nullptr;
    for (uint32_t i = 0; i < m_uiNumAnimations; ++i) {
        delete[] m_pAnimations[i].m_pfKeyTimes;
        delete[] m_pAnimations[i].m_pfValues;
        delete[] m_pAnimations[i].m_pfSpare;
    }
    delete[] m_pAnimations;
    m_pAnimations = nullptr;
    delete[] m_pLights;
    m_pLights = nullptr;
    delete[] m_ppEffects;
    m_ppEffects = nullptr;
    for (uint32_t i = 0; i < m_uiNumRenderNodes; ++i) delete[] m_pRenderNodes[i].m_puiGeometries;
    delete[] m_pRenderNodes;
    m_pRenderNodes = nullptr;
    for (uint32_t i = 0; i < m_uiNumSkinnedRenderNodes; ++i) delete[] m_pSkinnedRenderNodes[i].m_puiGeometries;
    delete[] m_pSkinnedRenderNodes;
    m_pSkinnedRenderNodes = nullptr;
    delete[] m_puiLightInstances;
    m_puiLightInstances = nullptr;

    // Zeroed last, since the loops above still need the counts. With null pointers and zero counts
    // the function can be called again without effect on the arrays, as happens when the model is
    // destroyed after a failed load.
    m_uiNumGeometries = m_uiNumSkinnedGeometries = m_uiNumMaterials = m_uiNumTextures = 0;
    m_uiNumAnimations = m_uiNumLights = m_uiNumEffects = m_uiNumRenderNodes = 0;
    m_uiNumSkinnedRenderNodes = m_uiNumBoneSlots = m_uiNumLightInstances = 0;
}

void MVRModel::LoadModel(MVRModel* pModel, const char* pPath) {
    MVRModel& m = *pModel;
    // Whatever the model held goes first, the old node tree with it.
    m.CleanUpAll();
    ResetNode(m.m_RootNode, "noname");
    m.m_BoundingBox = MVRBBox();
    if (!pPath) return;

    const bool bImported = EndsWith(pPath, "obj") || EndsWith(pPath, "stl");
    if (bImported && (!MVREffectManager::ms_Singleton || !MVRGraphicsFactory::ms_Singleton)) {
        // The importers build their meshes on the device.
        MVRPrintln("Model %s not loaded: no graphics device", pPath);
        return;
    }
    if (EndsWith(pPath, "obj")) {
        LoadFromOBJ(pModel, pPath);
        return;
    }
    if (EndsWith(pPath, "stl")) {
        LoadFromSTL(pModel, pPath);
        return;
    }

    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pPath, "rb");
    if (!pStream) {
        MVRPrintln("Model %s not loaded: the file cannot be opened", pPath);
        return;
    }
    // Null means that the file was accepted. Both kinds of exception are turned into a reason
    // here, so the stream is closed in one place whatever happened.
    const char* pReason = nullptr;
    std::vector<std::string> textureNames;
    try {
        ModelSource source(pStream);
        ReadModelFile(m, source, textureNames);
        CheckModel(m);
    } catch (const ModelRefused& refused) {
        pReason = refused.m_pReason;
    } catch (const std::bad_alloc&) {
        pReason = "out of memory";
    }
    fclose(pStream);
    if (pReason) {
        MVRPrintln("Model %s not loaded: %s", pPath, pReason);
        // The sections read before the refusal are freed and their effects released, so a refused
        // file never leaves half a model behind.
        m.CleanUpAll();
        ResetNode(m.m_RootNode, "noname");
        m.m_BoundingBox = MVRBBox();
        return;
    }

    SetBuiltInTextures(m);
    // File textures live beside the model file.
    const std::string strPath(pPath);
    // The last slash wins, and a backslash counts only when there is no slash at all. For
    // "models/car/body.bin" and the texture "paint.png" the key is "models/car/paint.png"; a path
    // without a separator gives just "paint.png".
    size_t uiCut = strPath.rfind('/');
    if (uiCut == std::string::npos) uiCut = strPath.rfind('\\');
    const std::string strDirectory = uiCut == std::string::npos ? std::string() : strPath.substr(0, uiCut + 1);
    MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton;
    for (uint32_t i = 2; i < m.m_uiNumTextures; ++i) {
        if (!pTextures) break;
        const std::string strKey = strDirectory + textureNames[i - 2];
        m.m_ppTextures[i] = pTextures->Aquire(strKey.c_str(), eDefaultTextureType(), false);
        m.m_TextureKeys.push_back(strKey);
    }
}

// Builds a complete model around one mesh: one geometry with one subset, one material, one render
// node and one effect. It overwrites the arrays without freeing them, so the model must be empty,
// as it is after CleanUpAll. The mesh belongs to the model from here on.
void MVRModel::LoadFromMesh(MVRModel* pModel, MVRIndexedMesh* pMesh, MVRBBox& box) {
    MVRModel& m = *pModel;
    m.m_pGeometries = new MVRModelGeometry[1];
    m.m_uiNumGeometries = 1;
    MVRModelGeometry& g = m.m_pGeometries[0];
    // There is no file to supply the flags, so they are derived from the mesh's vertex layout.
    g.m_uiShaderFlags = pMesh->m_pVertexDeclaration->CalculateShaderFlags();
    g.m_pMesh = pMesh;
    g.m_pSubsets = new sModelSubset[1];
    g.m_uiNumSubsets = 1;
    g.m_pSubsets[0].m_uiIndexCount = DrawableCount(g);
    g.m_BoundingBox = box;
    g.m_uiRasterizerState = 0;
    m.m_BoundingBox = box;

    m.m_pTextureNames = new char[2][64];
    m.m_ppTextures = new MVRTexture*[2];
    m.m_uiNumTextures = 2;
    SetBuiltInTextures(m);

    m.m_pMaterials = new MVRModelMaterial[1];
    m.m_uiNumMaterials = 1;
    // Exactly 1, because RenderNode skips every other value.
    m.m_pMaterials[0].m_fOpacity = 1.0f;

    m.m_pRenderNodes = new MVRModelRenderNode[1];
    m.m_uiNumRenderNodes = 1;
    m.m_pRenderNodes[0].m_puiGeometries = new uint32_t[1]{0};
    m.m_pRenderNodes[0].m_uiNumGeometries = 1;

    ResetNode(m.m_RootNode, "OBJ_RootNode");

    m.m_ppEffects = new MVREffect*[1];
    m.m_ppEffects[0] = AquireEffect(kBaseEffect);
    // Stored even if no effect was obtained, to keep the names in step with the pointers.
    m.m_EffectNames.push_back(kBaseEffect);
    m.m_uiNumEffects = 1;
}

void MVRModel::LoadFromOBJ(MVRModel* pModel, const char* pPath) {
    MVRBBox box;
    LoadFromMesh(pModel, MVRObjLoader::CreateMeshFromFile(pPath, box, nullptr), box);
}

void MVRModel::LoadFromSTL(MVRModel* pModel, const char* pPath) {
    MVRBBox box;
    LoadFromMesh(pModel, MVRStlLoader::CreateMeshFromFile(pPath, box, nullptr), box);
    // Centred on the origin; the model's box keeps the file's values.
    if (box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z) {
        MVRMatrix4& rMatrix = pModel->m_pRenderNodes[0].m_Matrix;
        // The fourth row holds the translation. A box from 10 to 30 in x gives -(10 + 30) * 0.5 =
        // -20, which puts its middle at 0. An empty box, with its minimum above its maximum, fails
        // the test above and leaves the matrix alone.
        rMatrix.m[3][0] = -(box.min.x + box.max.x) * 0.5f;
        rMatrix.m[3][1] = -(box.min.y + box.max.y) * 0.5f;
        rMatrix.m[3][2] = -(box.min.z + box.max.z) * 0.5f;
    }
}

// Depth first, with the node itself before its children, so the first match in file order is
// returned. Names are compared exactly; null means that no node in the subtree has the name.
MVRModelNode* MVRModel::FindNodeRec(const char* pName, MVRModelNode& node) {
    if (std::strcmp(node.m_szName, pName) == 0) return &node;
    for (uint32_t i = 0; i < node.m_uiNumChildren; ++i)
        if (MVRModelNode* pFound = FindNodeRec(pName, node.m_pChildren[i])) return pFound;
    return nullptr;
}

void MVRModel::ProcessForAllNodes(MVRModelNodeCallback* pCallback) { ProcessNodesRec(m_RootNode, pCallback); }

void MVRModel::ProcessNodesRec(MVRModelNode& node, MVRModelNodeCallback* pCallback) {
    // The parent is handed over before its children, so a callback can prepare state that the
    // children build on.
    pCallback->ProcessNode(&node);
    for (uint32_t i = 0; i < node.m_uiNumChildren; ++i) ProcessNodesRec(node.m_pChildren[i], pCallback);
}

void MVRModel::DebugRenderNodeBounds(MVRModelRenderNode& renderNode) {
    // The axis and boxes are drawn in the space of the geometry; the render node's matrix is not
    // applied here. The indices are looked up among the plain geometries, so this suits plain
    // render nodes, not skinned ones.
    MVRDebugDraw::RenderAxis(1.0f);
    for (uint32_t i = 0; i < renderNode.m_uiNumGeometries; ++i) {
        const uint32_t k = renderNode.m_puiGeometries[i];
        if (k < m_uiNumGeometries)
            MVRDebugDraw::RenderAABB(m_pGeometries[k].m_BoundingBox.min, m_pGeometries[k].m_BoundingBox.max);
    }
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// Used only while drawing, which needs a device: unlike Device32BitIndices it does not test for
// null.
MVRGraphicsSubSystem& Device() { return *MVRGraphicsSubSystem::ms_Singleton; }

// The device's rasterizer state of a geometry's rasterizer setting: culled
// back faces, no culling, wireframe.
MVRRasterizerState& RasterizerOf(const MVRModelGeometry& g) {
    // Maps the file's settings 0, 1 and 2 to device states 0, 2 and 3. Larger values are treated
    // as 2, since an imported or later changed geometry does not pass through CheckGeometry.
    static const int kStates[3] = {0, 2, 3};
    return Device().m_RasterizerStates[kStates[std::min<uint32_t>(g.m_uiRasterizerState, 2)]];
}

}  // namespace

void MVRModel::DrawSubset(MVRModelGeometry& g, const sModelSubset& s) {
    // The subset's range counts indices if the mesh has any and vertices otherwise, the same rule
    // by which DrawableCount checked it.
    if (g.m_pMesh->GetIndexCount() != 0)
        g.m_pMesh->RenderIndexRange(s.m_uiFirstIndex, s.m_uiIndexCount, s.m_eRenderMode);
    else
        g.m_pMesh->RenderRange(s.m_uiFirstIndex, s.m_uiIndexCount, s.m_eRenderMode);
}

void MVRModel::BindTextureSlot(int iConstant, unsigned uiSlot) {
    // A callback may hand back any slot: one the model lacks draws white.
    MVRTexture* pTexture = uiSlot < m_uiNumTextures ? m_ppTextures[uiSlot] : nullptr;
    if (!pTexture && MVRTextureManager::ms_Singleton) pTexture = MVRTextureManager::ms_Singleton->GetWhite();
    // The value is refreshed in the shader that is active at this moment, so the effect has to be
    // activated before the slot is bound.
    MVRShaderConstant& c = MVRGlobalShaderConstants::ms_Singleton->m_Constants[iConstant];
    c.SetTexture(pTexture);
    c.RefreshValueInActiveShader();
}

MVRModelMaterial& MVRModel::SubsetMaterial(const sModelSubset& s) { return m_pMaterials[s.m_uiMaterial]; }

void MVRModel::RenderNode(MVRModelRenderNode& renderNode, unsigned uiIndex, MVRModelInstanceCallback* pCallback,
                          eMVRRenderPassType pass) {
    // One work material serves the whole model. It is valid only until the next subset, so a
    // callback must not keep the reference, nor draw the same model from inside the call.
    MVRModelMaterial& w = m_WorkMaterial;
    for (uint32_t i = 0; i < renderNode.m_uiNumGeometries; ++i) {
        MVRModelGeometry& g = m_pGeometries[renderNode.m_puiGeometries[i]];
        g.m_pMesh->Enable();
        for (uint32_t k = 0; k < g.m_uiNumSubsets; ++k) {
            const sModelSubset& s = g.m_pSubsets[k];
            const MVRModelMaterial& m = SubsetMaterial(s);
            // A fresh copy for every subset, so what a callback changes does not leak into the
            // next one.
            w = m;
            // Decided by the stored opacity, before the callback runs. Translucent subsets are
            // left to RenderNodeDeferred.
            if (w.m_fOpacity != 1.0f) continue;
            uint32_t uiFlags = g.m_uiShaderFlags | kAmbientFlag;
            // Slot 0 is the white texture and counts as no specular map, so the cheaper variant is
            // requested for it.
            if (w.m_ucSpecularTexture != 0) uiFlags |= kSpecularTextureFlag;
            // Without a usable effect the draw goes ahead with the one that is already active.
            if (w.m_ucEffect < m_uiNumEffects && m_ppEffects[w.m_ucEffect])
                m_ppEffects[w.m_ucEffect]->Activate(pass, uiFlags);
            Device().SetRasterizerState(RasterizerOf(g));
            BindTextureSlot(MVR_GSC_DIFFUSE_TEXTURE, w.m_ucDiffuseTexture);
            BindTextureSlot(MVR_GSC_NORMAL_TEXTURE, w.m_ucNormalTexture);
            BindTextureSlot(MVR_GSC_SPECULAR_TEXTURE, w.m_ucSpecularTexture);
            // Called after the textures are bound but before SetMaterial: changes to colours or
            // opacity in w reach this draw, while a changed texture slot does not bind another
            // texture.
            pCallback->OnRenderNodeTriangleSet(uiIndex, g, m, w);
            MVRGlobalShaderConstants::ms_Singleton->SetMaterial(w);
            DrawSubset(g, s);
        }
    }
}

void MVRModel::RenderNodeRaw(MVRModelRenderNode& renderNode, unsigned uiIndex, MVRModelInstanceCallback* pCallback,
                             eMVRRenderPassType pass) {
    MVRModelMaterial& w = m_WorkMaterial;
    for (uint32_t i = 0; i < renderNode.m_uiNumGeometries; ++i) {
        MVRModelGeometry& g = m_pGeometries[renderNode.m_puiGeometries[i]];
        g.m_pMesh->Enable();
        for (uint32_t k = 0; k < g.m_uiNumSubsets; ++k) {
            const sModelSubset& s = g.m_pSubsets[k];
            // Unlike RenderNode, nothing is copied into w beforehand. The callback has to fill it;
            // otherwise the opacity and effect tests below see the values of the previous subset.
            pCallback->OnRenderNodeTriangleSet(uiIndex, g, SubsetMaterial(s), w);
            if (w.m_fOpacity != 1.0f) continue;
            // Activates with the geometry's own flags, without the ambient bit. Rasterizer state,
            // textures and material constants are not set in this function either, so they stay as
            // the caller or the callback left them.
            if (w.m_ucEffect != 255 && !g_bMVRModelDoNotChangeShadersRawRender && w.m_ucEffect < m_uiNumEffects &&
                m_ppEffects[w.m_ucEffect])
                m_ppEffects[w.m_ucEffect]->Activate(pass, g.m_uiShaderFlags);
            DrawSubset(g, s);
        }
    }
}

void MVRModel::RenderNodeDeferred(MVRModelRenderNode& renderNode, unsigned uiIndex,
                                  MVRModelInstanceCallback* pCallback, eMVRRenderPassType pass) {
    MVRModelMaterial& w = m_WorkMaterial;
    for (uint32_t i = 0; i < renderNode.m_uiNumGeometries; ++i) {
        MVRModelGeometry& g = m_pGeometries[renderNode.m_puiGeometries[i]];
        g.m_pMesh->Enable();
        for (uint32_t k = 0; k < g.m_uiNumSubsets; ++k) {
            const sModelSubset& s = g.m_pSubsets[k];
            // The callback fills w before anything is tested, so it can decide by opacity whether
            // a subset is drawn here, for example by fading an opaque one to 0.5.
            pCallback->OnRenderNodeTriangleSet(uiIndex, g, SubsetMaterial(s), w);
            // The counterpart of the test in RenderNode: 0.5 is drawn here, 1.0 there. The negated
            // form also skips a NaN.
            if (!(w.m_fOpacity < 1.0f)) continue;
            if (w.m_ucEffect < m_uiNumEffects && m_ppEffects[w.m_ucEffect])
                m_ppEffects[w.m_ucEffect]->Activate(pass, g.m_uiShaderFlags | kAmbientFlag);
            Device().SetRasterizerState(RasterizerOf(g));
            MVRGlobalShaderConstants::ms_Singleton->SetMaterial(w);
            // Bound after the callback, so replaced texture slots take effect in this draw, unlike
            // in RenderNode. The specular slot is not bound, and its flag is not requested above.
            BindTextureSlot(MVR_GSC_DIFFUSE_TEXTURE, w.m_ucDiffuseTexture);
            BindTextureSlot(MVR_GSC_NORMAL_TEXTURE, w.m_ucNormalTexture);
            DrawSubset(g, s);
        }
    }
}
