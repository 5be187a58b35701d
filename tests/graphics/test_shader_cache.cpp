// Shader cache files, their names, and the shader utilities' macro list and
// compile road.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/MemoryFileSystem.h"
#include "graphics/MVRShaderUtils.h"

namespace {

// Little-endian builder for crafted cache files.
struct Bytes {
    // The methods append to this string and return the builder, so a file is written as one chain
    // in the order its bytes lie on disk.
    std::string m_str;
    Bytes& Word(uint32_t v) {
        // Shifting out the low byte first makes the layout independent of the host: 0x4D565253 is
        // stored as 53 52 56 4D, which reads as "SRVM".
        for (int i = 0; i < 4; ++i) {
            m_str.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    Bytes& Text(const std::string& s) {
        m_str += s;
        return *this;
    }
    // The header is six words, 24 bytes: magic, version, renderer, section count, resource count
    // and a flag fixed at 1. The counts are not checked against what is appended later, which lets
    // a test write a header that promises more than the file holds.
    Bytes& Header(uint32_t uiSections, uint32_t uiResources, uint32_t uiMagic = 0x4D565253,
                  uint32_t uiVersion = 1, uint32_t uiRenderer = 5) {
        return Word(uiMagic).Word(uiVersion).Word(uiRenderer).Word(uiSections).Word(uiResources).Word(1);
    }
    // The size word is taken from data itself, so a section with a wrong size has to be spelled
    // out with Word and Text.
    Bytes& Section(uint32_t uiKind, const std::string& data) {
        return Word(uiKind).Word(static_cast<uint32_t>(data.size())).Text(data);
    }
};

// Walks from the highest byte down, so the bytes 05 00 00 00 give 5. The cast to uint8_t keeps a
// byte of 0x80 or more from being sign-extended over the others. The caller must make sure that
// uiOffset + 3 lies inside s.
uint32_t WordAt(const std::string& s, size_t uiOffset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<uint8_t>(s[uiOffset + i]);
    }
    return v;
}

// Takes the length from the stored size and not from a terminator, so NUL bytes that count as part
// of a program are compared too.
std::string Program(const MVRPreCompiledShader& shader, int iSlot) {
    return std::string(reinterpret_cast<const char*>(shader.GetProgram(iSlot)), shader.GetProgramSize(iSlot));
}

// The offset and the parent are derived from the arguments, which gives them predictable values:
// size 16 and slot 2 produce offset 32 and parent 1, the numbers the layout test looks for.
MVRShaderResource MakeResource(const char* pName, int32_t iType, uint32_t uiSize, int32_t iSlot) {
    MVRShaderResource resource;
    std::strncpy(resource.m_acName, pName, sizeof(resource.m_acName) - 1);
    resource.m_Type = iType;
    resource.m_uiSizeInBytes = uiSize;
    resource.m_uiOffset = uiSize * 2;
    resource.m_uiStageUsageFlags = 3;
    resource.m_iBindSlot = iSlot;
    resource.m_iRegisterSpace = 1;
    resource.m_iParentIndex = iSlot - 1;
    return resource;
}

class ShaderCacheFileTest : public ::testing::Test {
protected:
    // File contents by name. Tests plant input here before a load and read back what a save wrote.
    std::map<std::string, std::string>& Files() { return m_Scope.Files().m_Files; }
    mvrtest::ScopedMemoryFileSystem m_Scope;
};

TEST(ShaderCacheName, SuffixIsEightUpperCaseDigits) {
    EXPECT_STREQ(MVRShaderUtils::FormulateSuffix(0), "00000000");
    EXPECT_STREQ(MVRShaderUtils::FormulateSuffix(0x60000), "00060000");
    EXPECT_STREQ(MVRShaderUtils::FormulateSuffix(0xABCDEF01), "ABCDEF01");
    // One static buffer: the next call overwrites the previous answer.
    const char* pFirst = MVRShaderUtils::FormulateSuffix(1);
    // Called for its effect on the buffer that pFirst still points to; a caller that needs a
    // suffix for longer has to copy it.
    MVRShaderUtils::FormulateSuffix(2);
    EXPECT_STREQ(pFirst, "00000002");
}

TEST(ShaderCacheName, NamesFollowEffectSuffixAndRenderer) {
    MVRFileSystem::InitFileSystem();
    // The expected names show the rules: effect name and suffix are lower-cased, a doubled slash
    // becomes one, and a renderer for which no short name is produced leaves an empty part, hence
    // the two dots in x.fx..shader.
    const struct {
        const char* pFile;
        const char* pSuffix;
        eMVRRendererType renderer;
        const char* pExpected;
    } kCases[] = {
        {"supershader.fx", "", MVR_RENDERER_TYPE_GLES2, "cache/shaders/supershader.fx.gles2.shader"},
        {"supershader.fx", ".00020000", MVR_RENDERER_TYPE_GLES2,
         "cache/shaders/supershader.fx.00020000.gles2.shader"},
        {"Lines.FX", ".ABCDEF01", MVR_RENDERER_TYPE_GLES2, "cache/shaders/lines.fx.abcdef01.gles2.shader"},
        {"sub//x.fx", "", MVR_RENDERER_TYPE_GLES2, "cache/shaders/sub/x.fx.gles2.shader"},
        {"x.fx", "", MVR_RENDERER_TYPE_UNDEFINED, "cache/shaders/x.fx..shader"},
        {"x.fx", "", MVR_RENDERER_TYPE_VULKAN, "cache/shaders/x.fx..shader"},
        {"x.fx", "", static_cast<eMVRRendererType>(42), "cache/shaders/x.fx..shader"},
        {"x.fx", "", MVR_RENDERER_TYPE_D3D11, "cache/shaders/x.fx.d3d11.shader"},
        {"x.fx", "", MVR_RENDERER_TYPE_D3D11_LEVEL10, "cache/shaders/x.fx.d3d10.shader"},
        {"x.fx", "", MVR_RENDERER_TYPE_D3D9, "cache/shaders/x.fx.d3d9.shader"},
        {"x.fx", "", MVR_RENDERER_TYPE_GL, "cache/shaders/x.fx.gl.shader"},
        {"x.fx", "", MVR_RENDERER_TYPE_GLES3, "cache/shaders/x.fx.gles3.shader"},
        {"x.fx", "", MVR_RENDERER_TYPE_METAL, "cache/shaders/x.fx.metal.shader"},
        {"x.fx", "", MVR_RENDERER_TYPE_D3D12, "cache/shaders/x.fx.d3d12.shader"},
    };
    for (const auto& c : kCases) {
        // Starting from a non-empty string proves that the result replaces it instead of being
        // appended.
        std::string strName = "stale";
        MVRShaderUtils::FormulateShaderEffectName(strName, c.pFile, c.pSuffix, c.renderer);
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, so the file system is
        // still shut down at the end.
        EXPECT_EQ(strName, c.pExpected);
    }
    MVRFileSystem::ShutdownFileSystem();
}

TEST_F(ShaderCacheFileTest, SavedFileHasTheDocumentedLayoutAndLoadsBack) {
    MVRPreCompiledShader shader;
    const std::string strVertex("void main() { gl_Position = vec4(0.0); }", 41);  // with its NUL
    const std::string strFragment("void main() {}", 15);
    shader.SetProgram(MVR_SHADER_PROGRAM_SLOT_VERTEX, strVertex.data(), static_cast<uint32_t>(strVertex.size()));
    shader.SetProgram(MVR_SHADER_PROGRAM_SLOT_FRAGMENT, strFragment.data(),
                      static_cast<uint32_t>(strFragment.size()));
    shader.m_Resources.push_back(MakeResource("DiffuseTexture", 7, 16, 2));
    shader.m_Resources.push_back(MakeResource("matWorldViewProj", 3, 64, 0));

    ASSERT_TRUE(MVRShaderUtils::SavePrecompiledShaderEffect(shader, "out.shader", MVR_RENDERER_TYPE_GLES2));
    // This reference stays valid when again.shader is added below, since std::map does not move
    // its elements.
    const std::string& file = Files()["out.shader"];
    // Header, two sections with 8 bytes of kind and size each, and two records of 92 bytes: 24 + 8
    // + 41 + 8 + 15 + 184 = 280.
    ASSERT_EQ(file.size(), 24 + 8 + strVertex.size() + 8 + strFragment.size() + 2 * 92);
    EXPECT_EQ(file.substr(0, 4), "SRVM");
    EXPECT_EQ(WordAt(file, 4), 1u);
    EXPECT_EQ(WordAt(file, 8), 5u);
    EXPECT_EQ(WordAt(file, 12), 2u);
    EXPECT_EQ(WordAt(file, 16), 2u);
    EXPECT_EQ(WordAt(file, 20), 1u);
    EXPECT_EQ(WordAt(file, 24), 1u);  // vertex section first
    EXPECT_EQ(WordAt(file, 28), strVertex.size());
    EXPECT_EQ(file.substr(32, strVertex.size()), strVertex);
    // The fragment section starts at 32 + 41 = 73 and the first record at 73 + 8 + 15 = 96. The
    // section's kind is 2 although its program sits in slot 3.
    const size_t uiFragment = 32 + strVertex.size();
    EXPECT_EQ(WordAt(file, uiFragment), 2u);
    EXPECT_EQ(WordAt(file, uiFragment + 4), strFragment.size());
    EXPECT_EQ(file.substr(uiFragment + 8, strFragment.size()), strFragment);
    const size_t uiResources = uiFragment + 8 + strFragment.size();
    EXPECT_EQ(file.substr(uiResources, 14), "DiffuseTexture");
    // The name takes the first 64 bytes of a record. Seven words follow in the order type, size,
    // offset, stage flags, bind slot, register space and parent, which ends the record at 92.
    EXPECT_EQ(WordAt(file, uiResources + 64), 7u);
    EXPECT_EQ(WordAt(file, uiResources + 68), 16u);
    EXPECT_EQ(WordAt(file, uiResources + 72), 32u);
    EXPECT_EQ(WordAt(file, uiResources + 76), 3u);
    EXPECT_EQ(WordAt(file, uiResources + 80), 2u);
    EXPECT_EQ(WordAt(file, uiResources + 84), 1u);
    EXPECT_EQ(WordAt(file, uiResources + 88), 1u);

    MVRPreCompiledShader loaded;
    ASSERT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(loaded, "out.shader"));
    EXPECT_EQ(Program(loaded, MVR_SHADER_PROGRAM_SLOT_VERTEX), strVertex);
    EXPECT_EQ(Program(loaded, MVR_SHADER_PROGRAM_SLOT_FRAGMENT), strFragment);
    for (int iSlot : {0, 2, 4, 5, 6}) {
        EXPECT_EQ(loaded.GetProgram(iSlot), nullptr) << iSlot;
        EXPECT_EQ(loaded.GetProgramSize(iSlot), 0u) << iSlot;
    }
    ASSERT_EQ(loaded.m_Resources.size(), 2u);
    // Compares the raw records, so the second resource and the full name arrays have to survive
    // the round trip as well, not just the fields checked above.
    EXPECT_EQ(std::memcmp(loaded.m_Resources.data(), shader.m_Resources.data(), 2 * 92), 0);

    // Saving what was loaded gives the same bytes.
    ASSERT_TRUE(MVRShaderUtils::SavePrecompiledShaderEffect(loaded, "again.shader", MVR_RENDERER_TYPE_GLES2));
    EXPECT_EQ(Files()["again.shader"], file);
}

TEST_F(ShaderCacheFileTest, EverySlotTravelsUnderItsSectionKind) {
    MVRPreCompiledShader shader;
    for (int iSlot = 0; iSlot < MVR_SHADER_PROGRAM_SLOT_COUNT; ++iSlot) {
        // Length and letter both depend on the slot, for example "ccc" in slot 2, so programs that
        // trade places cannot pass unnoticed.
        const std::string strData(static_cast<size_t>(iSlot + 1), static_cast<char>('a' + iSlot));
        shader.SetProgram(iSlot, strData.data(), static_cast<uint32_t>(strData.size()));
    }
    // Shows up as 0 in the header word at offset 20, where a shader left at its default flag gets
    // 1.
    shader.m_bFlag = false;
    ASSERT_TRUE(MVRShaderUtils::SavePrecompiledShaderEffect(shader, "all.shader", MVR_RENDERER_TYPE_METAL));
    const std::string& file = Files()["all.shader"];
    EXPECT_EQ(WordAt(file, 8), 7u);
    EXPECT_EQ(WordAt(file, 12), 6u);  // slot 0 is never stored
    EXPECT_EQ(WordAt(file, 20), 0u);
    // Section kinds for slots 1 to 6. Slots 2 and 3 trade numbers, as do 4 and 5, so a slot number
    // cannot be used as the kind directly.
    const uint32_t kKinds[] = {1, 3, 2, 5, 4, 6};
    size_t uiAt = 24;
    for (int iSlot = 1; iSlot <= 6; ++iSlot) {
        EXPECT_EQ(WordAt(file, uiAt), kKinds[iSlot - 1]) << iSlot;
        EXPECT_EQ(WordAt(file, uiAt + 4), static_cast<uint32_t>(iSlot + 1));
        uiAt += 8 + iSlot + 1;
    }
    // The walk ends at 24 + 6 * 8 + (2 + 3 + 4 + 5 + 6 + 7) = 99, which leaves no room for padding
    // between or after the sections.
    EXPECT_EQ(uiAt, file.size());

    MVRPreCompiledShader loaded;
    loaded.m_bFlag = true;
    ASSERT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(loaded, "all.shader"));
    EXPECT_TRUE(loaded.m_bFlag);  // the header's flag does not change the shader's
    for (int iSlot = 1; iSlot <= 6; ++iSlot) {
        EXPECT_EQ(Program(loaded, iSlot), std::string(static_cast<size_t>(iSlot + 1), static_cast<char>('a' + iSlot)));
    }
}

TEST_F(ShaderCacheFileTest, CountsDecideWhatIsRead) {
    // No sections, no resources: an empty shader, and success.
    Files()["empty.shader"] = Bytes().Header(0, 0).m_str;
    MVRPreCompiledShader empty;
    EXPECT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(empty, "empty.shader"));
    for (int iSlot = 0; iSlot < MVR_SHADER_PROGRAM_SLOT_COUNT; ++iSlot) {
        EXPECT_EQ(empty.GetProgram(iSlot), nullptr);
    }
    EXPECT_TRUE(empty.m_Resources.empty());

    // A resource count below the vector's size shrinks the vector; a count of 0
    // leaves it alone.
    Bytes one;
    one.Header(0, 1);
    MVRShaderResource record = MakeResource("One", 1, 4, 5);
    // A record in the file is the memory image of the struct, so appending its bytes is enough to
    // build one. Changing the struct's layout therefore changes the file format as well.
    one.m_str.append(reinterpret_cast<const char*>(&record), sizeof(record));
    Files()["one.shader"] = one.m_str;
    MVRPreCompiledShader shader;
    // Three old entries make the shrinking visible: one is left after the load, and it holds the
    // file's record.
    shader.m_Resources.resize(3, MakeResource("Old", 9, 9, 9));
    ASSERT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(shader, "one.shader"));
    ASSERT_EQ(shader.m_Resources.size(), 1u);
    EXPECT_STREQ(shader.m_Resources[0].m_acName, "One");
    EXPECT_EQ(shader.m_Resources[0].m_iBindSlot, 5);
    ASSERT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(shader, "empty.shader"));
    EXPECT_EQ(shader.m_Resources.size(), 1u);
}

TEST_F(ShaderCacheFileTest, ProgramsAreTerminatedAndUnknownSectionsSkipped) {
    Files()["odd.shader"] = Bytes()
                                .Header(4, 0, 0x4D565253, 1, 9)  // another renderer is accepted
                                .Section(1, "vertex-without-nul")
                                .Section(77, "skipped bytes of a kind we do not know")
                                .Section(2, "fragment")
                                .Section(0, "kind 0 is no program either")
                                .m_str;
    MVRPreCompiledShader shader;
    ASSERT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(shader, "odd.shader"));
    EXPECT_EQ(Program(shader, 1), "vertex-without-nul");
    // The byte just past the reported size must be zero. Text stored without a terminator can then
    // be used as a C string, while the size still counts just the 18 bytes from the file.
    EXPECT_EQ(shader.GetProgram(1)[shader.GetProgramSize(1)], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(shader.GetProgram(1)), "vertex-without-nul");
    // This program lies behind the section of kind 77, so an unknown section is stepped over by
    // its size and still uses up one of the four that the header counts.
    EXPECT_EQ(Program(shader, 3), "fragment");
    EXPECT_EQ(shader.GetProgram(3)[8], 0);
    for (int iSlot : {0, 2, 4, 5, 6}) {
        EXPECT_EQ(shader.GetProgram(iSlot), nullptr);
    }
}

TEST_F(ShaderCacheFileTest, MalformedFilesAreRefusedAndChangeNothing) {
    const std::string strGood = Bytes().Header(1, 0).Section(1, "good").m_str;
    // Some cases begin with a readable section and break only after it. As the shader must keep
    // its old program even then, nothing may be applied before the whole file has been checked.
    // The huge values probe the bounds test itself: in 32 bits, offset 32 plus 0xFFFFFFFF would
    // wrap to 31 and seem to fit.
    const struct {
        const char* pWhat;
        std::string strFile;
    } kCases[] = {
        {"empty file", ""},
        {"short header", strGood.substr(0, 20)},
        {"other magic", Bytes().Header(1, 0, 0x12345678).Section(1, "x").m_str},
        {"other version", Bytes().Header(1, 0, 0x4D565253, 2).Section(1, "x").m_str},
        {"more sections than the file holds", Bytes().Header(0xFFFFFFFF, 0).Section(1, "x").m_str},
        {"section header cut", Bytes().Header(2, 0).Section(1, "x").Word(2).m_str},
        {"section size past the end", Bytes().Header(1, 0).Word(1).Word(1000).Text("short").m_str},
        {"huge section size", Bytes().Header(1, 0).Word(3).Word(0xFFFFFFFF).Text("x").m_str},
        {"unknown kind past the end", Bytes().Header(1, 0).Word(9).Word(100).Text("x").m_str},
        {"resources past the end", Bytes().Header(0, 2).Text(std::string(92, 'r')).m_str},
        {"huge resource count", Bytes().Header(0, 0xFFFFFFFF).Text(std::string(92, 'r')).m_str},
    };
    for (const auto& c : kCases) {
        Files()["bad.shader"] = c.strFile;
        MVRPreCompiledShader shader;
        // Gives the shader content of its own, because a refused file must neither overwrite nor
        // clear it.
        shader.SetProgram(1, "keep", 4);
        shader.m_Resources.push_back(MakeResource("Keep", 1, 1, 1));
        mvrtest::LogCapture log;
        EXPECT_FALSE(MVRShaderUtils::LoadPrecompiledShaderEffect(shader, "bad.shader")) << c.pWhat;
        EXPECT_TRUE(log.Contains("Shader cache bad.shader")) << c.pWhat;
        EXPECT_EQ(Program(shader, 1), "keep") << c.pWhat;
        EXPECT_EQ(shader.GetProgram(3), nullptr) << c.pWhat;
        ASSERT_EQ(shader.m_Resources.size(), 1u) << c.pWhat;
        EXPECT_STREQ(shader.m_Resources[0].m_acName, "Keep") << c.pWhat;
    }
}

TEST_F(ShaderCacheFileTest, OpenFailuresReturnFalse) {
    MVRPreCompiledShader shader;
    shader.SetProgram(1, "v", 1);
    EXPECT_FALSE(MVRShaderUtils::LoadPrecompiledShaderEffect(shader, "missing.shader"));
    EXPECT_EQ(Program(shader, 1), "v");
    // Set after the failed load, so it affects the save alone. The refused save must not leave an
    // empty file behind.
    m_Scope.Files().m_bRefuseWrites = true;
    EXPECT_FALSE(MVRShaderUtils::SavePrecompiledShaderEffect(shader, "refused.shader", MVR_RENDERER_TYPE_GLES2));
    EXPECT_EQ(Files().count("refused.shader"), 0u);
    // Reads and writes go through the file system with the fixed modes.
    EXPECT_EQ(m_Scope.Files().m_Opens,
              (std::vector<std::string>{"missing.shader r+b", "refused.shader w+b"}));
}

TEST(PreCompiledShader, StartsEmptyWithTheFlagSet) {
    MVRPreCompiledShader shader;
    EXPECT_TRUE(shader.m_bFlag);
    for (int iSlot = 0; iSlot < MVR_SHADER_PROGRAM_SLOT_COUNT; ++iSlot) {
        EXPECT_EQ(shader.m_apProgram[iSlot], nullptr);
        EXPECT_EQ(shader.m_auiProgramSize[iSlot], 0u);
    }
    MVRShaderResource resource;
    // The default differs from 0 because 0 is a bind slot that a record can really use, as
    // matWorldViewProj does above.
    EXPECT_EQ(resource.m_iBindSlot, -1);
    EXPECT_EQ(resource.m_iParentIndex, -1);
    EXPECT_EQ(resource.m_iRegisterSpace, 0);
    EXPECT_EQ(resource.m_uiSizeInBytes, 0u);
    EXPECT_EQ(resource.m_acName[0], 0);
}

// GenerateMacros with the default resolver and with one of our own.
class GenerateMacrosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file has to be in place before InitShaderUtils, which fills the default resolver
        // from it. Each line gives a flag name, a mask and the macro to emit.
        m_Scope.Files().m_Files["Default.smr"] = "VERTEXCOLOR 0x00020000 HAS_VERTEX_COLOR\n"
                                                 "LIGHTBIT 0x00000001 LIGHT_BIT_MACRO\n";
        MVRShaderUtils::InitShaderUtils();
    }

    static std::vector<std::pair<std::string, std::string>> Pairs(const MVRShaderMacro* pMacros) {
        std::vector<std::pair<std::string, std::string>> pairs;
        // The list ends at the entry whose two pointers are both null. Copying into strings lets a
        // result outlive the next GenerateMacros call, which writes to the same static array.
        for (int i = 0; pMacros[i].m_pName != nullptr || pMacros[i].m_pValue != nullptr; ++i) {
            pairs.emplace_back(pMacros[i].m_pName, pMacros[i].m_pValue);
        }
        return pairs;
    }

    using PairList = std::vector<std::pair<std::string, std::string>>;
    mvrtest::ScopedMemoryFileSystem m_Scope;
};

TEST_F(GenerateMacrosTest, LightsProjectorsThenResolverMacros) {
    ASSERT_TRUE(MVRShaderUtils::m_DefaultShaderMacrosResolver.IsInitialized());
    // Each light slot owns two bits counted from bit 0, with 1 for directional, 2 for spot and 3
    // for point, and two projector bits counted from bit 8. In 0xF0C8 the low byte 0xC8 makes slot
    // 1 a spot and slot 3 a point light. The high byte 0xF0 sets projectors for slots 2 and 3, and
    // the one for slot 2 is dropped because that slot is unlit. Resolver macros come last and have
    // an empty value.
    const struct {
        uint32_t uiFlags;
        PairList expected;
    } kCases[] = {
        {0x0, {}},
        {0x1,
         {{"LIGHT0", "DirectionalLight"}, {"LIGHTFUNC0", "ComputeDirectionalLight"}, {"LIGHT_BIT_MACRO", ""}}},
        {0x102, {{"LIGHT0", "SpotLight"}, {"LIGHTFUNC0", "ComputeSpotLight"}, {"PROJECTOR0", "sShadowProjector"}}},
        {0x100, {}},  // projector bits of an unlit slot are ignored
        {0x20000, {{"HAS_VERTEX_COLOR", ""}}},
        {0xF0C8 | 0x20000,
         {{"LIGHT1", "SpotLight"},
          {"LIGHTFUNC1", "ComputeSpotLight"},
          {"LIGHT3", "PointLight"},
          {"LIGHTFUNC3", "ComputePointLight"},
          {"PROJECTOR3", "sShadowAndTextureProjector"},
          {"HAS_VERTEX_COLOR", ""}}},
        {0x3F, {{"LIGHT0", "PointLight"},        {"LIGHTFUNC0", "ComputePointLight"},
                {"LIGHT1", "PointLight"},        {"LIGHTFUNC1", "ComputePointLight"},
                {"LIGHT2", "PointLight"},        {"LIGHTFUNC2", "ComputePointLight"},
                {"LIGHT_BIT_MACRO", ""}}},
    };
    for (const auto& c : kCases) {
        MVRShaderMacro* pMacros = MVRShaderUtils::GenerateMacros(c.uiFlags, nullptr);
        // The result is not allocated: it is a static array that the next call overwrites, so
        // callers must not free it.
        EXPECT_EQ(pMacros, MVRShaderUtils::m_aMacros);
        EXPECT_EQ(Pairs(pMacros), c.expected) << std::hex << c.uiFlags;
        // The count includes the terminator, so an empty list gives 1.
        EXPECT_EQ(MVRShaderUtils::CountMacros(pMacros), static_cast<int>(c.expected.size()) + 1);
    }
    // Light names are taken from the start of their arrays in order of use.
    MVRShaderUtils::GenerateMacros(0x44 | 0x400, nullptr);
    EXPECT_EQ(MVRShaderUtils::m_aLightMacroNames[0], "LIGHT1");
    EXPECT_EQ(MVRShaderUtils::m_aLightMacroNames[1], "LIGHTFUNC1");
    EXPECT_EQ(MVRShaderUtils::m_aLightMacroNames[2], "LIGHT3");
    EXPECT_EQ(MVRShaderUtils::m_aLightMacroNames[3], "LIGHTFUNC3");
    EXPECT_EQ(MVRShaderUtils::m_aShadowMacroNames[0], "PROJECTOR1");
}

TEST_F(GenerateMacrosTest, GivenResolverIsUsedAndTwoBitsNeverProduceMacros) {
    MVRShaderMacroResolver resolver;
    resolver.AddMacro("CLIP", 0x08000000, "CLIPPED");
    resolver.AddMacro("INST", 0x10000000, "INSTANCED");
    // This mask joins the two suppressed bits with 0x00010000. Flags of 0x18000000 do not bring
    // the macro up, but 0x58010000 does, through the bit that remains once 0x08000000 and
    // 0x10000000 are disregarded.
    resolver.AddMacro("MIXED", 0x18010000, "MIXED_MACRO");
    resolver.AddMacro("SEL", 0x40000000, "SELECTION");
    EXPECT_EQ(Pairs(MVRShaderUtils::GenerateMacros(0x18000000, &resolver)), PairList{});
    EXPECT_EQ(Pairs(MVRShaderUtils::GenerateMacros(0x58010000, &resolver)),
              (PairList{{"MIXED_MACRO", ""}, {"SELECTION", ""}}));
    // The default resolver is not consulted when one is given.
    EXPECT_EQ(Pairs(MVRShaderUtils::GenerateMacros(0x20000, &resolver)), PairList{});
}

TEST_F(GenerateMacrosTest, NoMoreThanThirtySixPairs) {
    MVRShaderMacroResolver resolver;
    std::vector<std::string> values;
    for (int i = 0; i < 40; ++i) {
        values.push_back("M" + std::to_string(i));
    }
    // All 40 strings are in place before the first c_str is taken, so the vector cannot grow and
    // move them while the resolver is in use.
    for (const std::string& v : values) {
        resolver.AddMacro(v.c_str(), 0x10000, v.c_str());
    }
    // Four lights, four projectors: 12 pairs, then 24 of the 40 macros.
    MVRShaderMacro* pMacros = MVRShaderUtils::GenerateMacros(0xFFFF | 0x10000, &resolver);
    EXPECT_EQ(MVRShaderUtils::CountMacros(pMacros), 37);
    const PairList pairs = Pairs(pMacros);
    ASSERT_EQ(pairs.size(), 36u);
    EXPECT_EQ(pairs[11].first, "PROJECTOR3");
    EXPECT_EQ(pairs[12].first, "M0");
    EXPECT_EQ(pairs[35].first, "M23");
}

TEST_F(GenerateMacrosTest, ListEditingAndFlagConversion) {
    // A zeroed entry is what ends the list, so the array must start cleared and keep one entry
    // spare: four entries hold at most three pairs.
    MVRShaderMacro aList[4] = {};
    EXPECT_EQ(MVRShaderUtils::CountMacros(aList), 1);
    MVRShaderUtils::AddMacro(aList, "A", "1");
    MVRShaderUtils::AddMacro(aList, "B", "2");
    EXPECT_EQ(MVRShaderUtils::CountMacros(aList), 3);
    // Overwrites the pair in front of the terminator, so the length stays the same.
    MVRShaderUtils::ReplaceLastMacro(aList, "C", "3");
    EXPECT_EQ(Pairs(aList), (PairList{{"A", "1"}, {"C", "3"}}));

    // Flag name and macro name both lead to the mask. A null resolver selects the default one, and
    // a name that is not found yields 0.
    EXPECT_EQ(MVRShaderUtils::ConvertShaderFlag("VERTEXCOLOR", nullptr), 0x20000u);
    EXPECT_EQ(MVRShaderUtils::ConvertShaderFlag("HAS_VERTEX_COLOR", nullptr), 0x20000u);
    MVRShaderMacroResolver resolver;
    resolver.AddMacro("VERTEXCOLOR", 0x4, "OTHER");
    EXPECT_EQ(MVRShaderUtils::ConvertShaderFlag("VERTEXCOLOR", &resolver), 0x4u);
    EXPECT_EQ(MVRShaderUtils::ConvertShaderFlag("NOPE", &resolver), 0u);
}

// A compiler double that records what the shader utilities ask of it.
class RecordingCompiler : public MVRShaderCompilerCallback {
public:
    // Builds the text from iSize bytes rather than up to a NUL, so the log shows exactly the
    // length that was passed on.
    void OnShaderCompiled(const char* pOutputName, const void* pData, int iSize, bool bFlag) override {
        m_Calls.push_back(std::string("compiled ") + pOutputName + " " +
                          std::string(static_cast<const char*>(pData), static_cast<size_t>(iSize)) +
                          (bFlag ? " flag" : " noflag"));
    }
    void OnShaderError(const char* pName, const char* pMessage) override {
        m_Calls.push_back(std::string("error ") + pName + " " + pMessage);
    }
    bool CompileShader(const char* pFile, const char*, const MVRShaderMacro* pMacros, const char* pProfile,
                       const char* pEntryPoint, MVRPreCompiledShader& rShader) override {
        m_Calls.push_back(std::string("compile ") + pFile + " " + pProfile + " " + pEntryPoint + " " +
                          std::to_string(MVRShaderUtils::CountMacros(pMacros)));
        // The profile name serves as the program's bytes, so a later "compiled" entry shows which
        // compile its data came from. A negative slot leaves the shader as it was.
        if (m_iSlotToFill >= 0) {
            rShader.SetProgram(m_iSlotToFill, pProfile, static_cast<uint32_t>(std::strlen(pProfile)));
        }
        return m_bSucceed;
    }
    std::string GetOutputName(const char* pFile, const char*, const char* pProfile) override {
        return std::string(pFile) + "." + pProfile;
    }

    std::vector<std::string> m_Calls;
    bool m_bSucceed = true;
    int m_iSlotToFill = MVR_SHADER_PROGRAM_SLOT_FRAGMENT;
};

class CompileRoadTest : public ::testing::Test {
protected:
    // The utilities hold on to a compiler that is a local of the test, so it must be unset before
    // another test runs. Doing it here also covers a test that left early through a failed ASSERT.
    void TearDown() override { MVRShaderUtils::SetCompiledShaderCallback(nullptr); }
};

TEST_F(CompileRoadTest, WithoutACompilerNothingIsBuilt) {
    MVRPreCompiledShader shader;
    MVRCompileShaderParams params = {MVR_RENDERER_TYPE_GLES2, "supershader.fx", nullptr, 0x20000, 17};
    // Without a callback the return values differ: the call for a whole effect fails, while
    // ProcessShader and GatherShaderEffectResources report success and produce nothing. A caller
    // has to look at the program slots to learn whether something was built.
    EXPECT_FALSE(MVRShaderUtils::CompileShaderEffect(shader, params));
    std::vector<MVRShaderResource> resources;
    EXPECT_TRUE(MVRShaderUtils::GatherShaderEffectResources(shader, resources, MVR_RENDERER_TYPE_GLES2));
    EXPECT_TRUE(resources.empty());
    const MVRShaderMacro terminator = {nullptr, nullptr};
    EXPECT_TRUE(MVRShaderUtils::ProcessShader(shader, "f.fx", "src", &terminator, "vs_3_0", "vs"));
    EXPECT_EQ(shader.GetProgram(1), nullptr);
    MVRShaderUtils::OnShaderCompiled("x", "y", 1, true);  // no callback: nothing happens
    MVRShaderUtils::OnShaderError("x", "y");
}

TEST_F(CompileRoadTest, CompilerIsAskedAndItsOutputReported) {
    RecordingCompiler compiler;
    MVRShaderUtils::SetCompiledShaderCallback(&compiler);
    const MVRShaderMacro macros[] = {{"A", ""}, {nullptr, nullptr}};

    MVRPreCompiledShader shader;
    shader.m_bFlag = false;
    // The double fills the fragment slot in both passes, and each pass reports the data just put
    // there. The "noflag" comes from the shader's m_bFlag, and the 2 counts one macro and the
    // terminator.
    ASSERT_TRUE(MVRShaderUtils::ProcessShaderEffect(shader, "f.fx", "src", macros, 99));
    EXPECT_EQ(compiler.m_Calls, (std::vector<std::string>{"compile f.fx vs_3_0 vs 2", "compiled f.fx.vs_3_0 vs_3_0 noflag",
                                                          "compile f.fx ps_3_0 ps 2", "compiled f.fx.ps_3_0 ps_3_0 noflag"}));

    // Only a vertex program: that one is reported.
    compiler.m_Calls.clear();
    compiler.m_iSlotToFill = MVR_SHADER_PROGRAM_SLOT_VERTEX;
    MVRPreCompiledShader vertexOnly;
    ASSERT_TRUE(MVRShaderUtils::ProcessShader(vertexOnly, "v.fx", "src", macros, "vs_3_0", "vs"));
    EXPECT_EQ(compiler.m_Calls, (std::vector<std::string>{"compile v.fx vs_3_0 vs 2", "compiled v.fx.vs_3_0 vs_3_0 flag"}));

    // A failed compile stops the effect after its vertex stage.
    compiler.m_Calls.clear();
    compiler.m_bSucceed = false;
    MVRPreCompiledShader failed;
    // The log stops at the vs compile: a failure is passed back as false, with no "compiled"
    // report and no ps pass.
    EXPECT_FALSE(MVRShaderUtils::ProcessShaderEffect(failed, "e.fx", "src", macros, 0));
    EXPECT_EQ(compiler.m_Calls, (std::vector<std::string>{"compile e.fx vs_3_0 vs 2"}));

    compiler.m_Calls.clear();
    // A size of 2 passes on half of the four characters, hence "da" in the log.
    MVRShaderUtils::OnShaderCompiled("n", "data", 2, true);
    MVRShaderUtils::OnShaderError("n", "msg");
    EXPECT_EQ(compiler.m_Calls, (std::vector<std::string>{"compiled n da flag", "error n msg"}));
    MVRShaderUtils::SetCompiledShaderCallback(nullptr);
    MVRShaderUtils::OnShaderError("n", "msg");
    // Still the two entries from before, as the error sent after the callback was removed reached
    // nobody.
    EXPECT_EQ(compiler.m_Calls.size(), 2u);
}

TEST(ShaderFunctionNames, OnlyMetalGetsFunctionNames) {
    MVRPreCompiledShader shader;
    EXPECT_FALSE(MVRShaderUtils::FormulateFunctionNames(shader, "lines.fx", ".00020000", MVR_RENDERER_TYPE_GLES2));
    EXPECT_EQ(shader.GetProgram(1), nullptr);
    // For Metal the slots receive function names in place of code: file name and suffix with dots
    // turned into underscores, then _vs in slot 1 and _ps in slot 3. The stored size includes the
    // NUL: lines_fx, _00020000 and _vs make 8 + 9 + 3 + 1 = 21.
    ASSERT_TRUE(MVRShaderUtils::FormulateFunctionNames(shader, "lines.fx", ".00020000", MVR_RENDERER_TYPE_METAL));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shader.GetProgram(1)), shader.GetProgramSize(1)),
              std::string("lines_fx_00020000_vs", 21));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shader.GetProgram(3)), shader.GetProgramSize(3)),
              std::string("lines_fx_00020000_ps", 21));
    EXPECT_EQ(MVRShaderUtils::NormalizedUnderscored("a.b/c\\d"), "a_b_c_d");
}

}  // namespace
