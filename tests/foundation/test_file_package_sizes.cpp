// Package entries whose declared size is only a claim: the output of a
// compressed entry grows with what its stream really yields, and an entry
// that cannot be allocated is a logged refusal, never an abort.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "foundation/AllocationWatch.h"
#include "support/LogCapture.h"
#include "support/PackageWriter.h"
#include "foundation/MVRFilePackage.h"
#include "foundation/MVRFileSystem.h"

namespace {

std::string Random(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xff);
    return s;
}

class PackageSizes : public ::testing::Test {
protected:
    void SetUp() override { MVRFileSystem::InitFileSystem(); }
    void TearDown() override {
        m_pPackage.reset();
        MVRFilePackage::DeallocateTempDecompressionBuffer();
        MVRFileSystem::ShutdownFileSystem();
        MVRFileSystem::FreeAllBufferedFileStreams();
    }
    // Mounts the entries as a package of its own (sorted by the caller).
    void Load(const std::vector<mvrtest::CraftedEntry>& entries) {
        mvrtest::CraftedPackage package;
        package.entries = entries;
        m_Bytes = mvrtest::BuildPackage(package);
        MVRFileSystem::RegisterBufferFileStream("sizes.pkg", &m_Bytes[0], static_cast<unsigned>(m_Bytes.size()));
        m_pPackage = std::make_unique<MVRFilePackage>();
        ASSERT_TRUE(m_pPackage->Initialize("sizes.pkg"));
    }
    // The entry's bytes, or "(null)"; the 0 after them is checked too.
    std::string Open(const char* pName, bool bTextMode = false) {
        MVRBufferFileStream* pStream = m_pPackage->Open(m_pPackage->Find(pName), bTextMode);
        if (!pStream) return "(null)";
        const char* pData = static_cast<const char*>(pStream->GetRawData());
        std::string strBytes(pData, pStream->GetSize());
        EXPECT_EQ(pData[pStream->GetSize()], 0) << pName;
        fclose(pStream);
        return strBytes;
    }
    std::string m_Bytes;
    std::unique_ptr<MVRFilePackage> m_pPackage;
};

// 256 KiB of stored noise may claim up to 1032 times as much (264 MiB); the
// reader asked for the whole claim before it inflated a byte.
TEST_F(PackageSizes, AClaimedSizeCostsOnlyWhatTheStreamYields) {
    const std::string noise = Random(256 * 1024, 7);
    const std::string packed = mvrtest::Compress(noise);
    Load({{"claims.bin", packed, static_cast<uint32_t>(packed.size() * 1030)}});
    mvrtest::LogCapture log;
    mvrtest::AllocationWatch watch;
    EXPECT_EQ(Open("claims.bin"), "(null)");
    EXPECT_EQ(log.Count("MVRFilePackage::Open : Decompression failed!"), 1u);
    EXPECT_LT(watch.LargestRequest(), 8u * 1024 * 1024);
}

// Valid entries around the first block and far past it (the block grows)
// come out exact, with the 0 after their bytes in every mode.
TEST_F(PackageSizes, ValidEntriesOfAnySizeInflateExactly) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a.empty", ""},
        {"b.first-block", std::string(64 * 1024, 'x')},
        {"c.one-past", std::string(64 * 1024 + 1, 'y')},
        {"d.zeros", std::string(3 * 1024 * 1024 + 5, '\0')},
        {"e.noise", Random(300 * 1024 + 3, 11)},
    };
    std::vector<mvrtest::CraftedEntry> entries;
    for (const auto& c : cases) entries.push_back(mvrtest::CompressedEntry(c.name, c.bytes));
    Load(entries);
    for (const auto& c : cases) {
        EXPECT_TRUE(Open(c.name) == c.bytes) << c.name;
        EXPECT_TRUE(Open(c.name, true) == c.bytes) << c.name;
    }
    // One byte more or less than the stream yields is refused.
    Load({{"long.bin", mvrtest::Compress(cases[3].bytes), static_cast<uint32_t>(cases[3].bytes.size() - 1)},
          {"short.bin", mvrtest::Compress(cases[3].bytes), static_cast<uint32_t>(cases[3].bytes.size() + 1)}});
    mvrtest::LogCapture log;
    EXPECT_EQ(Open("long.bin"), "(null)");
    EXPECT_EQ(Open("short.bin"), "(null)");
    EXPECT_EQ(log.Count("MVRFilePackage::Open : Decompression failed!"), 2u);
}

// An exhausted heap: stored and compressed entries are refused with a line,
// and open again once memory is there.
TEST_F(PackageSizes, AFailedAllocationIsALoggedRefusal) {
    const std::string big(400 * 1024, 'z');
    Load({mvrtest::CompressedEntry("packed.bin", big), mvrtest::StoredEntry("stored.bin", big)});
    {
        mvrtest::LogCapture log;
        mvrtest::AllocationWatch watch(100 * 1024);
        EXPECT_EQ(Open("packed.bin"), "(null)");
        EXPECT_EQ(Open("stored.bin"), "(null)");
        EXPECT_TRUE(log.Contains("MVRFilePackage::Open : entry 0 (packed.bin) needs 409600 bytes: out of memory"));
        EXPECT_TRUE(log.Contains("MVRFilePackage::Open : entry 1 (stored.bin) needs 409600 bytes: out of memory"));
    }
    EXPECT_TRUE(Open("packed.bin") == big);
    EXPECT_TRUE(Open("stored.bin") == big);
}

}  // namespace
