#pragma once

#include <cfloat>
#include <cstdint>

#include "foundation/MVRColor.h"
#include "foundation/MVRPointerWrapper.h"
#include "graphics/MVRPlatformInterfaces.h"

// Fixed-function GPU state: four plain descriptors, turned into immutable
// platform state objects by the graphics factory and owned by small handles.
//
// Value sets (the numbers are what descriptors hold):
//   fill mode        2 wireframe, 3 solid
//   cull mode        1 none, 2 front faces, 3 back faces
//   comparison       1 never, 2 less, 3 equal, 4 less or equal, 5 greater,
//                    6 not equal, 7 greater or equal, 8 always
//   depth write mask 0 none, 1 all
//   blend factor     1 zero, 2 one, 3 src colour, 4 inv src colour, 5 src alpha,
//                    6 inv src alpha, 7 dest alpha, 8 inv dest alpha, 9 dest colour,
//                    10 inv dest colour, 11 src alpha saturated, 16 constant colour,
//                    17 inv constant colour, 18 constant alpha, 19 inv constant alpha
//   blend operation  1 add, 2 subtract, 3 reverse subtract (4 and 5 act as add)
//   filter           1 point, 2 linear, 3 (linear on OpenGL ES)
//   address mode     0 repeat, 1 mirrored repeat, 2 clamp to edge, 3-6 (clamp)
enum : int32_t {
    MVR_FILL_WIREFRAME = 2,
    MVR_FILL_SOLID = 3,

    MVR_CULL_NONE = 1,
    MVR_CULL_FRONT = 2,
    MVR_CULL_BACK = 3,

    MVR_COMPARISON_NEVER = 1,
    MVR_COMPARISON_LESS = 2,
    MVR_COMPARISON_EQUAL = 3,
    MVR_COMPARISON_LESS_EQUAL = 4,
    MVR_COMPARISON_GREATER = 5,
    MVR_COMPARISON_NOT_EQUAL = 6,
    MVR_COMPARISON_GREATER_EQUAL = 7,
    MVR_COMPARISON_ALWAYS = 8,

    MVR_DEPTH_WRITE_MASK_ZERO = 0,
    MVR_DEPTH_WRITE_MASK_ALL = 1,

    MVR_BLEND_ZERO = 1,
    MVR_BLEND_ONE = 2,
    MVR_BLEND_SRC_COLOR = 3,
    MVR_BLEND_INV_SRC_COLOR = 4,
    MVR_BLEND_SRC_ALPHA = 5,
    MVR_BLEND_INV_SRC_ALPHA = 6,
    MVR_BLEND_DEST_ALPHA = 7,
    MVR_BLEND_INV_DEST_ALPHA = 8,
    MVR_BLEND_DEST_COLOR = 9,
    MVR_BLEND_INV_DEST_COLOR = 10,
    MVR_BLEND_SRC_ALPHA_SAT = 11,
    MVR_BLEND_BLEND_FACTOR = 16,
    MVR_BLEND_INV_BLEND_FACTOR = 17,
    MVR_BLEND_BLEND_ALPHA = 18,
    MVR_BLEND_INV_BLEND_ALPHA = 19,

    MVR_BLEND_OP_ADD = 1,
    MVR_BLEND_OP_SUBTRACT = 2,
    MVR_BLEND_OP_REV_SUBTRACT = 3,
    MVR_BLEND_OP_MIN = 4,
    MVR_BLEND_OP_MAX = 5,

    MVR_FILTER_POINT = 1,
    MVR_FILTER_LINEAR = 2,
    MVR_FILTER_ANISOTROPIC = 3,

    MVR_ADDRESS_REPEAT = 0,
    MVR_ADDRESS_MIRROR = 1,
    MVR_ADDRESS_CLAMP = 2,
    MVR_ADDRESS_BORDER = 3,
};

struct MVRRasterizerDescriptor {
    int32_t FillMode = MVR_FILL_SOLID;
    int32_t CullMode = MVR_CULL_BACK;
    bool FrontIsCounterClockwise = false;
    int32_t DepthBias = 0;
    float DepthBiasClamp = 0.0f;
    float SlopeScaledDepthBias = 0.0f;
    bool DepthClipEnable = true;
    bool ScissorEnable = false;
    bool MultisampleEnable = true;
    bool AntialiasedLineEnable = true;
    float LineWidth = 1.0f;
    float PointSize = 1.0f;
};

struct MVRDepthStencilOpDescriptor {
    int32_t StencilFailOp = 0;
    int32_t StencilDepthFailOp = 0;
    int32_t StencilPassOp = 0;
    int32_t StencilFunc = 0;
};

struct MVRDepthStencilDescriptor {
    bool DepthEnable = true;
    int32_t DepthWriteMask = MVR_DEPTH_WRITE_MASK_ALL;
    int32_t DepthFunc = MVR_COMPARISON_LESS_EQUAL;
    bool StencilEnable = false;
    uint8_t StencilReadMask = 0;
    uint8_t StencilWriteMask = 0;
    MVRDepthStencilOpDescriptor FrontFace;
    MVRDepthStencilOpDescriptor BackFace;
};

struct MVRRenderTargetBlendDescriptor {
    bool BlendEnable;
    int32_t SrcBlend;
    int32_t DestBlend;
    int32_t BlendOp;
    int32_t SrcBlendAlpha;
    int32_t DestBlendAlpha;
    int32_t BlendOpAlpha;
    uint8_t RenderTargetWriteMask;   // bits 1 red, 2 green, 4 blue, 8 alpha
};

// Zeroed, then render target 0: blending off, one/one add for colour,
// one/zero add for alpha, all channels written. Targets 1-7 stay all zero.
struct MVRBlendDescriptor {
    MVRBlendDescriptor();

    bool AlphaToCoverageEnable;
    bool IndependentBlendEnable;
    MVRRenderTargetBlendDescriptor RenderTarget[8];
};

// The single-target form of a blend descriptor.
struct MVRSimpleBlendDescriptor {
    // Copies the seven values of render target 0; the flags and targets 1-7
    // are ignored.
    void Fill(const MVRBlendDescriptor& descriptor);

    bool Enabled = false;
    int32_t SrcBlend = 0;
    int32_t DestBlend = 0;
    int32_t BlendOp = 0;
    int32_t SrcBlendAlpha = 0;
    int32_t DestBlendAlpha = 0;
    int32_t BlendOpAlpha = 0;
};

struct MVRSamplerDescriptor {
    int32_t m_MinFilter = MVR_FILTER_LINEAR;
    int32_t m_MagFilter = MVR_FILTER_LINEAR;
    int32_t m_MipFilter = MVR_FILTER_LINEAR;
    int32_t m_AddressModeU = MVR_ADDRESS_CLAMP;
    int32_t m_AddressModeV = MVR_ADDRESS_CLAMP;
    int32_t m_AddressModeW = MVR_ADDRESS_CLAMP;
    float m_fMipMapLodBias = 0.0f;
    uint32_t m_uiMaxAnisotropy = 1;
    int32_t m_CompareFunc = MVR_COMPARISON_NEVER;
    MVRColor4 m_BorderColor = MVRColor4(1.0f, 1.0f, 1.0f, 1.0f);
    float m_fMinLod = -FLT_MAX;
    float m_fMaxLod = FLT_MAX;
};

// State handles: each owns its platform state object (null when empty). The
// constructor from a descriptor and Create make the object through the
// graphics factory at once; Create deletes any object held before. A factory
// that returns nothing leaves the handle empty.
class MVRRasterizerState : public MVRPointerWrapper<MVRPlatformRasterizerState> {
public:
    MVRRasterizerState() {}
    explicit MVRRasterizerState(const MVRRasterizerDescriptor& descriptor) { Create(descriptor); }
    void Create(const MVRRasterizerDescriptor& descriptor);
    // Deletes the platform object and leaves the handle empty.
    void Release();
};

class MVRDepthStencilState : public MVRPointerWrapper<MVRPlatformDepthStencilState> {
public:
    MVRDepthStencilState() : m_uiStencilRef(0) {}
    explicit MVRDepthStencilState(const MVRDepthStencilDescriptor& descriptor) : m_uiStencilRef(0) {
        Create(descriptor);
    }
    void Create(const MVRDepthStencilDescriptor& descriptor);
    void Release();

    uint32_t m_uiStencilRef;   // not applied by the OpenGL ES device
};

class MVRBlendState : public MVRPointerWrapper<MVRPlatformBlendState> {
public:
    MVRBlendState() {}
    explicit MVRBlendState(const MVRBlendDescriptor& descriptor) { Create(descriptor); }
    void Create(const MVRBlendDescriptor& descriptor);
    void Release();
};

class MVRSamplerState : public MVRPointerWrapper<MVRPlatformSamplerState> {
public:
    MVRSamplerState() {}
    explicit MVRSamplerState(const MVRSamplerDescriptor& descriptor) { Create(descriptor); }
    // The textures drawn with the state's platform sampler fall back to
    // their default sampling whenever it goes (here, in Create and Release).
    ~MVRSamplerState() override;
    void Create(const MVRSamplerDescriptor& descriptor);
    void Release();
};

// Sizes of the built-in state tables of the graphics device.
enum : int {
    MVR_BUILTIN_RASTERIZER_STATES = 4,
    MVR_BUILTIN_DEPTHSTENCIL_STATES = 7,
    MVR_BUILTIN_BLEND_STATES = 7,
    MVR_BUILTIN_SAMPLER_STATES = 3,
};
