#pragma once

// The toolkit's members that are made, stood in for and freed the same way,
// one row each: the effects, the named shader constants, the vertex
// declarations and the toolkit's own states and samplers. A row holds the
// member's address, what to make it from and what it needs of the device;
// PLXImmediateDraw::Init makes the members through their rows and Shutdown
// frees them through the same rows, so a new member is a row (and its
// getter), never a new line in Init, in the stand-in list or in Shutdown.
//
// The tables themselves, in the order Init makes each kind, and the order in
// which Shutdown frees the kinds are in PLXImmediateDrawMembers.cpp. The
// effect rows are also the chart's effect variant table (PLXEffectVariants.h,
// checked against the asset manifest by tools/variantcheck).

#include <cstddef>
#include <cstdint>

#include "chart/draw/PLXEffectVariants.h"

class MVRBlendState;
class MVRGraphicsSubSystem;
class MVRRasterizerState;
class MVRSamplerState;
class MVRShaderConstant;
class MVRShaderEffect;
class MVRVertexDeclaration;
struct MVRBlendDescriptor;
struct MVRRasterizerDescriptor;
struct MVRSamplerDescriptor;

// What a row needs of the device; a row is made only on a device that has
// every capability its bits name.
enum : uint32_t {
    PLX_NEEDS_NOTHING = 0,
    PLX_NEEDS_VERTEX_TEXTURES = 1u << 0,      // m_bVertexTexturesSupported
    PLX_NEEDS_FLOAT_TEXTURES = 1u << 1,       // m_bFloatTexturesSupported
    PLX_NEEDS_NO_FLOAT_TEXTURES = 1u << 2,    // not m_bFloatTexturesSupported
    PLX_NEEDS_NO_CONSTANT_BLOCKS = 1u << 3,   // not m_bConstantBuffersSupported
};

// Replaces the declaration's platform declaration by the graphics factory's
// one for the effect (none without a factory) and stores its shader flags.
void PLXBindDeclaration(MVRVertexDeclaration& declaration, MVRShaderEffect* pEffect);

// True when the device has everything the bits ask for.
bool PLXDeviceMeets(const MVRGraphicsSubSystem& device, uint32_t uiNeeds);

// An effect member and the variant it loads. A member may have several rows
// whose needs exclude each other (one file with float textures, another
// without); a member that no row loads on a device holds the device's base
// effect, which the toolkit does not own.
struct PLXEffectRow {
    MVRShaderEffect** m_ppMember;
    PLXEffectRequest m_Request;
    uint32_t m_uiNeeds;
};

// A named shader constant: bound by name and byte size.
struct PLXConstantRow {
    MVRShaderConstant** m_ppMember;
    const char* m_pName;
    unsigned m_uiBytes;
    uint32_t m_uiNeeds;
};

// A vertex declaration: its elements and the effect it is bound to (null:
// not bound).
struct PLXDeclarationRow {
    MVRVertexDeclaration** m_ppMember;
    void (*m_pAddElements)(MVRVertexDeclaration& declaration);
    MVRShaderEffect** m_ppBoundTo;
};

// A state or sampler the toolkit owns: made from its descriptor.
template <class State, class Descriptor>
struct PLXStateRow {
    State** m_ppMember;
    Descriptor (*m_pDescribe)();
};
typedef PLXStateRow<MVRBlendState, MVRBlendDescriptor> PLXBlendStateRow;
typedef PLXStateRow<MVRRasterizerState, MVRRasterizerDescriptor> PLXRasterizerStateRow;
typedef PLXStateRow<MVRSamplerState, MVRSamplerDescriptor> PLXSamplerRow;

// The rows of one table, in table order.
template <class Row>
struct PLXRows {
    const Row* m_pFirst;
    size_t m_uiCount;
    const Row* begin() const { return m_pFirst; }
    const Row* end() const { return m_pFirst + m_uiCount; }
};

PLXRows<PLXEffectRow> PLXToolkitEffectRows();
PLXRows<PLXConstantRow> PLXToolkitConstantRows();
PLXRows<PLXDeclarationRow> PLXToolkitDeclarationRows();
PLXRows<PLXBlendStateRow> PLXToolkitBlendStateRows();
PLXRows<PLXRasterizerStateRow> PLXToolkitRasterizerStateRows();
PLXRows<PLXSamplerRow> PLXToolkitSamplerRows();
