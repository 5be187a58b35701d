/*
 * Moves vertex and index data from CPU memory into the backend's buffers, and walks or skins the
 * vertices on the CPU. Fill and FillRaw grow a buffer to the needed capacity, set its count and
 * then copy; the walks and the skinning lock the CPU copy, step through it by the declaration's
 * stride and unlock it again. Elements are found by their declaration offsets, except the
 * position, which is taken from offset 0. A mesh owns its declaration or borrows it, and borrowers
 * stand in one shared registry, so that those still using a declaration can take their own copy
 * before it is deleted. The constructors that make buffers need the graphics factory singleton to
 * exist.
 */
#include "graphics/MVRMesh.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRGraphicsFactory.h"

namespace {

// Element reads and writes stay inside their vertex: the offsets come from
// the declaration and the element sizes from the writable
// g_MalvornDataTypeSize, so an element may reach past the stride (when the
// table was changed after the data was laid out). Bytes past the vertex
// read as 0 and are not written.
void ReadFloats(const uint8_t* pVertex, unsigned uiStride, int iOffset, float* pOut, unsigned uiCount) {
    // Clearing first gives every component a value on each path. With stride 32 and offset 28, a
    // read of three floats copies min(12, 4) = 4 bytes, so the result is one stored float and two
    // zeros.
    std::fill(pOut, pOut + uiCount, 0.0f);
    // This test also protects the subtraction below: it is unsigned, so an offset past the stride
    // would wrap to a huge byte count instead of going negative.
    if (iOffset < 0 || static_cast<unsigned>(iOffset) >= uiStride) return;
    std::memcpy(pOut, pVertex + iOffset, std::min<size_t>(uiCount * sizeof(float), uiStride - iOffset));
}

// The counterpart of ReadFloats with the same bounds: an element that is absent (offset -1) or
// starts past the stride writes nothing, and one that crosses the end is cut off, so the next
// vertex is not touched.
void WriteFloats(uint8_t* pVertex, unsigned uiStride, int iOffset, const float* pIn, unsigned uiCount) {
    if (iOffset < 0 || static_cast<unsigned>(iOffset) >= uiStride) return;
    std::memcpy(pVertex + iOffset, pIn, std::min<size_t>(uiCount * sizeof(float), uiStride - iOffset));
}

// (x, y, z, w)·M, first three components, from the element at iIn of the
// source vertex into the element at iOut of the destination vertex.
void TransformRow(const uint8_t* pIn, unsigned uiInStride, int iIn, float fW, const MVRMatrix4& m, uint8_t* pOut,
                  unsigned uiOutStride, int iOut) {
    float v[3];
    ReadFloats(pIn, uiInStride, iIn, v, 3);
    float r[3];
    // Row vector times matrix, so row 3 of the matrix holds the translation. fW = 1 adds it, for
    // positions; fW = 0 leaves it out, for directions. With a translation of (5, 0, 0) and no
    // rotation, (1, 2, 3) becomes (6, 2, 3) as a position and stays (1, 2, 3) as a direction.
    for (int c = 0; c < 3; ++c) r[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + fW * m.m[3][c];
    WriteFloats(pOut, uiOutStride, iOut, r, 3);
}

// The element offsets a vertex walk reads (-1 when absent).
struct WalkOffsets {
    // Looked up once before a walk rather than for each vertex. The position has no entry because
    // VisitVertex reads it at offset 0.
    int iTexCoord, iNormal, iTangent;
    explicit WalkOffsets(const MVRVertexDeclaration& d)
        : iTexCoord(d.CalculateComponentsOffset(MVR_DATA_USAGE_TEXCOORD, 0)),
          iNormal(d.CalculateComponentsOffset(MVR_DATA_USAGE_NORMAL, 0)),
          iTangent(d.CalculateComponentsOffset(MVR_DATA_USAGE_TANGENT, 0)) {}
};

// The position callback comes last, so a receiver may treat it as the end of the vertex: the other
// attributes of the same vertex have already arrived. An element that is absent from the
// declaration makes no call, so a receiver keeps whatever it held from before.
void VisitVertex(const uint8_t* pVertex, unsigned uiStride, const WalkOffsets& o, MVRVertexCallback3 pPosition,
                 MVRVertexCallback2 pTexCoord, MVRVertexCallback3 pNormal, MVRVertexCallback3 pTangent) {
    float v[3];
    if (o.iTexCoord >= 0 && pTexCoord) {
        ReadFloats(pVertex, uiStride, o.iTexCoord, v, 2);
        pTexCoord(v[0], v[1]);
    }
    if (o.iNormal >= 0 && pNormal) {
        ReadFloats(pVertex, uiStride, o.iNormal, v, 3);
        pNormal(v[0], v[1], v[2]);
    }
    if (o.iTangent >= 0 && pTangent) {
        ReadFloats(pVertex, uiStride, o.iTangent, v, 3);
        pTangent(v[0], v[1], v[2]);
    }
    if (pPosition) {
        ReadFloats(pVertex, uiStride, 0, v, 3);
        pPosition(v[0], v[1], v[2]);
    }
}

// Vertices of the buffer's CPU copy that can be read: its count, never more
// than its capacity.
unsigned ReadableVertices(const MVRPlatformVertexBuffer& buffer) {
    // Count and capacity are separate fields and the fill methods set the count themselves, so the
    // count alone does not bound the memory that may be read.
    return std::min(buffer.m_uiVertexCount, buffer.m_uiCapacity);
}

}  // namespace

// ---------------------------------------------------------------------------
// MVRMesh

MVRMesh::MVRMesh()
    : m_bOwnsDeclaration(false),
      m_pVertexBuffer(nullptr),
      m_RenderMode(MVR_RENDER_MODE_TRIANGLE_LIST),
      m_pVertexDeclaration(nullptr) {}

// The mesh owns this declaration, so it is not entered in the borrower registry. The buffer is
// made in the body because it needs the platform declaration and the stride of the finished
// declaration.
MVRMesh::MVRMesh(unsigned uiLegacyVertexFormat, MVRShaderEffect* pEffect)
    : m_bOwnsDeclaration(true),
      m_pVertexBuffer(nullptr),
      m_RenderMode(MVR_RENDER_MODE_TRIANGLE_LIST),
      m_pVertexDeclaration(new MVRVertexDeclaration(uiLegacyVertexFormat, pEffect)) {
    m_pVertexBuffer = MVRGraphicsFactory::ms_Singleton->CreateVertexBuffer(
        m_pVertexDeclaration->m_pPlatformDeclaration, static_cast<int>(m_pVertexDeclaration->m_uiVertexStride));
}

MVRMesh::MVRMesh(MVRVertexDeclaration& declaration)
    : m_bOwnsDeclaration(false),
      m_pVertexBuffer(nullptr),
      m_RenderMode(MVR_RENDER_MODE_TRIANGLE_LIST),
      m_pVertexDeclaration(&declaration) {
    m_pVertexBuffer = MVRGraphicsFactory::ms_Singleton->CreateVertexBuffer(
        declaration.m_pPlatformDeclaration, static_cast<int>(declaration.m_uiVertexStride));
    Borrow(&declaration);
}

// The pointer must not be null: the declaration is read here to create the buffer, before Borrow
// makes its null test. BufferStride works at this point because the initialiser list has already
// set m_pVertexDeclaration.
MVRMesh::MVRMesh(MVRVertexDeclaration* pDeclaration)
    : m_bOwnsDeclaration(false),
      m_pVertexBuffer(nullptr),
      m_RenderMode(MVR_RENDER_MODE_TRIANGLE_LIST),
      m_pVertexDeclaration(pDeclaration) {
    m_pVertexBuffer = MVRGraphicsFactory::ms_Singleton->CreateVertexBuffer(pDeclaration->m_pPlatformDeclaration,
                                                                           static_cast<int>(BufferStride()));
    Borrow(pDeclaration);
}

namespace {

// The meshes that borrow each declaration. Meshes are made and deleted on
// the engine's thread only. Never destroyed: a declaration may be deleted
// while the program ends.
std::unordered_multimap<const MVRVertexDeclaration*, MVRMesh*>& Borrowers() {
    static auto* s_pBorrowers = new std::unordered_multimap<const MVRVertexDeclaration*, MVRMesh*>();
    return *s_pBorrowers;
}

}  // namespace

// Keeps m_pBorrowed and the registry in step: a mesh has one entry while the field is set and none
// otherwise. Callers must therefore end an earlier borrowing first, as SetVertexDeclaration does.
// Null is accepted so that a mesh can be left without a declaration.
void MVRMesh::Borrow(const MVRVertexDeclaration* pDeclaration) {
    if (!pDeclaration) return;
    m_pBorrowed = pDeclaration;
    Borrowers().emplace(pDeclaration, this);
}

// Must run while the declaration is still intact, since its elements and strides are copied from
// it. The entries are erased together after the loop; HoldCopyOf must leave the registry alone,
// because erasing its own entry would invalidate the iterator in use here.
void MVRMesh::HoldCopiesOf(const MVRVertexDeclaration& declaration) {
    auto& borrowers = Borrowers();
    const auto range = borrowers.equal_range(&declaration);
    for (auto it = range.first; it != range.second; ++it) it->second->HoldCopyOf(declaration);
    borrowers.erase(range.first, range.second);
}

void MVRMesh::HoldCopyOf(const MVRVertexDeclaration& declaration) {
    // Cleared even when no copy is taken, because the caller drops this mesh's registry entry in
    // either case.
    m_pBorrowed = nullptr;
    // A mesh given another declaration since (through its field) keeps that.
    if (m_bOwnsDeclaration || m_pVertexDeclaration != &declaration) return;
    // The unique_ptr frees the half-built copy if copying the elements or creating the platform
    // declaration throws; the mesh's own fields change only after both have succeeded.
    std::unique_ptr<MVRVertexDeclaration> pCopy(new MVRVertexDeclaration());
    pCopy->m_Elements = declaration.m_Elements;
    pCopy->m_uiVertexStride = declaration.m_uiVertexStride;
    pCopy->m_uiInstanceStride = declaration.m_uiInstanceStride;
    pCopy->m_uiShaderFlags = declaration.m_uiShaderFlags;
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        pCopy->m_pPlatformDeclaration = pFactory->CreateDeclaration(pCopy->m_Elements, nullptr);
    // The old declaration is only let go of, not deleted: its owner is the one deleting it.
    m_pVertexDeclaration = pCopy.release();
    m_bOwnsDeclaration = true;
}

// Several meshes can borrow the same declaration, so the entries under that key are searched for
// this mesh. The loop has to stop after the erase, which invalidates its iterator.
void MVRMesh::StopBorrowing() {
    if (!m_pBorrowed) return;
    auto& borrowers = Borrowers();
    const auto range = borrowers.equal_range(m_pBorrowed);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == this) {
            borrowers.erase(it);
            break;
        }
    m_pBorrowed = nullptr;
}

// The platform declaration is deleted separately, and its pointer cleared, before the declaration
// that holds it. A borrowed declaration is merely forgotten. Afterwards the mesh has no
// declaration and owns none, so a second call does nothing.
void MVRMesh::DeleteOwnDeclaration() {
    if (m_bOwnsDeclaration && m_pVertexDeclaration) {
        delete m_pVertexDeclaration->m_pPlatformDeclaration;
        m_pVertexDeclaration->m_pPlatformDeclaration = nullptr;
        delete m_pVertexDeclaration;
    }
    m_bOwnsDeclaration = false;
    m_pVertexDeclaration = nullptr;
}

void MVRMesh::SetVertexDeclaration(MVRVertexDeclaration* pDeclaration) {
    // Without this test, passing the declaration that the mesh already owns would delete it and
    // then store the dangling pointer.
    if (pDeclaration == m_pVertexDeclaration) return;
    StopBorrowing();
    DeleteOwnDeclaration();
    // From here BufferStride follows the new declaration while the buffer keeps its existing
    // records, so the walks step through those records by the new stride.
    m_pVertexDeclaration = pDeclaration;
    Borrow(pDeclaration);
}

// The registry entry goes first: left behind, it would have HoldCopiesOf call into a deleted mesh.
MVRMesh::~MVRMesh() {
    StopBorrowing();
    DeleteOwnDeclaration();
    delete m_pVertexBuffer;
    m_pVertexBuffer = nullptr;
}

unsigned MVRMesh::BufferStride() const {
    return m_pVertexDeclaration->m_uiInstanceStride != 0 ? m_pVertexDeclaration->m_uiInstanceStride
                                                         : m_pVertexDeclaration->m_uiVertexStride;
}

// Reserve is given the shortfall, not the total: with capacity 100 and uiCount 150 it gets 50. The
// buffer is never shrunk here.
void MVRMesh::GrowTo(unsigned uiCount) {
    const unsigned uiCapacity = m_pVertexBuffer->m_uiCapacity;
    if (uiCapacity < uiCount) m_pVertexBuffer->Reserve(static_cast<int>(uiCount - uiCapacity));
}

// The byte count uses the CPU mesh's stride while the capacity counts records of the buffer, so
// the two layouts must have the same stride. 24 vertices of 32 bytes upload 768 bytes.
void MVRMesh::Fill(MVRCPUMesh& cpuMesh) {
    const unsigned n = cpuMesh.m_uiVertexCount;
    GrowTo(n);
    m_pVertexBuffer->m_uiVertexCount = n;
    if (n == 0) return;
    m_pVertexBuffer->CreateOnVRAM(cpuMesh.m_pVertexData, static_cast<int>(n * cpuMesh.m_uiStride));
}

// For vertices the two fills are the same; they differ only in how MVRIndexedMesh treats an empty
// index list.
void MVRMesh::LockFill(MVRCPUMesh& cpuMesh) { Fill(cpuMesh); }

void MVRMesh::FillRaw(unsigned char* pBytes, unsigned uiBytes) {
    const unsigned uiStride = m_pVertexDeclaration->m_uiVertexStride;
    // 100 bytes at stride 32 give 3 vertices, and 96 bytes are uploaded. A stride of 0 gives 0
    // vertices instead of a division by zero.
    const unsigned n = uiStride != 0 ? uiBytes / uiStride : 0;
    GrowTo(n);
    m_pVertexBuffer->m_uiVertexCount = n;
    // Only the whole vertices: a trailing partial vertex would reach the GPU
    // copy and the CPU copy as part of a vertex that was never given.
    m_pVertexBuffer->CreateOnVRAM(pBytes, static_cast<int>(n * uiStride));
}

void MVRMesh::LockFillRaw(unsigned char* pBytes, unsigned uiBytes) {
    void* pData = m_pVertexBuffer->Lock(MVR_LOCK_WRITE);
    if (pData && pBytes) {
        // Widened to size_t before multiplying, so that a large capacity does not overflow 32 bits
        // where size_t is 64 bits wide. A capacity of 10 records of 32 bytes limits the copy to
        // 320 bytes.
        const size_t uiRoom = static_cast<size_t>(m_pVertexBuffer->m_uiCapacity) * BufferStride();
        std::memcpy(pData, pBytes, std::min(uiRoom, static_cast<size_t>(uiBytes)));
    }
    m_pVertexBuffer->Unlock();
}

// The size combines this mesh's vertex stride with the source's vertex count, because the output
// is stored in this mesh's layout: 100 source vertices and a stride of 24 here ask for 2400 bytes.
void MVRMesh::SetupAsStreamOutput(MVRMesh& source) {
    m_pVertexBuffer->CreateAsStreamOutput(
        static_cast<int>(m_pVertexDeclaration->m_uiVertexStride * ReadableVertices(*source.m_pVertexBuffer)));
}

// The callbacks run while the vertex buffer is locked; it is unlocked only after the last vertex.
void MVRMesh::ProcessVertices(MVRVertexCallback3 pPosition, MVRVertexCallback2 pTexCoord,
                              MVRVertexCallback3 pNormal, MVRVertexCallback3 pTangent) {
    const uint8_t* pData = static_cast<const uint8_t*>(m_pVertexBuffer->Lock(MVR_LOCK_READ_ONLY));
    if (pData) {
        const WalkOffsets offsets(*m_pVertexDeclaration);
        const unsigned uiStride = BufferStride();
        const unsigned uiCount = ReadableVertices(*m_pVertexBuffer);
        for (unsigned v = 0; v < uiCount; ++v)
            VisitVertex(pData + static_cast<size_t>(v) * uiStride, uiStride, offsets, pPosition, pTexCoord, pNormal,
                        pTangent);
    }
    m_pVertexBuffer->Unlock();
}

// Linear blend skinning on the CPU. Source and destination may have different layouts: each side
// is stepped by its own stride and addressed by its own offsets. An element is written only when
// both declarations have it; otherwise the destination's bytes for it stay as they were.
void MVRMesh::PerformMeshSkinning(MVRMesh* pDestination, unsigned, MVRMatrix4* pBoneMatrices, unsigned,
                                  MVRMatrix4& bindMatrix) {
    const uint8_t* pSource = static_cast<const uint8_t*>(m_pVertexBuffer->Lock(MVR_LOCK_READ_ONLY));
    uint8_t* pTarget = static_cast<uint8_t*>(pDestination->m_pVertexBuffer->Lock(MVR_LOCK_WRITE));

    const MVRVertexDeclaration& src = *m_pVertexDeclaration;
    const MVRVertexDeclaration& dst = *pDestination->m_pVertexDeclaration;
    const int iWeights = src.CalculateComponentsOffset(MVR_DATA_USAGE_BLENDWEIGHTS, 0);
    const int iIndices = src.CalculateComponentsOffset(MVR_DATA_USAGE_BLENDINDICES, 0);
    const int iTexCoord = src.CalculateComponentsOffset(MVR_DATA_USAGE_TEXCOORD, 0);
    const int iNormal = src.CalculateComponentsOffset(MVR_DATA_USAGE_NORMAL, 0);
    const int iTangent = src.CalculateComponentsOffset(MVR_DATA_USAGE_TANGENT, 0);
    const int iDstTexCoord = dst.CalculateComponentsOffset(MVR_DATA_USAGE_TEXCOORD, 0);
    const int iDstNormal = dst.CalculateComponentsOffset(MVR_DATA_USAGE_NORMAL, 0);
    const int iDstTangent = dst.CalculateComponentsOffset(MVR_DATA_USAGE_TANGENT, 0);

    // Without blend data there is nothing to skin by.
    if (pSource && pTarget && pBoneMatrices && iWeights >= 0 && iIndices >= 0) {
        const unsigned uiSrcStride = BufferStride();
        const unsigned uiDstStride = pDestination->BufferStride();
        const unsigned uiCount = ReadableVertices(*m_pVertexBuffer);
        MVRMatrix4 blended, skin;
        for (unsigned v = 0; v < uiCount; ++v) {
            const uint8_t* pIn = pSource + static_cast<size_t>(v) * uiSrcStride;
            uint8_t* pOut = pTarget + static_cast<size_t>(v) * uiDstStride;
            // The blend indices are stored as floats, like the weights, so bone 3 is stored as 3.0
            // and cast to an integer for the lookup.
            float afBones[4], afWeights[4];
            ReadFloats(pIn, uiSrcStride, iIndices, afBones, 4);
            ReadFloats(pIn, uiSrcStride, iWeights, afWeights, 4);
            // AddScaled accumulates, so without this reset each vertex would also carry the bones
            // of the vertices before it.
            blended = MVRMatrix4::Zero;
            // Weights 0.75, 0.25, 0, 0 for bones 2, 5, 0, 0 give 0.75 × bone 2 + 0.25 × bone 5.
            // The weights are used as stored, without normalising. All four slots are looked up,
            // so a slot of weight 0 still needs an index that names a matrix in the array.
            for (int k = 0; k < 4; ++k) blended.AddScaled(pBoneMatrices[static_cast<int>(afBones[k])], afWeights[k]);
            // The bind matrix applies to the vertex first.
            skin.Multiply(bindMatrix, blended);
            TransformRow(pIn, uiSrcStride, 0, 1.0f, skin, pOut, uiDstStride, 0);
            if (iTexCoord >= 0 && iDstTexCoord >= 0) {
                float uv[2];
                ReadFloats(pIn, uiSrcStride, iTexCoord, uv, 2);
                WriteFloats(pOut, uiDstStride, iDstTexCoord, uv, 2);
            }
            // Normals and tangents go through the same matrix as the position but with w = 0, so
            // translation does not move them. They are not normalised afterwards: a scale in the
            // bones changes their length.
            if (iNormal >= 0 && iDstNormal >= 0)
                TransformRow(pIn, uiSrcStride, iNormal, 0.0f, skin, pOut, uiDstStride, iDstNormal);
            if (iTangent >= 0 && iDstTangent >= 0)
                TransformRow(pIn, uiSrcStride, iTangent, 0.0f, skin, pOut, uiDstStride, iDstTangent);
        }
    }
    pDestination->m_pVertexBuffer->Unlock();
    m_pVertexBuffer->Unlock();
}

// ---------------------------------------------------------------------------
// MVRIndexedMesh

MVRIndexedMesh::MVRIndexedMesh() : MVRMesh(), m_pIndexBuffer(nullptr), m_IndexType(MVR_DATA_TYPE_UINT16) {}

// m_IndexType must stay the type the buffer was created with, since IndexSize derives the width of
// the stored indices from it.
MVRIndexedMesh::MVRIndexedMesh(unsigned uiLegacyVertexFormat, MVRShaderEffect* pEffect, eMVRDataType eIndexType)
    : MVRMesh(uiLegacyVertexFormat, pEffect),
      m_pIndexBuffer(MVRGraphicsFactory::ms_Singleton->CreateIndexBuffer(eIndexType)),
      m_IndexType(eIndexType) {}

MVRIndexedMesh::MVRIndexedMesh(MVRVertexDeclaration* pDeclaration, eMVRDataType eIndexType)
    : MVRMesh(pDeclaration),
      m_pIndexBuffer(MVRGraphicsFactory::ms_Singleton->CreateIndexBuffer(eIndexType)),
      m_IndexType(eIndexType) {}

// Only the index buffer is freed here; the base destructor runs afterwards and frees the vertex
// buffer and an owned declaration.
MVRIndexedMesh::~MVRIndexedMesh() {
    delete m_pIndexBuffer;
    m_pIndexBuffer = nullptr;
}

void MVRIndexedMesh::GrowIndicesTo(unsigned uiCount) {
    const unsigned uiCapacity = m_pIndexBuffer->m_uiCapacity;
    if (uiCapacity < uiCount) m_pIndexBuffer->Reserve(static_cast<int>(uiCount - uiCapacity));
}

size_t MVRIndexedMesh::IndexBytes(const MVRCPUIndexedMesh& cpuMesh, unsigned uiCount) const {
    // m indices of the buffer's width, read from the CPU mesh's array: never
    // more bytes than that array holds when the two widths differ.
    const size_t uiCPUSize = cpuMesh.Is16Bit() ? 2u : 4u;
    // With two widths of 2 bytes, 300 indices are 600 bytes; with widths of 2 and 4 the smaller
    // one counts and it is 600 again. The bytes are copied without conversion, so the values carry
    // over as indices only when both widths agree.
    return static_cast<size_t>(uiCount) * std::min<size_t>(uiCPUSize, IndexSize());
}

void MVRIndexedMesh::Fill(MVRCPUIndexedMesh& cpuMesh) {
    const unsigned m = cpuMesh.m_uiIndexCount;
    if (m != 0) {
        GrowIndicesTo(m);
        m_pIndexBuffer->m_uiIndexCount = m;
        void* pData = m_pIndexBuffer->Lock(MVR_LOCK_WRITE);
        if (pData) std::memcpy(pData, cpuMesh.m_pIndexData, IndexBytes(cpuMesh, m));
        m_pIndexBuffer->Unlock();
    }
    // The qualification is needed: this class's Fill hides the base one, so a plain Fill(cpuMesh)
    // would call itself without end.
    MVRMesh::Fill(cpuMesh);
}

void MVRIndexedMesh::LockFill(MVRCPUIndexedMesh& cpuMesh) {
    const unsigned m = cpuMesh.m_uiIndexCount;
    GrowIndicesTo(m);
    // Set before the test for an empty list, unlike in Fill, so an empty CPU mesh clears the
    // previous index count.
    m_pIndexBuffer->m_uiIndexCount = m;
    if (m != 0) {
        void* pData = m_pIndexBuffer->Lock(MVR_LOCK_WRITE);
        if (pData) std::memcpy(pData, cpuMesh.m_pIndexData, IndexBytes(cpuMesh, m));
        m_pIndexBuffer->Unlock();
    }
    MVRMesh::LockFill(cpuMesh);
}

void MVRIndexedMesh::FillRaw(unsigned char* pVertexBytes, unsigned uiVertexBytes, unsigned char* pIndexBytes,
                             unsigned uiIndexBytes, eMVRDataType indexType) {
    MVRMesh::FillRaw(pVertexBytes, uiVertexBytes);
    // The type is range-checked because it indexes a table. A type outside the table gets size 0,
    // which leads to an index count of 0 and no copy.
    const unsigned uiGivenSize =
        (indexType >= 0 && indexType < MVR_DATA_TYPE_COUNT) ? g_MalvornDataTypeSize[indexType] : 0u;
    // 24 bytes of a 4-byte type are 6 indices. If the buffer stores 2-byte indices, the copy below
    // is limited to min(24, 12) = 12 bytes.
    const unsigned m = uiGivenSize != 0 ? uiIndexBytes / uiGivenSize : 0;
    GrowIndicesTo(m);
    m_pIndexBuffer->m_uiIndexCount = m;
    void* pData = m_pIndexBuffer->Lock(MVR_LOCK_WRITE);
    // The m indices given, as far as the buffer's own index width has room
    // for them (a wider given type than the buffer's would overrun it).
    if (pData && pIndexBytes)
        std::memcpy(pData, pIndexBytes,
                    std::min(static_cast<size_t>(m) * uiGivenSize, static_cast<size_t>(m) * IndexSize()));
    m_pIndexBuffer->Unlock();
}

void MVRIndexedMesh::RenderQuadParts(unsigned uiVerticesPerPart) {
    // Dividing first counts whole quads only. 65,536 vertices a part are 16,384 quads, or 98,304
    // indices.
    const unsigned uiIndicesPerPart = uiVerticesPerPart / 4 * 6;
    // Fewer than four vertices a part gives 0 here, and the loop below would then never advance.
    if (uiIndicesPerPart == 0) return;
    const unsigned uiIndices = GetIndexCount();
    unsigned uiBase = 0;
    // The last part draws what is left. With 98,304 indices a part and 150,000 in all, the draws
    // are 98,304 indices from index 0 at base vertex 0, then 51,696 from index 98,304 at base
    // vertex 65,536.
    for (unsigned uiFirst = 0; uiFirst < uiIndices; uiFirst += uiIndicesPerPart, uiBase += uiVerticesPerPart)
        RenderIndexTrianglesRange(uiBase, uiFirst, std::min(uiIndicesPerPart, uiIndices - uiFirst));
}

// A vertex shared by several triangles is visited once for each index that names it. Both buffers
// stay locked while the callbacks run and are unlocked in reverse order.
void MVRIndexedMesh::ProcessIndexedVertices(MVRVertexCallback3 pPosition, MVRVertexCallback2 pTexCoord,
                                            MVRVertexCallback3 pNormal, MVRVertexCallback3 pTangent) {
    const uint8_t* pData = static_cast<const uint8_t*>(m_pVertexBuffer->Lock(MVR_LOCK_READ_ONLY));
    const uint8_t* pIndices = static_cast<const uint8_t*>(m_pIndexBuffer->Lock(MVR_LOCK_READ_ONLY));
    if (pData && pIndices) {
        const WalkOffsets offsets(*m_pVertexDeclaration);
        const unsigned uiStride = BufferStride();
        const unsigned uiVertices = ReadableVertices(*m_pVertexBuffer);
        const unsigned uiCount = std::min(m_pIndexBuffer->m_uiIndexCount, m_pIndexBuffer->m_uiCapacity);
        const bool b16 = IndexSize() == 2;
        for (unsigned i = 0; i < uiCount; ++i) {
            uint32_t uiIndex;
            if (b16) {
                uint16_t us;
                // Copying the bytes out reads the index without assuming anything about the
                // alignment of the locked memory.
                std::memcpy(&us, pIndices + 2 * static_cast<size_t>(i), 2);
                uiIndex = us;
            } else {
                std::memcpy(&uiIndex, pIndices + 4 * static_cast<size_t>(i), 4);
            }
            // A skipped index makes no callback at all, so a receiver that groups positions in
            // threes loses its place after one.
            if (uiIndex >= uiVertices) continue;
            VisitVertex(pData + static_cast<size_t>(uiIndex) * uiStride, uiStride, offsets, pPosition, pTexCoord,
                        pNormal, pTangent);
        }
    }
    m_pIndexBuffer->Unlock();
    m_pVertexBuffer->Unlock();
}
