/*
 * Checks the base graphics device and its primary target against test doubles. The 2D tests share
 * a fixture that marks the top of each of the three matrix stacks, so a stray push, pop or
 * overwrite shows afterwards. Beginning the 2D mode pushes one matrix on each stack from the sizes
 * of the primary target, and ending it pops them again, so the calls come in pairs and need a
 * target set first. The target tests read a recording factory's log and live count to see which
 * objects are made, in what order, and who deletes them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/GraphicsTestDoubles.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRPrimaryTarget.h"

namespace {

TEST(GraphicsDevice, ANewDeviceHasNothingYet) {
    // A device left over from an earlier test would make the check after the inner block
    // meaningless, so the test stops here if one is still registered. The constructor registers
    // the device and the destructor clears the pointer again.
    ASSERT_EQ(MVRGraphicsSubSystem::ms_Singleton, nullptr);
    {
        mvrtest::TestDevice device;
        EXPECT_EQ(MVRGraphicsSubSystem::ms_Singleton, &device);
        for (float c : device.m_ClearColor.c) EXPECT_EQ(c, 0.0f);
        EXPECT_EQ(device.m_pPrimaryTarget, nullptr);
        EXPECT_EQ(device.GetPrimaryTarget(), nullptr);
        EXPECT_EQ(device.m_RendererType, MVR_RENDERER_TYPE_UNDEFINED);
        EXPECT_FALSE(device.m_bPointSpritesSupported);
        EXPECT_FALSE(device.m_b32BitIndicesSupported);
        EXPECT_FALSE(device.m_bFloatTexturesSupported);
        EXPECT_FALSE(device.m_bVertexTexturesSupported);
        EXPECT_FALSE(device.m_bConstantBuffersSupported);
        EXPECT_FALSE(device.m_bInstancingSupported);
        EXPECT_FALSE(device.m_bStandardDerivativesSupported);
        EXPECT_FALSE(device.m_bBackBufferReadback);
        EXPECT_EQ(device.m_pActiveEffect, nullptr);
        EXPECT_EQ(device.m_pDefaultEffect, nullptr);
        EXPECT_EQ(device.m_pVertexColorEffect, nullptr);
        EXPECT_EQ(device.m_pVertexColorTexturedEffect, nullptr);
        EXPECT_EQ(device.m_pTexturedEffect, nullptr);
        EXPECT_TRUE(device.TryBeginCritical());
        device.BeginCritical();
        device.EndCritical();
        EXPECT_TRUE(device.TryBeginCritical()) << "the base has no lock to hold";
    }
    EXPECT_EQ(MVRGraphicsSubSystem::ms_Singleton, nullptr);
}

// The target is owned by the test and outlives the device. If the device deleted it, the last read
// would touch freed memory and the unique_ptr would delete it a second time.
TEST(GraphicsDevice, ThePrimaryTargetIsKeptNotOwned) {
    auto target = std::make_unique<MVRPrimaryTarget>();
    {
        mvrtest::TestDevice device;
        device.SetPrimaryTarget(target.get());
        EXPECT_EQ(device.GetPrimaryTarget(), target.get());
    }
    EXPECT_EQ(target->m_iVirtualWidth, 800) << "still alive after the device";
}

// The 2D mode on the matrix stacks of the global constants.
class TwoDMode : public ::testing::Test {
protected:
    void SetUp() override {
        device = std::make_unique<mvrtest::TestDevice>();
        // The constants singleton is read after the device is made, because the fixture creates no
        // constants object of its own.
        constants = MVRGlobalShaderConstants::ms_Singleton;
        for (int m = 0; m < 3; ++m) {
            MVRMatrix4& top = constants->m_MatrixStacks[m].Top();
            top = MVRMatrix4::Identity;
            // Translation sits in row 3 of the matrix, so stack 0 gets m[3][0] = 1, stack 1 gets 2
            // and stack 2 gets 3, each with m[3][2] = -2. A matrix copied to the wrong stack is
            // therefore noticed.
            top.Translate(float(m + 1), 0.5f, -2.0f);   // recognisable tops
        }
        // Starting from the view mode makes a switch to the world mode visible to the tests.
        constants->SetMatrixMode(MVR_MATRIX_MODE_VIEW);
    }
    const MVRMatrix4& Top(int m) { return constants->m_MatrixStacks[m].Top(); }
    // Holds while no 2D mode is open: each stack is back at slot 0 and that slot still carries the
    // translation written in SetUp.
    void ExpectTopsUntouched() {
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(constants->m_MatrixStacks[m].m_iTop, 0);
            EXPECT_EQ(Top(m).m[3][0], float(m + 1));
            EXPECT_EQ(Top(m).m[3][2], -2.0f);
        }
    }
    // Clip-space x, y of a 2D point through world × view × projection.
    MVRVector3 Clip(float x, float y) {
        // The combined matrix is a cached product, so it is refreshed first to reflect the current
        // tops of the three stacks.
        constants->RefreshCommonShaderConstants();
        return constants->m_WorldViewProjection.TransformCoordinate(MVRVector3(x, y, 0.0f));
    }
    std::unique_ptr<mvrtest::TestDevice> device;
    MVRGlobalShaderConstants* constants = nullptr;
};

// Without a target there is no size to build a projection from, so all three ways of beginning
// leave the stacks alone. The matching ends must not pop either, and even the matrix mode stays at
// view.
TEST_F(TwoDMode, IsASilentNoOpWithoutAPrimaryTarget) {
    device->Begin2DMode();
    device->Begin2DMode(100, 100, true);
    device->Begin2D();
    ExpectTopsUntouched();
    device->End2D();
    device->End2DMode();
    ExpectTopsUntouched();
    EXPECT_EQ(constants->m_MatrixMode, MVR_MATRIX_MODE_VIEW);
}

TEST_F(TwoDMode, MapsTheTargetRectangleOntoClipSpace) {
    MVRPrimaryTarget target;
    target.m_iWidth = 640;
    target.m_iHeight = 480;
    // The device keeps a bare pointer to this local, which goes out of scope before the fixture's
    // device does. The device's destructor must therefore not touch the target.
    device->SetPrimaryTarget(&target);
    struct Case {
        int w, h;
        bool scale;
    };
    // Without scaling, the size passed in decides the mapping and the target's 640 x 480 does not.
    // For 300 x 200, the point (0, 0) lands on (-1, -1), (150, 100) on the centre and (300, 200)
    // on (1, 1), so y grows upwards.
    for (const Case& c : {Case{640, 480, false}, Case{1600, 1200, false}, Case{300, 200, false}}) {
        SCOPED_TRACE(c.w);
        device->Begin2DMode(c.w, c.h, c.scale);
        EXPECT_EQ(constants->m_MatrixMode, MVR_MATRIX_MODE_WORLD);
        for (int m = 0; m < 3; ++m) EXPECT_EQ(constants->m_MatrixStacks[m].m_iTop, 1);
        const MVRVector3 bottomLeft = Clip(0.0f, 0.0f);
        const MVRVector3 topRight = Clip(float(c.w), float(c.h));
        const MVRVector3 centre = Clip(c.w / 2.0f, c.h / 2.0f);
        EXPECT_NEAR(bottomLeft.x, -1.0f, 1e-5f);
        EXPECT_NEAR(bottomLeft.y, -1.0f, 1e-5f);
        EXPECT_NEAR(topRight.x, 1.0f, 1e-5f);
        EXPECT_NEAR(topRight.y, 1.0f, 1e-5f);
        EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
        // The view top is the identity.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(Top(MVR_MATRIX_MODE_VIEW).d[i], MVRMatrix4::Identity.d[i]);
        device->End2DMode();
        ExpectTopsUntouched();
        // Ending the mode does not bring back the view mode set in SetUp; code that relies on
        // another matrix mode has to select it again.
        EXPECT_EQ(constants->m_MatrixMode, MVR_MATRIX_MODE_WORLD);
    }
}

TEST_F(TwoDMode, ScalesToTheVirtualScreen) {
    MVRPrimaryTarget target;
    target.m_iWidth = 1600;
    target.m_iHeight = 1200;
    device->SetPrimaryTarget(&target);
    struct Case {
        bool scale;
        float sx, sy;
    };
    // The scale is the target's size over its virtual size: 1600 / 800 = 2 and 1200 / 600 = 2.
    // Depth keeps a factor of 1, and without scaling the world matrix has 1 on its diagonal.
    for (const Case& c : {Case{true, 2.0f, 2.0f}, Case{false, 1.0f, 1.0f}}) {
        device->Begin2DMode(1600, 1200, c.scale);
        const MVRMatrix4& world = Top(MVR_MATRIX_MODE_WORLD);
        EXPECT_FLOAT_EQ(world.m[0][0], c.sx);
        EXPECT_FLOAT_EQ(world.m[1][1], c.sy);
        EXPECT_FLOAT_EQ(world.m[2][2], 1.0f);
        EXPECT_FLOAT_EQ(world.m[3][0], 0.0f);
        device->End2DMode();
    }
    // Begin2DMode() takes the target's own size with scaling: the virtual
    // 800 x 600 screen fills clip space.
    device->Begin2DMode();
    EXPECT_FLOAT_EQ(Top(MVR_MATRIX_MODE_WORLD).m[0][0], 2.0f);
    // The world matrix doubles (800, 600) to (1600, 1200), which the projection for the real
    // target size takes to (1, 1).
    const MVRVector3 topRight = Clip(800.0f, 600.0f);
    EXPECT_NEAR(topRight.x, 1.0f, 1e-5f);
    EXPECT_NEAR(topRight.y, 1.0f, 1e-5f);
    device->End2DMode();
    // Begin2D and End2D bracket the same mode.
    device->Begin2D();
    EXPECT_EQ(constants->m_MatrixStacks[0].m_iTop, 1);
    device->End2D();
    ExpectTopsUntouched();
}

// Each stack holds 32 matrices: a 2D mode that finds one of them full is not
// entered (nothing past the last slot is written, no stack changes), and an
// End2DMode never moves a top below the first slot.
TEST_F(TwoDMode, NeverWritesPastTheStacks) {
    MVRPrimaryTarget target;
    target.m_iWidth = 100;
    target.m_iHeight = 100;
    device->SetPrimaryTarget(&target);
    // One stack is full at a time while the other two have room. A begin that pushed on some
    // stacks before finding the full one would leave their tops at 1.
    for (int full = 0; full < 3; ++full) {
        SCOPED_TRACE(full);
        MVRMatrixStack& stack = constants->m_MatrixStacks[full];
        for (int i = 1; i < MVR_MATRIX_STACK_DEPTH; ++i) {
            stack.m_Matrices[i] = stack.m_Matrices[0];
            // Each slot above the first gets its own number, so the byte comparison below also
            // notices one slot copied over another.
            stack.m_Matrices[i].m[3][1] = float(i);
        }
        stack.m_iTop = MVR_MATRIX_STACK_DEPTH - 1;
        // This copies the whole stack, matrices and top index alike, for comparison after the two
        // refused begins.
        const MVRMatrixStack before = stack;
        device->Begin2DMode();
        device->Begin2DMode(100, 100, false);
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(constants->m_MatrixStacks[m].m_iTop, m == full ? MVR_MATRIX_STACK_DEPTH - 1 : 0) << m;
        EXPECT_EQ(std::memcmp(&stack, &before, sizeof stack), 0);
        // The top is put back by hand, since the refused begins pushed nothing that an end could
        // pop. Slot 0 was never changed, so the marks from SetUp still hold.
        stack.m_iTop = 0;
    }
    ExpectTopsUntouched();

    // Without a Begin2DMode to match, the tops stay at the first slot.
    device->End2DMode();
    device->End2DMode();
    ExpectTopsUntouched();
    EXPECT_EQ(constants->m_MatrixMode, MVR_MATRIX_MODE_WORLD);

    // Room for one more matrix is enough.
    constants->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].m_iTop = MVR_MATRIX_STACK_DEPTH - 2;
    // The world stack goes from index 30 to 31, its last slot, while the projection stack goes
    // from 0 to 1. The end takes each of them one step back.
    device->Begin2DMode();
    EXPECT_EQ(constants->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].m_iTop, MVR_MATRIX_STACK_DEPTH - 1);
    EXPECT_EQ(constants->m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].m_iTop, 1);
    device->End2DMode();
    EXPECT_EQ(constants->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].m_iTop, MVR_MATRIX_STACK_DEPTH - 2);
    constants->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].m_iTop = 0;
    ExpectTopsUntouched();
}

TEST_F(TwoDMode, UploadsTheMatricesThroughTheActiveEffect) {
    MVRPrimaryTarget target;
    target.m_iWidth = 100;
    target.m_iHeight = 100;
    device->SetPrimaryTarget(&target);
    MVRShaderEffect effect;
    auto* recorded = new mvrtest::RecordedEffect();
    // The recorder takes the place of the platform effect and notes each matrix constant that is
    // refreshed through the active effect.
    effect.m_pPointer = recorded;
    device->m_pActiveEffect = &effect;
    device->Begin2DMode();
    EXPECT_EQ(recorded->m_Refreshed.size(), 6u * 6u) << "six refreshes of the six matrices";
    // Clearing the record makes the next count belong to End2DMode alone: three refreshes of six
    // matrices give 18 entries, half of the 36 for entering.
    recorded->m_Refreshed.clear();
    device->End2DMode();
    EXPECT_EQ(recorded->m_Refreshed.size(), 3u * 6u);
}

TEST(PrimaryTarget, Defaults) {
    const MVRPrimaryTarget t;
    EXPECT_EQ(t.m_iWidth, 0);
    EXPECT_EQ(t.m_iHeight, 0);
    EXPECT_EQ(t.m_Format, MVR_TEXTURE_FORMAT_UNKNOWN);
    EXPECT_EQ(t.m_pSwapChain, nullptr);
    EXPECT_EQ(t.m_pColorTarget, nullptr);
    EXPECT_EQ(t.m_pDepthStencilTarget, nullptr);
    EXPECT_EQ(t.m_iVirtualWidth, 800);
    EXPECT_EQ(t.m_iVirtualHeight, 600);
}

// The return value tells whether the size changed. A new target is 0 x 0, so asking for (0, 0) is
// no change, while going from 800 x 480 to 800 x 481 shows that one differing dimension is enough.
TEST(PrimaryTarget, TryResizeChangesOnlyADifferentSize) {
    MVRPrimaryTarget t;
    EXPECT_FALSE(t.TryResize(0, 0));
    EXPECT_TRUE(t.TryResize(800, 480));
    EXPECT_EQ(t.m_iWidth, 800);
    EXPECT_EQ(t.m_iHeight, 480);
    EXPECT_FALSE(t.TryResize(800, 480));
    EXPECT_TRUE(t.TryResize(800, 481));
    EXPECT_EQ(t.m_pSwapChain, nullptr);
}

// The sample count and quality have different values, so the recorded arguments show which field
// reached which parameter.
MVRSwapChainDescriptor Descriptor(int w, int h) {
    MVRSwapChainDescriptor d;
    d.m_iWidth = w;
    d.m_iHeight = h;
    d.m_Format = MVR_TEXTURE_FORMAT_RGBA8;
    d.m_iBufferCount = 2;
    d.m_iSampleCount = 4;
    d.m_iSampleQuality = 7;
    return d;
}

TEST(PrimaryTarget, WithoutSwapChainsMakesItsOwnTargets) {
    // The factory is declared outside the inner block because the objects made by the target
    // report their deletion to its log.
    mvrtest::RecordingFactory factory;
    {
        MVRPrimaryTarget t(Descriptor(320, 200), MVR_TEXTURE_FORMAT_R32F);
        EXPECT_EQ(t.m_iWidth, 320);
        EXPECT_EQ(t.m_iHeight, 200);
        EXPECT_EQ(t.m_Format, MVR_TEXTURE_FORMAT_RGBA8);
        EXPECT_EQ(t.m_pSwapChain, nullptr);
        auto* colour = static_cast<mvrtest::RecordedTexture*>(t.m_pColorTarget);
        auto* depth = static_cast<mvrtest::RecordedTexture*>(t.m_pDepthStencilTarget);
        ASSERT_TRUE(colour && depth);
        EXPECT_EQ(colour->m_strKind, "colortarget");
        EXPECT_EQ(colour->m_Info.m_iWidth, 320);
        EXPECT_EQ(colour->m_Info.m_Format, MVR_TEXTURE_FORMAT_RGBA8);
        EXPECT_EQ(colour->m_Args, std::vector<int>{4}) << "the descriptor's fifth word";
        EXPECT_EQ(depth->m_Info.m_iHeight, 200);
        EXPECT_EQ(depth->m_Info.m_Format, MVR_TEXTURE_FORMAT_R32F);
        EXPECT_EQ(depth->m_Args, (std::vector<int>{4, 7, 1, 0}));
        // Without a swap chain a resize changes the size only.
        EXPECT_TRUE(t.TryResize(640, 400));
        EXPECT_EQ(t.m_pColorTarget, colour);
        EXPECT_EQ(t.m_pDepthStencilTarget, depth);
    }
    EXPECT_EQ(factory.log.live, 0) << "the target deletes what it made";

    // An unknown depth format means that no depth target is wanted; the colour target is still
    // made.
    MVRPrimaryTarget noDepth(Descriptor(16, 16), MVR_TEXTURE_FORMAT_UNKNOWN);
    EXPECT_NE(noDepth.m_pColorTarget, nullptr);
    EXPECT_EQ(noDepth.m_pDepthStencilTarget, nullptr);
}

TEST(PrimaryTarget, WithASwapChainResizeRemakesItAndTheDepthTarget) {
    mvrtest::RecordingFactory factory;
    // With a swap chain available, the target draws to that and makes no colour target of its own.
    factory.makeSwapChains = true;
    {
        MVRPrimaryTarget t(Descriptor(320, 200), MVR_TEXTURE_FORMAT_R32F);
        ASSERT_NE(t.m_pSwapChain, nullptr);
        EXPECT_EQ(t.m_pColorTarget, nullptr);
        ASSERT_NE(t.m_pDepthStencilTarget, nullptr);
        factory.log.events.clear();

        t.Resize(320, 200);   // the swap chain already has that size
        EXPECT_TRUE(factory.log.events.empty());

        // The old swap chain is deleted before its successor is made, and the depth target follows
        // in the same way so that both end up at 1024 x 768.
        EXPECT_TRUE(t.TryResize(1024, 768));
        const std::vector<std::string> want = {"delete swapchain", "swapchain 1024x768", "delete depthtarget",
                                               "depthtarget"};
        EXPECT_EQ(factory.log.events, want);
        EXPECT_EQ(t.m_pSwapChain->m_Descriptor.m_iWidth, 1024);
        EXPECT_EQ(t.m_pSwapChain->m_Descriptor.m_iSampleCount, 4) << "the rest of the descriptor is kept";
        EXPECT_EQ(t.m_pDepthStencilTarget->m_Info.m_iWidth, 1024);
        EXPECT_EQ(t.m_pDepthStencilTarget->m_Info.m_iHeight, 768);
        EXPECT_EQ(t.m_pDepthStencilTarget->m_Info.m_Format, MVR_TEXTURE_FORMAT_R32F);
    }
    EXPECT_EQ(factory.log.live, 0);
}

}  // namespace
