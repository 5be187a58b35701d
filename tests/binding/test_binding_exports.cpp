// The natives libmalvorn.so exports for Plexaro3DNativeJNI are exactly the
// ones the table of natives lists, all 1,995 of them: none missing, none
// extra.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace {

// Two sets of names are built from separate sources, a generated text file and the symbol listing
// of the built library, and compared in both directions. The second test needs only the text file
// and looks up a few names with awkward underscores.
const char kPrefix[] = "Java_com_plexaro_quantoplot_interop_Plexaro3DNativeJNI_";

// A file that can't be opened gives an empty set, which the size check then reports.
std::set<std::string> ExpectedNames() {
    std::set<std::string> names;
    std::ifstream in(MVR_BINARY_DIR "/binding/expected_exports.txt");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) names.insert(line);
    return names;
}

std::set<std::string> ExportedNames() {
    std::set<std::string> names;
    // The -D option lists the dynamic symbols, and --defined-only drops those the library merely
    // imports.
    FILE* pPipe = popen("nm -D --defined-only '" MVR_LIBRARY_PATH "'", "r");
    if (!pPipe) return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pPipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        // A line reads address, type, name, so the name is what follows the last space.
        const size_t uiSpace = s.rfind(' ');
        const std::string strName = uiSpace == std::string::npos ? s : s.substr(uiSpace + 1);
        // The sizeof counts the terminating zero, hence the minus one.
        if (strName.compare(0, sizeof kPrefix - 1, kPrefix) == 0) names.insert(strName);
    }
    pclose(pPipe);
    return names;
}

}  // namespace

TEST(BindingExports, LibraryExportsExactlyTheNativesOfTheTable) {
    const std::set<std::string> expected = ExpectedNames();
    const std::set<std::string> exported = ExportedNames();
    // The whole binding: every native of Plexaro3DNativeJNI.
    EXPECT_EQ(expected.size(), 1995u);
    EXPECT_EQ(exported.size(), 1995u);
    // Equal sizes alone would miss one absent name offset by one extra.
    for (const std::string& name : expected) EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
    for (const std::string& name : exported) EXPECT_TRUE(expected.count(name)) << "not in the table: " << name;
}

TEST(BindingExports, NamesFollowTheJniManglingOfTheJavaNames) {
    const std::set<std::string> expected = ExpectedNames();
    // JNI writes an underscore as _1, so new_MVRColor4__SWIG_3 ends in SWIG_13: an escaped
    // underscore and then 3, not 13.
    for (const char* pName : {"MVRColor3_1r_1get", "new_1MVRColor4_1_1SWIG_13", "equalsNative_1_1SWIG_14",
                              "MVRMatrix4_1_111_1set", "g_1MalvornDataTypeSize_1get", "delete_1sIMVertex_1array",
                              "Vectorwstr_1get", "PLXAxisPlaneEntity_1SWIGUpcast",
                              "getVectorsAngleSigned_1_1SWIG_11"})
        EXPECT_TRUE(expected.count(std::string(kPrefix) + pName)) << pName;
}
