// The shader-cache writer (tools/shadercache): the cache files the build
// wrote, the engine package that carries them, and the writer run on
// manifests of our own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/MVRFileSystem.h"
#include "graphics/MVRShaderUtils.h"
#include "support/MemoryFileSystem.h"

namespace fs = std::filesystem;

namespace {

// Checks the shader cache writer from three sides: the caches the build wrote, the engine package
// that carries them, and fresh runs on small manifests. Caches are read through the library's own
// loader, so writer and loader must agree on the format, and the programs are compared with the
// source text plus the #define lines. The first two tests share kBuiltInVariants; the rest use a
// fixture whose Run writes a manifest and starts the tool, and whose LoadOutput reads back one
// cache it wrote.
std::string ReadFile(const fs::path& rPath) {
    std::ifstream file(rPath, std::ios::binary);
    EXPECT_TRUE(file.good()) << rPath;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& rPath, const std::string& strText) {
    fs::create_directories(rPath.parent_path());
    std::ofstream file(rPath, std::ios::binary);
    file << strText;
}

// Copies by size rather than up to a NUL, so the terminating NUL a program is stored with stays in
// the string and gets compared. The slot must be filled: an empty one gives a null pointer.
std::string Program(const MVRPreCompiledShader& shader, int iSlot) {
    return std::string(reinterpret_cast<const char*>(shader.GetProgram(iSlot)), shader.GetProgramSize(iSlot));
}

// A source with the #define lines put after its first ("#version") line, and
// the terminating NUL.
std::string Expected(const std::string& strSource, const std::string& strDefines) {
    // For "#version 100\nvoid" the newline is at 12, so the defines go in at 13. Without a
    // newline, npos + 1 wraps to 0 and they would come first.
    const size_t uiEnd = strSource.find('\n') + 1;
    return strSource.substr(0, uiEnd) + strDefines + strSource.substr(uiEnd) + std::string(1, '\0');
}

const fs::path kCacheDir = fs::path(MVR_BINARY_DIR) / "shadercache";
const fs::path kShaderSources = fs::path(MVR_SOURCE_DIR) / "assets/shaders";

// Flags of zero leave the hex part out of the file name; 00060000 combines the bits 0x20000 and
// 0x40000 and so carries both macros.
const struct {
    const char* pName;
    const char* pDefines;
} kBuiltInVariants[] = {
    {"cache/shaders/supershader.fx.gles2.shader", ""},
    {"cache/shaders/supershader.fx.00020000.gles2.shader", "#define HAS_VERTEX_COLOR\n"},
    {"cache/shaders/supershader.fx.00040000.gles2.shader", "#define HAS_TEXCOORD\n"},
    {"cache/shaders/supershader.fx.00060000.gles2.shader", "#define HAS_VERTEX_COLOR\n#define HAS_TEXCOORD\n"},
};

TEST(ShaderCacheWriter, BuiltCachesHoldTheSourcesWithTheirMacrosAndReadBackByteEqual) {
    const std::string strVertex = ReadFile(kShaderSources / "supershader.fx.vert");
    const std::string strFragment = ReadFile(kShaderSources / "supershader.fx.frag");
    // Expected splits after the first line whatever it says, so the vertex source is first shown
    // to open with the version line.
    ASSERT_EQ(strVertex.compare(0, 13, "#version 100\n"), 0);
    for (const auto& variant : kBuiltInVariants) {
        const std::string strFile = ReadFile(kCacheDir / variant.pName);
        ASSERT_FALSE(strFile.empty()) << variant.pName;

        // A new in-memory file system for each variant, so out.shader cannot be left over from the
        // one before.
        mvrtest::ScopedMemoryFileSystem scope;
        scope.Files().m_Files["in.shader"] = strFile;
        MVRPreCompiledShader shader;
        ASSERT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(shader, "in.shader")) << variant.pName;
        EXPECT_EQ(Program(shader, MVR_SHADER_PROGRAM_SLOT_VERTEX), Expected(strVertex, variant.pDefines))
            << variant.pName;
        EXPECT_EQ(Program(shader, MVR_SHADER_PROGRAM_SLOT_FRAGMENT), Expected(strFragment, variant.pDefines))
            << variant.pName;
        for (int iSlot : {0, 2, 4, 5, 6}) {
            EXPECT_EQ(shader.GetProgram(iSlot), nullptr) << variant.pName;
        }
        EXPECT_TRUE(shader.m_Resources.empty());

        // Saving what was loaded must give the same bytes, which shows that loading dropped
        // nothing and that the tool writes what the library would.
        ASSERT_TRUE(MVRShaderUtils::SavePrecompiledShaderEffect(shader, "out.shader", MVR_RENDERER_TYPE_GLES2));
        EXPECT_EQ(scope.Files().m_Files["out.shader"], strFile) << variant.pName;
    }
}

TEST(ShaderCacheWriter, EnginePackageCarriesTheCachesAndTheMacroFile) {
    std::string strPackage = ReadFile(fs::path(MVR_BINARY_DIR) / "assets/MVRAssets.android.pkg");
    ASSERT_FALSE(strPackage.empty());
    MVRFileSystem::InitFileSystem();
    // strPackage is handed over by pointer and stays in place until it is unregistered below.
    MVRFileSystem::RegisterBufferFileStream("MVRAssets.android.pkg", &strPackage[0],
                                            static_cast<unsigned>(strPackage.size()));
    ASSERT_TRUE(MVRFileSystem::MountFilePackage("MVRAssets.android.pkg"));

    for (const auto& variant : kBuiltInVariants) {
        MVRFileStream* pStream = MVRFileSystem::OpenFileStream(variant.pName, "rb");
        ASSERT_NE(pStream, nullptr) << variant.pName;
        // The bytes are copied out before the stream that holds them is closed.
        const std::string strEntry(static_cast<const char*>(pStream->GetRawData()), pStream->GetSize());
        fclose(pStream);
        EXPECT_EQ(strEntry, ReadFile(kCacheDir / variant.pName)) << variant.pName;
    }
    // The engine finds its default macros in the package.
    MVRShaderUtils::InitShaderUtils();
    // Looked up once by a name that differs from its macro HAS_VERTEX_COLOR and once by the macro
    // itself; both spellings must resolve.
    EXPECT_EQ(MVRShaderUtils::ConvertShaderFlag("VERTEXCOLOR", nullptr), 0x20000u);
    EXPECT_EQ(MVRShaderUtils::ConvertShaderFlag("HAS_TEXCOORD", nullptr), 0x40000u);
    // And loads a variant the way an effect does, by its formulated name.
    std::string strName;
    // The suffix is built from the flags and joined with a dot, and the result has to name a
    // packed entry, or the load below fails.
    MVRShaderUtils::FormulateShaderEffectName(strName, "supershader.fx",
                                              (std::string(".") + MVRShaderUtils::FormulateSuffix(0x60000)).c_str(),
                                              MVR_RENDERER_TYPE_GLES2);
    MVRPreCompiledShader shader;
    ASSERT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(shader, strName.c_str()));
    EXPECT_NE(Program(shader, MVR_SHADER_PROGRAM_SLOT_VERTEX).find("#define HAS_TEXCOORD\n"), std::string::npos);

    // The file system goes down before the buffer behind its mounted package is unregistered.
    MVRFileSystem::ShutdownFileSystem();
    MVRFileSystem::UnregisterBufferFileStream("MVRAssets.android.pkg");
}

// Runs the writer on manifests and sources of its own, in a fresh folder.
class ShaderCacheWriterRun : public ::testing::Test {
protected:
    void SetUp() override {
        char acTemplate[] = "/tmp/mvr_shadercache_XXXXXX";
        ASSERT_NE(mkdtemp(acTemplate), nullptr);
        m_Root = acTemplate;
        // The vertex source has a version line and the fragment source has none, which gives both
        // places where defines can go.
        WriteFile(m_Root / "src/tiny.fx.vert", "#version 100\nvoid main() { gl_Position = vec4(0.0); }\n");
        WriteFile(m_Root / "src/tiny.fx.frag", "void main() {}");
        // The two macro files share no bits, so the defines in an output tell which file was used.
        WriteFile(m_Root / "src/my.smr", "A 0x00010000 HAS_A\nB 0x00020000 HAS_B\n");
        WriteFile(m_Root / "src/Default.smr", "C 0x00040000 HAS_C\n");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_Root, ec);
    }

    // Exit status of the writer; its standard error lands in m_strErrors.
    int Run(const std::string& strManifest, const std::string& strExpect = "") {
        // Manifest and error text are overwritten by each call, but the folder out is not emptied:
        // within a test, caches of earlier runs remain unless rewritten.
        WriteFile(m_Root / "manifest.txt", strManifest);
        std::string strCommand = std::string(MVR_BINARY_DIR) + "/tools/shadercache/mvr_shadercache --manifest " +
                                 (m_Root / "manifest.txt").string() + " --source " + (m_Root / "src").string() +
                                 " --output " + (m_Root / "out").string();
        // Without an expectation the option is left out altogether, instead of pointing at an
        // empty list or at the file of an earlier run.
        if (!strExpect.empty()) {
            WriteFile(m_Root / "expect.txt", strExpect);
            strCommand += " --expect " + (m_Root / "expect.txt").string();
        }
        strCommand += " 2> " + (m_Root / "errors.txt").string();
        const int iStatus = std::system(strCommand.c_str());
        m_strErrors = ReadFile(m_Root / "errors.txt");
        return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }

    // The vertex and fragment programs of a written cache file.
    std::pair<std::string, std::string> LoadOutput(const std::string& strName) {
        // The cache is copied from disk into memory under a short name, since the library loads by
        // name through its file system.
        mvrtest::ScopedMemoryFileSystem scope;
        scope.Files().m_Files["x"] = ReadFile(m_Root / "out" / strName);
        MVRPreCompiledShader shader;
        EXPECT_TRUE(MVRShaderUtils::LoadPrecompiledShaderEffect(shader, "x")) << strName;
        return {Program(shader, MVR_SHADER_PROGRAM_SLOT_VERTEX), Program(shader, MVR_SHADER_PROGRAM_SLOT_FRAGMENT)};
    }

    fs::path m_Root;
    std::string m_strErrors;
};

TEST_F(ShaderCacheWriterRun, LightAndResolverMacrosBecomeDefines) {
    // 196608 is 0x30000 in decimal, and the cache name says nothing of the macro file, so my.smr
    // and default collide on tiny.fx.00030000.
    ASSERT_EQ(Run("# comment line\n\ntiny.fx my.smr 0x1 0x30000  # two variants\ntiny.fx default 196608\n",
                  "cache/shaders/tiny.fx.00000001.gles2.shader\ncache/shaders/tiny.fx.00030000.gles2.shader\n"
                  "cache/shaders/tiny.fx.00030000.gles2.shader\n"),
              1);  // the two lines name the same cache file
    EXPECT_NE(m_strErrors.find("listed twice"), std::string::npos) << m_strErrors;

    ASSERT_EQ(Run("tiny.fx my.smr 0x1 0x30000\nother.fx default 0x40000 0\n",
                  "cache/shaders/tiny.fx.00000001.gles2.shader\ncache/shaders/tiny.fx.00030000.gles2.shader\n"
                  "cache/shaders/other.fx.00040000.gles2.shader\ncache/shaders/other.fx.gles2.shader\n"),
              1);  // other.fx has no sources
    EXPECT_NE(m_strErrors.find("cannot find other.fx.vert"), std::string::npos) << m_strErrors;

    WriteFile(m_Root / "src/other.fx.vert", "#version 100\nvoid main() {}\n");
    WriteFile(m_Root / "src/other.fx.frag", "#version 100\nprecision mediump float;\nvoid main() {}\n");
    ASSERT_EQ(Run("tiny.fx my.smr 0x1 0x30000\nother.fx default 0x40000 0\n",
                  "cache/shaders/tiny.fx.00000001.gles2.shader\ncache/shaders/tiny.fx.00030000.gles2.shader\n"
                  "cache/shaders/other.fx.00040000.gles2.shader\ncache/shaders/other.fx.gles2.shader\n"),
              0)
        << m_strErrors;

    // Bit 0x1 takes its two defines from neither macro file. The NUL is added as a char because a
    // string built from a literal stops at the first one.
    const auto light = LoadOutput("cache/shaders/tiny.fx.00000001.gles2.shader");
    EXPECT_EQ(light.first, std::string("#version 100\n#define LIGHT0 DirectionalLight\n"
                                             "#define LIGHTFUNC0 ComputeDirectionalLight\n"
                                             "void main() { gl_Position = vec4(0.0); }\n") +
                                     '\0');
    // Without a "#version" line the defines come first.
    EXPECT_EQ(light.second, std::string("#define LIGHT0 DirectionalLight\n"
                                             "#define LIGHTFUNC0 ComputeDirectionalLight\n"
                                             "void main() {}") +
                                     '\0');
    // 0x30000 is 0x10000 | 0x20000, so both macros of my.smr appear, the lower bit first.
    const auto both = LoadOutput("cache/shaders/tiny.fx.00030000.gles2.shader");
    EXPECT_EQ(both.first,
              std::string("#version 100\n#define HAS_A\n#define HAS_B\nvoid main() { gl_Position = vec4(0.0); }\n") +
                  '\0');
    // HAS_C is in Default.smr alone, so the word default in the manifest was resolved to that
    // file.
    const auto textured = LoadOutput("cache/shaders/other.fx.00040000.gles2.shader");
    EXPECT_EQ(textured.second,
              std::string("#version 100\n#define HAS_C\nprecision mediump float;\nvoid main() {}\n") + '\0');
    // Flags of zero add no defines: the program is the source plus its NUL.
    const auto plain = LoadOutput("cache/shaders/other.fx.gles2.shader");
    EXPECT_EQ(plain.first, std::string("#version 100\nvoid main() {}\n") + '\0');
}

TEST_F(ShaderCacheWriterRun, BadManifestsFailTheRun) {
    // 0x100000000 needs 33 bits, one too many. In the last case flags of zero write
    // tiny.fx.gles2.shader, so the expected name with 00000000 is not among the outputs.
    const struct {
        const char* pManifest;
        const char* pExpect;
        const char* pMessage;
    } kCases[] = {
        {"tiny.fx my.smr\n", "", "expected <effect file>"},
        {"tiny.fx my.smr 0x1g\n", "", "is not a 32-bit flag set"},
        {"tiny.fx my.smr 0x100000000\n", "", "is not a 32-bit flag set"},
        {"tiny.fx my.smr -1\n", "", "is not a flag set"},
        {"tiny.fx none.smr 0\n", "", "the macro file none.smr is missing"},
        {"missing.fx my.smr 0\n", "", "cannot find missing.fx.vert"},
        {"tiny.fx my.smr 0\n", "cache/shaders/tiny.fx.00000000.gles2.shader\n",
         "expected but not written: cache/shaders/tiny.fx.00000000.gles2.shader"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Run(c.pManifest, c.pExpect), 1) << c.pManifest;
        EXPECT_NE(m_strErrors.find(c.pMessage), std::string::npos) << c.pManifest << m_strErrors;
    }
    // A missing default macro file fails only the lines that use it.
    fs::remove(m_Root / "src/Default.smr");
    EXPECT_EQ(Run("tiny.fx my.smr 0\n"), 0) << m_strErrors;
    EXPECT_EQ(Run("tiny.fx default 0\n"), 1);
    EXPECT_NE(m_strErrors.find("Default.smr is missing"), std::string::npos) << m_strErrors;
}

// The clipped (0x08000000) and instanced (0x10000000) bits get no macro from
// the library's macro generation; the writer adds the macros the effect's
// macro file names for them, so those variants are programs of their own.
TEST_F(ShaderCacheWriterRun, ClippedAndInstancedBitsGetTheWritersOwnMacros) {
    WriteFile(m_Root / "src/chart.smr",
              "A 0x00010000 HAS_A\nCLIPPED 0x08000000 CLIP_ON\nINSTANCED 0x10000000 INST_ON\n");
    ASSERT_EQ(Run("tiny.fx chart.smr 0x10000 0x08010000 0x10000000 0x18000000\n"), 0) << m_strErrors;
    const std::string strA = LoadOutput("cache/shaders/tiny.fx.00010000.gles2.shader").first;
    const std::string strClipped = LoadOutput("cache/shaders/tiny.fx.08010000.gles2.shader").first;
    const std::string strInstanced = LoadOutput("cache/shaders/tiny.fx.10000000.gles2.shader").first;
    const std::string strBoth = LoadOutput("cache/shaders/tiny.fx.18000000.gles2.shader").first;
    // Two names are not enough: without CLIP_ON the clipped program would equal the plain one.
    EXPECT_NE(strClipped, strA);
    EXPECT_EQ(strClipped,
              std::string("#version 100\n#define HAS_A\n#define CLIP_ON\nvoid main() { gl_Position = vec4(0.0); }\n") +
                  '\0');
    EXPECT_EQ(strInstanced,
              std::string("#version 100\n#define INST_ON\nvoid main() { gl_Position = vec4(0.0); }\n") + '\0');
    // 0x18000000 is 0x08000000 | 0x10000000; the lower bit's macro comes first.
    EXPECT_NE(strBoth.find("#define CLIP_ON\n#define INST_ON\n"), std::string::npos) << strBoth;
    // With the default macro file, which names neither bit, nothing is added.
    ASSERT_EQ(Run("tiny.fx default 0x10000000\n"), 0) << m_strErrors;
    // The same cache was written with INST_ON by the run above, so this also shows that it was
    // replaced.
    EXPECT_EQ(LoadOutput("cache/shaders/tiny.fx.10000000.gles2.shader").first,
              std::string("#version 100\nvoid main() { gl_Position = vec4(0.0); }\n") + '\0');
}

}  // namespace
