// A shader constant handle that outlives its registry (the engine's
// shut-down frees the registry; meshes Java keeps hold handles for the next
// start): while no registry exists its writes go nowhere, and in the next
// registry it binds again to its name before it writes, with the byte count
// it was first bound with.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/MVRShaderConstant.h"

namespace {

float FirstFloat(const MVRShaderConstant& c) {
    float f = 0.0f;
    std::memcpy(&f, c.GetRawData(), sizeof f);
    return f;
}

TEST(ShaderConstantSessions, AHandleOfAGoneRegistryWritesNothingThenBindsAgainInTheNextOne) {
    auto first = std::make_unique<MVRShaderConstantsManager>();
    MVRShaderConstant constant("SessionProbe", 96);
    constant.Set(2.5f);
    ASSERT_NE(constant.GetRawData(), nullptr);
    EXPECT_EQ(FirstFloat(constant), 2.5f);

    first.reset();
    // Nothing runs: every kind of write is dropped, nothing is read.
    EXPECT_EQ(constant.GetRawData(), nullptr);
    constant.Set(7.0f);
    constant.Set(MVRVector4(1.0f, 2.0f, 3.0f, 4.0f));
    const float afPlanes[24] = {9.0f};
    constant.SetRaw(afPlanes, sizeof afPlanes);
    constant.SetZeros(96);
    constant.SetTexture(nullptr);
    constant.SetSampler(nullptr);

    auto next = std::make_unique<MVRShaderConstantsManager>();
    // Another entry first, so that the name's entry has another index.
    MVRShaderConstant other("SomethingElse", 16);
    EXPECT_EQ(constant.GetRawData(), nullptr) << "not bound in this registry yet";
    constant.SetRaw(afPlanes, sizeof afPlanes);
    const int iIndex = next->FindEntryIndex("SessionProbe", MVR_SHADER_CONSTANT_UNKNOWN);
    ASSERT_GE(iIndex, 0) << "bound again to its name";
    EXPECT_EQ(constant.m_iEntryIndex, iIndex);
    EXPECT_EQ(constant.m_pEntry, next->GetEntry(iIndex));
    EXPECT_GE(constant.m_pEntry->m_uiAllocatedSize, 96u) << "room for the bytes it was first bound with";
    EXPECT_EQ(FirstFloat(constant), 9.0f);
    constant.Set(3.0f);
    EXPECT_EQ(FirstFloat(constant), 3.0f);
}

}  // namespace
