#pragma once

#include <cstdint>
#include <vector>

#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Context.h"

// One vertex attribute of a compiled layout.
struct MVRGLES2VertexAttribute {
    int32_t m_iLocation;     // fixed attribute location (0-15; above for elements without one)
    int32_t m_iComponents;
    uint32_t m_uiType;       // GL component type
    bool m_bNormalised;      // unsigned bytes are read as 0..1
    int32_t m_iOffset;       // in the vertex (or instance) record
    bool m_bPerInstance;
};

// An engine vertex layout turned into attribute records at the fixed
// locations that every program binds its attribute names to.
class MVRGLES2VertexDeclaration : public MVRPlatformVertexDeclaration {
public:
    // Appends one record per element; the effect is not consulted.
    void Compile(const MVRVertexElementList& elements, MVRPlatformEffect* pEffect) override;

    std::vector<MVRGLES2VertexAttribute> m_Attributes;
};

class MVRGLES2IndexBuffer;

// Vertices in a CPU copy and, once uploaded, in a GL buffer; issues the draw
// calls of the engine. Indices are always drawn as 16-bit.
class MVRGLES2VertexBuffer : public MVRPlatformVertexBuffer {
public:
    MVRGLES2VertexBuffer(MVRPlatformVertexDeclaration* pDeclaration, int iStride);
    ~MVRGLES2VertexBuffer() override;

    MVRGLES2VertexBuffer(const MVRGLES2VertexBuffer&) = delete;
    MVRGLES2VertexBuffer& operator=(const MVRGLES2VertexBuffer&) = delete;

    void Render(eMVRRenderMode mode) override;
    void RenderRange(eMVRRenderMode mode, int iFirst, int iCount) override;
    void Render(MVRPlatformIndexBuffer* pIndices, eMVRRenderMode mode) override;
    // Uses the attribute setup of the last SetAsSource or draw.
    void Render(MVRPlatformIndexBuffer* pIndices, int iStart, int iCount, eMVRRenderMode mode) override;
    void Render(MVRPlatformIndexBuffer* pIndices, int iBaseVertex, int iStart, int iCount,
                eMVRRenderMode mode) override;
    void RenderFan(int iFirst, int iCount) override;
    void RenderTriangles(int iFirst, int iCount) override;
    void RenderStrip(int iFirst, int iCount) override;
    // Needs GL buffers in both vertex buffers and a device with instancing;
    // draws nothing otherwise.
    void RenderInstances(MVRPlatformIndexBuffer* pIndices, eMVRRenderMode mode,
                         MVRPlatformVertexBuffer* pInstances,
                         MVRPlatformVertexDeclaration* pInstanceDeclaration,
                         int iInstanceCount) override;
    void RenderInstances(eMVRRenderMode mode, MVRPlatformVertexBuffer* pInstances,
                         MVRPlatformVertexDeclaration* pInstanceDeclaration,
                         int iInstanceCount) override;
    void SetAsSource() override;
    void* Lock(eMVRLockMode mode) override;
    void Unlock() override;
    // Discards the CPU copy and makes room for that many more vertices.
    void Reserve(int iMoreVertices) override;
    // Uploads the bytes into a static GL buffer and copies them into the CPU
    // copy (as far as it has room). The bytes are the caller's, never the CPU
    // copy itself: vertices written there go up through BeginWrite/Commit.
    void CreateOnVRAM(void* pData, int iBytes) override;
    void CreateAsStreamOutput(int iBytes) override;
    // Grows the CPU copy without clearing it; a copy that cannot be made (or
    // of more than INT32_MAX bytes) is logged and answered with null, and the
    // buffer keeps what it had.
    void* BeginWrite(uint32_t uiVertices) override;
    // Uploads the vertices written into a GL buffer (made when there is none),
    // into its present store when the size is unchanged.
    void Commit(uint32_t uiVertices) override;

    uint32_t m_uiStride;
    // The layout of the declaration the buffer was made with, held by value:
    // the declaration's owner may free it (a shut-down does) while the
    // buffer lives on in a mesh that Java keeps.
    std::vector<MVRGLES2VertexAttribute> m_Attributes;
    uint8_t* m_pShadowData;                         // owned (malloc, huge pages for large copies)
    GLuint m_uiBufferName;                          // 0 until a GL buffer exists
    eMVRLockMode m_LockMode;

private:
    void SetupAttributes(int iBaseVertex);
    // A GL buffer of a context that is gone is forgotten (never deleted: its
    // name may be another buffer's now) and made again from the CPU copy.
    void ReviveOnNewContext();
    // The first step of it: forgets a name of a context that is gone; true
    // when there was one.
    bool ForgetStaleBuffer();
    // Gives the bound GL buffer these bytes: into its present store when it
    // has that size and usage, else a new store.
    void Upload(const void* pData, GLsizeiptr iBytes, GLenum usage);

    GLsizeiptr m_iStoreBytes;  // size of the GL buffer's store
    GLenum m_StoreUsage;       // its usage; 0 without a store
    unsigned m_uiDevice = MVRGLES2CurrentDevice();   // the device whose context the name belongs to
    unsigned m_uiContext = MVRGLES2CurrentContext(); // the generation of that context
};

// Indices in a CPU copy (drawn from client memory) or in a GL buffer.
class MVRGLES2IndexBuffer : public MVRPlatformIndexBuffer {
public:
    explicit MVRGLES2IndexBuffer(eMVRDataType indexType);
    ~MVRGLES2IndexBuffer() override;

    MVRGLES2IndexBuffer(const MVRGLES2IndexBuffer&) = delete;
    MVRGLES2IndexBuffer& operator=(const MVRGLES2IndexBuffer&) = delete;

    // The CPU copy, made (capacity indices) on the first call; the mode is ignored.
    void* Lock(eMVRLockMode mode) override;
    void Unlock() override;
    // Grows the capacity, keeping the first m_uiIndexCount indices of the CPU copy.
    void Reserve(int iMoreIndices) override;
    // Uploads the bytes to a static GL buffer (made when there is none);
    // the capacity becomes bytes / 2.
    void CreateOnVRAM(void* pData, int iBytes) override;

    uint32_t IndexSize() const { return m_IndexType == MVR_DATA_TYPE_UINT16 ? 2u : 4u; }

    eMVRDataType m_IndexType;       // 2: 16-bit indices, anything else 32-bit
    uint8_t* m_pShadowIndices;      // owned; null until the first Lock
    uint32_t m_uiShadowCapacity;    // indices the CPU copy has room for
    GLuint m_uiBufferName;          // 0 unless CreateOnVRAM made one
    unsigned m_uiDevice = MVRGLES2CurrentDevice();   // the device whose context the name belongs to
    unsigned m_uiContext = MVRGLES2CurrentContext(); // the generation of that context

    // As the vertex buffer's: a GL buffer of a context that is gone is
    // forgotten and made again from the CPU copy (client memory without one).
    void ReviveOnNewContext();
};
