#pragma once

#include "foundation/MVRSingleton.h"
#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/MVRVertexDeclaration.h"

class MVRPlatformEffect;
class MVRShaderEffect;
class MVRTextureLoader;
struct MVRRasterizerDescriptor;
struct MVRDepthStencilDescriptor;
struct MVRBlendDescriptor;
struct MVRSamplerDescriptor;

// Creates every backend object of the engine. A process-wide singleton with
// one implementation per backend; every created object belongs to the caller,
// who deletes it through its virtual destructor. A second factory created
// while one exists replaces the singleton pointer; deleting either clears it.
class MVRGraphicsFactory : public MVRSingleton<MVRGraphicsFactory> {
public:
    MVRGraphicsFactory();
    ~MVRGraphicsFactory() override;

    virtual MVRPlatformVertexBuffer* CreateVertexBuffer(MVRPlatformVertexDeclaration* pDeclaration,
                                                        int iStride) = 0;
    virtual MVRPlatformIndexBuffer* CreateIndexBuffer(eMVRDataType indexType) = 0;
    // The levels are laid out one after another in pData.
    virtual MVRPlatformTexture* CreateInternalTexture(int iWidth, int iHeight, int iMipCount,
                                                      eMVRTextureFormat format, void* pData,
                                                      bool bFlag) = 0;
    virtual MVRPlatformTexture* CreateInternalColorTarget(int iWidth, int iHeight,
                                                          eMVRTextureFormat format,
                                                          int iSampleCount) = 0;
    virtual MVRPlatformTexture* CreateInternalDepthStencilTarget(int iWidth, int iHeight,
                                                                 eMVRTextureFormat format,
                                                                 int iSampleCount,
                                                                 int iSampleQuality, int iArg,
                                                                 bool bFlag) = 0;
    // An empty effect, to be filled from a shader cache file and initialised.
    virtual MVRPlatformEffect* CreatePlatformEffect() = 0;
    virtual MVRPlatformVertexDeclaration* CreateDeclaration(const MVRVertexElementList& elements,
                                                            MVRShaderEffect* pEffect) = 0;
    virtual MVRPlatformRasterizerState* CreateInternalRasterizerState(
        const MVRRasterizerDescriptor& descriptor) = 0;
    virtual MVRPlatformDepthStencilState* CreateInternalDepthStencilState(
        const MVRDepthStencilDescriptor& descriptor) = 0;
    virtual MVRPlatformBlendState* CreateInternalBlendState(const MVRBlendDescriptor& descriptor) = 0;
    // The base has no sampler states and returns null.
    virtual MVRPlatformSamplerState* CreateInternalSamplerState(const MVRSamplerDescriptor& descriptor);
    // Null where the backend has no constant buffers.
    virtual MVRPlatformConstantBuffer* CreateConstantBuffer(int iBytes,
                                                            eMVRConstantBufferType type) = 0;
    // The backend's texture loader, owned by the factory.
    virtual MVRTextureLoader* GetTextureLoader() = 0;
    // Null where the backend draws into a surface it does not own.
    virtual MVRPlatformSwapChain* CreateSwapChain(const MVRSwapChainDescriptor& descriptor) = 0;

    // A declaration compiled from the elements of a legacy vertex format.
    MVRPlatformVertexDeclaration* CreateDeclaration(int iLegacyVertexFormat, MVRShaderEffect* pEffect);
};
