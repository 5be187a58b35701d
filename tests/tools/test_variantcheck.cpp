// The variant check (tools/variantcheck): the project's manifests hold every
// variant of the library's tables, and a manifest that lacks one, names a
// bad flags value or a table that does not exist fails the check, which
// writes no stamp then.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kEngineManifest = fs::path(MVR_SOURCE_DIR) / "assets/shaders/manifest.txt";
const fs::path kChartManifest = fs::path(MVR_SOURCE_DIR) / "assets/chart/manifest.txt";

std::string ReadFile(const fs::path& rPath) {
    std::ifstream file(rPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class VariantCheck : public ::testing::Test {
protected:
    void SetUp() override {
        m_Root = fs::path(MVR_BINARY_DIR) / "tests/variantcheck" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
    }
    // The tool's exit status over the engine and chart manifests given; its
    // error output in m_strErrors.
    int Run(const fs::path& rEngine, const fs::path& rChart, const std::string& strEngineTable = "engine") {
        const std::string strCommand = std::string(MVR_BINARY_DIR) + "/tools/variantcheck/mvr_variantcheck" +
                                       " --manifest '" + rEngine.string() + "' --table " + strEngineTable +
                                       " --manifest '" + rChart.string() + "' --table chart --stamp '" +
                                       Stamp().string() + "' 2> '" + (m_Root / "errors.txt").string() + "'";
        const int iStatus = std::system(strCommand.c_str());
        m_strErrors = ReadFile(m_Root / "errors.txt");
        return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }
    fs::path Stamp() const { return m_Root / "check.stamp"; }
    // The engine manifest with one word replaced.
    fs::path EngineManifestWith(const std::string& strWord, const std::string& strBy) {
        std::string strText = ReadFile(kEngineManifest);
        const size_t uiAt = strText.find(" " + strWord + " ");
        EXPECT_NE(uiAt, std::string::npos) << strWord;
        if (uiAt != std::string::npos) strText.replace(uiAt + 1, strWord.size(), strBy);
        const fs::path path = m_Root / "manifest.txt";
        std::ofstream(path, std::ios::binary) << strText;
        return path;
    }

    fs::path m_Root;
    std::string m_strErrors;
};

TEST_F(VariantCheck, TheProjectsManifestsHoldEveryVariantTheLibraryAsksFor) {
    EXPECT_EQ(Run(kEngineManifest, kChartManifest), 0) << m_strErrors;
    EXPECT_TRUE(fs::exists(Stamp()));
}

TEST_F(VariantCheck, AManifestWithoutAVariantFailsAndNamesIt) {
    // A model lit by two directional lights with the ambient light.
    const fs::path manifest = EngineManifestWith("0x1010005", "");
    EXPECT_EQ(Run(manifest, kChartManifest), 1);
    EXPECT_NE(m_strErrors.find("lacks supershader.fx 0x1010005, which the library asks for"), std::string::npos)
        << m_strErrors;
    EXPECT_NE(m_strErrors.find("1 variant(s) missing"), std::string::npos) << m_strErrors;
    EXPECT_FALSE(fs::exists(Stamp()));

    // The chart's table is checked against the chart's manifest: the engine
    // manifest does not hold the chart's effects.
    EXPECT_EQ(Run(kEngineManifest, kEngineManifest), 1);
    EXPECT_NE(m_strErrors.find("lacks plx_points.fx 0x8000000"), std::string::npos) << m_strErrors;
}

TEST_F(VariantCheck, BadFlagsAndUnknownTablesAreRefused) {
    EXPECT_EQ(Run(EngineManifestWith("0x1010005", "0x10z"), kChartManifest), 1);
    EXPECT_NE(m_strErrors.find("\"0x10z\" is not a flags value"), std::string::npos) << m_strErrors;
    EXPECT_EQ(Run(kEngineManifest, kChartManifest, "shaders"), 1);
    EXPECT_NE(m_strErrors.find("unknown table \"shaders\""), std::string::npos) << m_strErrors;
    EXPECT_EQ(Run(m_Root / "none.txt", kChartManifest), 1);
    EXPECT_NE(m_strErrors.find("cannot read"), std::string::npos) << m_strErrors;
    EXPECT_FALSE(fs::exists(Stamp()));
}

}  // namespace
