#pragma once

// The engine's drawable geometry: a backend vertex buffer with the vertex
// declaration that lays out its vertices and the primitive type it is drawn
// with (MVRMesh), and the same with a backend index buffer (MVRIndexedMesh).
// Both are filled from the CPU meshes or from raw bytes, draw through the
// backend, hand their vertices to callbacks and skin one mesh into another on
// the CPU. Models, chart meshes and the immediate drawing draw through them.

#include <cstddef>

#include "foundation/MVRMatrix.h"
#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/MVRVertexDeclaration.h"

class MVRCPUMesh;
class MVRCPUIndexedMesh;
class MVRShaderEffect;

// Vertex-walk callbacks: position (x, y, z), texture coordinate (u, v),
// normal (x, y, z) and tangent (x, y, z).
typedef void (*MVRVertexCallback3)(float, float, float);
typedef void (*MVRVertexCallback2)(float, float);

class MVRMesh {
public:
    // A mesh without a vertex buffer or a declaration (nothing to draw or
    // fill until one is given; the destructor frees nothing).
    MVRMesh();
    // Builds (and owns) the declaration of the legacy vertex-format bits,
    // compiled against the effect.
    MVRMesh(unsigned uiLegacyVertexFormat, MVRShaderEffect* pEffect);
    // Borrow the declaration. The reference form always uses the vertex
    // stride; the pointer form uses the instance stride when the declaration
    // has one (a mesh of per-instance records). When the declaration's owner
    // deletes it while the mesh lives, the mesh takes a copy of it first
    // (HoldCopiesOf) and owns that from then on.
    explicit MVRMesh(MVRVertexDeclaration& declaration);
    explicit MVRMesh(MVRVertexDeclaration* pDeclaration);
    virtual ~MVRMesh();

    MVRMesh(const MVRMesh&) = delete;
    MVRMesh& operator=(const MVRMesh&) = delete;

    // Upload the CPU mesh's vertices, growing the buffer when it is too small.
    // An empty CPU mesh sets the count to 0 and leaves the GPU copy as it was.
    void Fill(MVRCPUMesh& cpuMesh);
    void LockFill(MVRCPUMesh& cpuMesh);
    // Uploads the whole vertices held in uiBytes bytes (bytes / vertex stride
    // vertices); a remainder shorter than one vertex is not uploaded.
    void FillRaw(unsigned char* pBytes, unsigned uiBytes);
    // Copies the bytes into the buffer's CPU copy and uploads it. The vertex
    // count and capacity stay; no more than capacity × stride bytes are copied.
    void LockFillRaw(unsigned char* pBytes, unsigned uiBytes);
    // Makes the buffer a stream-output target for the source's vertices.
    void SetupAsStreamOutput(MVRMesh& source);

    // Calls, for each vertex in buffer order, the texture-coordinate, normal
    // and tangent callbacks (each only when the declaration has that element
    // and the callback is given), then the position callback.
    void ProcessVertices(MVRVertexCallback3 pPosition, MVRVertexCallback2 pTexCoord, MVRVertexCallback3 pNormal,
                         MVRVertexCallback3 pTangent);

    // Skins this mesh into the destination: per vertex, the four bone matrices
    // named by the blend indices blended by the blend weights, applied after
    // the bind matrix, to the position, normal and tangent; the texture
    // coordinate is copied. The two counts are not used. A mesh without blend
    // indices or weights skins nothing.
    void PerformMeshSkinning(MVRMesh* pDestination, unsigned uiUnused, MVRMatrix4* pBoneMatrices,
                             unsigned uiUnused2, MVRMatrix4& bindMatrix);

    // Draw calls, forwarded to the vertex buffer.
    void Render() { m_pVertexBuffer->Render(m_RenderMode); }
    void RenderRange(unsigned uiStart, unsigned uiCount) {
        m_pVertexBuffer->RenderRange(m_RenderMode, static_cast<int>(uiStart), static_cast<int>(uiCount));
    }
    void RenderRange(unsigned uiStart, unsigned uiCount, eMVRRenderMode mode) {
        m_pVertexBuffer->RenderRange(mode, static_cast<int>(uiStart), static_cast<int>(uiCount));
    }
    void RenderFan(unsigned a, unsigned b) { m_pVertexBuffer->RenderFan(static_cast<int>(a), static_cast<int>(b)); }
    void RenderTriangles(unsigned a, unsigned b) {
        m_pVertexBuffer->RenderTriangles(static_cast<int>(a), static_cast<int>(b));
    }
    void RenderStrip(unsigned a, unsigned b) {
        m_pVertexBuffer->RenderStrip(static_cast<int>(a), static_cast<int>(b));
    }
    void RenderInstances(MVRMesh& instances, MVRVertexDeclaration& instanceDeclaration, int iInstanceCount) {
        m_pVertexBuffer->RenderInstances(m_RenderMode, instances.m_pVertexBuffer,
                                         instanceDeclaration.m_pPlatformDeclaration, iInstanceCount);
    }
    void Enable() { m_pVertexBuffer->SetAsSource(); }
    // A writer's span of uiCount records in the vertex buffer's own CPU copy
    // (the record type must be the buffer's stride), null when the room
    // cannot be made; Commit(count) then makes the first count records the
    // mesh's vertices and uploads them. Nothing is copied on the way.
    template <class T>
    T* BeginWrite(unsigned uiCount) {
        if (m_pVertexBuffer == nullptr || BufferStride() != sizeof(T)) return nullptr;
        return static_cast<T*>(m_pVertexBuffer->BeginWrite(uiCount));
    }
    void Commit(unsigned uiCount) {
        if (m_pVertexBuffer) m_pVertexBuffer->Commit(uiCount);
    }
    MVRPlatformVertexBuffer* GetVertexBuffer() { return m_pVertexBuffer; }

    // The declaration is about to be deleted: every mesh that borrowed it
    // and still draws with it takes a copy of its layout (with a platform
    // declaration of its own while a graphics factory exists) and owns it.
    static void HoldCopiesOf(const MVRVertexDeclaration& declaration);

    // Lays the mesh out by another declaration from now on, borrowed (the
    // Java field's setter; a copy is taken if its owner deletes it while the
    // mesh lives). A declaration the mesh owned until now is deleted: nothing
    // else holds it, and the mesh's destructor never frees the borrowed one.
    // The vertex buffer keeps the attribute layout it was made with.
    void SetVertexDeclaration(MVRVertexDeclaration* pDeclaration);

    bool m_bOwnsDeclaration;
    MVRPlatformVertexBuffer* m_pVertexBuffer;   // owned
    eMVRRenderMode m_RenderMode;                // triangle list after construction
    MVRVertexDeclaration* m_pVertexDeclaration; // owned when m_bOwnsDeclaration

protected:
    // Bytes per record of the buffer: the instance stride for a declaration of
    // per-instance records, else the vertex stride.
    unsigned BufferStride() const;
    // Grows the buffer's capacity to at least uiCount vertices.
    void GrowTo(unsigned uiCount);

private:
    void Borrow(const MVRVertexDeclaration* pDeclaration);
    void StopBorrowing();
    void DeleteOwnDeclaration();
    void HoldCopyOf(const MVRVertexDeclaration& declaration);

    const MVRVertexDeclaration* m_pBorrowed = nullptr;   // registered with HoldCopiesOf while set
};

class MVRIndexedMesh : public MVRMesh {
public:
    // As MVRMesh(), with no index buffer.
    MVRIndexedMesh();
    // eIndexType: MVR_DATA_TYPE_UINT16 for 16-bit indices, MVR_DATA_TYPE_UINT32
    // for 32-bit ones.
    MVRIndexedMesh(unsigned uiLegacyVertexFormat, MVRShaderEffect* pEffect, eMVRDataType eIndexType);
    MVRIndexedMesh(MVRVertexDeclaration* pDeclaration, eMVRDataType eIndexType);
    ~MVRIndexedMesh() override;

    // Upload the indices (growing the index buffer), then the vertices. Fill
    // keeps the previous indices when the CPU mesh has none; LockFill sets the
    // index count to 0 then.
    void Fill(MVRCPUIndexedMesh& cpuMesh);
    void LockFill(MVRCPUIndexedMesh& cpuMesh);
    // Raw vertices as MVRMesh::FillRaw, then uiIndexBytes / size of indexType
    // indices. The index buffer keeps its own index type; no more than its
    // room for that many indices is copied.
    void FillRaw(unsigned char* pVertexBytes, unsigned uiVertexBytes, unsigned char* pIndexBytes,
                 unsigned uiIndexBytes, eMVRDataType indexType);

    // As ProcessVertices, visiting the vertex of each index in index order.
    // Indices naming no vertex of the buffer are skipped.
    void ProcessIndexedVertices(MVRVertexCallback3 pPosition, MVRVertexCallback2 pTexCoord,
                                MVRVertexCallback3 pNormal, MVRVertexCallback3 pTangent);

    unsigned GetIndexCount() const { return m_pIndexBuffer->m_uiIndexCount; }

    void Render() { m_pVertexBuffer->Render(m_pIndexBuffer, m_RenderMode); }
    // Indices uiStart .. uiStart + uiCount - 1 in the mesh's own mode, with the
    // attribute setup of the last draw or Enable.
    void RenderIndexTrianglesRange(unsigned uiStart, unsigned uiCount) {
        m_pVertexBuffer->Render(m_pIndexBuffer, static_cast<int>(uiStart), static_cast<int>(uiCount),
                                m_RenderMode);
    }
    // The same with the attribute pointers moved by uiBaseVertex vertices.
    void RenderIndexTrianglesRange(unsigned uiBaseVertex, unsigned uiStart, unsigned uiCount) {
        m_pVertexBuffer->Render(m_pIndexBuffer, static_cast<int>(uiBaseVertex), static_cast<int>(uiStart),
                                static_cast<int>(uiCount), m_RenderMode);
    }
    // Quads of four vertices and six indices each whose indices count from
    // the start of their part of uiVerticesPerPart vertices (16-bit indices
    // address 65,536 vertices a draw): one draw a part, each with the part's
    // first vertex as base vertex.
    void RenderQuadParts(unsigned uiVerticesPerPart);
    void RenderIndexRange(unsigned uiStart, unsigned uiCount, eMVRRenderMode mode) {
        m_pVertexBuffer->Render(m_pIndexBuffer, static_cast<int>(uiStart), static_cast<int>(uiCount), mode);
    }
    void RenderInstances(MVRMesh& instances, MVRVertexDeclaration& instanceDeclaration, int iInstanceCount) {
        m_pVertexBuffer->RenderInstances(m_pIndexBuffer, m_RenderMode, instances.m_pVertexBuffer,
                                         instanceDeclaration.m_pPlatformDeclaration, iInstanceCount);
    }

    MVRPlatformIndexBuffer* m_pIndexBuffer;   // owned
    eMVRDataType m_IndexType;                 // the type the index buffer was made with

private:
    void GrowIndicesTo(unsigned uiCount);
    size_t IndexBytes(const MVRCPUIndexedMesh& cpuMesh, unsigned uiCount) const;
    // Bytes per index as the index buffer stores them: 2 for 16-bit indices,
    // 4 for every other type.
    unsigned IndexSize() const { return m_IndexType == MVR_DATA_TYPE_UINT16 ? 2u : 4u; }
};
