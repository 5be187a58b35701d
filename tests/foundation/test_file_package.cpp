// Asset packages: the builder's packages mounted from registered buffers and
// from inside another package, lookups, stored and compressed opens, the
// shared scratch buffer, and packages whose contents contradict their table.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "support/LogCapture.h"
#include "support/PackageWriter.h"
#include "support/Packages.h"
#include "foundation/MVRCompression.h"
#include "foundation/MVRFilePackage.h"
#include "foundation/MVRFileSystem.h"

namespace {

using mvrtest::BuildPackage;
using mvrtest::CompressedEntry;
using mvrtest::CraftedPackage;
using mvrtest::StoredEntry;

// Opened as binary so that line ends reach the comparison unchanged. A file that can't be opened
// fails the test without stopping it, and the result is then an empty string.
std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    EXPECT_TRUE(in) << strPath;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The same seed gives the same bytes on every run, so sizes after compression are repeatable. The
// bytes have no pattern for zlib to shorten.
std::string Random(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xff);
    return s;
}

// Takes the length from the stream and not from a NUL, so zero bytes within the data are compared
// as well.
std::string Contents(MVRFileStream* pStream) {
    return std::string(static_cast<const char*>(pStream->GetRawData()), pStream->GetSize());
}

// Each test starts a file system of its own; package bytes live in the
// fixture until the test has shut the file system down.
class FilePackage : public ::testing::Test {
protected:
    // Has to run before anything is registered or mounted, which is why the tests do both in their
    // bodies.
    void SetUp() override { MVRFileSystem::InitFileSystem(); }
    // Mounted packages go first, then the registered streams they read from. The bytes in m_Kept
    // go last, with the fixture itself.
    void TearDown() override {
        MVRFileSystem::ShutdownFileSystem();
        MVRFileSystem::FreeAllBufferedFileStreams();
    }
    // Registers bytes under a name (kept alive by the fixture).
    void Register(const std::string& strName, const std::string& strBytes) {
        // Each string has its own heap object because the file system is given a raw pointer into
        // it. Strings held directly in the vector would move when it grows, and a short one keeps
        // its characters inside the string object.
        m_Kept.push_back(std::make_unique<std::string>(strBytes));
        MVRFileSystem::RegisterBufferFileStream(strName.c_str(), &(*m_Kept.back())[0],
                                                static_cast<unsigned>(strBytes.size()));
    }
    // Every call uses the name "crafted.pkg", so a later call puts its bytes in place of the
    // earlier ones for anyone opening that name. The package is returned even when Initialize
    // fails, so that a test can check how an invalid one answers.
    std::unique_ptr<MVRFilePackage> Load(const std::string& strBytes, bool bExpectValid = true) {
        Register("crafted.pkg", strBytes);
        auto pPackage = std::make_unique<MVRFilePackage>();
        EXPECT_EQ(pPackage->Initialize("crafted.pkg"), bExpectValid);
        return pPackage;
    }
    // Only added to during a test: a package loaded earlier may still read its bytes after the
    // name has been registered again.
    std::vector<std::unique_ptr<std::string>> m_Kept;
};

TEST_F(FilePackage, BuiltPackageFromABufferServesStoredAndCompressedEntriesUnderAnySpelling) {
    ASSERT_TRUE(mvrtest::RegisterFileAsBuffer("MVRTestFiles.pkg", mvrtest::BuiltPackagePath("MVRTestFiles.pkg")));
    ASSERT_TRUE(MVRFileSystem::MountFilePackage("MVRTestFiles.pkg"));

    const std::string readme = ReadFile(std::string(MVR_TEST_DATA_DIR) + "/fs/readme.txt");
    const std::string shortText = ReadFile(std::string(MVR_TEST_DATA_DIR) + "/fs/short.txt");
    const std::string generated = ReadFile(std::string(MVR_BINARY_DIR) + "/tests/fs/generated.txt");

    // compressed says whether the builder is expected to have made the entry smaller. A short text
    // is expected to stay as it was.
    struct Case {
        const char* name;
        const std::string* bytes;
        bool compressed;
    } cases[] = {
        {"./Docs//ReadMe.TXT", &readme, true},  {"docs/readme.txt", &readme, true},
        {"DOCS/README.txt", &readme, true},     {"./docs/ReadMe.txt", &readme, true},
        {"Short.TXT", &shortText, false},        {"./short.txt", &shortText, false},
        {"generated//BIG.txt", &generated, true},
    };
    // A second reader of the same buffer, used just to look at the table. The opens below go
    // through the mounted package.
    MVRFilePackage package;
    ASSERT_TRUE(package.Initialize("MVRTestFiles.pkg"));
    for (const Case& c : cases) {
        for (const char* pMode : {"rb", "rt", "r+b", "r+t"}) {
            SCOPED_TRACE(std::string(c.name) + " " + pMode);
            MVRFileStream* pStream = MVRFileSystem::OpenFileStream(c.name, pMode);
            ASSERT_NE(pStream, nullptr);
            EXPECT_EQ(Contents(pStream), *c.bytes);
            // One 0 after the data in every mode, outside the stream's size.
            EXPECT_EQ(static_cast<const char*>(pStream->GetRawData())[pStream->GetSize()], '\0');
            // Streams from the file system are closed with fclose. Those from MVRFilePackage::Open
            // further down are deleted by the caller instead.
            fclose(pStream);
        }
        // Find compares names as they are, so the spelling has to be normalised here.
        // OpenFileStream above takes the raw spelling.
        const MVRFilePackageEntry* pEntry =
            package.GetEntryInfo(package.Find(MVRFileSystem::NormalizeFileName(c.name).c_str()));
        ASSERT_NE(pEntry, nullptr);
        // Checks both directions: a compressed entry must be smaller in the package, and a stored
        // one must not be.
        EXPECT_EQ(pEntry->m_uiStoredSize < pEntry->m_uiSize, c.compressed) << c.name;
    }
    // The last byte of a compressed entry survives a text open.
    MVRFileStream* pText = MVRFileSystem::OpenFileStream("docs/readme.txt", "rt");
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(static_cast<const char*>(pText->GetRawData())[pText->GetSize() - 1], 'Z');
    fclose(pText);
}

TEST_F(FilePackage, PackageInsideAPackage) {
    ASSERT_TRUE(mvrtest::RegisterFileAsBuffer("MVRTestOuter.pkg", mvrtest::BuiltPackagePath("MVRTestOuter.pkg")));
    // The outer package has to be mounted first, since the inner one is found by name among its
    // entries.
    ASSERT_TRUE(MVRFileSystem::MountFilePackage("MVRTestOuter.pkg"));
    // The inner package is an entry of the outer one (compressed by the builder).
    ASSERT_TRUE(MVRFileSystem::MountFilePackage("./Packages/inner.pkg"));
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream("DEEP/inner.TXT", "rb");
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(Contents(pStream), ReadFile(std::string(MVR_TEST_DATA_DIR) + "/fs/inner.txt"));
    fclose(pStream);
    // Mounting the inner package must not hide the outer one, so an entry of each is read.
    pStream = MVRFileSystem::OpenFileStream("outer.txt", "rb");
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(Contents(pStream), "outer entry");
    fclose(pStream);
}

TEST_F(FilePackage, TheLibraryPackagesAreValid) {
    // What the build made of the staging lists; later assets only add entries.
    for (const char* pName : {"PLXAssets.android.pkg", "MVRAssets.android.pkg"}) {
        ASSERT_TRUE(mvrtest::RegisterFileAsBuffer(pName, mvrtest::BuiltPackagePath(pName))) << pName;
        MVRFilePackage package;
        EXPECT_TRUE(package.Initialize(pName)) << pName;
    }
    // Mounts them through the helper other tests use, after each has been checked alone so that a
    // failure names the package.
    EXPECT_TRUE(mvrtest::MountBuiltPackages());
}

TEST_F(FilePackage, FindIsAnExactByteWiseLookup) {
    CraftedPackage p;
    // The names are listed in byte order, so the index expected from Find is the position in this
    // list.
    for (const char* pName : {"a", "ab", "b/c", "b/d.txt", "z"}) p.entries.push_back(StoredEntry(pName, pName));
    auto pPackage = Load(BuildPackage(p));
    const struct {
        const char* key;
        int index;
    } cases[] = {
        {"a", 0},  {"ab", 1}, {"b/c", 2}, {"b/d.txt", 3}, {"z", 4},
        {"aa", -1},  // between two names
        {"zz", -1},  // after the last
        {"", -1},    {"b/", -1},  // a prefix
        {"b/c.", -1}, {"A", -1},  // not normalised here
        {"B/C", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(pPackage->Find(c.key), c.index) << '"' << c.key << '"';

    // A package without entries is still valid: Load expects Initialize to succeed. Index 0 is
    // then already out of range, and both calls answer with null.
    auto pEmpty = Load(BuildPackage(CraftedPackage{}));
    EXPECT_EQ(pEmpty->GetEntryCount(), 0);
    EXPECT_EQ(pEmpty->Find("a"), -1);
    EXPECT_EQ(pEmpty->Open(0, false), nullptr);
    EXPECT_EQ(pEmpty->GetEntryInfo(0), nullptr);
}

TEST_F(FilePackage, StoredAndCompressedEntriesReadTheSameInEveryMode) {
    // The different ending makes a lost or shifted last byte visible, which a run of equal
    // characters would hide.
    const std::string text = std::string(300, 'x') + "last";
    const std::string noise = Random(64, 7);  // zlib makes it larger than its size
    CraftedPackage p;
    p.entries = {CompressedEntry("compressed", text), CompressedEntry("grown", noise), StoredEntry("stored", text),
                 StoredEntry("zero", "")};
    // Makes sure the case is real. This entry takes more room packed than unpacked, so a reader
    // that took only a smaller stored size as the sign of compression would hand out the packed
    // bytes.
    ASSERT_GT(p.entries[1].stored.size(), noise.size());
    auto pPackage = Load(BuildPackage(p));
    for (bool bText : {false, true}) {
        for (const char* pName : {"compressed", "stored", "grown", "zero"}) {
            SCOPED_TRACE(std::string(pName) + (bText ? " text" : " binary"));
            // The caller owns the stream that Open returns.
            std::unique_ptr<MVRBufferFileStream> pStream(pPackage->Open(pPackage->Find(pName), bText));
            ASSERT_NE(pStream, nullptr);
            const std::string& expected = std::string(pName) == "grown" ? noise
                                          : std::string(pName) == "zero" ? std::string()
                                                                          : text;
            // The entry of size zero must give a stream with no bytes, not null, and the
            // terminating 0 below must still be readable.
            EXPECT_EQ(Contents(pStream.get()), expected);
            EXPECT_EQ(static_cast<const char*>(pStream->GetRawData())[pStream->GetSize()], '\0');
        }
    }
}

TEST_F(FilePackage, ScratchBufferOnlyGrowsAndComesBackAfterDeallocation) {
    // The buffer is static and outlives a test, so one left by an earlier test would spoil the
    // null check below.
    MVRFilePackage::DeallocateTempDecompressionBuffer();
    CraftedPackage p;
    // The random entry stays at about 4000 bytes when packed and the repeated one shrinks to a
    // few. Opening the big one first shows whether the small one makes the buffer shrink.
    p.entries = {CompressedEntry("big", Random(4000, 1)), CompressedEntry("small", std::string(500, 's'))};
    auto pPackage = Load(BuildPackage(p));
    const uint32_t bigStored = pPackage->GetEntryInfo(0)->m_uiStoredSize;
    ASSERT_EQ(MVRFilePackage::s_apTempDecompressionBuffer, nullptr);

    delete pPackage->Open(0, false);
    ASSERT_NE(MVRFilePackage::s_apTempDecompressionBuffer, nullptr);
    const size_t grown = MVRFilePackage::s_apTempDecompressionBuffer->size();
    // The buffer has to hold the whole packed entry, so the stored size is its lower limit, not
    // the unpacked size.
    EXPECT_GE(grown, bigStored);
    delete pPackage->Open(1, false);
    EXPECT_EQ(MVRFilePackage::s_apTempDecompressionBuffer->size(), grown);

    MVRFilePackage::DeallocateTempDecompressionBuffer();
    EXPECT_EQ(MVRFilePackage::s_apTempDecompressionBuffer, nullptr);
    // Opening after the release must create the buffer again by itself.
    std::unique_ptr<MVRBufferFileStream> pAgain(pPackage->Open(1, true));
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(Contents(pAgain.get()), std::string(500, 's'));
    MVRFilePackage::DeallocateTempDecompressionBuffer();
}

TEST_F(FilePackage, TableThatDoesNotFitMakesThePackageEmpty) {
    CraftedPackage shortTable;
    shortTable.entries = {StoredEntry("a", "1")};
    shortTable.entryCount = 3;  // two entries more than the file holds
    CraftedPackage hugeCount;
    hugeCount.entries = {StoredEntry("a", "1")};
    // As a signed number this is -1, and multiplied by the size of an entry it overflows 32 bits.
    // A size check done in 32 bits could let it through.
    hugeCount.entryCount = 0xFFFFFFFF;
    // The magic is right and the file is 8 bytes long, so it is the length that has to be noticed.
    const std::string headerOnly = std::string("MVPK") + std::string(4, '\0');  // shorter than a header

    for (const std::string& bytes : {BuildPackage(shortTable), BuildPackage(hugeCount), headerOnly}) {
        mvrtest::LogCapture log;
        auto pPackage = Load(bytes, false);
        EXPECT_EQ(pPackage->GetEntryCount(), 0);
        // The entry "a" does lie within the short file, but a table that doesn't fit is dropped as
        // a whole.
        EXPECT_EQ(pPackage->Find("a"), -1);
        EXPECT_TRUE(log.Contains("is damaged"));
    }
    // Mounted all the same, finding nothing.
    Register("short.pkg", BuildPackage(shortTable));
    // Mounting reports success although Initialize returned false for the same bytes above.
    EXPECT_TRUE(MVRFileSystem::MountFilePackage("short.pkg"));
    EXPECT_EQ(MVRFileSystem::OpenFileStream("a", "rb"), nullptr);
}

TEST_F(FilePackage, EntriesOutsideTheFileAreNotOpened) {
    CraftedPackage p;
    p.entries = {StoredEntry("a.good", "good bytes"), StoredEntry("b.past", "0123456789"),
                 StoredEntry("c.straddles", "0123456789"), CompressedEntry("d.packed", std::string(100, 'd'))};
    // Offsets count from the data base. They are changed after the entries are made, so the sizes
    // stay correct and the position alone is wrong.
    p.entries[1].offset = 100000;  // past the end
    // The entry is 10 bytes long, so it would end at 35 + 10 = 45, past the 42 or so that exist.
    // Checking just the start would accept it.
    p.entries[2].offset = 35;      // begins inside (the data is about 42 bytes), ends past the end
    // In 32 bits this offset acts as -16: the sum wraps to 16 bytes before the data base, which is
    // inside the file.
    p.entries[3].offset = 0xFFFFFFF0u;  // data base + offset beyond 32 bits
    // Load expects a valid package here: bad offsets are found when an entry is opened, and they
    // cost only that entry.
    auto pPackage = Load(BuildPackage(p));
    for (const char* pName : {"b.past", "c.straddles", "d.packed"}) {
        mvrtest::LogCapture log;
        EXPECT_EQ(pPackage->Open(pPackage->Find(pName), false), nullptr) << pName;
        EXPECT_TRUE(log.Contains("lies outside the package")) << pName;
    }
    // Read after the refusals, to show that they leave the package usable.
    std::unique_ptr<MVRBufferFileStream> pGood(pPackage->Open(pPackage->Find("a.good"), false));
    ASSERT_NE(pGood, nullptr);
    EXPECT_EQ(Contents(pGood.get()), "good bytes");

    CraftedPackage base;
    base.entries = {StoredEntry("x", "abc")};
    // With offset 0 and 3 bytes of data the end would wrap to 2 in 32 bits and look as if it were
    // inside the file.
    base.dataBase = 0xFFFFFFFFu;
    auto pBase = Load(BuildPackage(base));
    EXPECT_EQ(pBase->Open(0, false), nullptr);
}

TEST_F(FilePackage, NamesWithoutTheirNulAreComparedWithinTheField) {
    const std::string full(244, 'n');  // fills the field, no NUL
    CraftedPackage p;
    // The field is followed by the entry's offset (3: not a zero byte).
    p.entries = {StoredEntry("a", "xyz"), StoredEntry(full, "payload"), StoredEntry("o", "other")};
    auto pPackage = Load(BuildPackage(p));
    // The cases below rest on this. "xyz" puts the next entry at offset 3, so the byte right
    // behind the full name is 0x03 and the one after it is 0.
    ASSERT_EQ(pPackage->GetEntryInfo(1)->m_uiOffset, 3u);
    EXPECT_EQ(pPackage->Find(full.c_str()), 1);
    // One character short of the field: a comparison that stopped at the end of the key would
    // wrongly match.
    EXPECT_EQ(pPackage->Find(full.substr(0, 243).c_str()), -1);
    EXPECT_EQ(pPackage->Find((full + "n").c_str()), -1);
    // This is what the name would look like if it were read past its field into the offset, so a
    // match here means the field's limit was ignored.
    EXPECT_EQ(pPackage->Find((full + "\x03").c_str()), -1);
    // "o" sorts behind the full name, so the lookup has to get past that entry correctly.
    EXPECT_EQ(pPackage->Find("o"), 2);
    EXPECT_EQ(pPackage->GetEntryInfo(1)->GetName(), full);
    std::unique_ptr<MVRBufferFileStream> pStream(pPackage->Open(1, true));
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(Contents(pStream.get()), "payload");

    mvrtest::LogCapture log;
    EXPECT_TRUE(MVRFilePackage::InspectPackageDetails("crafted.pkg"));
    // The name is longer than the column it is padded to, so the size follows directly. 7 is the
    // length of "payload".
    EXPECT_TRUE(log.Contains(full + " size : 7"));
}

TEST_F(FilePackage, EntriesThatDoNotInflateToTheirSizeAreRefused) {
    const std::string text(1000, 'q');
    std::string corrupt = mvrtest::Compress(text);
    // One damaged byte in the middle and one at the end, where a zlib stream keeps its checksum.
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() - 1] ^= 0x55;  // the checksum as well
    CraftedPackage p;
    // The last value is the unpacked size the table claims. "b.short" gives 10 bytes where 20 are
    // claimed, and "c.long" gives 1000 where 999 are, so a difference of one byte is enough to
    // refuse an entry.
    p.entries = {
        {"a.corrupt", corrupt, 1000},
        {"b.short", mvrtest::Compress(std::string(10, 'q')), 20},   // inflates to fewer bytes
        {"c.long", mvrtest::Compress(text), 999},                  // to more bytes
        {"d.truncated", mvrtest::Compress(text).substr(0, 6), 1000},
        {"e.impossible", mvrtest::Compress("tiny"), 0x7FFFFFFF},  // more than any stream of its size gives
        {"f.claims4g", mvrtest::Compress("tiny"), 0xFFFFFFFF},
    };
    auto pPackage = Load(BuildPackage(p));
    for (int i = 0; i < pPackage->GetEntryCount(); ++i) {
        mvrtest::LogCapture log;
        EXPECT_EQ(pPackage->Open(i, false), nullptr) << pPackage->GetEntryInfo(i)->GetName();
        // Every cause ends in the same message, logged exactly once. The capture is new for each
        // entry, so the counts don't add up.
        EXPECT_EQ(log.Count("MVRFilePackage::Open : Decompression failed!"), 1u)
            << pPackage->GetEntryInfo(i)->GetName();
    }
    MVRFilePackage::DeallocateTempDecompressionBuffer();
}

TEST_F(FilePackage, WrongMagicIsInvalid) {
    CraftedPackage p;
    p.entries = {StoredEntry("a", "1")};
    // Only the last letter differs, so all four have to be compared.
    p.magic = "MVPX";
    auto pPackage = Load(BuildPackage(p), false);
    EXPECT_EQ(pPackage->Find("a"), -1);
    // Created after Load, so that the list below holds just what InspectPackageDetails logs.
    mvrtest::LogCapture log;
    EXPECT_FALSE(MVRFilePackage::InspectPackageDetails("crafted.pkg"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Invalid MVR package"});
}

TEST_F(FilePackage, InspectPackageDetailsListsEveryEntry) {
    CraftedPackage p;
    p.entries = {StoredEntry("docs/a.txt", "12345"), CompressedEntry("tex/b.pvr", std::string(70000, 'b'))};
    Register("list.pkg", BuildPackage(p));
    mvrtest::LogCapture log;
    EXPECT_TRUE(MVRFilePackage::InspectPackageDetails("list.pkg"));
    // The index is padded to 5 characters, the name to 68 and the size to 8. The sizes are the
    // unpacked ones: the second entry counts as 70000 however small it is stored, and 5 + 70000
    // gives the total.
    const std::vector<std::string> expected = {
        "Package Name : list.pkg",
        "Number of entries : 2",
        "Entry 0    : docs/a.txt" + std::string(68 - 10, ' ') + " size : 5       ",
        "Entry 1    : tex/b.pvr" + std::string(68 - 9, ' ') + " size : 70000   ",
        "Total size : 70005 bytes",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST(Compression, RoundTripAndLimits) {
    // The run of 5000 equal bytes shrinks to very little and the 100 random ones hardly at all, so
    // the packed text holds both kinds of data and is still much shorter than 5100 bytes.
    const std::string text = std::string(5000, 'a') + Random(100, 3);
    const int bound = MVRCompression::GetCompressionBound(static_cast<int>(text.size()));
    EXPECT_GE(bound, static_cast<int>(text.size()));
    std::string packed(static_cast<size_t>(bound), '\0');
    // The length works both ways: the room available goes in and the number of bytes written comes
    // out.
    int packedLength = bound;
    ASSERT_TRUE(MVRCompression::Compress(reinterpret_cast<const unsigned char*>(text.data()),
                                         static_cast<int>(text.size()),
                                         reinterpret_cast<unsigned char*>(&packed[0]), packedLength));
    ASSERT_LT(packedLength, static_cast<int>(text.size()));
    packed.resize(static_cast<size_t>(packedLength));
    EXPECT_EQ(packed, mvrtest::Compress(text));  // the library's default level

    std::string out(text.size(), '\0');
    int outLength = static_cast<int>(out.size());
    ASSERT_TRUE(MVRCompression::Decompress(reinterpret_cast<const unsigned char*>(packed.data()), packedLength,
                                           reinterpret_cast<unsigned char*>(&out[0]), outLength));
    EXPECT_EQ(outLength, static_cast<int>(text.size()));
    EXPECT_EQ(out, text);

    // One byte too little, 5099 for 5100. Decompress must fail and not return a shortened text.
    int tooSmall = static_cast<int>(text.size()) - 1;
    EXPECT_FALSE(MVRCompression::Decompress(reinterpret_cast<const unsigned char*>(packed.data()), packedLength,
                                            reinterpret_cast<unsigned char*>(&out[0]), tooSmall));
    const std::string garbage = "not a zlib stream";
    // Set back to the full size, so that the call can fail only because of the input and not for
    // lack of room.
    outLength = static_cast<int>(out.size());
    EXPECT_FALSE(MVRCompression::Decompress(reinterpret_cast<const unsigned char*>(garbage.data()),
                                            static_cast<int>(garbage.size()),
                                            reinterpret_cast<unsigned char*>(&out[0]), outLength));
    // Less than the 2 header bytes and 4 checksum bytes of any zlib stream. This call may write
    // into packed, so it comes after the last use of the packed text.
    int noRoom = 4;
    EXPECT_FALSE(MVRCompression::Compress(reinterpret_cast<const unsigned char*>(text.data()),
                                          static_cast<int>(text.size()),
                                          reinterpret_cast<unsigned char*>(&packed[0]), noRoom));
}

}  // namespace
