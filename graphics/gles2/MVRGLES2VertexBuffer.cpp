#include "graphics/gles2/MVRGLES2VertexBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2StateCache.h"
#include "graphics/gles2/MVRGLES2Util.h"

namespace {

// CPU copies of several megabytes are asked for in huge pages where the
// system gives them on request: a fresh copy (a new series' first data) is
// then faulted in a few pages at a time instead of thousands of small ones.
constexpr size_t kHugeCopyBytes = size_t(4) << 20;
constexpr size_t kHugePageBytes = size_t(2) << 20;

// Uninitialised room for a CPU copy; null when it cannot be had.
uint8_t* NewCopy(size_t uiBytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (uiBytes >= kHugeCopyBytes) {
        const size_t uiRounded = (uiBytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        void* p = nullptr;
        if (posix_memalign(&p, kHugePageBytes, uiRounded) != 0) return nullptr;
        madvise(p, uiRounded, MADV_HUGEPAGE);   // advice only: small pages when refused
        return static_cast<uint8_t*>(p);
    }
#endif
    return static_cast<uint8_t*>(std::malloc(uiBytes != 0 ? uiBytes : 1));
}

void FreeCopy(uint8_t* p) { std::free(p); }

// glVertexAttribDivisor and instanced draws are OpenGL ES 3.0 entry points:
// they are used only where the device reported instancing.
bool DeviceHasInstancing() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice && pDevice->m_bInstancingSupported;
}

GLenum Primitive(eMVRRenderMode mode) { return MVRGLES2Util::Lookup(g_GLES2RenderMode, mode); }

// Client-memory pointers and buffer offsets are formed as integers, so that
// an offset into a bound buffer never becomes arithmetic on a null pointer.
const void* AttributePointer(uintptr_t uiStart, uint32_t uiStride, int iBaseVertex, int32_t iOffset) {
    const uintptr_t uiAddress = uiStart + static_cast<uintptr_t>(static_cast<intptr_t>(uiStride) * iBaseVertex) +
                                static_cast<uintptr_t>(static_cast<intptr_t>(iOffset));
    return reinterpret_cast<const void*>(uiAddress);
}

// Binds the index buffer and answers the pointer glDrawElements takes: the
// CPU copy for client-side indices, an offset when a GL buffer holds them.
const void* BindIndices(MVRPlatformIndexBuffer* pIndices, int iStart) {
    MVRGLES2IndexBuffer* pBuffer = static_cast<MVRGLES2IndexBuffer*>(pIndices);
    pBuffer->ReviveOnNewContext();
    MVRGLES2StateCache::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, pBuffer->m_uiBufferName);
    const uintptr_t uiStart = pBuffer->m_uiBufferName != 0
                                  ? 0
                                  : reinterpret_cast<uintptr_t>(pBuffer->m_pShadowIndices);
    return reinterpret_cast<const void*>(uiStart + static_cast<uintptr_t>(static_cast<intptr_t>(iStart) * 2));
}

}  // namespace

// ---------------------------------------------------------------------------
// Declaration

void MVRGLES2VertexDeclaration::Compile(const MVRVertexElementList& elements, MVRPlatformEffect*) {
    for (const MVRVertexElement& element : elements) {
        const uint32_t uiBase = (element.m_Usage >= 0 && element.m_Usage <= MVR_DATA_USAGE_SAMPLE)
                                    ? g_GLES2VertexAttribUsageMap[element.m_Usage]
                                    : static_cast<uint32_t>(MVR_GLES2_NO_ATTRIBUTE);
        const int32_t iIndex = element.m_iUsageIndex & 0x7FFFFFFF;
        const int32_t iLocation = iIndex + static_cast<int32_t>(uiBase);
        if (iLocation > 15) MVRPrintln("This can never happen");
        MVRGLES2VertexAttribute attribute;
        attribute.m_iLocation = iLocation;
        attribute.m_iComponents = element.m_iComponents;
        attribute.m_uiType = MVRGLES2Util::Lookup(g_MalvornToGLES2DataType, element.m_DataType);
        attribute.m_bNormalised = element.m_DataType == MVR_DATA_TYPE_UBYTE;
        attribute.m_iOffset = element.m_iOffset;
        attribute.m_bPerInstance = (element.m_iUsageIndex & MVR_VERTEX_ELEMENT_PER_INSTANCE) != 0;
        m_Attributes.push_back(attribute);
    }
}

// ---------------------------------------------------------------------------
// Vertex buffer

MVRGLES2VertexBuffer::MVRGLES2VertexBuffer(MVRPlatformVertexDeclaration* pDeclaration, int iStride)
    : m_uiStride(static_cast<uint32_t>(std::max(iStride, 0))),
      m_pShadowData(nullptr),
      m_uiBufferName(0),
      m_LockMode(MVR_LOCK_WRITE),
      m_iStoreBytes(0),
      m_StoreUsage(0) {
    if (pDeclaration) m_Attributes = static_cast<const MVRGLES2VertexDeclaration*>(pDeclaration)->m_Attributes;
}

unsigned MVRGLES2CurrentDevice() { return MVRGraphicsSubSystem::CurrentGeneration(); }

MVRGLES2VertexBuffer::~MVRGLES2VertexBuffer() {
    FreeCopy(m_pShadowData);
    m_pShadowData = nullptr;
    if (m_uiDevice == MVRGLES2CurrentDevice()) MVRGLES2StateCache::DeleteBuffer(m_uiBufferName);
    m_uiBufferName = 0;
}

bool MVRGLES2VertexBuffer::ForgetStaleBuffer() {
    const unsigned uiContext = MVRGLES2CurrentContext();
    if (uiContext == m_uiContext || uiContext == 0) return false;
    const bool bHadBuffer = m_uiBufferName != 0;
    m_uiBufferName = 0;
    m_iStoreBytes = 0;
    m_StoreUsage = 0;
    m_uiContext = uiContext;
    m_uiDevice = MVRGLES2CurrentDevice();
    return bHadBuffer;
}

void MVRGLES2VertexBuffer::ReviveOnNewContext() {
    if (!ForgetStaleBuffer() || !m_pShadowData) return;
    glGenBuffers(1, &m_uiBufferName);
    if (m_uiBufferName == 0) return;
    MVRGLES2StateCache::BindBuffer(GL_ARRAY_BUFFER, m_uiBufferName);
    const uint32_t uiVertices = std::min(m_uiVertexCount, m_uiCapacity);
    Upload(m_pShadowData, static_cast<GLsizeiptr>(uiVertices) * m_uiStride, GL_DYNAMIC_DRAW);
}

void MVRGLES2VertexBuffer::SetupAttributes(int iBaseVertex) {
    ReviveOnNewContext();
    MVRGLES2StateCache::BindBuffer(GL_ARRAY_BUFFER, m_uiBufferName);
    const bool bDivisors = DeviceHasInstancing();
    const uintptr_t uiStart = m_uiBufferName != 0 ? 0 : reinterpret_cast<uintptr_t>(m_pShadowData);
    const GLsizei stride = static_cast<GLsizei>(m_uiStride);
    for (const MVRGLES2VertexAttribute& a : m_Attributes) {
        const GLuint location = static_cast<GLuint>(a.m_iLocation);
        MVRGLES2StateCache::EnableVertexAttribArray(location);
        MVRGLES2StateCache::VertexAttribPointer(location, a.m_iComponents, a.m_uiType,
                                                a.m_bNormalised ? GL_TRUE : GL_FALSE, stride,
                                                AttributePointer(uiStart, m_uiStride, iBaseVertex, a.m_iOffset));
        if (bDivisors) MVRGLES2StateCache::VertexAttribDivisor(location, 0);
    }
}

void MVRGLES2VertexBuffer::Render(eMVRRenderMode mode) {
    SetupAttributes(0);
    glDrawArrays(Primitive(mode), 0, static_cast<GLsizei>(m_uiVertexCount));
}

void MVRGLES2VertexBuffer::RenderRange(eMVRRenderMode mode, int iFirst, int iCount) {
    SetupAttributes(0);
    glDrawArrays(Primitive(mode), iFirst, iCount);
}

void MVRGLES2VertexBuffer::Render(MVRPlatformIndexBuffer* pIndices, eMVRRenderMode mode) {
    SetupAttributes(0);
    const void* pIndexData = BindIndices(pIndices, 0);
    glDrawElements(Primitive(mode), static_cast<GLsizei>(pIndices->m_uiIndexCount), GL_UNSIGNED_SHORT, pIndexData);
}

void MVRGLES2VertexBuffer::Render(MVRPlatformIndexBuffer* pIndices, int iStart, int iCount,
                                  eMVRRenderMode mode) {
    const void* pIndexData = BindIndices(pIndices, iStart);
    glDrawElements(Primitive(mode), iCount, GL_UNSIGNED_SHORT, pIndexData);
}

void MVRGLES2VertexBuffer::Render(MVRPlatformIndexBuffer* pIndices, int iBaseVertex, int iStart,
                                  int iCount, eMVRRenderMode mode) {
    SetupAttributes(iBaseVertex);
    const void* pIndexData = BindIndices(pIndices, iStart);
    glDrawElements(Primitive(mode), iCount, GL_UNSIGNED_SHORT, pIndexData);
}

void MVRGLES2VertexBuffer::RenderFan(int, int) {}

void MVRGLES2VertexBuffer::RenderTriangles(int, int) {}

void MVRGLES2VertexBuffer::RenderStrip(int, int) {}

void MVRGLES2VertexBuffer::RenderInstances(MVRPlatformIndexBuffer* pIndices, eMVRRenderMode mode,
                                           MVRPlatformVertexBuffer* pInstances,
                                           MVRPlatformVertexDeclaration* pInstanceDeclaration,
                                           int iInstanceCount) {
    MVRGLES2VertexBuffer* pInstanceBuffer = static_cast<MVRGLES2VertexBuffer*>(pInstances);
    ReviveOnNewContext();
    if (pInstanceBuffer) pInstanceBuffer->ReviveOnNewContext();
    // Both sets of attributes are offsets into GL buffers: without both
    // buffers there is nothing to draw from.
    if (!DeviceHasInstancing() || !pInstanceBuffer || !pInstanceDeclaration || m_uiBufferName == 0 ||
        pInstanceBuffer->m_uiBufferName == 0)
        return;
    for (const MVRGLES2VertexAttribute& a :
         static_cast<MVRGLES2VertexDeclaration*>(pInstanceDeclaration)->m_Attributes) {
        const GLuint location = static_cast<GLuint>(a.m_iLocation);
        const MVRGLES2VertexBuffer* pSource = a.m_bPerInstance ? pInstanceBuffer : this;
        MVRGLES2StateCache::BindBuffer(GL_ARRAY_BUFFER, pSource->m_uiBufferName);
        MVRGLES2StateCache::EnableVertexAttribArray(location);
        MVRGLES2StateCache::VertexAttribPointer(location, a.m_iComponents, a.m_uiType,
                                                a.m_bNormalised ? GL_TRUE : GL_FALSE,
                                                static_cast<GLsizei>(pSource->m_uiStride),
                                                AttributePointer(0, 0, 0, a.m_iOffset));
        MVRGLES2StateCache::VertexAttribDivisor(location, a.m_bPerInstance ? 1 : 0);
    }
    const void* pIndexData = BindIndices(pIndices, 0);
    glDrawElementsInstanced(Primitive(mode), static_cast<GLsizei>(pIndices->m_uiIndexCount), GL_UNSIGNED_SHORT, pIndexData,
                            iInstanceCount);
}

void MVRGLES2VertexBuffer::RenderInstances(eMVRRenderMode, MVRPlatformVertexBuffer*,
                                           MVRPlatformVertexDeclaration*, int) {}

void MVRGLES2VertexBuffer::SetAsSource() { SetupAttributes(0); }

void* MVRGLES2VertexBuffer::Lock(eMVRLockMode mode) {
    m_LockMode = mode;
    return m_pShadowData;
}

void MVRGLES2VertexBuffer::Upload(const void* pData, GLsizeiptr iBytes, GLenum usage) {
    // Replacing the whole store in place spares the driver allocating (and
    // the system faulting in) a fresh one at every upload; what the buffer
    // holds afterwards is the same either way.
    if (pData != nullptr && iBytes > 0 && iBytes == m_iStoreBytes && usage == m_StoreUsage) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, iBytes, pData);
        return;
    }
    glBufferData(GL_ARRAY_BUFFER, iBytes, pData, usage);
    m_iStoreBytes = iBytes;
    m_StoreUsage = usage;
}

void MVRGLES2VertexBuffer::Unlock() {
    if (m_LockMode == MVR_LOCK_READ_ONLY) return;
    ForgetStaleBuffer();
    if (m_uiBufferName == 0) {
        glGenBuffers(1, &m_uiBufferName);
        if (m_uiBufferName == 0) return;
        m_iStoreBytes = 0;
        m_StoreUsage = 0;
    }
    // Never more than the CPU copy holds.
    const uint32_t uiVertices = std::min(m_uiVertexCount, m_pShadowData ? m_uiCapacity : 0u);
    MVRGLES2StateCache::BindBuffer(GL_ARRAY_BUFFER, m_uiBufferName);
    Upload(m_pShadowData, static_cast<GLsizeiptr>(uiVertices) * m_uiStride, GL_DYNAMIC_DRAW);
    MVRGLES2StateCache::BindBuffer(GL_ARRAY_BUFFER, 0);
}

void MVRGLES2VertexBuffer::Reserve(int iMoreVertices) {
    FreeCopy(m_pShadowData);
    m_pShadowData = nullptr;
    m_uiCapacity = static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(m_uiCapacity) + iMoreVertices));
    const size_t uiBytes = static_cast<size_t>(m_uiCapacity) * m_uiStride;
    m_pShadowData = NewCopy(uiBytes);
    if (m_pShadowData == nullptr) throw std::bad_alloc();
    std::memset(m_pShadowData, 0, uiBytes);
}

void MVRGLES2VertexBuffer::CreateOnVRAM(void* pData, int iBytes) {
    // A buffer that already has a GL buffer keeps it and gets the bytes
    // (into its store when the size is unchanged): deleting it and making
    // another would have the driver allocate, fault in and clear a fresh
    // store on every upload. Only the name differs from making a new one,
    // and nothing reads the name but the draws.
    ForgetStaleBuffer();
    if (m_uiBufferName == 0) {
        glGenBuffers(1, &m_uiBufferName);
        m_iStoreBytes = 0;
        m_StoreUsage = 0;
    }
    MVRGLES2StateCache::BindBuffer(GL_ARRAY_BUFFER, m_uiBufferName);
    Upload(pData, std::max(iBytes, 0), GL_STATIC_DRAW);
    MVRGLES2StateCache::BindBuffer(GL_ARRAY_BUFFER, 0);
    // The CPU copy keeps what fits into the room reserved for it. (Vertices
    // written into the CPU copy itself are uploaded by Commit, not here.)
    if (pData && m_pShadowData && iBytes > 0) {
        const size_t uiRoom = static_cast<size_t>(m_uiCapacity) * m_uiStride;
        std::memcpy(m_pShadowData, pData, std::min(uiRoom, static_cast<size_t>(iBytes)));
    }
}

void* MVRGLES2VertexBuffer::BeginWrite(uint32_t uiVertices) {
    m_LockMode = MVR_LOCK_WRITE;
    if (uiVertices <= m_uiCapacity && (m_pShadowData != nullptr || uiVertices == 0)) return m_pShadowData;
    // A GL buffer on the 32-bit target holds at most INT32_MAX bytes.
    const uint64_t uiBytes = static_cast<uint64_t>(uiVertices) * m_uiStride;
    uint8_t* pGrown = uiBytes <= INT32_MAX ? NewCopy(static_cast<size_t>(uiBytes)) : nullptr;
    if (pGrown == nullptr) {
        MVRFatalError("MVRGLES2VertexBuffer::BeginWrite : no room for %u vertices of %u bytes", uiVertices,
                      m_uiStride);
        return nullptr;
    }
    FreeCopy(m_pShadowData);
    m_pShadowData = pGrown;
    m_uiCapacity = uiVertices;
    return m_pShadowData;
}

void MVRGLES2VertexBuffer::Commit(uint32_t uiVertices) {
    m_uiVertexCount = std::min(uiVertices, m_uiCapacity);
    m_LockMode = MVR_LOCK_WRITE;
    Unlock();
}

void MVRGLES2VertexBuffer::CreateAsStreamOutput(int iBytes) {
    Reserve(m_uiStride != 0 ? iBytes / static_cast<int>(m_uiStride) : 0);
    ForgetStaleBuffer();
    MVRGLES2StateCache::DeleteBuffer(m_uiBufferName);
    m_uiBufferName = 0;
    m_iStoreBytes = 0;
    m_StoreUsage = 0;
}

// ---------------------------------------------------------------------------
// Index buffer

MVRGLES2IndexBuffer::MVRGLES2IndexBuffer(eMVRDataType indexType)
    : m_IndexType(indexType), m_pShadowIndices(nullptr), m_uiShadowCapacity(0), m_uiBufferName(0) {}

MVRGLES2IndexBuffer::~MVRGLES2IndexBuffer() {
    delete[] m_pShadowIndices;
    m_pShadowIndices = nullptr;
    if (m_uiDevice == MVRGLES2CurrentDevice()) MVRGLES2StateCache::DeleteBuffer(m_uiBufferName);
    m_uiBufferName = 0;
}

void* MVRGLES2IndexBuffer::Lock(eMVRLockMode) {
    const uint32_t uiCapacity = m_uiCapacity;
    // A capacity set by CreateOnVRAM after the first lock gets a CPU copy of
    // that size too, so that the caller never writes past it.
    if (!m_pShadowIndices || m_uiShadowCapacity < uiCapacity) {
        uint8_t* pIndices = new uint8_t[static_cast<size_t>(uiCapacity) * IndexSize()]();
        if (m_pShadowIndices)
            std::memcpy(pIndices, m_pShadowIndices, static_cast<size_t>(m_uiShadowCapacity) * IndexSize());
        delete[] m_pShadowIndices;
        m_pShadowIndices = pIndices;
        m_uiShadowCapacity = uiCapacity;
    }
    return m_pShadowIndices;
}

void MVRGLES2IndexBuffer::Unlock() {}

void MVRGLES2IndexBuffer::Reserve(int iMoreIndices) {
    const uint32_t uiNewCapacity =
        static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(m_uiCapacity) + iMoreIndices));
    if (m_pShadowIndices) {
        uint8_t* pIndices = new uint8_t[static_cast<size_t>(uiNewCapacity) * IndexSize()]();
        const uint32_t uiKeep = std::min<uint32_t>({m_uiIndexCount, m_uiShadowCapacity, uiNewCapacity});
        std::memcpy(pIndices, m_pShadowIndices, static_cast<size_t>(uiKeep) * IndexSize());
        delete[] m_pShadowIndices;
        m_pShadowIndices = pIndices;
        m_uiShadowCapacity = uiNewCapacity;
    }
    m_uiCapacity = uiNewCapacity;
}

void MVRGLES2IndexBuffer::ReviveOnNewContext() {
    const unsigned uiContext = MVRGLES2CurrentContext();
    if (uiContext == m_uiContext || uiContext == 0) return;
    // The indices are drawn from the CPU copy from now on (CreateOnVRAM
    // keeps none of the bytes it uploads).
    m_uiBufferName = 0;
    m_uiContext = uiContext;
    m_uiDevice = MVRGLES2CurrentDevice();
}

void MVRGLES2IndexBuffer::CreateOnVRAM(void* pData, int iBytes) {
    ReviveOnNewContext();
    if (m_uiBufferName == 0) glGenBuffers(1, &m_uiBufferName);
    MVRGLES2StateCache::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiBufferName);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, std::max(iBytes, 0), pData, GL_STATIC_DRAW);
    MVRGLES2StateCache::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_uiCapacity = static_cast<uint32_t>(std::max(iBytes, 0) / 2);
}
