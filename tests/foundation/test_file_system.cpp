// The file system front door without a JVM (g_pJNIEnv stays null, so Java
// is never asked): name keys, registered buffers, the lookup order, package
// mounting, modification-time tests, the platform interface, fclose and
// fprintf.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/MemoryFileSystem.h"
#include "support/LogCapture.h"
#include "support/PackageWriter.h"
#include "foundation/MVRFilePackage.h"
#include "foundation/MVRFileSystem.h"

namespace {

// Copies by size from the start of the raw data, so the cursor doesn't matter and zero bytes
// inside the content are kept.
std::string Contents(MVRFileStream* pStream) {
    return std::string(static_cast<const char*>(pStream->GetRawData()), pStream->GetSize());
}

// Gives each test a freshly initialised file system plus helpers to register bytes and mount
// packages built in memory. The kept strings are members, so they are destroyed only after
// TearDown has dropped the streams that point into them.
class FileSystem : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(g_pJNIEnv, nullptr);
        MVRFileSystem::InitFileSystem();
    }
    void TearDown() override {
        // Shutdown leaves registered buffers in place, so the second call is needed to keep names
        // from one test out of the next.
        MVRFileSystem::ShutdownFileSystem();
        MVRFileSystem::FreeAllBufferedFileStreams();
    }
    // Registers a copy of the bytes (kept by the fixture).
    void* Register(const std::string& strName, const std::string& strBytes) {
        // Each string gets its own heap object because a short string may hold its characters
        // inside itself; growing a plain vector of strings could move them and leave the
        // registered pointer dangling.
        m_Kept.push_back(std::make_unique<std::string>(strBytes));
        void* pData = &(*m_Kept.back())[0];
        MVRFileSystem::RegisterBufferFileStream(strName.c_str(), pData, static_cast<unsigned>(strBytes.size()));
        return pData;
    }
    // Registers the package bytes under the given name first, since mounting opens the package by
    // that name. A failed assertion here ends only this helper, not the calling test.
    void Mount(const std::string& strName, const mvrtest::CraftedPackage& rPackage) {
        Register(strName, mvrtest::BuildPackage(rPackage));
        ASSERT_TRUE(MVRFileSystem::MountFilePackage(strName.c_str()));
    }
    std::vector<std::unique_ptr<std::string>> m_Kept;
};

TEST(FileSystemNames, NormalizeFileName) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"./Textures//Wood.PVR", "textures/wood.pvr"},
        {"./a", "a"},
        {"./", "./"},           // not longer than 2: kept
        {"././X", "./x"},       // one "./" only
        {".//x", "/x"},
        {"a//b", "a/b"},
        {"a///b", "a//b"},
        {"a////b", "a//b"},
        {"a/////b", "a///b"},
        {"//", "/"},
        {"A\\B\\C.TXT", "a\\b\\c.txt"},  // backslashes unchanged
        {"\xC3\x84Z.Bin", "\xC3\x84z.bin"},  // UTF-8 bytes unchanged
        {"MiXeD123_-.@", "mixed123_-.@"},
        {"", ""},
    };
    // Each "//" pair becomes one slash in a single pass, and the result isn't scanned again: three
    // slashes give two (a pair and a single), four give two, five give three. Lower-casing touches
    // only ASCII letters.
    for (const auto& c : cases) EXPECT_EQ(MVRFileSystem::NormalizeFileName(c.name), c.key) << c.name;

    // Keys past the old 255-character limit are complete.
    const std::string longName = "./" + std::string(300, 'A') + "//" + std::string(300, 'B');
    EXPECT_EQ(MVRFileSystem::NormalizeFileName(longName.c_str()), std::string(300, 'a') + "/" + std::string(300, 'b'));
}

TEST_F(FileSystem, RegisteredBufferIsSharedRewoundAndSurvivesFclose) {
    void* pData = Register("Data/File.BIN", "0123456789");
    MVRFileStream* pFirst = MVRFileSystem::OpenFileStream("./data//FILE.bin", "rb");
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetRawData(), pData);  // no copy
    char buf[4];
    pFirst->Read(buf, 1, 4);
    MVRFileStream* pSecond = MVRFileSystem::OpenFileStream("data/file.bin", "rt");
    EXPECT_EQ(pSecond, pFirst);
    // Both pointers are the same stream with one cursor. The first read left it at 4, so without
    // the rewind this would yield '4'.
    pSecond->Read(buf, 1, 1);
    EXPECT_EQ(buf[0], '0');  // rewound by the open
    fclose(pFirst);
    MVRFileStream* pThird = MVRFileSystem::OpenFileStream("Data/File.BIN", "rb");
    ASSERT_EQ(pThird, pFirst);
    EXPECT_EQ(Contents(pThird), "0123456789");
    EXPECT_TRUE(MVRFileSystem::FileExists("DATA/FILE.BIN"));

    MVRFileSystem::UnregisterBufferFileStream("unknown.bin");  // nothing
    MVRFileSystem::UnregisterBufferFileStream("./Data//file.bin");
    mvrtest::LogCapture log;
    // The miss is logged with the caller's letter case, not with the lower-case key used for the
    // lookup.
    EXPECT_EQ(MVRFileSystem::OpenFileStream("Data/File.BIN", "rb"), nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"file not found Data/File.BIN (Data/File.BIN)"});
}

TEST_F(FileSystem, ReplacedRegistrationStaysUsableForItsHolder) {
    Register("a.txt", "old bytes");
    MVRFileStream* pOld = MVRFileSystem::OpenFileStream("a.txt", "rb");
    ASSERT_NE(pOld, nullptr);
    // Both spellings share the key "a.txt", so this replaces the first registration while its
    // stream is still held in pOld.
    Register("A.TXT", "new bytes!");
    MVRFileStream* pNew = MVRFileSystem::OpenFileStream("a.txt", "rb");
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, pOld);
    EXPECT_EQ(Contents(pNew), "new bytes!");
    EXPECT_EQ(Contents(pOld), "old bytes");
    // Whether fclose deletes a stream depends on its being registered at that moment, not on how
    // it was opened. The old stream therefore has to be read before this line.
    fclose(pOld);  // no longer registered: deleted
    fclose(pNew);  // registered: stays
    EXPECT_EQ(MVRFileSystem::OpenFileStream("a.txt", "rb"), pNew);
}

TEST_F(FileSystem, FreeAllBufferedFileStreamsForgetsEveryName) {
    Register("one", "1");
    Register("two", "2");
    MVRFileSystem::FreeAllBufferedFileStreams();
    mvrtest::LogCapture log;
    EXPECT_FALSE(MVRFileSystem::FileExists("one"));
    EXPECT_FALSE(MVRFileSystem::FileExists("two"));
    // FileExists logs a line for a name it can't find, so the two failed queries above account for
    // both lines.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// Walks through the lookup order with names placed on purpose in two packages, in one package, and
// in a package as well as the registered buffers. Streams from packages belong to the opener and
// have to be closed, while the registered one is shared.
TEST_F(FileSystem, PackagesComeFirstForReadsOnlyAndTheFirstMountedWins) {
    mvrtest::CraftedPackage first, second;
    first.entries = {mvrtest::StoredEntry("both.txt", "from the first package"),
                     mvrtest::StoredEntry("shared.bin", "package copy")};
    second.entries = {mvrtest::StoredEntry("both.txt", "from the second package"),
                      mvrtest::StoredEntry("only2.txt", "second only")};
    Mount("first.pkg", first);
    Mount("second.pkg", second);
    void* pRegistered = Register("Shared.BIN", "registered!!");

    MVRFileStream* pStream = MVRFileSystem::OpenFileStream("./BOTH.txt", "rb");
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(Contents(pStream), "from the first package");
    fclose(pStream);  // a package stream: deleted (ASan checks the rest)
    pStream = MVRFileSystem::OpenFileStream("only2.txt", "r");
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(Contents(pStream), "second only");
    fclose(pStream);

    // In a package and registered: reads get a new copy from the package,
    // writes the registered buffer.
    MVRFileStream* pRead = MVRFileSystem::OpenFileStream("shared.bin", "rb");
    ASSERT_NE(pRead, nullptr);
    EXPECT_NE(pRead->GetRawData(), pRegistered);
    EXPECT_EQ(Contents(pRead), "package copy");
    fclose(pRead);
    // An empty mode and a bare "t" count as not reading, so they skip the packages just as "wb"
    // does. The streams may stay open here because each open returns the registered buffer's
    // stream, which the file system keeps.
    for (const char* pMode : {"wb", "w+b", "", "t"}) {
        MVRFileStream* pWrite = MVRFileSystem::OpenFileStream("shared.bin", pMode);
        ASSERT_NE(pWrite, nullptr) << '"' << pMode << '"';
        EXPECT_EQ(pWrite->GetRawData(), pRegistered) << '"' << pMode << '"';
    }
    // A write into the registered buffer, from its start, within its size.
    MVRFileStream* pWrite = MVRFileSystem::OpenFileStream("shared.bin", "wb");
    // Three bytes replace "reg" and the other nine stay, which shows that opening for writing
    // neither clears nor shortens the buffer.
    pWrite->Write("REG", 1, 3);
    fclose(pWrite);
    EXPECT_EQ(std::string(static_cast<char*>(pRegistered), 12), "REGistered!!");

    // A write mode never opens a package entry.
    mvrtest::LogCapture log;
    // The name exists only in the packages, and with those skipped for writing there is nothing
    // left to open.
    EXPECT_EQ(MVRFileSystem::OpenFileStream("both.txt", "wb"), nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"file not found both.txt (both.txt)"});
    EXPECT_TRUE(MVRFileSystem::FileExists("./Both.TXT"));
}

TEST_F(FileSystem, MountFilePackage) {
    {
        mvrtest::LogCapture log;
        // Two lines are logged: the failed open reports the name without its "./", then the mount
        // reports it exactly as the caller gave it.
        EXPECT_FALSE(MVRFileSystem::MountFilePackage("./Missing.pkg"));
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"file not found Missing.pkg (Missing.pkg)",
                                                         "Package ./Missing.pkg doesn't exist"}));
    }
    // A wrong magic is mounted, and finds nothing.
    mvrtest::CraftedPackage wrong;
    wrong.entries = {mvrtest::StoredEntry("inside.txt", "x")};
    wrong.magic = "PKMV";
    Register("wrong.pkg", mvrtest::BuildPackage(wrong));
    // A true result from mounting says only that the package file could be opened, not that its
    // entries are usable.
    EXPECT_TRUE(MVRFileSystem::MountFilePackage("wrong.pkg"));
    mvrtest::LogCapture log;
    EXPECT_FALSE(MVRFileSystem::FileExists("inside.txt"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"file not found inside.txt (inside.txt)"});
}

TEST_F(FileSystem, ShutdownDropsPackagesAndKeepsBuffers) {
    mvrtest::CraftedPackage p;
    p.entries = {mvrtest::StoredEntry("in.pkg.txt", "p")};
    Mount("p.pkg", p);
    Register("kept.txt", "kept");
    EXPECT_TRUE(MVRFileSystem::FileExists("in.pkg.txt"));
    // Only the mount is dropped. The bytes of p.pkg stay registered, yet the entry inside is no
    // longer found after the next initialisation, because nothing mounts the package again.
    MVRFileSystem::ShutdownFileSystem();
    EXPECT_EQ(MVRFileSystem::GetFileSystemInterface(), nullptr);
    // Shutdown has cleared the interface pointer, so the file system is initialised again before
    // it is asked for names.
    MVRFileSystem::InitFileSystem();
    EXPECT_TRUE(MVRFileSystem::FileExists("kept.txt"));
    mvrtest::LogCapture log;
    EXPECT_FALSE(MVRFileSystem::FileExists("in.pkg.txt"));
}

TEST_F(FileSystem, PlatformInterfaceGetsTheNameMinusDotSlashWithCaseKept) {
    mvrtest::MemoryFileSystem fake;
    // The double slash in the stored name matters: the interface receives the name with only the
    // leading "./" removed, so "Some//Name.TXT" must arrive with both slashes.
    fake.m_Files = {{"Some//Name.TXT", "four"}, {"Other.bin", ""}};
    fake.m_Listing = {"listed"};
    fake.m_bMountAnswer = false;
    MVRFileSystemInterface* pDefault = MVRFileSystem::GetFileSystemInterface();
    MVRFileSystem::SetFileSystemInterface(&fake);
    EXPECT_EQ(MVRFileSystem::GetFileSystemInterface(), &fake);
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream("./Some//Name.TXT", "rb");
    ASSERT_NE(pStream, nullptr);
    fclose(pStream);  // not registered: deleted
    EXPECT_TRUE(MVRFileSystem::FileExists("./Other.bin"));
    MVRFileSystem::EraseFile("gone");
    std::vector<std::string> folders, files;
    MVRFileSystem::GetDirectoryContents(".", folders, files, true, true, "*.*");
    // The false comes from the fake's own answer; the default interface returns true for the same
    // call.
    EXPECT_FALSE(MVRFileSystem::MountResourcePackage(nullptr, 0));
    EXPECT_EQ(fake.m_Opens, std::vector<std::string>{"Some//Name.TXT rb"});
    EXPECT_EQ(fake.m_Queries, (std::vector<std::string>{"exists Other.bin", "erase gone"}));
    EXPECT_EQ(files, std::vector<std::string>{"listed"});
    // Passing null brings the default interface back. It has to happen before the test ends, since
    // the fake is a local object and the file system would be left pointing at it.
    MVRFileSystem::SetFileSystemInterface(nullptr);
    EXPECT_EQ(MVRFileSystem::GetFileSystemInterface(), pDefault);
}

TEST_F(FileSystem, AndroidInterfaceFindsNothing) {
    MVRFileSystemAndroid android;
    mvrtest::LogCapture log;
    EXPECT_EQ(android.Open("x/Y.bin", "rb"), nullptr);
    EXPECT_FALSE(android.FileExists("z.bin"));
    EXPECT_TRUE(android.MountResourcePackage(nullptr, 0));
    EXPECT_TRUE(MVRFileSystem::MountResourcePackage(nullptr, 0));
    std::vector<std::string> folders{"keep"}, files;
    MVRFileSystem::GetDirectoryContents(".", folders, files, true, true, "*.*");
    // A listing that finds nothing leaves the caller's vectors as they were; it doesn't clear them
    // first.
    EXPECT_EQ(folders, std::vector<std::string>{"keep"});
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"file not found x/Y.bin (x/Y.bin)", "file not found z.bin (z.bin)"}));
}

// Files on the device, with chosen modification times.
class DeviceFiles : public FileSystem {
protected:
    void SetUp() override {
        FileSystem::SetUp();
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array, not a pointer to a literal.
        char pattern[] = "/tmp/mvrfsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_strDir = pattern;
    }
    void TearDown() override {
        // The files go first because rmdir removes only an empty directory.
        for (const std::string& f : m_Files) unlink(f.c_str());
        rmdir(m_strDir.c_str());
        FileSystem::TearDown();
    }
    // Creates a one-byte file and sets its access and modification times to the given second. The
    // tests then compare fixed numbers instead of depending on the clock or on how fast files are
    // written.
    std::string Make(const std::string& strName, time_t mtime) {
        std::string path = m_strDir + "/" + strName;
        FILE* f = fopen(path.c_str(), "wb");
        fputs("x", f);
        ::fclose(f);
        struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        m_Files.push_back(path);
        return path;
    }
    // Only builds a path in the test directory and creates nothing, so that a query for it meets
    // an absent file.
    std::string Missing(const std::string& strName) { return m_strDir + "/" + strName; }
    std::string m_strDir;
    std::vector<std::string> m_Files;
};

TEST_F(DeviceFiles, FileNeedsRebuild) {
    const std::string oldSrc = Make("old.src", 1000000), newSrc = Make("new.src", 3000000);
    const std::string target = Make("target.bin", 2000000);
    // With the target at 2000000, a source at 3000000 asks for a rebuild and one at 1000000
    // doesn't. A missing target asks for one too, but a missing source doesn't, as there is
    // nothing to build from.
    EXPECT_TRUE(MVRFileSystem::FileNeedsRebuild(newSrc.c_str(), target.c_str()));
    EXPECT_FALSE(MVRFileSystem::FileNeedsRebuild(oldSrc.c_str(), target.c_str()));
    EXPECT_TRUE(MVRFileSystem::FileNeedsRebuild(newSrc.c_str(), Missing("none.bin").c_str()));
    EXPECT_FALSE(MVRFileSystem::FileNeedsRebuild(Missing("none.src").c_str(), target.c_str()));

    // A registered target or one in a package never needs a rebuild.
    Register(target, "registered");
    // The device file at this path is still older than the source, so the false comes from the
    // registration alone; once that is removed, the times decide again.
    EXPECT_FALSE(MVRFileSystem::FileNeedsRebuild(newSrc.c_str(), target.c_str()));
    MVRFileSystem::UnregisterBufferFileStream(target.c_str());
    EXPECT_TRUE(MVRFileSystem::FileNeedsRebuild(newSrc.c_str(), target.c_str()));
    mvrtest::CraftedPackage p;
    p.entries = {mvrtest::StoredEntry("cache/x.shader", "s")};
    Mount("cache.pkg", p);
    EXPECT_FALSE(MVRFileSystem::FileNeedsRebuild(newSrc.c_str(), "cache/x.shader"));
    // The packages are asked for the target as given, not for its key: another
    // spelling is not found there, and no such device file exists.
    EXPECT_TRUE(MVRFileSystem::FileNeedsRebuild(newSrc.c_str(), "./Cache/X.shader"));

    // Nor while another interface than the default is installed.
    mvrtest::MemoryFileSystem fake;
    MVRFileSystem::SetFileSystemInterface(&fake);
    EXPECT_FALSE(MVRFileSystem::FileNeedsRebuild(newSrc.c_str(), target.c_str()));
    MVRFileSystem::SetFileSystemInterface(nullptr);
}

TEST_F(DeviceFiles, FileIsNewerThanTimeStampAndFileTimeDiff) {
    const std::string a = Make("a", 2000000), b = Make("b", 1999900);
    MVRTimeStamp stamp;
    stamp.m_Time = 1500000;
    // A true result for an existing file also moves the stamp to that file's time, here from
    // 1500000 to 2000000. The same query therefore answers false the second time.
    EXPECT_TRUE(MVRFileSystem::FileIsNewerThanTimeStamp(a.c_str(), stamp));
    EXPECT_EQ(stamp.m_Time, 2000000);
    EXPECT_FALSE(MVRFileSystem::FileIsNewerThanTimeStamp(a.c_str(), stamp));
    EXPECT_FALSE(MVRFileSystem::FileIsNewerThanTimeStamp(b.c_str(), stamp));
    EXPECT_EQ(stamp.m_Time, 2000000);
    // A missing file counts as newer but leaves the stamp alone, so this query would answer true
    // again on each call until the file exists.
    EXPECT_TRUE(MVRFileSystem::FileIsNewerThanTimeStamp(Missing("gone").c_str(), stamp));
    EXPECT_EQ(stamp.m_Time, 2000000);

    // The result is the first time minus the second, in seconds: 2000000 - 1999900 = 100, and
    // swapping the names flips the sign.
    EXPECT_DOUBLE_EQ(MVRFileSystem::FileTimeDiff(a.c_str(), b.c_str()), 100.0);
    EXPECT_DOUBLE_EQ(MVRFileSystem::FileTimeDiff(b.c_str(), a.c_str()), -100.0);
    // A missing file gives 0, which a caller can't tell from two equal times.
    EXPECT_DOUBLE_EQ(MVRFileSystem::FileTimeDiff(a.c_str(), Missing("gone").c_str()), 0.0);
}

// Records every Write call.
class RecordingStream : public MVRFileStream {
public:
    void Read(void*, unsigned, unsigned) override {}
    void Write(const void* pSource, unsigned uiSize, unsigned uiCount) override {
        // Each call becomes one string, so the vector's length counts the calls. Widening before
        // the multiplication keeps the byte count from wrapping at 32 bits.
        writes.emplace_back(static_cast<const char*>(pSource), static_cast<size_t>(uiSize) * uiCount);
    }
    bool ReadLine(char*, unsigned) override { return true; }
    bool EndOfData() override { return true; }
    void Close() override {}
    bool IsBuffer() override { return false; }
    unsigned GetSize() override { return 0; }
    void* GetRawData() override { return nullptr; }
    void Seek(unsigned, unsigned) override {}
    std::vector<std::string> writes;
};

TEST(EngineFprintf, WritesTheWholeTextInOneWrite) {
    RecordingStream s;
    // The last field is padded with zeros to five characters including the point, so 3.14159
    // prints as "003.1".
    fprintf(&s, "%d-%s-%05.1f", 42, "abc", 3.14159);
    const std::string long1023(1023, 'x');
    fprintf(&s, "%s", long1023.c_str());
    std::string long5000;
    // Cycling letters make a lost, repeated or shifted piece of the long text visible, which a run
    // of one letter would hide as long as the length matched.
    for (int i = 0; i < 5000; ++i) long5000.push_back(static_cast<char>('a' + i % 26));
    fprintf(&s, "<%s>", long5000.c_str());
    // Empty text still causes a Write, of zero bytes, which is why four calls are expected below.
    fprintf(&s, "%s", "");
    ASSERT_EQ(s.writes.size(), 4u);
    EXPECT_EQ(s.writes[0], "42-abc-003.1");
    EXPECT_EQ(s.writes[1], long1023);
    EXPECT_EQ(s.writes[2], "<" + long5000 + ">");
    EXPECT_EQ(s.writes[3], "");
}

TEST_F(FileSystem, FprintfIntoARegisteredBuffer) {
    char* pData = static_cast<char*>(Register("out.txt", std::string(16, '.')));
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream("out.txt", "wb");
    ASSERT_NE(pStream, nullptr);
    fprintf(pStream, "v=%u;", 7u);
    // The first text used 4 of the 16 bytes and left the cursor behind it, so 12 of these 19
    // characters fit and the text ends at "ab".
    fprintf(pStream, "%s", "0123456789abcdefXYZ");  // longer than the room left: cut at the end
    fclose(pStream);
    EXPECT_EQ(std::string(pData, 16), "v=7;0123456789ab");
}

}  // namespace
