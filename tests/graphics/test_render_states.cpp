/*
 * Checks the render-state descriptors, the handles that own platform objects, and the device's
 * built-in state tables without a real graphics driver. A recording factory, in effect for as long
 * as it lives, answers each creation with an object that keeps its descriptor and a serial number,
 * and it logs creations and deletions in order. Tests pass a descriptor to a handle or let the
 * device fill its tables, then read the recorded object back through the handle's m_pPointer. The
 * factory therefore has to be created before the handles or the device and destroyed after them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "graphics/GraphicsTestDoubles.h"
#include "graphics/MVRRenderStates.h"

namespace {

using mvrtest::RecordedBlendState;
using mvrtest::RecordedDepthStencilState;
using mvrtest::RecordedRasterizerState;
using mvrtest::RecordedSamplerState;

TEST(RenderStateDescriptors, Defaults) {
    const MVRRasterizerDescriptor r;
    EXPECT_EQ(r.FillMode, MVR_FILL_SOLID);
    EXPECT_EQ(r.CullMode, MVR_CULL_BACK);
    EXPECT_FALSE(r.FrontIsCounterClockwise);
    EXPECT_EQ(r.DepthBias, 0);
    EXPECT_EQ(r.DepthBiasClamp, 0.0f);
    EXPECT_EQ(r.SlopeScaledDepthBias, 0.0f);
    EXPECT_TRUE(r.DepthClipEnable);
    EXPECT_FALSE(r.ScissorEnable);
    EXPECT_TRUE(r.MultisampleEnable);
    EXPECT_TRUE(r.AntialiasedLineEnable);
    EXPECT_EQ(r.LineWidth, 1.0f);
    EXPECT_EQ(r.PointSize, 1.0f);

    const MVRDepthStencilDescriptor d;
    EXPECT_TRUE(d.DepthEnable);
    EXPECT_EQ(d.DepthWriteMask, MVR_DEPTH_WRITE_MASK_ALL);
    EXPECT_EQ(d.DepthFunc, MVR_COMPARISON_LESS_EQUAL);
    EXPECT_FALSE(d.StencilEnable);
    EXPECT_EQ(d.StencilReadMask, 0);
    EXPECT_EQ(d.StencilWriteMask, 0);
    // Both faces are checked through pointers to the members, so a default that is set for one
    // face and forgotten for the other is caught.
    for (const MVRDepthStencilOpDescriptor* op : {&d.FrontFace, &d.BackFace}) {
        // No stencil operation or function is chosen (0 names none).
        EXPECT_EQ(op->StencilFailOp, 0);
        EXPECT_EQ(op->StencilDepthFailOp, 0);
        EXPECT_EQ(op->StencilPassOp, 0);
        EXPECT_EQ(op->StencilFunc, 0);
    }

    const MVRSamplerDescriptor s;
    EXPECT_EQ(s.m_MinFilter, MVR_FILTER_LINEAR);
    EXPECT_EQ(s.m_MagFilter, MVR_FILTER_LINEAR);
    EXPECT_EQ(s.m_MipFilter, MVR_FILTER_LINEAR);
    EXPECT_EQ(s.m_AddressModeU, MVR_ADDRESS_CLAMP);
    EXPECT_EQ(s.m_AddressModeV, MVR_ADDRESS_CLAMP);
    EXPECT_EQ(s.m_AddressModeW, MVR_ADDRESS_CLAMP);
    EXPECT_EQ(s.m_fMipMapLodBias, 0.0f);
    EXPECT_EQ(s.m_uiMaxAnisotropy, 1u);
    EXPECT_EQ(s.m_CompareFunc, MVR_COMPARISON_NEVER);
    EXPECT_EQ(s.m_BorderColor.r, 1.0f);
    EXPECT_EQ(s.m_BorderColor.g, 1.0f);
    EXPECT_EQ(s.m_BorderColor.b, 1.0f);
    EXPECT_EQ(s.m_BorderColor.a, 1.0f);
    // The widest range a float can hold, which in effect leaves the mip level unclamped.
    EXPECT_EQ(s.m_fMinLod, -FLT_MAX);
    EXPECT_EQ(s.m_fMaxLod, FLT_MAX);
}

// Takes plain ints instead of the enum types, so that it can also check zeros that name no factor
// and the numeric rows of the tables below. Failures are reported at the lines in here, which is
// why callers that loop add a SCOPED_TRACE.
void ExpectTarget(const MVRRenderTargetBlendDescriptor& t, bool enable, int src, int dst, int op, int srcA, int dstA,
                  int opA, int mask) {
    EXPECT_EQ(t.BlendEnable, enable);
    EXPECT_EQ(t.SrcBlend, src);
    EXPECT_EQ(t.DestBlend, dst);
    EXPECT_EQ(t.BlendOp, op);
    EXPECT_EQ(t.SrcBlendAlpha, srcA);
    EXPECT_EQ(t.DestBlendAlpha, dstA);
    EXPECT_EQ(t.BlendOpAlpha, opA);
    EXPECT_EQ(t.RenderTargetWriteMask, mask);
}

TEST(RenderStateDescriptors, DefaultBlendHasOneWritingTarget) {
    const MVRBlendDescriptor b;
    EXPECT_FALSE(b.AlphaToCoverageEnable);
    EXPECT_FALSE(b.IndependentBlendEnable);
    ExpectTarget(b.RenderTarget[0], false, MVR_BLEND_ONE, MVR_BLEND_ONE, MVR_BLEND_OP_ADD, MVR_BLEND_ONE, MVR_BLEND_ZERO,
                 MVR_BLEND_OP_ADD, 0x0F);
    // Targets 1 to 7 have a write mask of 0, whereas 0x0F on target 0 enables all four colour
    // channels.
    for (int i = 1; i < 8; ++i) {
        SCOPED_TRACE(i);
        ExpectTarget(b.RenderTarget[i], false, 0, 0, 0, 0, 0, 0, 0);   // all zero: no factor, no operation
    }
}

TEST(RenderStateDescriptors, SimpleBlendFillTakesTargetZeroOnly) {
    MVRBlendDescriptor b;
    b.AlphaToCoverageEnable = true;
    b.IndependentBlendEnable = true;
    b.RenderTarget[0] = {true, MVR_BLEND_SRC_ALPHA, MVR_BLEND_INV_SRC_ALPHA, MVR_BLEND_OP_SUBTRACT, MVR_BLEND_SRC_COLOR,
                        MVR_BLEND_INV_SRC_COLOR, MVR_BLEND_OP_REV_SUBTRACT, 0x0F};
    // The other targets get values that differ from target 0 in every field, so reading the wrong
    // one would show in the checks. Target 0 itself has different colour and alpha settings, which
    // exposes a mix-up between the two.
    for (int i = 1; i < 8; ++i) b.RenderTarget[i] = {false, 9, 9, 9, 9, 9, 9, 0x01};
    MVRSimpleBlendDescriptor s;
    s.Fill(b);
    EXPECT_TRUE(s.Enabled);
    EXPECT_EQ(s.SrcBlend, MVR_BLEND_SRC_ALPHA);
    EXPECT_EQ(s.DestBlend, MVR_BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(s.BlendOp, MVR_BLEND_OP_SUBTRACT);
    EXPECT_EQ(s.SrcBlendAlpha, MVR_BLEND_SRC_COLOR);
    EXPECT_EQ(s.DestBlendAlpha, MVR_BLEND_INV_SRC_COLOR);
    EXPECT_EQ(s.BlendOpAlpha, MVR_BLEND_OP_REV_SUBTRACT);
}

TEST(RenderStateHandles, CreateReplacesAndDestructorDeletes) {
    mvrtest::RecordingFactory factory;
    {
        // A handle built without a descriptor asks the factory for nothing: it holds null and
        // leaves no entry in the log compared below.
        MVRRasterizerState empty;
        EXPECT_EQ(empty.m_pPointer, nullptr);

        MVRRasterizerDescriptor d;
        d.CullMode = MVR_CULL_NONE;
        MVRRasterizerState s(d);
        ASSERT_NE(s.m_pPointer, nullptr);
        EXPECT_EQ(static_cast<RecordedRasterizerState*>(s.m_pPointer)->m_Descriptor.CullMode, MVR_CULL_NONE);
        d.CullMode = MVR_CULL_FRONT;
        // Reuses a handle that already holds an object. Its count of living objects stays at 1, so
        // the replaced one is not leaked.
        s.Create(d);
        EXPECT_EQ(static_cast<RecordedRasterizerState*>(s.m_pPointer)->m_Descriptor.CullMode, MVR_CULL_FRONT);
        EXPECT_EQ(factory.log.live, 1);
        // The old object goes before the new one is made.
        const std::vector<std::string> want = {"rasterizer #1", "delete rasterizer #1", "rasterizer #2"};
        EXPECT_EQ(factory.log.events, want);

        // The braces matter: with empty parentheses in their place this line would declare a
        // function and not a handle.
        MVRDepthStencilState ds(MVRDepthStencilDescriptor{});
        EXPECT_EQ(ds.m_uiStencilRef, 0u);
        MVRBlendState bs(MVRBlendDescriptor{});
        MVRSamplerState ss(MVRSamplerDescriptor{});
        // One object per handle, four kinds in all; the empty handle adds none. They die at the
        // end of this inner block, while the factory is still there to count the deletions.
        EXPECT_EQ(factory.log.live, 4);
    }
    EXPECT_EQ(factory.log.live, 0);
}

// The device creates its built-in tables through the recording factory.
class BuiltInStates : public ::testing::Test {
protected:
    // The factory comes first so that it is already in effect when the device is made and asks for
    // platform objects.
    void SetUp() override {
        factory = std::make_unique<mvrtest::RecordingFactory>();
        device = std::make_unique<mvrtest::TestDevice>();
    }
    // The device is destroyed first because its handles delete their objects through the log. The
    // count is read in between, when the device is gone but the factory still exists.
    void TearDown() override {
        device.reset();
        EXPECT_EQ(factory->log.live, 0) << "the device leaves no platform state behind";
        factory.reset();
    }
    template <class R, class H>
    static const R* Rec(H& handle) {
        return static_cast<const R*>(handle.m_pPointer);
    }
    std::unique_ptr<mvrtest::RecordingFactory> factory;
    std::unique_ptr<mvrtest::TestDevice> device;
};

// Constructing the device creates no platform state; the tables are filled only by CreateStates.
TEST_F(BuiltInStates, NewDeviceHoldsEmptyHandles) {
    for (auto& s : device->m_RasterizerStates) EXPECT_EQ(s.m_pPointer, nullptr);
    for (auto& s : device->m_DepthStencilStates) {
        EXPECT_EQ(s.m_pPointer, nullptr);
        EXPECT_EQ(s.m_uiStencilRef, 0u);
    }
    for (auto& s : device->m_BlendStates) EXPECT_EQ(s.m_pPointer, nullptr);
    for (auto& s : device->m_SamplerStates) EXPECT_EQ(s.m_pPointer, nullptr);
}

TEST_F(BuiltInStates, RasterizerTable) {
    device->CreateStates();
    struct Row {
        int fill, cull, serial;
    };
    // Created in the order 0, 1, 3, 2.
    const Row rows[4] = {{3, 3, 1}, {3, 2, 2}, {3, 1, 4}, {2, 1, 3}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const RecordedRasterizerState* p = Rec<RecordedRasterizerState>(device->m_RasterizerStates[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_Descriptor.FillMode, rows[i].fill);
        EXPECT_EQ(p->m_Descriptor.CullMode, rows[i].cull);
        EXPECT_EQ(p->m_iSerial, rows[i].serial);
        // Everything else keeps the defaults.
        EXPECT_FALSE(p->m_Descriptor.FrontIsCounterClockwise);
        EXPECT_FALSE(p->m_Descriptor.ScissorEnable);
        EXPECT_TRUE(p->m_Descriptor.DepthClipEnable);
        EXPECT_EQ(p->m_Descriptor.LineWidth, 1.0f);
    }
}

TEST_F(BuiltInStates, DepthStencilTableLeavesSlotThreeEmpty) {
    device->CreateStates();
    struct Row {
        bool exists, enable;
        int write, func;
    };
    const Row rows[7] = {{true, true, 1, 4},  {true, true, 1, 4},   {true, true, 0, 3}, {false, false, 0, 0},
                         {true, false, 1, 3}, {true, true, 0, 4},   {true, false, 0, 8}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const RecordedDepthStencilState* p = Rec<RecordedDepthStencilState>(device->m_DepthStencilStates[i]);
        // The remaining columns of the empty slot's row are fillers and are never compared, since
        // there is no object to read them from.
        if (!rows[i].exists) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_Descriptor.DepthEnable, rows[i].enable);
        EXPECT_EQ(p->m_Descriptor.DepthWriteMask, rows[i].write);
        EXPECT_EQ(p->m_Descriptor.DepthFunc, rows[i].func);
        EXPECT_FALSE(p->m_Descriptor.StencilEnable);
        EXPECT_EQ(device->m_DepthStencilStates[i].m_uiStencilRef, 0u);
    }
    // Slots 0 and 1 are two objects of equal content.
    EXPECT_NE(device->m_DepthStencilStates[0].m_pPointer, device->m_DepthStencilStates[1].m_pPointer);
}

TEST_F(BuiltInStates, BlendTable) {
    device->CreateStates();
    struct Row {
        bool enable;
        int src, dst, srcA, dstA;
        bool independent;
        int serial;
    };
    // Created in the order 0, 1, 3, 2, 4, 5, 6 (serials 11-17 after 4
    // rasterizer and 6 depth-stencil states).
    const Row rows[7] = {{false, 2, 2, 2, 1, false, 11}, {true, 2, 2, 2, 1, false, 12}, {true, 5, 6, 5, 6, false, 14},
                         {true, 5, 6, 2, 1, false, 13},  {true, 5, 6, 5, 6, true, 15},  {true, 3, 4, 5, 6, true, 16},
                         {true, 5, 2, 5, 6, true, 17}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const RecordedBlendState* p = Rec<RecordedBlendState>(device->m_BlendStates[i]);
        ASSERT_NE(p, nullptr);
        const MVRBlendDescriptor& b = p->m_Descriptor;
        EXPECT_EQ(p->m_iSerial, rows[i].serial);
        ExpectTarget(b.RenderTarget[0], rows[i].enable, rows[i].src, rows[i].dst, 1, rows[i].srcA, rows[i].dstA, 1,
                     0x0F);
        EXPECT_EQ(b.IndependentBlendEnable, rows[i].independent);
        EXPECT_FALSE(b.AlphaToCoverageEnable);
        // Slots 4 to 6 turn independent blending on, yet their other targets keep the default
        // write mask of 0, so just target 0 is written.
        for (int t = 1; t < 8; ++t) EXPECT_EQ(b.RenderTarget[t].RenderTargetWriteMask, 0) << t;
    }
}

TEST_F(BuiltInStates, SamplerTable) {
    device->CreateStates();
    const RecordedSamplerState* s0 = Rec<RecordedSamplerState>(device->m_SamplerStates[0]);
    const RecordedSamplerState* s1 = Rec<RecordedSamplerState>(device->m_SamplerStates[1]);
    const RecordedSamplerState* s2 = Rec<RecordedSamplerState>(device->m_SamplerStates[2]);
    // Must come before the rows are built, because they bind references into these three objects
    // and would otherwise go through a null pointer.
    ASSERT_TRUE(s0 && s1 && s2);
    struct Row {
        const MVRSamplerDescriptor& d;
        int filter, address, compare;
        float border;
    };
    // Slot 1 is the one with another filter, another address mode and a border of zeros; slot 2
    // stands out by its address mode and comparison.
    const Row rows[3] = {{s0->m_Descriptor, 2, 0, 1, 1.0f}, {s1->m_Descriptor, 1, 3, 1, 0.0f},
                         {s2->m_Descriptor, 2, 2, 4, 1.0f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const MVRSamplerDescriptor& d = rows[i].d;
        EXPECT_EQ(d.m_MinFilter, rows[i].filter);
        EXPECT_EQ(d.m_MagFilter, rows[i].filter);
        EXPECT_EQ(d.m_MipFilter, rows[i].filter);
        EXPECT_EQ(d.m_AddressModeU, rows[i].address);
        EXPECT_EQ(d.m_AddressModeV, rows[i].address);
        EXPECT_EQ(d.m_AddressModeW, rows[i].address);
        EXPECT_EQ(d.m_CompareFunc, rows[i].compare);
        for (float c : d.m_BorderColor.c) EXPECT_EQ(c, rows[i].border);
        EXPECT_EQ(d.m_uiMaxAnisotropy, 1u);
        EXPECT_EQ(d.m_fMinLod, -FLT_MAX);
    }
}

TEST_F(BuiltInStates, AppliesStateZeroOfEachGroupAfterCreatingIt) {
    // Hands the factory's log to the device before the states are created, so that applications
    // and creations land in one list and their relative order can be checked.
    device->pLog = &factory->log;
    device->CreateStates();
    // Three applications for four groups: samplers are created but none is applied here.
    ASSERT_EQ(device->applied.size(), 3u);
    EXPECT_EQ(device->applied[0].kind, "rasterizer");
    EXPECT_EQ(device->applied[0].pState, device->m_RasterizerStates[0].m_pPointer);
    EXPECT_EQ(device->applied[1].kind, "depthstencil");
    EXPECT_EQ(device->applied[1].pState, device->m_DepthStencilStates[0].m_pPointer);
    EXPECT_EQ(device->applied[2].kind, "blend");
    EXPECT_EQ(device->applied[2].pState, device->m_BlendStates[0].m_pPointer);
    EXPECT_EQ(device->applied[2].pFactors, nullptr);
    EXPECT_EQ(static_cast<unsigned>(device->applied[2].iSampleMask), 0xFFFFFFFFu);
    // Each group is applied right after its last state is made.
    const auto& ev = factory->log.events;
    // 20 creations and 3 applications. The rasterizers fill entries 0 to 3 and their application
    // is entry 4; the depth-stencil states follow in 5 to 10 and the blend states in 12 to 18.
    // This is why index and serial number drift apart by one after each group.
    ASSERT_EQ(ev.size(), 23u);
    EXPECT_EQ(ev[3], "rasterizer #4");
    EXPECT_EQ(ev[4], "apply rasterizer");
    EXPECT_EQ(ev[10], "depthstencil #10");
    EXPECT_EQ(ev[11], "apply depthstencil");
    EXPECT_EQ(ev[18], "blend #17");
    EXPECT_EQ(ev[19], "apply blend");
    EXPECT_EQ(ev[20], "sampler #18");
}

TEST_F(BuiltInStates, DestroyStatesEmptiesEveryHandleAndCanRunTwice) {
    device->CreateStates();
    EXPECT_EQ(factory->log.live, 20);   // 4 + 6 + 7 + 3
    device->DestroyStates();
    EXPECT_EQ(factory->log.live, 0);
    for (auto& s : device->m_RasterizerStates) EXPECT_EQ(s.m_pPointer, nullptr);
    for (auto& s : device->m_DepthStencilStates) EXPECT_EQ(s.m_pPointer, nullptr);
    for (auto& s : device->m_BlendStates) EXPECT_EQ(s.m_pPointer, nullptr);
    for (auto& s : device->m_SamplerStates) EXPECT_EQ(s.m_pPointer, nullptr);
    // Taken after the first destruction, so an unchanged length shows that the second call met
    // empty handles and deleted nothing twice.
    const size_t events = factory->log.events.size();
    device->DestroyStates();
    EXPECT_EQ(factory->log.events.size(), events);
}

TEST_F(BuiltInStates, CreatingAgainReplacesEveryObject) {
    device->CreateStates();
    device->CreateStates();
    // 20 and not 40: the second round releases the objects of the first. TearDown then confirms
    // that the remaining ones go with the device.
    EXPECT_EQ(factory->log.live, 20);
}

TEST_F(BuiltInStates, ABackendWithoutSamplerStatesLeavesThemEmpty) {
    factory->makeSamplers = false;
    device->CreateStates();
    for (auto& s : device->m_SamplerStates) EXPECT_EQ(s.m_pPointer, nullptr);
    // The last blend slot is still filled, so a factory that makes no samplers costs the device
    // its samplers but not the other tables.
    EXPECT_NE(device->m_BlendStates[6].m_pPointer, nullptr);
}

}  // namespace
