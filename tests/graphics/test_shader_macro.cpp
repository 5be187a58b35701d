// Shader macro files (".smr") and the macro resolver.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/MemoryFileSystem.h"
#include "graphics/MVRShaderMacro.h"

namespace {

// Puts a file system held in memory in place for the length of each test, so that the resolver
// loads text written in the test itself.
class ShaderMacroFileTest : public ::testing::Test {
protected:
    // Adding a name again replaces its text. The file must be added before the resolver loads it.
    void AddFile(const std::string& strName, const std::string& strText) {
        m_Scope.Files().m_Files[strName] = strText;
    }

    static std::vector<std::string> Values(const std::vector<const MVRShaderFlagMacro*>& macros) {
        std::vector<std::string> values;
        for (const MVRShaderFlagMacro* pMacro : macros) {
            values.push_back(pMacro->m_strValue);
        }
        return values;
    }

    static std::vector<std::string> FlagNames(const MVRShaderMacroResolver& resolver) {
        std::vector<std::string> names;
        for (const MVRShaderFlagMacro& macro : resolver.GetMacros()) {
            names.push_back(macro.m_strFlagName);
        }
        return names;
    }

    mvrtest::ScopedMemoryFileSystem m_Scope;
};

// A line holds a flag name, a hexadecimal mask and a value. ResolveMacros empties the output list
// before filling it, as the reuse of one vector shows: 0x30000 gives both values, 0x20000 only the
// second, and 0 leaves nothing of the earlier calls.
TEST_F(ShaderMacroFileTest, LoadsLinesInFileOrderAndResolvesByBits) {
    AddFile("two.smr", "FLAG_A 0x00010000 USE_A\nFLAG_B 0x00020000 USE_B\n");
    MVRShaderMacroResolver resolver;
    EXPECT_FALSE(resolver.IsInitialized());
    ASSERT_TRUE(resolver.Load("two.smr"));
    EXPECT_TRUE(resolver.IsInitialized());
    ASSERT_EQ(resolver.GetMacros().size(), 2u);
    EXPECT_EQ(resolver.GetMacros()[0].m_strFlagName, "FLAG_A");
    EXPECT_EQ(resolver.GetMacros()[0].m_uiMask, 0x10000u);
    EXPECT_EQ(resolver.GetMacros()[0].m_strValue, "USE_A");

    std::vector<const MVRShaderFlagMacro*> resolved;
    resolver.ResolveMacros(0x30000, resolved);
    EXPECT_EQ(Values(resolved), (std::vector<std::string>{"USE_A", "USE_B"}));
    resolver.ResolveMacros(0x20000, resolved);
    EXPECT_EQ(Values(resolved), (std::vector<std::string>{"USE_B"}));
    resolver.ResolveMacros(0, resolved);
    EXPECT_TRUE(resolved.empty());

    // A flag is found by its name or by its value, with case respected; 0 means unknown, which is
    // unambiguous because lines with a zero mask are never stored.
    EXPECT_EQ(resolver.ResolveFlag("USE_B"), 0x20000u);
    EXPECT_EQ(resolver.ResolveFlag("FLAG_B"), 0x20000u);
    EXPECT_EQ(resolver.ResolveFlag("use_b"), 0u);
    EXPECT_EQ(resolver.ResolveFlag("FLAG_C"), 0u);
}

// One common bit is enough for a match: mask 0x30000 is resolved by 0x10000 alone as well as by
// 0x30000. It is still listed once when both bits are set.
TEST_F(ShaderMacroFileTest, MatchingIsBitwiseAndDuplicatesKeepTheirOrder) {
    AddFile("m.smr",
            "BOTH 0x00030000 USE_BOTH\n"
            "DUP 0x00000100 FIRST\n"
            "DUP 0x00000200 SECOND\n"
            "OTHER 0x00000400 DUP\n");
    MVRShaderMacroResolver resolver;
    ASSERT_TRUE(resolver.Load("m.smr"));
    std::vector<const MVRShaderFlagMacro*> resolved;
    for (uint32_t uiFlags : {0x10000u, 0x20000u, 0x30000u}) {
        resolver.ResolveMacros(uiFlags, resolved);
        EXPECT_EQ(Values(resolved), (std::vector<std::string>{"USE_BOTH"})) << std::hex << uiFlags;
    }
    // The first line whose flag name or value matches wins.
    EXPECT_EQ(resolver.ResolveFlag("DUP"), 0x100u);
    EXPECT_EQ(resolver.ResolveFlag("SECOND"), 0x200u);
}

TEST_F(ShaderMacroFileTest, LinesOutsideTheFormatAddNothing) {
    const std::string strLongToken(256, 'N');
    const std::string strMaxToken(255, 'M');
    const std::string strMaxValue(255, 'V');
    // This line is 20 + 500 + 22 = 542 characters long, while the longest accepted line below has
    // 276. Its tail looks like a valid line, so a reader that continued after a full buffer would
    // wrongly add TAIL.
    const std::string strLongLine =
        "CUT 0x00000001 CUT_V" + std::string(500, ' ') + "TAIL 0x00000002 TAIL_V";
    // A mask must start with 0x and be non-zero, and names and values may have up to 255
    // characters; with 256 the line is dropped. NOVALUE must not take the next word from a later
    // line, which would swallow WIN. Words after the value are ignored, and the last line counts
    // without a line end.
    AddFile("odd.smr",
            "ZERO 0x00000000 NOTHING\n"
            "NOHEX 00010000 NOTHING\n"
            "NOVALUE 0x00000004\n"
            "\n\n"
            "WIN 0x00000008 WIN_V\r\n"
            "EXTRA 0x00000010 EXTRA_V trailing words\n" +
            strLongToken + " 0x00000020 LONGNAME\n" + "LONGVALUE 0x00000040 " + strLongToken + "\n" +
            strMaxToken + " 0x00000080 MAXNAME_V\n" + "MAXVALUE 0x00000200 " + strMaxValue + "\n" +
            strLongLine + "\n" +
            "LAST 0x00000100 LAST_V");
    MVRShaderMacroResolver resolver;
    ASSERT_TRUE(resolver.Load("odd.smr"));
    EXPECT_EQ(FlagNames(resolver),
              (std::vector<std::string>{"WIN", "EXTRA", strMaxToken, "MAXVALUE", "LAST"}));
    EXPECT_EQ(resolver.ResolveFlag("WIN_V"), 0x8u);  // the '\r' is not part of the value
    EXPECT_EQ(resolver.ResolveFlag("EXTRA_V"), 0x10u);
    EXPECT_EQ(resolver.ResolveFlag(strMaxToken.c_str()), 0x80u);
    EXPECT_EQ(resolver.ResolveFlag(strMaxValue.c_str()), 0x200u);
    // An over-long line is dropped whole: its tail is no line of its own.
    EXPECT_EQ(resolver.ResolveFlag("TAIL"), 0u);
    EXPECT_EQ(resolver.ResolveFlag("CUT"), 0u);
    EXPECT_EQ(resolver.ResolveFlag("NOVALUE"), 0u);
    EXPECT_EQ(resolver.ResolveFlag("LAST_V"), 0x100u);
}

// The two answers differ on purpose: Load tells whether the file could be read, IsInitialized
// whether the list holds a macro.
TEST_F(ShaderMacroFileTest, OnlyZeroMasksLeaveTheResolverUninitialized) {
    AddFile("zero.smr", "A 0x00000000 USE_A\nB 0x0 USE_B\n");
    MVRShaderMacroResolver resolver;
    EXPECT_TRUE(resolver.Load("zero.smr"));
    EXPECT_FALSE(resolver.IsInitialized());
}

// A successful load drops the old list instead of adding to it, while a failed one must leave it
// untouched, so a resolver stays usable after a wrong name. Save reports false and does not alter
// the file.
TEST_F(ShaderMacroFileTest, ASecondLoadReplacesAndAMissingFileKeepsTheList) {
    AddFile("first.smr", "FLAG_A 0x00010000 USE_A\nFLAG_B 0x00020000 USE_B\n");
    AddFile("second.smr", "FLAG_C 0x00040000 USE_C\n");
    MVRShaderMacroResolver resolver;
    ASSERT_TRUE(resolver.Load("first.smr"));
    ASSERT_TRUE(resolver.Load("second.smr"));
    EXPECT_EQ(FlagNames(resolver), (std::vector<std::string>{"FLAG_C"}));
    EXPECT_EQ(resolver.ResolveFlag("USE_A"), 0u);

    EXPECT_FALSE(resolver.Load("missing.smr"));
    EXPECT_EQ(FlagNames(resolver), (std::vector<std::string>{"FLAG_C"}));
    EXPECT_FALSE(resolver.Save("second.smr"));
    EXPECT_EQ(m_Scope.Files().m_Files["second.smr"], "FLAG_C 0x00040000 USE_C\n");
}

TEST_F(ShaderMacroFileTest, AddMacroAppendsCopies) {
    MVRShaderMacroResolver resolver;
    std::string strName = "NAME";
    std::string strValue = "VALUE";
    resolver.AddMacro(strName.c_str(), 0x4, strValue.c_str());
    // The new texts are as long as the old ones, so they are written over the same characters; a
    // resolver that had kept the pointers would now see "XXXX" and "YYYYY".
    strName = "XXXX";
    strValue = "YYYYY";
    EXPECT_TRUE(resolver.IsInitialized());
    EXPECT_EQ(resolver.ResolveFlag("NAME"), 0x4u);
    EXPECT_EQ(resolver.ResolveFlag("VALUE"), 0x4u);
}

// Our own "Default.smr" names every feature bit the engine gives a meaning,
// each exactly once.
TEST_F(ShaderMacroFileTest, DefaultMacroFileNamesTheEngineBits) {
    // The real file is read from the source tree in binary mode, so its line ends arrive
    // unchanged, and is then copied into the memory file system, where the resolver looks for it.
    std::ifstream file(std::string(MVR_SOURCE_DIR) + "/assets/shaders/Default.smr", std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    AddFile("Default.smr", text.str());

    MVRShaderMacroResolver resolver;
    ASSERT_TRUE(resolver.Load("Default.smr"));
    const struct {
        uint32_t uiBit;
        const char* pValue;
    } kBits[] = {
        {0x10000, "HAS_NORMAL"},         {0x20000, "HAS_VERTEX_COLOR"},
        {0x40000, "HAS_TEXCOORD"},       {0x80000, "HAS_TANGENT"},
        {0x100000, "PASS_TYPE_7"},       {0x200000, "HAS_SKINNING"},
        {0x1000000, "USE_AMBIENT"},      {0x4000000, "USE_SPECULAR_TEXTURE"},
        {0x20000000, "DEPTH_PASS"},      {0x40000000, "SELECTION_PASS"},
    };
    std::vector<const MVRShaderFlagMacro*> resolved;
    // Each bit is resolved alone. Exactly one result means that no two lines share the bit, and
    // the equal mask rules out a line that combines it with others. The flag name must also lead
    // back to the same bit, which fails if an earlier line uses that name.
    for (const auto& bit : kBits) {
        resolver.ResolveMacros(bit.uiBit, resolved);
        ASSERT_EQ(resolved.size(), 1u) << bit.pValue;
        EXPECT_EQ(resolved[0]->m_strValue, bit.pValue);
        EXPECT_EQ(resolved[0]->m_uiMask, bit.uiBit);
        EXPECT_EQ(resolver.ResolveFlag(resolved[0]->m_strFlagName.c_str()), bit.uiBit);
    }
    // The loop cannot notice a line whose bit is not in the table; comparing the counts does, so a
    // new line in the file needs a row here.
    EXPECT_EQ(resolver.GetMacros().size(), sizeof(kBits) / sizeof(kBits[0]));
}

}  // namespace
