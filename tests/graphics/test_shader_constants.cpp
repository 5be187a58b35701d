/*
 * Checks the registry of named shader constants and the handles that write to it. A handle binds
 * by name to an entry, which it creates when the name is new, and shares that entry with every
 * other handle of the name; shaders reach the same entries by acquiring them with a type and a
 * size. The first fixture owns a bare registry and looks at naming, sizing and the stability of
 * entries. The second works through a device, where a write to a handle also refreshes the entry's
 * index in the device's active effect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "graphics/GraphicsTestDoubles.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"

namespace {

// The rows are written with plain numbers, not enumerators, so a shifted enumerator fails here.
// Sizes are bytes of tightly packed floats, so a 3x3 matrix is 9 * 4 = 36, without padding to 48.
// Samplers count 4 bytes, structs and arrays 0.
TEST(ShaderConstantTypes, NamesAndSizes) {
    struct Row {
        int type;
        const char* name;
        unsigned bytes;
    };
    const Row rows[] = {{0, "Unknown", 0},     {1, "Boolean", 1},    {5, "Int", 4},          {9, "Float", 4},
                        {10, "Float2", 8},     {11, "Float3", 12},   {12, "Float4", 16},     {13, "Matrix3x3", 36},
                        {14, "Matrix4x4", 64}, {15, "Matrix4x3", 48}, {16, "Matrix3x4", 48},  {18, "Sampler2D", 4},
                        {19, "Sampler3D", 4},  {20, "SamplerCube", 4}, {23, "Struct", 0},     {24, "Array", 0},
                        {25, "Unknown", 0}};
    for (const Row& r : rows) {
        const auto t = static_cast<eMVRShaderConstantType>(r.type);
        EXPECT_STREQ(MVRShaderConstant::GetConstantTypeName(t), r.name) << r.type;
        EXPECT_EQ(MVRShaderConstant::GetConstantByteSize(t), r.bytes) << r.type;
    }
    // The gaps between the known types and values outside the enumeration, even negative ones,
    // must fall back to "Unknown" with 0 bytes, so a lookup cannot index a table with the raw
    // number.
    for (int t : {2, 3, 4, 6, 7, 8, 17, 21, 22, 26, 100, -1}) {
        EXPECT_STREQ(MVRShaderConstant::GetConstantTypeName(static_cast<eMVRShaderConstantType>(t)), "Unknown") << t;
        EXPECT_EQ(MVRShaderConstant::GetConstantByteSize(static_cast<eMVRShaderConstantType>(t)), 0u) << t;
    }
}

// Handles are never given the registry; they find it through ms_Singleton, so it has to exist
// before a test binds a name. A test may reset it early, since a second reset of the empty pointer
// in TearDown does nothing. TearDown also checks that destruction clears the singleton, which the
// next test's registry relies on.
class ShaderConstantRegistry : public ::testing::Test {
protected:
    void SetUp() override { registry = std::make_unique<MVRShaderConstantsManager>(); }
    void TearDown() override {
        registry.reset();
        EXPECT_EQ(MVRShaderConstantsManager::ms_Singleton, nullptr);
    }
    std::unique_ptr<MVRShaderConstantsManager> registry;
};

// The allocation is (asked / 64 + 1) * 64, so there is always at least one spare byte: 63 gives
// 64, but 64 gives 128 and 1536 gives 1600. Zero is the exception and gets no buffer at all.
TEST_F(ShaderConstantRegistry, ValueBuffersAreRoundedToBlocksOf64) {
    struct Row {
        unsigned asked, allocated;
    };
    const Row rows[] = {{4, 64}, {16, 64}, {63, 64}, {64, 128}, {80, 128}, {1536, 1600}};
    for (const Row& r : rows) {
        // Each row uses a name of its own ("c4", "c16" and so on), because a name bound before
        // would keep the size of its first binding.
        MVRShaderConstant c(("c" + std::to_string(r.asked)).c_str(), r.asked);
        EXPECT_EQ(c.m_pEntry->m_uiByteSize, r.allocated) << r.asked;
        ASSERT_NE(c.GetRawData(), nullptr);
        const uint8_t* p = static_cast<const uint8_t*>(c.GetRawData());
        for (unsigned i = 0; i < r.allocated; ++i) ASSERT_EQ(p[i], 0) << "zero-filled at " << i;
        EXPECT_EQ(c.m_pEntry->m_Type, MVR_SHADER_CONSTANT_UNKNOWN);
        EXPECT_EQ(c.m_pEntry->m_uiUseCount, 0u);
        EXPECT_EQ(c.m_pEntry->m_pTexture, nullptr);
        EXPECT_EQ(c.m_pEntry->m_pSampler, nullptr);
        EXPECT_EQ(c.m_pEntry->m_pConstantBuffer, nullptr);
    }
    MVRShaderConstant none("none", 0);
    EXPECT_EQ(none.GetRawData(), nullptr);
    EXPECT_EQ(none.m_pEntry->m_uiByteSize, 0u);
    // Writing into an entry without a value buffer changes nothing and does not crash.
    none.Set(1.0f);
    none.SetZeros(16);
}

// The first binding of a name decides its size; later ones only look it up. Asking for 1536 bytes
// for "Foo" therefore leaves the 64 that the first 16 were rounded to.
TEST_F(ShaderConstantRegistry, BindingTheSameNameTwiceGivesTheSameEntry) {
    MVRShaderConstant unbound;
    EXPECT_EQ(unbound.m_pEntry, nullptr);
    EXPECT_EQ(unbound.m_iEntryIndex, -1);

    MVRShaderConstant a("Foo", 16);
    MVRShaderConstant b;
    b.BindToName("Foo", 1536);
    EXPECT_EQ(a.m_iEntryIndex, 0);
    EXPECT_EQ(b.m_iEntryIndex, 0);
    EXPECT_EQ(a.m_pEntry, b.m_pEntry);
    EXPECT_EQ(b.m_pEntry->m_uiByteSize, 64u) << "the second byte count is ignored";
    EXPECT_EQ(registry->GetEntryCount(), 1);
    // A handle made without a byte count asks for 80, which rounds to (80 / 64 + 1) * 64 = 128.
    MVRShaderConstant c("foo");
    EXPECT_EQ(c.m_iEntryIndex, 1) << "names are case-sensitive";
    EXPECT_EQ(c.m_pEntry->m_uiByteSize, 128u) << "the default byte count is 80";
}

// The stored name is cut, but the search compares the whole name asked for. Binding the 70
// characters twice thus makes two entries with the same 63 stored characters, and binding exactly
// those 63 finds the first of them.
TEST_F(ShaderConstantRegistry, LongNamesAreCutTo63Characters) {
    const std::string name(70, 'n');
    MVRShaderConstant a(name.c_str(), 16);
    EXPECT_EQ(std::strlen(a.m_pEntry->m_acName), 63u);
    EXPECT_EQ(std::string(a.m_pEntry->m_acName), name.substr(0, 63));
    MVRShaderConstant b(name.c_str(), 16);
    EXPECT_EQ(b.m_iEntryIndex, 1) << "the full name does not find the cut entry";
    MVRShaderConstant c(name.substr(0, 63).c_str(), 16);
    EXPECT_EQ(c.m_iEntryIndex, 0);
}

// AddEntry does not look for an existing name, so "B" is there twice, at 1 and 2. The search stops
// at the first and disregards that its type is neither FLOAT nor MATRIX4X4.
TEST_F(ShaderConstantRegistry, FindIgnoresTheTypeAndAnswersMinusOneForUnknownNames) {
    registry->AddEntry("A", MVR_SHADER_CONSTANT_FLOAT, 4);
    registry->AddEntry("B", MVR_SHADER_CONSTANT_FLOAT4, 16);
    registry->AddEntry("B", MVR_SHADER_CONSTANT_FLOAT, 4);
    EXPECT_EQ(registry->FindEntryIndex("B", MVR_SHADER_CONSTANT_MATRIX4X4), 1) << "first entry of that name";
    EXPECT_EQ(registry->FindEntryIndex("C", MVR_SHADER_CONSTANT_FLOAT), -1);
    EXPECT_EQ(registry->FindEntryIndex("", MVR_SHADER_CONSTANT_FLOAT), -1);
}

// Binding by handle leaves the type unknown and the use count at 0; each acquisition by a shader
// raises the count and overwrites the type. The byte size drops from the rounded 64 to the
// declared 16 while the buffer and its contents stay.
TEST_F(ShaderConstantRegistry, AcquireTakesTypeAndSizeAndKeepsTheValue) {
    MVRShaderConstant c("Tint", 16);
    c.Set(MVRVector4(1.0f, 2.0f, 3.0f, 4.0f));
    const int i = registry->AcquireEntryIndex("Tint", MVR_SHADER_CONSTANT_FLOAT4, 16);
    EXPECT_EQ(i, c.m_iEntryIndex);
    EXPECT_EQ(c.m_pEntry->m_Type, MVR_SHADER_CONSTANT_FLOAT4);
    EXPECT_EQ(c.m_pEntry->m_uiByteSize, 16u);
    EXPECT_EQ(c.m_pEntry->m_uiUseCount, 1u);
    registry->AcquireEntryIndex("Tint", MVR_SHADER_CONSTANT_FLOAT3, 12);
    EXPECT_EQ(c.m_pEntry->m_uiUseCount, 2u);
    EXPECT_EQ(c.m_pEntry->m_Type, MVR_SHADER_CONSTANT_FLOAT3) << "the type of the last acquisition";
    // The fourth float lies at bytes 12 to 15, beyond the 12 bytes of the last type, and still
    // holds its value because a smaller declaration does not cut or clear the buffer.
    const float* v = static_cast<const float*>(c.GetRawData());
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 4.0f);

    // A name first met in a shader is added with the shader's type and size.
    const int j = registry->AcquireEntryIndex("matBones", MVR_SHADER_CONSTANT_MATRIX4X4, 64);
    EXPECT_EQ(j, 1);
    MVRShaderConstantEntry* e = registry->GetEntry(j);
    // An entry made by a shader reports the declared 64 bytes, where one made by a handle would
    // report the rounded 128.
    EXPECT_EQ(e->m_uiByteSize, 64u);
    EXPECT_EQ(e->m_uiUseCount, 1u);
    EXPECT_EQ(e->m_Type, MVR_SHADER_CONSTANT_MATRIX4X4);
}

// Growth must keep the old bytes and fill the new ones with zero. The data pointer is fetched only
// after the acquisition, as growing may move the buffer, whereas the handle's entry pointer stays
// good. Float 63 covers bytes 252 to 255, the last of the 256.
TEST_F(ShaderConstantRegistry, AShaderDeclaringMoreBytesThanAllocatedGrowsTheValue) {
    MVRShaderConstant c("Palette", 16);   // 64 bytes allocated
    c.Set(MVRVector4(5.0f, 6.0f, 7.0f, 8.0f));
    registry->AcquireEntryIndex("Palette", MVR_SHADER_CONSTANT_MATRIX4X4, 256);
    EXPECT_EQ(c.m_pEntry->m_uiByteSize, 256u);
    ASSERT_GE(c.m_pEntry->m_uiAllocatedSize, 256u);
    const float* v = static_cast<const float*>(c.GetRawData());
    EXPECT_EQ(v[0], 5.0f);
    EXPECT_EQ(v[3], 8.0f);
    EXPECT_EQ(v[63], 0.0f);   // the whole uploaded range exists (ASan checks the read)
}

// Only an acquisition grows a buffer; a later binding does not. Writes are cut to the 64 allocated
// bytes, so of the 128 passed in, byte 63 is the last one stored, and SetZeros has the same limit.
TEST_F(ShaderConstantRegistry, WritesNeverRunPastTheValueBuffer) {
    // A shader made the entry with 4 bytes (64 allocated); code then binds the
    // name asking for more, and writes that much.
    registry->AcquireEntryIndex("Small", MVR_SHADER_CONSTANT_FLOAT, 4);
    MVRShaderConstant c("Small", 128);
    EXPECT_EQ(c.m_pEntry->m_uiAllocatedSize, 64u);
    std::vector<uint8_t> big(128, 0xAB);
    c.SetRaw(big.data(), static_cast<int>(big.size()));
    const uint8_t* p = static_cast<const uint8_t*>(c.GetRawData());
    EXPECT_EQ(p[63], 0xAB);
    c.SetZeros(128);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[63], 0);
}

// Handles keep a raw pointer to their entry, so entries must not move in memory however many names
// are added.
TEST_F(ShaderConstantRegistry, HandlesStayValidBeyond256Names) {
    MVRShaderConstant first("First", 16);
    MVRShaderConstantEntry* pFirst = first.m_pEntry;
    std::vector<MVRShaderConstant> handles;
    for (int i = 0; i < 1000; ++i) handles.emplace_back(("Name" + std::to_string(i)).c_str(), 16);
    EXPECT_EQ(registry->GetEntryCount(), 1001);
    EXPECT_EQ(first.m_pEntry, pFirst);
    EXPECT_EQ(first.m_pEntry, registry->GetEntry(0));
    EXPECT_STREQ(first.m_pEntry->m_acName, "First");
    first.Set(MVRVector4(9.0f, 8.0f, 7.0f, 6.0f));
    EXPECT_EQ(reinterpret_cast<const float*>(registry->GetEntry(0)->m_pValue)[0], 9.0f);
    // Steps of 111 sample 0 to 999, both ends included. The index is i + 1 because "First" took 0.
    for (int i = 0; i < 1000; i += 111) {
        EXPECT_EQ(handles[i].m_iEntryIndex, i + 1);
        EXPECT_EQ(handles[i].m_pEntry, registry->GetEntry(i + 1));
        EXPECT_EQ(std::string(handles[i].m_pEntry->m_acName), "Name" + std::to_string(i));
    }
    // Every entry keeps its index: a name bound again finds it.
    MVRShaderConstant again("Name300", 16);
    EXPECT_EQ(again.m_pEntry, handles[300].m_pEntry);
}

TEST_F(ShaderConstantRegistry, ConstantBufferEntriesGetABufferFromTheFactory) {
    mvrtest::RecordingFactory factory;
    registry->AddEntry("Plain", MVR_SHADER_CONSTANT_FLOAT, 4);
    registry->AddEntry("PerFrame", MVR_SHADER_CONSTANT_BUFFER, 100);
    MVRShaderConstantEntry* e = registry->GetEntry(1);
    ASSERT_NE(e->m_pConstantBuffer, nullptr);
    EXPECT_EQ(e->m_pConstantBuffer->m_strName, "PerFrame");
    EXPECT_EQ(e->m_pConstantBuffer->m_iEntryIndex, 1);
    ASSERT_EQ(registry->m_ConstantBuffers.size(), 1u);
    EXPECT_EQ(registry->m_ConstantBuffers[0], e->m_pConstantBuffer);
    auto* platform = static_cast<mvrtest::RecordedConstantBuffer*>(e->m_pConstantBuffer->m_pPointer);
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->m_iBytes, 128) << "the allocated size";
    EXPECT_EQ(platform->m_Type, MVR_CONSTANT_BUFFER_TYPE_4);
    EXPECT_EQ(registry->GetEntry(0)->m_pConstantBuffer, nullptr);
    // The reset runs here because the factory is a local of this test: by TearDown it would be
    // gone, and the buffer it made would outlive it.
    registry.reset();   // frees the buffer with the registry (ASan checks)
}

// Setting a constant uploads it through the device's active effect.
class ShaderConstantUpload : public ::testing::Test {
protected:
    // The test makes no registry here; the device brings one, already filled with the global
    // constants. The effect is declared after the device and so is destroyed before it.
    void SetUp() override {
        device = std::make_unique<mvrtest::TestDevice>();
        effect.m_pPointer = recorded = new mvrtest::RecordedEffect();
    }
    std::unique_ptr<mvrtest::TestDevice> device;
    MVRShaderEffect effect;
    mvrtest::RecordedEffect* recorded = nullptr;
};

// The value is stored in the entry even when nothing can take the upload, whether no effect is
// active or the active one has no platform effect behind it.
TEST_F(ShaderConstantUpload, NothingHappensWithoutAnActiveEffect) {
    MVRShaderConstant c("Value", 16);
    c.Set(2.0f);
    EXPECT_TRUE(recorded->m_Refreshed.empty());
    EXPECT_EQ(static_cast<const float*>(c.GetRawData())[0], 2.0f);
    MVRShaderEffect empty;   // an active effect without a platform effect
    device->m_pActiveEffect = &empty;
    c.Set(3.0f);
    EXPECT_EQ(static_cast<const float*>(c.GetRawData())[0], 3.0f);
}

TEST_F(ShaderConstantUpload, EverySetterWritesThenRefreshesItsEntry) {
    device->m_pActiveEffect = &effect;
    MVRShaderConstant c("Value", 80);
    const int i = c.m_iEntryIndex;
    ASSERT_GE(i, 36) << "after the global constants";

    c.Set(1.5f);
    const float* f = static_cast<const float*>(c.GetRawData());
    EXPECT_EQ(f[0], 1.5f);
    c.Set(MVRVector4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(f[3], 4.0f);
    const float raw[5] = {5, 6, 7, 8, 9};
    // Five floats are 20 bytes, so f[4] is the last one written. Clearing 8 bytes then wipes f[0]
    // and f[1] and leaves f[2] at 7. The pointer f stays valid throughout, since writes do not
    // reallocate.
    c.SetRaw(raw, sizeof raw);
    EXPECT_EQ(f[4], 9.0f);
    c.SetZeros(8);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 0.0f);
    EXPECT_EQ(f[2], 7.0f);
    // Only the address matters: the entry stores it and the test compares it, so any distinct
    // non-null pointer will do.
    int textureStandIn = 0;
    MVRTexture* pTexture = reinterpret_cast<MVRTexture*>(&textureStandIn);
    c.Set(pTexture);
    EXPECT_EQ(c.m_pEntry->m_pTexture, pTexture);
    c.SetTexture(nullptr);
    EXPECT_EQ(c.m_pEntry->m_pTexture, nullptr);
    MVRSamplerState sampler;
    c.SetSampler(&sampler);
    EXPECT_EQ(c.m_pEntry->m_pSampler, &sampler);
    // One refresh for each of the seven writes above, counting the texture cleared to null, and
    // each with this entry's index.
    EXPECT_EQ(recorded->m_Refreshed, std::vector<int>(7, i));
}

}  // namespace
