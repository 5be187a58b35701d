#pragma once

#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/gles2/MVRGLES2Texture.h"

// The OpenGL ES state objects: each holds a copy of what it was made from,
// which the device reads when it applies the state (and the effects, for
// samplers, when they bind textures).
class MVRGLES2RasterizerState : public MVRPlatformRasterizerState {
public:
    explicit MVRGLES2RasterizerState(const MVRRasterizerDescriptor& descriptor)
        : m_Descriptor(descriptor) {}
    MVRRasterizerDescriptor m_Descriptor;
};

class MVRGLES2DepthStencilState : public MVRPlatformDepthStencilState {
public:
    explicit MVRGLES2DepthStencilState(const MVRDepthStencilDescriptor& descriptor)
        : m_Descriptor(descriptor) {}
    MVRDepthStencilDescriptor m_Descriptor;
};

// Holds render target 0 of the blend descriptor only.
class MVRGLES2BlendState : public MVRPlatformBlendState {
public:
    explicit MVRGLES2BlendState(const MVRBlendDescriptor& descriptor) { m_Descriptor.Fill(descriptor); }
    MVRSimpleBlendDescriptor m_Descriptor;
};

class MVRGLES2SamplerState : public MVRPlatformSamplerState {
public:
    explicit MVRGLES2SamplerState(const MVRSamplerDescriptor& descriptor) : m_Descriptor(descriptor) {}
    MVRSamplerDescriptor m_Descriptor;
};

// The OpenGL ES graphics factory. Its construction fills the GL lookup
// tables; it owns the backend's texture loader.
class MVRGLES2GraphicsFactory : public MVRGraphicsFactory {
public:
    MVRGLES2GraphicsFactory();
    ~MVRGLES2GraphicsFactory() override;

    MVRPlatformVertexBuffer* CreateVertexBuffer(MVRPlatformVertexDeclaration* pDeclaration,
                                                int iStride) override;
    MVRPlatformIndexBuffer* CreateIndexBuffer(eMVRDataType indexType) override;
    MVRPlatformTexture* CreateInternalTexture(int iWidth, int iHeight, int iMipCount,
                                              eMVRTextureFormat format, void* pData,
                                              bool bFlag) override;
    MVRPlatformTexture* CreateInternalColorTarget(int iWidth, int iHeight, eMVRTextureFormat format,
                                                  int iSampleCount) override;
    MVRPlatformTexture* CreateInternalDepthStencilTarget(int iWidth, int iHeight,
                                                         eMVRTextureFormat format, int iSampleCount,
                                                         int iSampleQuality, int iArg,
                                                         bool bFlag) override;
    MVRPlatformEffect* CreatePlatformEffect() override;
    MVRPlatformVertexDeclaration* CreateDeclaration(const MVRVertexElementList& elements,
                                                    MVRShaderEffect* pEffect) override;
    using MVRGraphicsFactory::CreateDeclaration;
    MVRPlatformRasterizerState* CreateInternalRasterizerState(
        const MVRRasterizerDescriptor& descriptor) override;
    MVRPlatformDepthStencilState* CreateInternalDepthStencilState(
        const MVRDepthStencilDescriptor& descriptor) override;
    MVRPlatformBlendState* CreateInternalBlendState(const MVRBlendDescriptor& descriptor) override;
    MVRPlatformSamplerState* CreateInternalSamplerState(const MVRSamplerDescriptor& descriptor) override;
    // Null: OpenGL ES has no constant buffers here.
    MVRPlatformConstantBuffer* CreateConstantBuffer(int iBytes, eMVRConstantBufferType type) override;
    MVRTextureLoader* GetTextureLoader() override;
    // Null: the application owns the surface.
    MVRPlatformSwapChain* CreateSwapChain(const MVRSwapChainDescriptor& descriptor) override;

    MVRGLES2TextureLoader m_TextureLoader;
};
