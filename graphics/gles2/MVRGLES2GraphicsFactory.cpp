/*
 * Makes the OpenGL ES objects behind the engine's platform interfaces. Each create call returns a
 * new object that the factory does not keep, so its lifetime is the caller's matter; the texture
 * loader is the exception, being part of the factory. The constructor fills the lookup tables that
 * the device and the effects later use to turn engine values into GL ones, so a factory must exist
 * before any state is applied.
 */
#include "graphics/gles2/MVRGLES2GraphicsFactory.h"

#include "graphics/gles2/MVRGLES2Effect.h"
#include "graphics/gles2/MVRGLES2Util.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"

MVRGLES2GraphicsFactory::MVRGLES2GraphicsFactory() {
    MVRGLES2Util::CreateGLES2DeclUsageMapAndRenderModes();
}

MVRGLES2GraphicsFactory::~MVRGLES2GraphicsFactory() {}

MVRPlatformVertexBuffer* MVRGLES2GraphicsFactory::CreateVertexBuffer(
    MVRPlatformVertexDeclaration* pDeclaration, int iStride) {
    return new MVRGLES2VertexBuffer(pDeclaration, iStride);
}

MVRPlatformIndexBuffer* MVRGLES2GraphicsFactory::CreateIndexBuffer(eMVRDataType indexType) {
    return new MVRGLES2IndexBuffer(indexType);
}

// The effect has no program until its Init succeeds.
MVRPlatformEffect* MVRGLES2GraphicsFactory::CreatePlatformEffect() { return new MVRGLES2Effect(); }

MVRPlatformVertexDeclaration* MVRGLES2GraphicsFactory::CreateDeclaration(
    const MVRVertexElementList& elements, MVRShaderEffect*) {
    MVRGLES2VertexDeclaration* pDeclaration = new MVRGLES2VertexDeclaration();
    // The effect is not passed on; attribute locations are the same in every program, whichever
    // effect draws.
    pDeclaration->Compile(elements, nullptr);
    return pDeclaration;
}

MVRPlatformRasterizerState* MVRGLES2GraphicsFactory::CreateInternalRasterizerState(
    const MVRRasterizerDescriptor& descriptor) {
    return new MVRGLES2RasterizerState(descriptor);
}

MVRPlatformDepthStencilState* MVRGLES2GraphicsFactory::CreateInternalDepthStencilState(
    const MVRDepthStencilDescriptor& descriptor) {
    return new MVRGLES2DepthStencilState(descriptor);
}

MVRPlatformBlendState* MVRGLES2GraphicsFactory::CreateInternalBlendState(
    const MVRBlendDescriptor& descriptor) {
    return new MVRGLES2BlendState(descriptor);
}

MVRPlatformSamplerState* MVRGLES2GraphicsFactory::CreateInternalSamplerState(
    const MVRSamplerDescriptor& descriptor) {
    return new MVRGLES2SamplerState(descriptor);
}

// Callers must expect null, in line with the device's m_bConstantBuffersSupported being false.
MVRPlatformConstantBuffer* MVRGLES2GraphicsFactory::CreateConstantBuffer(int, eMVRConstantBufferType) {
    return nullptr;
}

// The pointer is good only as long as the factory lives and must not be deleted.
MVRTextureLoader* MVRGLES2GraphicsFactory::GetTextureLoader() { return &m_TextureLoader; }

MVRPlatformSwapChain* MVRGLES2GraphicsFactory::CreateSwapChain(const MVRSwapChainDescriptor&) {
    return nullptr;
}
