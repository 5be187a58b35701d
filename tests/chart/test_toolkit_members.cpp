// The toolkit's member tables: every row's member is made by Init on each
// capability set (or holds the base effect where the device cannot load the
// effect) and is null again after Shutdown; the tables name each member once
// per device, bind declarations only to effects of the table, and the needs
// bits test what they name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ChartDrawTestSupport.h"
#include "chart/draw/PLXImmediateDrawMembers.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRVertexDeclaration.h"

using namespace mvrtest;

namespace {

// Every state and sampler row's member, with its table's name.
template <class Row>
void CollectStates(PLXRows<Row> rows, const char* pTable, std::map<const void*, std::string>& out) {
    int i = 0;
    for (const Row& row : rows) out[row.m_ppMember] = std::string(pTable) + " row " + std::to_string(i++);
}

std::map<const void*, std::string> StateMembers() {
    std::map<const void*, std::string> out;
    CollectStates(PLXToolkitBlendStateRows(), "blend", out);
    CollectStates(PLXToolkitRasterizerStateRows(), "rasterizer", out);
    CollectStates(PLXToolkitSamplerRows(), "sampler", out);
    return out;
}

class ToolkitMembers : public ChartDrawTest, public ::testing::WithParamInterface<Caps> {
protected:
    void SetUp() override { StartGraphics(GetParam()); }
    void TearDown() override {
        PLXImmediateDraw::Shutdown();
        StopGraphics();
    }

    // The effect rows whose needs the device meets load their member; the
    // others leave it to the base effect, unless another row loads it.
    void ExpectEffectsMade() {
        std::set<MVRShaderEffect**> loaded;
        for (const PLXEffectRow& row : PLXToolkitEffectRows())
            if (PLXDeviceMeets(*m_pDevice, row.m_uiNeeds)) loaded.insert(row.m_ppMember);
        const bool bInstancing = m_pDevice->m_bInstancingSupported;
        for (const PLXEffectRow& row : PLXToolkitEffectRows()) {
            const std::string strRow = std::string(row.m_Request.m_pFile) + " " + std::to_string(row.m_Request.m_uiFlags);
            // The instancing swap leaves the instanced line members empty.
            const bool bSwapped = bInstancing && (row.m_ppMember == &PLXImmediateDraw::m_pLinesInstanceShader ||
                                                  row.m_ppMember == &PLXImmediateDraw::m_pLinesAAInstanceShader);
            if (bSwapped) {
                EXPECT_EQ(*row.m_ppMember, nullptr) << strRow;
            } else if (loaded.count(row.m_ppMember)) {
                ASSERT_NE(*row.m_ppMember, nullptr) << strRow;
                EXPECT_NE(*row.m_ppMember, m_pDevice->m_pDefaultEffect) << strRow;
                EXPECT_FALSE((*row.m_ppMember)->IsEmpty()) << strRow;
            } else {
                EXPECT_EQ(*row.m_ppMember, m_pDevice->m_pDefaultEffect) << strRow << ": the stand-in";
            }
        }
    }

    void ExpectConstantsMade() {
        MVRShaderConstantsManager& registry = *MVRShaderConstantsManager::ms_Singleton;
        for (const PLXConstantRow& row : PLXToolkitConstantRows()) {
            if (!PLXDeviceMeets(*m_pDevice, row.m_uiNeeds)) {
                EXPECT_EQ(*row.m_ppMember, nullptr) << row.m_pName;
                continue;
            }
            ASSERT_NE(*row.m_ppMember, nullptr) << row.m_pName;
            EXPECT_EQ((*row.m_ppMember)->m_iEntryIndex, registry.FindEntryIndex(row.m_pName, MVR_SHADER_CONSTANT_UNKNOWN))
                << row.m_pName;
        }
    }

    void ExpectDeclarationsMade() {
        int i = 0;
        for (const PLXDeclarationRow& row : PLXToolkitDeclarationRows()) {
            const MVRVertexDeclaration* pDeclaration = *row.m_ppMember;
            ASSERT_NE(pDeclaration, nullptr) << "declaration row " << i;
            EXPECT_FALSE(pDeclaration->m_Elements.empty()) << "declaration row " << i;
            EXPECT_EQ(pDeclaration->m_pPlatformDeclaration != nullptr, row.m_ppBoundTo != nullptr)
                << "declaration row " << i;
            ++i;
        }
    }

    template <class Row>
    void ExpectStatesMade(PLXRows<Row> rows, const char* pTable) {
        int i = 0;
        for (const Row& row : rows) {
            ASSERT_NE(*row.m_ppMember, nullptr) << pTable << " row " << i;
            EXPECT_NE((*row.m_ppMember)->m_pPointer, nullptr) << pTable << " row " << i;
            ++i;
        }
    }

    template <class Row>
    void ExpectAllNull(PLXRows<Row> rows, const char* pTable) {
        int i = 0;
        for (const Row& row : rows) EXPECT_EQ(*row.m_ppMember, nullptr) << pTable << " row " << i++;
    }
};

TEST_P(ToolkitMembers, EveryRowIsMadeByInitAndNullAfterShutdown) {
    for (int iRound = 0; iRound < 2; ++iRound) {
        PLXImmediateDraw::Init(256);
        ExpectEffectsMade();
        ExpectConstantsMade();
        ExpectDeclarationsMade();
        ExpectStatesMade(PLXToolkitBlendStateRows(), "blend");
        ExpectStatesMade(PLXToolkitRasterizerStateRows(), "rasterizer");
        ExpectStatesMade(PLXToolkitSamplerRows(), "sampler");

        PLXImmediateDraw::Shutdown();
        ExpectAllNull(PLXToolkitEffectRows(), "effect");
        ExpectAllNull(PLXToolkitConstantRows(), "constant");
        ExpectAllNull(PLXToolkitDeclarationRows(), "declaration");
        ExpectAllNull(PLXToolkitBlendStateRows(), "blend");
        ExpectAllNull(PLXToolkitRasterizerStateRows(), "rasterizer");
        ExpectAllNull(PLXToolkitSamplerRows(), "sampler");
    }
    // The stand-in is the device's: it outlives both shut-downs.
    ASSERT_NE(m_pDevice->m_pDefaultEffect, nullptr);
    EXPECT_FALSE(m_pDevice->m_pDefaultEffect->IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Devices, ToolkitMembers,
                         ::testing::Values(Caps::ES3, Caps::ES2, Caps::ES2_VERTEX_TEX, Caps::ES3_NO_VERTEX_TEX),
                         CapsParamName);

// The needs bits, each against the device flag it names.
class ToolkitNeeds : public ChartDrawTest {
protected:
    void SetUp() override { StartGraphics(Caps::ES3); }
    void TearDown() override { StopGraphics(); }
};

TEST_F(ToolkitNeeds, EachBitTestsItsCapability) {
    MVRGraphicsSubSystem& device = *m_pDevice;
    const bool bSaved[3] = {device.m_bVertexTexturesSupported, device.m_bFloatTexturesSupported,
                            device.m_bConstantBuffersSupported};
    const struct {
        bool bVertexTextures, bFloatTextures, bConstantBlocks;
        uint32_t uiNeeds;
        bool bMet;
    } cases[] = {
        {false, false, true, PLX_NEEDS_NOTHING, true},
        {true, false, false, PLX_NEEDS_VERTEX_TEXTURES, true},
        {false, true, false, PLX_NEEDS_VERTEX_TEXTURES, false},
        {true, true, true, PLX_NEEDS_FLOAT_TEXTURES, true},
        {true, false, true, PLX_NEEDS_FLOAT_TEXTURES, false},
        {true, false, true, PLX_NEEDS_NO_FLOAT_TEXTURES, true},
        {true, true, true, PLX_NEEDS_NO_FLOAT_TEXTURES, false},
        {false, false, false, PLX_NEEDS_NO_CONSTANT_BLOCKS, true},
        {true, true, true, PLX_NEEDS_NO_CONSTANT_BLOCKS, false},
        // Several bits: every one must hold.
        {true, false, false, PLX_NEEDS_VERTEX_TEXTURES | PLX_NEEDS_NO_FLOAT_TEXTURES, true},
        {false, false, false, PLX_NEEDS_VERTEX_TEXTURES | PLX_NEEDS_NO_FLOAT_TEXTURES, false},
        {true, true, false, PLX_NEEDS_VERTEX_TEXTURES | PLX_NEEDS_NO_FLOAT_TEXTURES, false},
    };
    for (const auto& c : cases) {
        device.m_bVertexTexturesSupported = c.bVertexTextures;
        device.m_bFloatTexturesSupported = c.bFloatTextures;
        device.m_bConstantBuffersSupported = c.bConstantBlocks;
        EXPECT_EQ(PLXDeviceMeets(device, c.uiNeeds), c.bMet)
            << "needs " << c.uiNeeds << " on " << c.bVertexTextures << c.bFloatTextures << c.bConstantBlocks;
    }
    device.m_bVertexTexturesSupported = bSaved[0];
    device.m_bFloatTexturesSupported = bSaved[1];
    device.m_bConstantBuffersSupported = bSaved[2];
}

// On every combination of the capabilities the needs name, each effect
// member is loaded by at most one row (a second would leak the first), and
// no member of one kind stands in two rows of its table.
TEST(ToolkitMemberTables, EachMemberHasOneRowPerDevice) {
    // The needs of the rows that load one member must exclude each other.
    const uint32_t kExclusive[][2] = {{PLX_NEEDS_FLOAT_TEXTURES, PLX_NEEDS_NO_FLOAT_TEXTURES}};
    auto exclusive = [&](uint32_t a, uint32_t b) {
        for (const auto& pair : kExclusive)
            if (((a & pair[0]) && (b & pair[1])) || ((a & pair[1]) && (b & pair[0]))) return true;
        return false;
    };
    std::map<MVRShaderEffect**, std::vector<uint32_t>> needsOf;
    for (const PLXEffectRow& row : PLXToolkitEffectRows()) needsOf[row.m_ppMember].push_back(row.m_uiNeeds);
    for (const auto& member : needsOf)
        for (size_t i = 0; i < member.second.size(); ++i)
            for (size_t j = i + 1; j < member.second.size(); ++j)
                EXPECT_TRUE(exclusive(member.second[i], member.second[j]))
                    << "an effect member has two rows a device can meet at once";

    std::set<const void*> seen;
    std::set<std::string> names;
    for (const PLXConstantRow& row : PLXToolkitConstantRows()) {
        EXPECT_TRUE(seen.insert(row.m_ppMember).second) << row.m_pName;
        EXPECT_TRUE(names.insert(row.m_pName).second) << row.m_pName;
    }
    for (const PLXDeclarationRow& row : PLXToolkitDeclarationRows()) {
        EXPECT_TRUE(seen.insert(row.m_ppMember).second);
        // A declaration is bound to an effect of the table, or to none.
        if (row.m_ppBoundTo != nullptr) {
            EXPECT_TRUE(needsOf.count(row.m_ppBoundTo));
        }
    }
    const std::map<const void*, std::string> states = StateMembers();
    const size_t uiStateRows = PLXToolkitBlendStateRows().m_uiCount + PLXToolkitRasterizerStateRows().m_uiCount +
                         PLXToolkitSamplerRows().m_uiCount;
    EXPECT_EQ(states.size(), uiStateRows) << "a state member stands in two rows";
}

}  // namespace
