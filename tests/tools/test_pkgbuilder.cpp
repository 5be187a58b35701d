// The package builder (tools/pkgbuilder), run as the build runs it: the
// packages it writes from a folder, list files and name=file pairs, read back
// field by field and through MVRFilePackage, and the inputs it refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/LogCapture.h"
#include "foundation/MVRFilePackage.h"
#include "foundation/MVRFileSystem.h"

namespace fs = std::filesystem;

namespace {

// Runs the package builder through the shell in a temporary folder and checks the exit code, the
// error text and the bytes it wrote. The tests write input files, call Run, read the package back
// and pass it to Table, which checks the header and entry table by hand, and to Open, which goes
// through the library's own reader. Random makes bytes that do not compress, from a fixed seed so
// that a failure repeats.
std::string Random(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xff);
    return s;
}

uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// One 256-byte table row: 244 bytes of name, then three 32-bit words in the order declared here.
struct RawEntry {
    std::string name;
    uint32_t offset, size, stored;
};

class PackageBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into its argument, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/mvrpkgXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        MVRFileSystem::InitFileSystem();
    }
    void TearDown() override {
        MVRFileSystem::ShutdownFileSystem();
        MVRFileSystem::FreeAllBufferedFileStreams();
        fs::remove_all(m_Dir);
    }
    fs::path Write(const std::string& strRelative, const std::string& strBytes) {
        fs::path p = m_Dir / strRelative;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the builder is started on it.
        std::ofstream(p, std::ios::binary) << strBytes;
        return p;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Runs the builder; the exit code.
    int Run(const std::string& strArguments) {
        const std::string cmd = std::string("'") + MVR_PKGBUILDER + "' " + strArguments + " 2>" +
                                (m_Dir / "stderr.txt").string();
        // Each run overwrites stderr.txt, so Errors() speaks for the latest one. A shell that did
        // not exit normally gives -1, which matches no code the tests expect.
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Errors() { return Read(m_Dir / "stderr.txt"); }
    // Header and table, read field by field; checks the layout rules.
    std::vector<RawEntry> Table(const std::string& bytes) {
        EXPECT_GE(bytes.size(), 20u);
        EXPECT_EQ(bytes.substr(0, 4), "MVPK");
        EXPECT_EQ(U32(bytes, 4), 0u);
        EXPECT_EQ(U32(bytes, 12), 0u);
        const uint32_t count = U32(bytes, 8);
        EXPECT_EQ(U32(bytes, 16), 20u + 256u * count);  // the data right after the table
        std::vector<RawEntry> out;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = 20 + 256 * i;
            const std::string field = bytes.substr(at, 244);
            // The name has to end in a NUL inside its 244 bytes, which leaves at most 243 for the
            // text.
            const size_t nul = field.find('\0');
            EXPECT_NE(nul, std::string::npos);
            EXPECT_EQ(field.find_first_not_of('\0', nul), std::string::npos);  // zero-filled
            out.push_back({field.substr(0, nul), U32(bytes, at + 244), U32(bytes, at + 248), U32(bytes, at + 252)});
            // Offsets count from the start of the data, not of the file; the 64-bit sum keeps a
            // huge offset from wrapping and passing.
            EXPECT_LE(U32(bytes, 16) + uint64_t(out.back().offset) + out.back().stored, bytes.size());
        }
        // Strictly ascending, so a duplicate name fails as well as a misplaced one.
        for (size_t i = 1; i < out.size(); ++i) EXPECT_LT(strcmp(out[i - 1].name.c_str(), out[i].name.c_str()), 0);
        return out;
    }
    // Registers the package and opens the entry through the file system.
    std::string Open(const std::string& strPackageBytes, const char* pEntry) {
        // The copy in m_Kept gives the registered pointer bytes that outlive this call.
        m_Kept.push_back(strPackageBytes);
        MVRFileSystem::RegisterBufferFileStream("built.pkg", &m_Kept.back()[0],
                                                static_cast<unsigned>(m_Kept.back().size()));
        MVRFilePackage package;
        EXPECT_TRUE(package.Initialize("built.pkg"));
        const int index = package.Find(MVRFileSystem::NormalizeFileName(pEntry).c_str());
        // Failures come back as bracketed text, so the caller's comparison fails and shows which
        // step went wrong.
        if (index < 0) return "(missing)";
        MVRBufferFileStream* pStream = package.Open(index, false);
        if (!pStream) return "(unreadable)";
        std::string out(static_cast<const char*>(pStream->GetRawData()), pStream->GetSize());
        delete pStream;
        return out;
    }
    fs::path m_Dir;
    std::vector<std::string> m_Kept;
};

TEST_F(PackageBuilder, FromAFolder) {
    const std::string noise = Random(3000, 5), text = std::string(4000, 't') + "end", none;
    Write("in/Textures/Wood.PVR", noise);
    Write("in/Shaders/Base.SMR", text);
    Write("in/empty.txt", none);
    // The folder out does not exist yet; the builder has to create it.
    ASSERT_EQ(Run("-o " + (m_Dir / "out/a.pkg").string() + " --dir " + (m_Dir / "in").string()), 0) << Errors();
    const std::string bytes = Read(m_Dir / "out/a.pkg");
    const std::vector<RawEntry> table = Table(bytes);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].name, "empty.txt");
    EXPECT_EQ(table[1].name, "shaders/base.smr");
    EXPECT_EQ(table[2].name, "textures/wood.pvr");
    // Compressed only when smaller.
    EXPECT_EQ(table[0].stored, 0u);
    EXPECT_LT(table[1].stored, table[1].size);
    EXPECT_EQ(table[2].stored, table[2].size);
    // The entry must be found despite "./", a doubled slash and capitals, since Open normalises
    // the name first.
    EXPECT_EQ(Open(bytes, "./Textures//WOOD.pvr"), noise);
    EXPECT_EQ(Open(bytes, "shaders/base.smr"), text);
    EXPECT_EQ(Open(bytes, "Empty.txt"), none);
    EXPECT_FALSE(fs::exists(m_Dir / "out/a.pkg.tmp"));
}

TEST_F(PackageBuilder, FromListsAndPairsSortedByStrcmp) {
    Write("lists/data/one.txt", "first file");
    Write("lists/data/two.txt", std::string(1000, '2'));
    // The list covers a comment, a blank line, a CRLF ending and both relative and absolute file
    // paths.
    Write("lists/files.list",
          "# name<TAB>file\n"
          "\n"
          "./Zeta//One.TXT\tdata/one.txt\n"         // relative to the list's folder
          "\xC3\xA9t\xC3\xA9.txt\tdata/two.txt\r\n"  // UTF-8 bytes sort after 'z'
          "alpha/Beta.txt\t" + (m_Dir / "lists/data/one.txt").string() + "\n");
    const fs::path pair = Write("pair.bin", "pair");
    ASSERT_EQ(Run("-o " + (m_Dir / "b.pkg").string() + " --list " + (m_Dir / "lists/files.list").string() +
                  " 'Mid/Pair.BIN=" + pair.string() + "'"),
              0)
        << Errors();
    const std::string bytes = Read(m_Dir / "b.pkg");
    std::vector<std::string> names;
    for (const RawEntry& e : Table(bytes)) names.push_back(e.name);
    // Bytes compare as unsigned: 0xC3 comes after 'z' (0x7A), where a signed comparison would put
    // it first.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha/beta.txt", "mid/pair.bin", "zeta/one.txt", "\xC3\xA9t\xC3\xA9.txt"}));
    EXPECT_EQ(Open(bytes, "ZETA/one.txt"), "first file");
    EXPECT_EQ(Open(bytes, "\xC3\xA9t\xC3\xA9.TXT"), std::string(1000, '2'));
    EXPECT_EQ(Open(bytes, "mid/pair.bin"), "pair");
}

TEST_F(PackageBuilder, NothingToPackGivesAnEmptyValidPackage) {
    ASSERT_EQ(Run("-o " + (m_Dir / "empty.pkg").string()), 0) << Errors();
    const std::string bytes = Read(m_Dir / "empty.pkg");
    // With no entries the package is the 20-byte header alone.
    EXPECT_EQ(bytes.size(), 20u);
    EXPECT_TRUE(Table(bytes).empty());
}

TEST_F(PackageBuilder, NameLengthLimit) {
    const fs::path file = Write("f.txt", "x");
    // The leading "./" is normalised away before the length counts, so 243 characters pass; the
    // added N makes 244, which leaves no room for the NUL.
    const std::string name243(243, 'n');
    ASSERT_EQ(Run("-o " + (m_Dir / "ok.pkg").string() + " ./" + name243 + "=" + file.string()), 0) << Errors();
    EXPECT_EQ(Table(Read(m_Dir / "ok.pkg"))[0].name, name243);
    EXPECT_EQ(Run("-o " + (m_Dir / "long.pkg").string() + " " + name243 + "N=" + file.string()), 1);
    EXPECT_NE(Errors().find("longer than 243"), std::string::npos) << Errors();
    EXPECT_FALSE(fs::exists(m_Dir / "long.pkg"));
}

TEST_F(PackageBuilder, RefusesBadInputWithoutWritingAnything) {
    const fs::path file = Write("f.txt", "x");
    const std::string out = " -o " + (m_Dir / "bad.pkg").string();
    // Each argument string names the same output, which must not exist after the run; the first
    // case collides only once both names are normalised to a.txt.
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {out + " A.txt=" + file.string() + " ./a.TXT=" + file.string(), "given twice"},
        {out + " a.txt=" + (m_Dir / "missing.txt").string(), "cannot read"},
        {out + " a///b.txt=" + file.string(), "does not normalise"},
        {out + " =" + file.string(), "empty entry name"},
        {out + " --dir " + (m_Dir / "nofolder").string(), "no such folder"},
        {out + " --list " + (m_Dir / "f.txt").string(), "expected"},  // a line without a tab
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
        EXPECT_NE(Errors().find(c.message), std::string::npos) << Errors();
        EXPECT_FALSE(fs::exists(m_Dir / "bad.pkg"));
    }
    // Misuse of the command line exits with 2, apart from the 1 for bad input.
    EXPECT_EQ(Run(""), 2);              // no output named
    EXPECT_EQ(Run(out + " --frob"), 2);  // unknown option
}

}  // namespace
