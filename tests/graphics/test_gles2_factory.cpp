// The OpenGL ES factory: the lookup tables it fills, the state objects it
// makes, and what it does not make on this backend.
#include <gtest/gtest.h>

#include "GLES2TestSupport.h"
#include "graphics/gles2/MVRGLES2Util.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"

using namespace mvrtest;

// The first test runs table, index and expected value through one lookup function; the second
// hands descriptors to the factory and casts the results to their OpenGL ES types to read what
// they kept. The tables are globals that the test never fills itself, so they must be complete
// once the fixture has set up its device. Objects the factory creates belong to the caller, here a
// unique_ptr.
TEST_F(GLES2DeviceTest, FactoryFillsTheLookupTables) {
    // The index is signed so that -1 can be tried as well.
    struct Case { const char* table; int64_t index; uint32_t expected; };
    // A miss gives 0, whether the index is a gap (blend 14), past the end (blend 20) or negative.
    // GL_ZERO and GL_POINTS are 0 themselves, so there an entry and a miss read alike. The usage
    // values are attribute locations: usage 3 gives 1, where vNormal sits, and usage 10 gives 11,
    // the place of vColor.
    const Case cases[] = {
        {"blend", 1, GL_ZERO}, {"blend", 2, GL_ONE}, {"blend", 6, GL_ONE_MINUS_SRC_ALPHA},
        {"blend", 11, GL_SRC_ALPHA_SATURATE}, {"blend", 14, 0}, {"blend", 19, GL_ONE_MINUS_CONSTANT_ALPHA},
        {"blend", 20, 0}, {"blend", -1, 0},
        {"mode", 0, 0}, {"mode", 1, GL_TRIANGLES}, {"mode", 2, GL_TRIANGLE_FAN}, {"mode", 3, GL_TRIANGLE_STRIP},
        {"mode", 4, GL_LINE_STRIP}, {"mode", 5, GL_LINES}, {"mode", 6, GL_POINTS}, {"mode", 7, 0}, {"mode", 99, 0},
        {"usage", 0, 0}, {"usage", 1, 14}, {"usage", 2, 15}, {"usage", 3, 1}, {"usage", 4, 255},
        {"usage", 5, 3}, {"usage", 6, 2}, {"usage", 10, 11}, {"usage", 13, 255}, {"usage", 14, 0},
        {"compare", 1, GL_NEVER}, {"compare", 4, GL_LEQUAL}, {"compare", 8, GL_ALWAYS}, {"compare", 9, 0},
        {"equation", 3, GL_FUNC_REVERSE_SUBTRACT}, {"equation", 5, GL_FUNC_ADD},
        {"filter", 1, GL_NEAREST}, {"filter", 3, GL_LINEAR},
        {"address", 0, GL_REPEAT}, {"address", 1, GL_MIRRORED_REPEAT}, {"address", 6, GL_CLAMP_TO_EDGE},
        {"address", 7, 0},
        {"datatype", 3, GL_UNSIGNED_BYTE}, {"datatype", 7, GL_SHORT}, {"datatype", 9, 0},
    };
    for (const Case& c : cases) {
        // As a std::string the name is compared by its text, not by its pointer.
        const std::string t = c.table;
        // A table name that no branch below knows stays 0 and looks like a miss, so a new table
        // needs its own branch.
        uint32_t v = 0;
        if (t == "blend") v = MVRGLES2Util::Lookup(g_MalvornToGLES2BlendFactorsMap, c.index);
        if (t == "mode") v = MVRGLES2Util::Lookup(g_GLES2RenderMode, c.index);
        if (t == "usage") v = MVRGLES2Util::Lookup(g_GLES2VertexAttribUsageMap, c.index);
        if (t == "compare") v = MVRGLES2Util::Lookup(g_GLCompareFunc, c.index);
        if (t == "equation") v = MVRGLES2Util::Lookup(g_GLES2BlendEquation, c.index);
        if (t == "filter") v = MVRGLES2Util::Lookup(g_GLES2MinMagFilter, c.index);
        if (t == "address") v = MVRGLES2Util::Lookup(g_GLES2AddressMode, c.index);
        if (t == "datatype") v = MVRGLES2Util::Lookup(g_MalvornToGLES2DataType, c.index);
        EXPECT_EQ(v, c.expected) << c.table << " " << c.index;
    }
}

TEST_F(GLES2DeviceTest, FactoryMakesStateObjectsFromCopies) {
    MVRBlendDescriptor blend;
    blend.RenderTarget[0].SrcBlend = MVR_BLEND_SRC_COLOR;
    // The other seven targets get opposite settings. If the state were taken from any of them,
    // Enabled would be true and SrcBlend would be MVR_BLEND_DEST_ALPHA.
    for (int i = 1; i < 8; ++i) {
        blend.RenderTarget[i].BlendEnable = true;
        blend.RenderTarget[i].SrcBlend = MVR_BLEND_DEST_ALPHA;
    }
    std::unique_ptr<MVRPlatformBlendState> pBlend(Factory()->CreateInternalBlendState(blend));
    // This reference points into the object pBlend owns and is valid only as long as that lives.
    const MVRSimpleBlendDescriptor& simple = static_cast<MVRGLES2BlendState*>(pBlend.get())->m_Descriptor;
    EXPECT_FALSE(simple.Enabled);
    EXPECT_EQ(simple.SrcBlend, MVR_BLEND_SRC_COLOR);
    // The test never sets the destination factors, so these are the descriptor's defaults carried
    // through.
    EXPECT_EQ(simple.DestBlend, MVR_BLEND_ONE);
    EXPECT_EQ(simple.DestBlendAlpha, MVR_BLEND_ZERO);

    MVRSamplerDescriptor sampler;
    sampler.m_AddressModeU = MVR_ADDRESS_MIRROR;
    std::unique_ptr<MVRPlatformSamplerState> pSampler(Factory()->CreateInternalSamplerState(sampler));
    ASSERT_NE(pSampler, nullptr);
    EXPECT_EQ(static_cast<MVRGLES2SamplerState*>(pSampler.get())->m_Descriptor.m_AddressModeU, MVR_ADDRESS_MIRROR);

    MVRDepthStencilDescriptor depth;
    depth.DepthFunc = MVR_COMPARISON_NOT_EQUAL;
    std::unique_ptr<MVRPlatformDepthStencilState> pDepth(Factory()->CreateInternalDepthStencilState(depth));
    EXPECT_EQ(static_cast<MVRGLES2DepthStencilState*>(pDepth.get())->m_Descriptor.DepthFunc,
              MVR_COMPARISON_NOT_EQUAL);

    // Callers shared with other backends must expect null for constant buffers and swap chains
    // here.
    EXPECT_EQ(Factory()->CreateConstantBuffer(64, MVR_CONSTANT_BUFFER_TYPE_4), nullptr);
    EXPECT_EQ(Factory()->CreateSwapChain(MVRSwapChainDescriptor()), nullptr);
    // The loader is a member of the factory, so the caller must not delete it.
    EXPECT_EQ(Factory()->GetTextureLoader(), &Factory()->m_TextureLoader);

    std::unique_ptr<MVRPlatformEffect> pEffect(Factory()->CreatePlatformEffect());
    // The checked cast proves the type before the static_cast below relies on it. The new effect
    // has no program until it is initialised.
    ASSERT_NE(dynamic_cast<MVRGLES2Effect*>(pEffect.get()), nullptr);
    EXPECT_EQ(static_cast<MVRGLES2Effect*>(pEffect.get())->m_uiProgram, 0u);

    std::unique_ptr<MVRPlatformIndexBuffer> pIndices(Factory()->CreateIndexBuffer(MVR_DATA_TYPE_UINT16));
    // Bytes per index: 2 for 16-bit indices, 4 for 32-bit ones.
    EXPECT_EQ(static_cast<MVRGLES2IndexBuffer*>(pIndices.get())->IndexSize(), 2u);
    std::unique_ptr<MVRPlatformIndexBuffer> pWide(Factory()->CreateIndexBuffer(MVR_DATA_TYPE_UINT32));
    EXPECT_EQ(static_cast<MVRGLES2IndexBuffer*>(pWide.get())->IndexSize(), 4u);

    // The legacy-format declaration: position, normal, texture coordinate 0.
    std::unique_ptr<MVRPlatformVertexDeclaration> pDecl(Factory()->CreateDeclaration(0x1010, nullptr));
    const auto& attributes = static_cast<MVRGLES2VertexDeclaration*>(pDecl.get())->m_Attributes;
    // Guards the element accesses below.
    ASSERT_EQ(attributes.size(), 3u);
    EXPECT_EQ(attributes[0].m_iLocation, 0);
    EXPECT_EQ(attributes[1].m_iLocation, 1);
    // Locations follow the usage, not the order in the vertex: the third attribute gets 3, because
    // 2 is kept for vTangent, which this format lacks.
    EXPECT_EQ(attributes[2].m_iLocation, 3);
    // Position and normal take 28 bytes together, the size of seven floats, so the texture
    // coordinate starts there.
    EXPECT_EQ(attributes[2].m_iOffset, 28);
}
