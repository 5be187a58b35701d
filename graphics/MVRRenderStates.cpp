/*
 * Fills the default blend description and gives the four state handles their create and release
 * steps. Each Create drops the platform object held so far and stores what the factory singleton
 * returns for the descriptor, so the factory must exist first. Samplers need one step more,
 * because textures keep unowned pointers to them: these are cleared before the sampler is deleted.
 */
#include "graphics/MVRRenderStates.h"

#include <cstring>

#include "foundation/MVRMemory.h"
#include "graphics/MVRGraphicsFactory.h"

MVRBlendDescriptor::MVRBlendDescriptor() {
    AlphaToCoverageEnable = false;
    IndependentBlendEnable = false;
    // Zero is not one of the listed blend factors or operations, so targets 1-7 hold no usable
    // blend setup until a caller fills them in.
    std::memset(static_cast<void*>(RenderTarget), 0, sizeof RenderTarget);
    MVRRenderTargetBlendDescriptor& t = RenderTarget[0];
    t.BlendEnable = false;
    t.SrcBlend = MVR_BLEND_ONE;
    t.DestBlend = MVR_BLEND_ONE;
    t.BlendOp = MVR_BLEND_OP_ADD;
    t.SrcBlendAlpha = MVR_BLEND_ONE;
    t.DestBlendAlpha = MVR_BLEND_ZERO;
    t.BlendOpAlpha = MVR_BLEND_OP_ADD;
    t.RenderTargetWriteMask = 0x0F;
}

// The write mask is not carried over either, so a caller that needs it must take it from the full
// descriptor.
void MVRSimpleBlendDescriptor::Fill(const MVRBlendDescriptor& descriptor) {
    const MVRRenderTargetBlendDescriptor& t = descriptor.RenderTarget[0];
    Enabled = t.BlendEnable;
    SrcBlend = t.SrcBlend;
    DestBlend = t.DestBlend;
    BlendOp = t.BlendOp;
    SrcBlendAlpha = t.SrcBlendAlpha;
    DestBlendAlpha = t.DestBlendAlpha;
    BlendOpAlpha = t.BlendOpAlpha;
}

// The platform object is deleted before the new one is asked for, so a
// factory never sees two objects of one handle alive at once.
template <class H>
static void ReleasePlatformObject(H& handle) {
    MVRDeleteAndClear(handle.m_pPointer);
}

void MVRRasterizerState::Create(const MVRRasterizerDescriptor& descriptor) {
    ReleasePlatformObject(*this);
    m_pPointer = MVRGraphicsFactory::ms_Singleton->CreateInternalRasterizerState(descriptor);
}

void MVRRasterizerState::Release() { ReleasePlatformObject(*this); }

// m_uiStencilRef is left alone, so a reference value set earlier outlives a new Create.
void MVRDepthStencilState::Create(const MVRDepthStencilDescriptor& descriptor) {
    ReleasePlatformObject(*this);
    m_pPointer = MVRGraphicsFactory::ms_Singleton->CreateInternalDepthStencilState(descriptor);
}

void MVRDepthStencilState::Release() { ReleasePlatformObject(*this); }

void MVRBlendState::Create(const MVRBlendDescriptor& descriptor) {
    ReleasePlatformObject(*this);
    m_pPointer = MVRGraphicsFactory::ms_Singleton->CreateInternalBlendState(descriptor);
}

void MVRBlendState::Release() { ReleasePlatformObject(*this); }

// This body runs before the base class destructor, while m_pPointer still identifies the sampler
// to look for.
MVRSamplerState::~MVRSamplerState() { MVRPlatformTexture::ForgetSamplerState(m_pPointer); }

void MVRSamplerState::Create(const MVRSamplerDescriptor& descriptor) {
    // This must come before the release, which clears the pointer and would leave textures
    // pointing at a deleted object. Those textures do not pick up the new sampler by themselves.
    MVRPlatformTexture::ForgetSamplerState(m_pPointer);
    ReleasePlatformObject(*this);
    m_pPointer = MVRGraphicsFactory::ms_Singleton->CreateInternalSamplerState(descriptor);
}

void MVRSamplerState::Release() {
    MVRPlatformTexture::ForgetSamplerState(m_pPointer);
    ReleasePlatformObject(*this);
}
