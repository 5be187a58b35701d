// The selection pass on the RGBA8888 pbuffer, by exact bytes: ids drawn
// through "selection.fx" and read back from the CPU copy (y from the top),
// the refused last column and row, blocks, 24-bit ids, the copy's own size,
// the refused sizes, the back buffer cleared again after the copy, dithering
// off while ids are drawn, the colour-target path of devices that do not
// read the back buffer, and a pick from pixel to entity and element.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "PassTestSupport.h"
#include "foundation/AllocationWatch.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRRenderPass.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "support/LogCapture.h"

namespace {

using passtest::QuadEntity;
using mvrtest::Rgba;

class Pipeline : public MVRRenderingPipeline {
public:
    void SetWorld(MVRSceneWorldInterface*) override {}
};

class SelectionPass : public passtest::PassTest {
protected:
    // A picking frame of the pass alone.
    void Pick(MVRSelectionPass& pass) {
        std::vector<MVRSceneEntity*> none;
        m_pDevice->BeginScene();
        pass.SubmitRendering(none);
        m_pDevice->EndScene();
    }
    // A quad centred on the world point (x, y) covering 2w x 2h pixels.
    QuadEntity* Quad(float x, float y, float w, float h, uint32_t uiID) {
        m_Quads.emplace_back(new QuadEntity(x - w, y - h, x + w, y + h, -10.0f, MVRVector4(1, 1, 1, 1), uiID));
        m_World.AddEntity(m_Quads.back().get());
        return m_Quads.back().get();
    }
    void TearDown() override {
        m_World.ClearEntities();
        m_Quads.clear();
        PassTest::TearDown();
    }
    std::vector<std::unique_ptr<QuadEntity>> m_Quads;
    Pipeline m_Pipeline;
};

TEST_F(SelectionPass, ConstructionLoadsTheEffectAndSizesTheCopy) {
    MVRSelectionPass pass(&m_Pipeline, &m_World);
    EXPECT_EQ(pass.m_Type, MVR_RENDER_PASS_SELECTION);
    EXPECT_EQ(pass.m_pWorld, &m_World);
    ASSERT_NE(pass.m_pEffect, nullptr);
    EXPECT_FALSE(pass.m_pEffect->IsEmpty());
    EXPECT_EQ(pass.GetRenderTarget(), nullptr);
    EXPECT_EQ(pass.m_SelectionImage.m_uiWidth, 64u);
    EXPECT_EQ(pass.m_SelectionImage.m_uiHeight, 48u);
    EXPECT_EQ(pass.m_SelectionImage.m_uiBytesPerPixel, 4u);
    // Before any picking frame every pixel reads 0.
    EXPECT_EQ(pass.ReadPixel(10, 10), 0u);
}

TEST_F(SelectionPass, EachQuadReadsBackItsIdExactly) {
    // Left quad 0x000102 (bytes 2, 1, 0), right quad 0xABCDEF with a byte 3
    // that the read masks off.
    Quad(-16, 0, 8, 8, 0x000102);
    Quad(16, 8, 8, 8, 0x7FABCDEF);
    MVRSelectionPass pass(&m_Pipeline, &m_World);
    ClearTo(MVRColor4(1, 0, 0, 1));
    Pick(pass);

    int iX = 0, iY = 0;
    ScreenOf(-16, 0, -10, iX, iY);
    EXPECT_EQ(pass.ReadPixel(iX, iY), 0x000102u);
    ScreenOf(16, 8, -10, iX, iY);
    EXPECT_EQ(pass.ReadPixel(iX, iY), 0xABCDEFu);
    // y counts from the top: the right quad lies in the upper half.
    EXPECT_LT(iY, 24);
    EXPECT_EQ(pass.ReadPixel(iX, 47 - iY), 0u);
    // Background.
    EXPECT_EQ(pass.ReadPixel(1, 1), 0u);
    EXPECT_EQ(pass.ReadPixel(32, 40), 0u);

    // The block of 4 x 3 pixels around the right quad's upper-left corner:
    // row j is the pixels j rows below y.
    int iLeft = 0, iTop = 0, iOtherX = 0;
    ScreenOf(16 - 8 + 0.5f, 8 + 8 - 0.5f, -10, iLeft, iTop);
    ScreenOf(16 + 8 - 0.5f, 8 + 8 - 0.5f, -10, iOtherX, iTop);
    iLeft = std::min(iLeft, iOtherX);
    std::vector<int> block(12, 0x55);
    ASSERT_TRUE(pass.ReadPixels(iLeft - 2, iTop - 1, 4, 3, block.data()));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(::testing::Message() << i << ", " << j);
            const int expected = (i >= 2 && j >= 1) ? 0xABCDEF : 0;
            EXPECT_EQ(block[static_cast<size_t>(j * 4 + i)], expected);
            EXPECT_EQ(static_cast<unsigned>(block[static_cast<size_t>(j * 4 + i)]),
                      pass.ReadPixel(static_cast<unsigned>(iLeft - 2 + i), static_cast<unsigned>(iTop - 1 + j)));
        }

    // The ids were drawn without dithering; dithering is back as it was.
    EXPECT_FALSE(m_Quads[0]->m_bDitherWhileDrawn);
    EXPECT_EQ(m_Quads[0]->m_RawPasses, (std::vector<eMVRRenderPassType>{MVR_RENDER_PASS_SELECTION}));
    EXPECT_FALSE(glIsEnabled(GL_DITHER));
    glEnable(GL_DITHER);
    Pick(pass);
    EXPECT_FALSE(m_Quads[0]->m_bDitherWhileDrawn);
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
    glDisable(GL_DITHER);

    // The back buffer has the device's clear colour again, not the ids.
    EXPECT_EQ(PixelFromTop(iX, iY), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelFromTop(1, 1), (Rgba{255, 0, 0, 255}));
}

TEST_F(SelectionPass, ReadsOutsideTheAcceptedAreaAndTheCopy) {
    Quad(0, 0, 40, 30, 0x123456);   // the whole screen
    MVRSelectionPass pass(&m_Pipeline, &m_World);
    Pick(pass);
    std::vector<int> out(4, 0x55);
    struct Case {
        int iX, iY;
        unsigned uiExpected;
        bool bAccepted;
    };
    const Case cases[] = {{0, 0, 0x123456, true},   {62, 46, 0x123456, true}, {63, 0, 0, false},
                          {0, 47, 0, false},         {64, 10, 0, false},       {-1, 0, 0, false},
                          {0, -1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.iX << ", " << c.iY);
        EXPECT_EQ(pass.ReadPixel(static_cast<unsigned>(c.iX), static_cast<unsigned>(c.iY)), c.uiExpected);
        std::fill(out.begin(), out.end(), 0x55);
        EXPECT_EQ(pass.ReadPixels(c.iX, c.iY, 2, 2, out.data()), c.bAccepted);
        if (!c.bAccepted) {
            EXPECT_EQ(out, std::vector<int>(4, 0x55));   // nothing written
        }
    }
    // A block reaching past the accepted area reads 0 there.
    ASSERT_TRUE(pass.ReadPixels(62, 46, 2, 2, out.data()));
    EXPECT_EQ(out, (std::vector<int>{0x123456, 0, 0, 0}));

    // A copy smaller than the viewport (a resize to another size than the
    // primary target's): reads beyond the copy give 0.
    pass.OnResize(16, 8);
    EXPECT_EQ(pass.m_ViewPort.Width, 64);
    Pick(pass);
    EXPECT_EQ(pass.m_SelectionImage.m_uiWidth, 16u);
    EXPECT_EQ(pass.ReadPixel(20, 2), 0u);
    EXPECT_EQ(pass.ReadPixel(2, 20), 0u);
    // The copy holds the bottom 8 rows of the back buffer: from the top,
    // its row 0 is the pixel 7 rows up.
    EXPECT_EQ(pass.ReadPixel(15, 7), 0x123456u);
}

TEST_F(SelectionPass, SidesAboveTheLimitAreRefusedKeepingTheCopy) {
    Quad(0, 0, 40, 30, 0x0A0B0C);
    MVRSelectionPass pass(&m_Pipeline, &m_World);
    Pick(pass);
    const uint8_t* pPixels = pass.m_SelectionImage.m_pPixels;
    struct Case {
        unsigned w, h;
    };
    // 65536 x 16384 x 4 is 2^32: 0 bytes in 32-bit arithmetic.
    for (const Case& c : {Case{65536, 16384}, Case{16385, 1}, Case{1, 16385}, Case{0xFFFFFFFFu, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        mvrtest::LogCapture log;
        pass.OnResize(c.w, c.h);
        EXPECT_TRUE(log.Contains("has a side above 16384 pixels: refused, the selection keeps 64 x 48")) << log.Raw();
        EXPECT_EQ(pass.m_SelectionImage.m_pPixels, pPixels);
        EXPECT_EQ(pass.m_SelectionImage.m_uiWidth, 64u);
        EXPECT_EQ(pass.ReadPixel(30, 30), 0x0A0B0Cu);
    }
    // A copy that cannot be allocated is refused the same way.
    {
        mvrtest::LogCapture log;
        mvrtest::AllocationWatch watch(64u << 20);
        pass.OnResize(8192, 8192);
        EXPECT_EQ(watch.LargestRequest(), 8192u * 8192u * 4u);
        EXPECT_TRUE(log.Contains("out of memory for a 8192 x 8192 selection copy: refused, the selection keeps 64 x 48"))
            << log.Raw();
    }
    EXPECT_EQ(pass.m_SelectionImage.m_pPixels, pPixels);
    EXPECT_EQ(pass.ReadPixel(30, 30), 0x0A0B0Cu);

    // The largest side is taken (a strip, to keep the test light).
    pass.OnResize(16384, 1);
    EXPECT_EQ(pass.m_SelectionImage.m_uiWidth, 16384u);
    EXPECT_EQ(pass.m_SelectionImage.m_uiHeight, 1u);
    EXPECT_EQ(pass.ReadPixel(3, 0), 0u);   // zeroed until the next picking frame
}

TEST_F(SelectionPass, APickingFrameInThePipelineLeavesTheBackgroundAsCleared) {
    // Selection, then forward lighting: the forward pass never clears
    // colour, so the ids must be gone from the back buffer.
    MVRLightingManager::ms_Singleton->AddDirectionalLight(MVRVector3(0, 0, -1), MVRColor4(1, 1, 1, 1));
    QuadEntity* pQuad = Quad(0, 0, 8, 8, 0x00FF00);
    pQuad->m_Color = MVRVector4(0, 0, 1, 1);
    m_Pipeline.AddRenderPass(MVR_RENDER_PASS_SELECTION, new MVRSelectionPass(&m_Pipeline, &m_World));
    m_Pipeline.AddRenderPass(MVR_RENDER_PASS_FORWARD_LIGHTING, new MVRForwardLightingPass(&m_Pipeline, &m_World));
    m_pDevice->m_ClearColor = MVRColor4(1, 0, 0, 1);
    std::vector<MVRSceneEntity*> none;
    m_World.Update(0.033f);
    m_Pipeline.SubmitPasses(none);
    EXPECT_EQ(PixelFromTop(2, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelFromTop(32, 24), (Rgba{0, 0, 255, 255}));
    auto* pPass = static_cast<MVRSelectionPass*>(m_Pipeline.FindPassByType(MVR_RENDER_PASS_SELECTION));
    EXPECT_EQ(pPass->ReadPixel(32, 24), 0x00FF00u);
    EXPECT_EQ(pPass->ReadPixel(2, 2), 0u);
}

TEST_F(SelectionPass, FromPixelToEntityAndElement) {
    MVRSelectionManager manager;
    manager.RegisterHelper(nullptr, 100);   // another entity's ids first
    MVRSelectionHelper* pHelper = nullptr;
    QuadEntity* pLeft = Quad(-16, 0, 8, 8, 0);
    QuadEntity* pRight = Quad(16, 0, 8, 8, 0);
    pHelper = manager.RegisterHelper(pLeft, 2);
    pLeft->m_uiID = static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(1));
    pHelper = manager.RegisterHelper(pRight, 1);
    pRight->m_uiID = static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(0));
    MVRSelectionPass pass(&m_Pipeline, &m_World);
    Pick(pass);
    struct Case {
        float x;
        MVRSceneEntity* pEntity;
        unsigned uiIndex;
    };
    for (const Case& c : {Case{-16, pLeft, 1}, Case{16, pRight, 0}, Case{0, nullptr, 0}}) {
        SCOPED_TRACE(c.x);
        int iX = 0, iY = 0;
        ScreenOf(c.x, 0, -10, iX, iY);
        const MVRSelectionInfo info = manager.GetSelectionInfo(static_cast<int>(pass.ReadPixel(iX, iY)));
        EXPECT_EQ(info.m_pEntity, c.pEntity);
        EXPECT_EQ(info.m_uiSelectionIndex, c.uiIndex);
    }
}

TEST_F(SelectionPass, WithAColourTargetReadsGiveZeroWhereTheTargetCannotBeRead) {
    // A device that does not read selection results from the back buffer.
    m_pDevice->m_bBackBufferReadback = false;
    Quad(0, 0, 40, 30, 0x123456);
    MVRSelectionPass pass(&m_Pipeline, &m_World);
    ASSERT_NE(pass.GetRenderTarget(), nullptr);
    EXPECT_EQ(pass.GetRenderTarget()->GetWidth(), 64u);
    EXPECT_EQ(pass.m_SelectionImage.m_pPixels, nullptr);
    Pick(pass);
    EXPECT_EQ(pass.ReadPixel(10, 10), 0u);
    std::vector<int> out(6, 0x55);
    EXPECT_TRUE(pass.ReadPixels(10, 10, 3, 2, out.data()));
    EXPECT_EQ(out, std::vector<int>(6, 0));
    EXPECT_FALSE(pass.ReadPixels(63, 10, 3, 2, out.data()));
    // A resize makes new targets of the new size.
    pass.OnResize(32, 16);
    ASSERT_NE(pass.GetRenderTarget(), nullptr);
    EXPECT_EQ(pass.GetRenderTarget()->GetWidth(), 32u);
    EXPECT_NE(pass.m_pDepthTarget, nullptr);
}

// A portrait screen of 1080 x 1920.
class SelectionPassPortrait : public SelectionPass {
protected:
    void SetUp() override { Start(1080, 1920); }
};

TEST_F(SelectionPassPortrait, TheLastColumnAndRowAreRefused) {
    Quad(0, 0, 600, 1000, 0xABCDEF);   // the whole screen
    MVRSelectionPass pass(&m_Pipeline, &m_World);
    EXPECT_EQ(pass.m_ViewPort.Width, 1080);
    EXPECT_EQ(pass.m_ViewPort.Height, 1920);
    Pick(pass);
    EXPECT_EQ(pass.ReadPixel(1079, 0), 0u);
    EXPECT_EQ(pass.ReadPixel(0, 1919), 0u);
    EXPECT_EQ(pass.ReadPixel(1078, 1918), 0xABCDEFu);
    EXPECT_EQ(pass.ReadPixel(0, 0), 0xABCDEFu);
}

}  // namespace
