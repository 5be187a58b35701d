/*
 * Checks how vertex declarations turn elements, or the bits of a legacy format, into offsets,
 * strides and shader flags. Elements are appended in order, each offset being the running stride
 * before it, and per-instance elements keep a separate stride that starts at 0. The device tests
 * need a live factory and device, which declarations reach without being handed them: the device
 * decides whether instance elements are marked, the factory builds the platform declaration. The
 * last tests cover the factory singleton and sampler states.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/GraphicsTestDoubles.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {

// The data type has no field here because ExpectElements requires float for every element.
struct ExpectedElement {
    int offset;
    int usageIndex;
    int components;
    eMVRDataUsage usage;
};

void ExpectElements(const MVRVertexElementList& got, const std::vector<ExpectedElement>& want) {
    // The sizes are compared first, and a mismatch returns at once, so the loop cannot index past
    // the end of got.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].m_iOffset, want[i].offset);
        EXPECT_EQ(got[i].m_iUsageIndex, want[i].usageIndex);
        EXPECT_EQ(got[i].m_iComponents, want[i].components);
        EXPECT_EQ(got[i].m_DataType, MVR_DATA_TYPE_FLOAT);
        EXPECT_EQ(got[i].m_Usage, want[i].usage);
    }
}

TEST(VertexDataTypes, SizeTableHasTheEngineValues) {
    // The table gives the bytes of one component for each data type value, and an element adds
    // this size times its component count to the stride. The last entry is 0.
    const uint32_t want[11] = {4, 4, 2, 1, 8, 4, 4, 2, 1, 2, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(g_MalvornDataTypeSize[i], want[i]) << i;
}

TEST(VertexDataTypes, StridesFollowTheWritableSizeTable) {
    // The table is ordinary storage read at every computation.
    const uint32_t saved = g_MalvornDataTypeSize[MVR_DATA_TYPE_UBYTE];
    // The table is shared by the whole program, so the old value is put back as soon as the
    // element is added and before any check. The stride was worked out in AddElement, 4 components
    // x 2 bytes = 8, and the restore does not alter it.
    g_MalvornDataTypeSize[MVR_DATA_TYPE_UBYTE] = 2;
    MVRVertexDeclaration d;
    d.AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
    g_MalvornDataTypeSize[MVR_DATA_TYPE_UBYTE] = saved;
    EXPECT_EQ(d.m_uiVertexStride, 8u);
}

// One legacy bit pattern with the stride in bytes and the elements it should give, in order.
struct LegacyCase {
    unsigned bits;
    unsigned stride;
    std::vector<ExpectedElement> elements;
};

TEST(VertexDeclarationLegacy, ElementsAndStrides) {
    // Position is present even with no bits set and takes 16 bytes. Then, in fixed order, 0x1000
    // adds a normal of 12, the bits from 0x10 up add 8 for each texture coordinate, and 0x2000
    // adds a colour of 16: the second case is 16 + 12 + 8 + 8 + 16 = 60.
    const std::vector<LegacyCase> cases = {
        {0, 16, {{0, 0, 4, MVR_DATA_USAGE_POSITION}}},
        {0x1000 | 0x10 | 0x20 | 0x2000,
         60,
         {{0, 0, 4, MVR_DATA_USAGE_POSITION},
          {16, 0, 3, MVR_DATA_USAGE_NORMAL},
          {28, 0, 2, MVR_DATA_USAGE_TEXCOORD},
          {36, 1, 2, MVR_DATA_USAGE_TEXCOORD},
          {44, 0, 4, MVR_DATA_USAGE_COLOR}}},
        // Texture coordinate bits count only from 0x10 upwards while consecutive.
        {0x20, 16, {{0, 0, 4, MVR_DATA_USAGE_POSITION}}},
        {0x10 | 0x40, 24, {{0, 0, 4, MVR_DATA_USAGE_POSITION}, {16, 0, 2, MVR_DATA_USAGE_TEXCOORD}}},
        {0x1010,
         36,
         {{0, 0, 4, MVR_DATA_USAGE_POSITION}, {16, 0, 3, MVR_DATA_USAGE_NORMAL}, {28, 0, 2, MVR_DATA_USAGE_TEXCOORD}}},
    };
    for (const LegacyCase& c : cases) {
        SCOPED_TRACE(c.bits);
        MVRVertexDeclaration d(c.bits);
        EXPECT_EQ(d.m_uiVertexStride, c.stride);
        EXPECT_EQ(d.m_uiInstanceStride, 0u);
        // Constructed from bits alone, without an effect, the declaration computes no shader flags
        // and builds no platform declaration.
        EXPECT_EQ(d.m_uiShaderFlags, 0u);
        EXPECT_EQ(d.m_pPlatformDeclaration, nullptr);
        ExpectElements(d.m_Elements, c.elements);
    }
}

TEST(VertexDeclarationLegacy, EightTextureCoordinatesAtMostAndNormalIsNotANinth) {
    MVRVertexElementList elements;
    // Bits 0x10 to 0x800 are the eight texture coordinates, giving 16 + 64 = 80 bytes and, with
    // the position, 9 elements.
    EXPECT_EQ(MVRVertexDeclaration::FillVertexElementsFromLegacyVertexFormat(elements, 0xFF0), 16u + 8 * 8);
    ASSERT_EQ(elements.size(), 9u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(elements[1 + i].m_Usage, MVR_DATA_USAGE_TEXCOORD);
        EXPECT_EQ(elements[1 + i].m_iUsageIndex, i);
        EXPECT_EQ(elements[1 + i].m_iOffset, 16 + 8 * i);
    }
    MVRVertexElementList withNormal;
    // Bit 0x1000 follows directly on the eighth coordinate bit, so a scan for consecutive bits
    // that did not stop at eight would count the normal as a ninth. The right sum is 16 + 12 + 64
    // = 92.
    EXPECT_EQ(MVRVertexDeclaration::FillVertexElementsFromLegacyVertexFormat(withNormal, 0x1FF0), 16u + 12 + 64);
    ASSERT_EQ(withNormal.size(), 10u);
    EXPECT_EQ(withNormal[1].m_Usage, MVR_DATA_USAGE_NORMAL);
    EXPECT_EQ(withNormal[9].m_iUsageIndex, 7);
}

TEST(VertexDeclarationLegacy, AppendsAfterExistingElements) {
    // The list starts with one element, which has to survive: the position goes in behind it at
    // index 1, then the colour at offset 16, the size of that position.
    MVRVertexElementList elements(1);
    MVRVertexDeclaration::FillVertexElementsFromLegacyVertexFormat(elements, 0x2000);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[1].m_Usage, MVR_DATA_USAGE_POSITION);
    EXPECT_EQ(elements[2].m_iOffset, 16);
}

TEST(VertexDeclaration, BuiltElementByElement) {
    MVRVertexDeclaration d;
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    d.AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
    // Three floats, three floats and four bytes: 12 + 12 + 4 = 28, with the colour starting at 24.
    EXPECT_EQ(d.m_uiVertexStride, 28u);
    // Normal gives 0x10000 and colour 0x20000; the position adds no flag.
    EXPECT_EQ(d.CalculateShaderFlags(), 0x30000u);
    EXPECT_EQ(d.CalculateComponentsOffset(MVR_DATA_USAGE_COLOR, 0), 24);
    EXPECT_EQ(d.m_Elements[2].m_DataType, MVR_DATA_TYPE_UBYTE);
    // A usage that is not in the declaration gives -1, since 0 is a valid offset.
    EXPECT_EQ(d.CalculateComponentsOffset(MVR_DATA_USAGE_TEXCOORD, 0), -1);
    // Flags are stored by the caller, not by the calculation.
    EXPECT_EQ(d.m_uiShaderFlags, 0u);
}

TEST(VertexDeclaration, ComponentsOffsetMatchesTheExactUsageIndex) {
    MVRVertexDeclaration d;
    d.AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 2);
    EXPECT_EQ(d.CalculateComponentsOffset(MVR_DATA_USAGE_TEXCOORD, 0), 16);
    // Index 1 is skipped in the declaration, and the lookup neither falls back to index 0 nor
    // treats the index as a count of coordinates.
    EXPECT_EQ(d.CalculateComponentsOffset(MVR_DATA_USAGE_TEXCOORD, 1), -1);
    EXPECT_EQ(d.CalculateComponentsOffset(MVR_DATA_USAGE_TEXCOORD, 2), 24);
}

TEST(VertexDeclaration, ShaderFlagsCountOnlyUsageIndexZero) {
    struct Case {
        eMVRDataUsage usage;
        char index;
        unsigned flags;
    };
    // Blend weights and positions give no flag at any index shown, and a second texture coordinate
    // or colour gives none either.
    const Case cases[] = {
        {MVR_DATA_USAGE_NORMAL, 0, 0x10000},       {MVR_DATA_USAGE_TANGENT, 0, 0x80000},
        {MVR_DATA_USAGE_COLOR, 0, 0x20000},        {MVR_DATA_USAGE_TEXCOORD, 0, 0x40000},
        {MVR_DATA_USAGE_BLENDINDICES, 0, 0x200000}, {MVR_DATA_USAGE_BLENDWEIGHTS, 0, 0},
        {MVR_DATA_USAGE_POSITION, 0, 0},           {MVR_DATA_USAGE_TEXCOORD, 1, 0},
        {MVR_DATA_USAGE_COLOR, 1, 0},
    };
    for (const Case& c : cases) {
        MVRVertexDeclaration d;
        d.AddElement(MVR_DATA_TYPE_FLOAT, 4, c.usage, c.index);
        EXPECT_EQ(d.CalculateShaderFlags(), c.flags) << c.usage << "/" << int(c.index);
    }
    MVRVertexDeclaration all;
    for (const Case& c : cases) all.AddElement(MVR_DATA_TYPE_FLOAT, 4, c.usage, c.index);
    // The flags are combined: 0x10000 + 0x80000 + 0x20000 + 0x40000 + 0x200000 = 0x2F0000. The
    // elements with index 1 leave the sum unchanged.
    EXPECT_EQ(all.CalculateShaderFlags(), 0x2F0000u);
}

// Builds the factory before the device for each test. Members are destroyed in reverse order of
// declaration, so the device goes first and the factory outlives it.
class VertexDeclarationOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        factory = std::make_unique<mvrtest::RecordingFactory>();
        device = std::make_unique<mvrtest::TestDevice>();
    }
    std::unique_ptr<mvrtest::RecordingFactory> factory;
    std::unique_ptr<mvrtest::TestDevice> device;
};

TEST_F(VertexDeclarationOnDevice, InstanceElementsAreMarkedOnlyWithInstancing) {
    for (bool bInstancing : {true, false}) {
        SCOPED_TRACE(bInstancing);
        // Has to be set before the instance elements are added, because AddInstanceElement takes
        // it into account when it stores the usage index.
        device->m_bInstancingSupported = bInstancing;
        MVRVertexDeclaration d;
        d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
        d.AddInstanceElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 1);
        d.AddInstanceElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
        EXPECT_EQ(d.m_uiVertexStride, 12u);
        // Four floats and four bytes make 16 + 4 = 20, counted apart from the 12 bytes per vertex,
        // so the first instance element has offset 0 and not 12.
        EXPECT_EQ(d.m_uiInstanceStride, 20u);
        ASSERT_EQ(d.m_Elements.size(), 3u);
        EXPECT_EQ(d.m_Elements[1].m_iOffset, 0);
        EXPECT_EQ(d.m_Elements[2].m_iOffset, 16);
        // The mark is a bit combined with the usage index, so code reading m_iUsageIndex has to
        // allow for it. Without instancing the plain index is stored, but the offsets and strides
        // are the same.
        const int32_t mark = bInstancing ? MVR_VERTEX_ELEMENT_PER_INSTANCE : 0;
        EXPECT_EQ(d.m_Elements[1].m_iUsageIndex, 1 | mark);
        EXPECT_EQ(d.m_Elements[2].m_iUsageIndex, 0 | mark);
        // A marked per-instance element is never found as a vertex component.
        EXPECT_EQ(d.CalculateComponentsOffset(MVR_DATA_USAGE_COLOR, 0), bInstancing ? -1 : 16);
        EXPECT_EQ(d.CalculateShaderFlags(), bInstancing ? 0u : 0x20000u);  // texcoord 1 adds nothing
    }
}

TEST_F(VertexDeclarationOnDevice, LegacyConstructorWithEffectCompilesThroughTheFactory) {
    MVRShaderEffect effect;
    MVRVertexDeclaration d(0x1010, &effect);
    ASSERT_NE(d.m_pPlatformDeclaration, nullptr);
    // The cast holds because the fixture's RecordingFactory is the current factory, and its
    // declarations record the effect and elements they were given.
    auto* p = static_cast<mvrtest::RecordedDeclaration*>(d.m_pPlatformDeclaration);
    EXPECT_EQ(p->m_pEffect, &effect);
    ExpectElements(p->m_Elements, {{0, 0, 4, MVR_DATA_USAGE_POSITION},
                                   {16, 0, 3, MVR_DATA_USAGE_NORMAL},
                                   {28, 0, 2, MVR_DATA_USAGE_TEXCOORD}});
    EXPECT_EQ(d.m_uiVertexStride, 36u);
    // The declaration does not own its platform declaration.
    delete d.m_pPlatformDeclaration;
}

TEST_F(VertexDeclarationOnDevice, FactoryCreateDeclarationFromLegacyBits) {
    MVRShaderEffect effect;
    // The factory turns the bits into elements itself, with no MVRVertexDeclaration involved, and
    // the caller owns the result.
    std::unique_ptr<MVRPlatformVertexDeclaration> p(factory->CreateDeclaration(0x1010, &effect));
    auto* rec = static_cast<mvrtest::RecordedDeclaration*>(p.get());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->m_pEffect, &effect);
    ExpectElements(rec->m_Elements, {{0, 0, 4, MVR_DATA_USAGE_POSITION},
                                     {16, 0, 3, MVR_DATA_USAGE_NORMAL},
                                     {28, 0, 2, MVR_DATA_USAGE_TEXCOORD}});
}

TEST(GraphicsFactory, SingletonIsReplacedByASecondFactoryAndClearedByEither) {
    // The test needs a clean start: a factory still alive from an earlier test would fail it here.
    ASSERT_EQ(MVRGraphicsFactory::ms_Singleton, nullptr);
    auto* first = new mvrtest::RecordingFactory();
    EXPECT_EQ(MVRGraphicsFactory::ms_Singleton, first);
    auto* second = new mvrtest::RecordingFactory();
    EXPECT_EQ(MVRGraphicsFactory::ms_Singleton, second);
    // Any factory's destructor clears the singleton, even when another factory has replaced it.
    // After this line second is still alive but no longer reachable through ms_Singleton, so a
    // replaced factory should be deleted before its successor is created.
    delete first;
    EXPECT_EQ(MVRGraphicsFactory::ms_Singleton, nullptr);
    delete second;
    EXPECT_EQ(MVRGraphicsFactory::ms_Singleton, nullptr);
}

TEST(GraphicsFactory, BaseHasNoSamplerStates) {
    mvrtest::RecordingFactory f;
    // Set before the sampler state is constructed, since the constructor is what asks the current
    // factory for the platform object. With none provided, the pointer stays null.
    f.makeSamplers = false;
    MVRSamplerState s(MVRSamplerDescriptor{});
    EXPECT_EQ(s.m_pPointer, nullptr);
}

}  // namespace
