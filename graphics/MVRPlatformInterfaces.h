#pragma once

#include <cstdint>

#include "graphics/MVRTextureInfo.h"
#include "graphics/MVRVertexDeclaration.h"

// The abstract backend ("platform") objects that the graphics factory creates.
// Engine-side handles own them and delete them through their virtual
// destructors; nothing outside the backend sees a GL name. The order of the
// virtual functions is the order of their slots.

class MVRPlatformEffect;
class MVRPlatformIndexBuffer;
class MVRPlatformSamplerState;

enum eMVRLockMode : int {
    MVR_LOCK_READ_ONLY = 1,   // an unlock uploads nothing
    MVR_LOCK_WRITE = 2,
};

// Primitive types of draw calls.
enum eMVRRenderMode : int {
    MVR_RENDER_MODE_TRIANGLE_LIST = 1,
    MVR_RENDER_MODE_TRIANGLE_FAN = 2,
    MVR_RENDER_MODE_TRIANGLE_STRIP = 3,
    MVR_RENDER_MODE_LINE_STRIP = 4,
    MVR_RENDER_MODE_LINE_LIST = 5,
    MVR_RENDER_MODE_POINT_LIST = 6,
};

enum MVRShaderType : int {
    MVR_SHADER_TYPE_VERTEX = 1,
    MVR_SHADER_TYPE_FRAGMENT = 2,
};

// Kinds of constant buffers; the shader-constant registry asks for kind 4.
enum eMVRConstantBufferType : int {
    MVR_CONSTANT_BUFFER_TYPE_4 = 4,
};

class MVRPlatformShader {
public:
    explicit MVRPlatformShader(MVRShaderType type) : m_Type(type) {}
    virtual ~MVRPlatformShader() {}
    virtual void RefreshConstant(int /*iEntryIndex*/) {}
    virtual void SetConstants() {}

    MVRShaderType m_Type;
};

class MVRPlatformTexture {
public:
    // Every platform texture is listed while it lives, so that a sampler
    // that goes can be taken from the textures drawn with it.
    MVRPlatformTexture();
    virtual void FillPixelData(unsigned uiWidth, unsigned uiHeight, eMVRTextureFormat format,
                               void* pData) = 0;
    virtual void ReadPixels(int iX, int iY, int iWidth, int iHeight, eMVRTextureFormat format,
                            void* pDestination) = 0;
    virtual void CopyToTexture(MVRPlatformTexture* pTarget) = 0;
    // Whether the texture belongs to the GL context the device that runs
    // now draws on (false for one made on a context that is gone).
    virtual bool IsOnCurrentContext() const { return true; }
    virtual ~MVRPlatformTexture();

    // Every live platform texture drawn with the sampler falls back to its
    // default sampling (no sampler): the sampler is being deleted.
    static void ForgetSamplerState(const MVRPlatformSamplerState* pSampler);

    MVRTextureInfo m_Info;
    MVRPlatformSamplerState* m_pSamplerState;  // not owned; null when none
    mutable bool m_bLostContextLogged = false; // the line of MVRTexture::IsUsableOnCurrentContext
};

class MVRPlatformVertexDeclaration {
public:
    virtual void Compile(const MVRVertexElementList& elements, MVRPlatformEffect* pEffect) = 0;
    virtual ~MVRPlatformVertexDeclaration() {}
};

class MVRPlatformVertexBuffer {
public:
    MVRPlatformVertexBuffer() : m_uiVertexCount(0), m_uiCapacity(0) {}
    virtual void Render(eMVRRenderMode mode) = 0;
    virtual void RenderRange(eMVRRenderMode mode, int iFirst, int iCount) = 0;
    virtual void Render(MVRPlatformIndexBuffer* pIndices, eMVRRenderMode mode) = 0;
    virtual void Render(MVRPlatformIndexBuffer* pIndices, int iStart, int iCount,
                        eMVRRenderMode mode) = 0;
    virtual void Render(MVRPlatformIndexBuffer* pIndices, int iBaseVertex, int iStart, int iCount,
                        eMVRRenderMode mode) = 0;
    virtual void RenderFan(int iFirst, int iCount) = 0;
    virtual void RenderTriangles(int iFirst, int iCount) = 0;
    virtual void RenderStrip(int iFirst, int iCount) = 0;
    virtual void RenderInstances(MVRPlatformIndexBuffer* pIndices, eMVRRenderMode mode,
                                 MVRPlatformVertexBuffer* pInstances,
                                 MVRPlatformVertexDeclaration* pInstanceDeclaration,
                                 int iInstanceCount) = 0;
    virtual void RenderInstances(eMVRRenderMode mode, MVRPlatformVertexBuffer* pInstances,
                                 MVRPlatformVertexDeclaration* pInstanceDeclaration,
                                 int iInstanceCount) = 0;
    virtual void SetAsSource() = 0;
    virtual void* Lock(eMVRLockMode mode) = 0;
    virtual void Unlock() = 0;
    virtual void Reserve(int iMoreVertices) = 0;
    virtual void CreateOnVRAM(void* pData, int iBytes) = 0;
    virtual void CreateAsStreamOutput(int iBytes) = 0;
    // Lends a writer the buffer's CPU copy with room for uiVertices vertices,
    // so that vertices are written once, in place: grows the copy when it is
    // smaller (what it held is not kept then) and answers its first byte, or
    // null when that room cannot be made. The writer fills it and calls
    // Commit; nothing else may write the copy in between.
    virtual void* BeginWrite(uint32_t uiVertices) {
        if (uiVertices > m_uiCapacity) Reserve(static_cast<int>(uiVertices - m_uiCapacity));
        return uiVertices <= m_uiCapacity ? Lock(MVR_LOCK_WRITE) : nullptr;
    }
    // Ends a write: the first uiVertices vertices (never more than the copy
    // holds) become the buffer's vertices and go to the GPU.
    virtual void Commit(uint32_t uiVertices) {
        m_uiVertexCount = uiVertices < m_uiCapacity ? uiVertices : m_uiCapacity;
        Lock(MVR_LOCK_WRITE);
        Unlock();
    }
    virtual ~MVRPlatformVertexBuffer() {}

    uint32_t m_uiVertexCount;   // vertices to draw; the GPU meshes write it
    uint32_t m_uiCapacity;      // vertices the CPU copy has room for
};

class MVRPlatformIndexBuffer {
public:
    MVRPlatformIndexBuffer() : m_uiIndexCount(0), m_uiCapacity(0) {}
    virtual ~MVRPlatformIndexBuffer() {}
    virtual void* Lock(eMVRLockMode mode) = 0;
    virtual void Unlock() = 0;
    virtual void Reserve(int iMoreIndices) = 0;
    virtual void CreateOnVRAM(void* pData, int iBytes) = 0;

    uint32_t m_uiIndexCount;   // indices to draw; the GPU meshes write it
    uint32_t m_uiCapacity;     // indices reserved
};

class MVRPlatformRasterizerState {
public:
    virtual ~MVRPlatformRasterizerState() {}
};

class MVRPlatformDepthStencilState {
public:
    virtual ~MVRPlatformDepthStencilState() {}
};

class MVRPlatformBlendState {
public:
    virtual ~MVRPlatformBlendState() {}
};

class MVRPlatformSamplerState {
public:
    virtual ~MVRPlatformSamplerState() {}
};

class MVRPlatformConstantBuffer {
public:
    virtual ~MVRPlatformConstantBuffer() {}
};

// Describes a swap chain: width, height and colour format, then the words
// passed on to target creation (the fifth and sixth: sample count and quality).
struct MVRSwapChainDescriptor {
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    eMVRTextureFormat m_Format = MVR_TEXTURE_FORMAT_UNKNOWN;
    int32_t m_iBufferCount = 0;
    int32_t m_iSampleCount = 0;
    int32_t m_iSampleQuality = 0;
};

// A swap chain made by a backend that owns its window surface. It records the
// descriptor it was made from (so its size).
class MVRPlatformSwapChain {
public:
    explicit MVRPlatformSwapChain(const MVRSwapChainDescriptor& descriptor)
        : m_Descriptor(descriptor) {}
    virtual ~MVRPlatformSwapChain() {}

    MVRSwapChainDescriptor m_Descriptor;
};
