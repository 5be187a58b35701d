// The model manager: one model per path, time stamps renewed by every
// acquisition, and Refresh reloading in place a model whose file on disk was
// touched (once), leaving alone one whose file is unchanged or gone, and
// reloading one that lives only in a registered buffer every time.
#include "ModelFixtures.h"
#include "ModelTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>

#include "support/MemoryFileSystem.h"

using namespace mvrtest;

namespace {

// The machine's own files, as a platform with a file system would open them.
class DiskFileSystem : public HostFileSystemBase {
public:
    MVRFileStream* Open(const char* pName, const char* pMode) override {
        if (pMode[0] != 'r') return nullptr;
        const std::string bytes = ReadHostFile(pName);
        struct stat s;
        if (stat(pName, &s) != 0) return nullptr;
        MVRBufferFileStream* pStream = new MVRBufferFileStream(static_cast<unsigned>(bytes.size()));
        if (!bytes.empty()) std::memcpy(pStream->GetRawData(), bytes.data(), bytes.size());
        return pStream;
    }
    bool FileExists(const char* pName) override {
        struct stat s;
        return stat(pName, &s) == 0;
    }
};

mw::Model ModelOf(size_t uiGeometries) {
    mw::Model m;
    m.materials = {mw::Material()};
    m.effects = {"supershader.fx"};
    for (size_t i = 0; i < uiGeometries; ++i) m.geometries.push_back(Triangle24(true, 0));
    return m;
}

void WriteHostFile(const std::string& strPath, const std::string& bytes, time_t modified) {
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
    utimbuf times{modified, modified};
    ASSERT_EQ(utime(strPath.c_str(), &times), 0);
}

class ModelManagerTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        char acTemplate[] = "/tmp/mvr_models_XXXXXX";
        ASSERT_NE(mkdtemp(acTemplate), nullptr);
        m_strFolder = acTemplate;
    }
    void TearDown() override {
        std::remove((m_strFolder + "/chair.mvn").c_str());
        rmdir(m_strFolder.c_str());
        ModelTest::TearDown();
    }
    std::string m_strFolder;
};

TEST_F(ModelManagerTest, OnePathOneModelAndEveryAcquisitionRenewsTheStamp) {
    Register("models/a.mvn", mw::WriteModel(ModelOf(1)));
    MVRModel* a = Models().Aquire("models/a.mvn");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_uiNumGeometries, 1u);
    Models().m_TimeStamps[a].m_Time = 1000;
    EXPECT_EQ(Models().Aquire("models/a.mvn"), a);
    EXPECT_GT(Models().m_TimeStamps[a].m_Time, 1000);
    // Another spelling is another path (and another model).
    Register("models//A.mvn", mw::WriteModel(ModelOf(1)));
    EXPECT_NE(Models().Aquire("models//A.mvn"), a);
    Models().Release("models/a.mvn");
    EXPECT_EQ(Models().Aquire("models/a.mvn"), a);
}

TEST_F(ModelManagerTest, RefreshReloadsATouchedFileOnce) {
    DiskFileSystem disk;
    MVRFileSystem::SetFileSystemInterface(&disk);
    const std::string strPath = m_strFolder + "/chair.mvn";
    const time_t now = time(nullptr);
    WriteHostFile(strPath, mw::WriteModel(ModelOf(1)), now - 100);

    Models().Refresh();   // nothing registered: nothing happens
    MVRModel* m = Models().Aquire(strPath.c_str());
    ASSERT_EQ(m->m_uiNumGeometries, 1u);
    Models().Refresh();   // unchanged since the acquisition
    EXPECT_EQ(m->m_uiNumGeometries, 1u);

    WriteHostFile(strPath, mw::WriteModel(ModelOf(2)), now + 100);
    Models().Refresh();
    EXPECT_EQ(m->m_uiNumGeometries, 2u);
    EXPECT_EQ(Models().Aquire(strPath.c_str()), m);
    Models().m_TimeStamps[m].m_Time = now + 100;   // as the reload stamped it

    // New bytes with the same time: not reloaded.
    WriteHostFile(strPath, mw::WriteModel(ModelOf(3)), now + 100);
    Models().Refresh();
    EXPECT_EQ(m->m_uiNumGeometries, 2u);
    // Touched again: reloaded.
    WriteHostFile(strPath, mw::WriteModel(ModelOf(3)), now + 200);
    Models().Refresh();
    EXPECT_EQ(m->m_uiNumGeometries, 3u);
    Models().Refresh();
    EXPECT_EQ(m->m_uiNumGeometries, 3u);
    // Gone: the model stays as it is.
    std::remove(strPath.c_str());
    Models().Refresh();
    EXPECT_EQ(m->m_uiNumGeometries, 3u);
    MVRFileSystem::SetFileSystemInterface(nullptr);
}

TEST_F(ModelManagerTest, AModelOnlyInABufferIsReloadedOnEveryRefresh) {
    Register("models/buffered.mvn", mw::WriteModel(ModelOf(1)));
    MVRModel* m = Models().Aquire("models/buffered.mvn");
    ASSERT_EQ(m->m_uiNumGeometries, 1u);
    // The registered bytes are the caller's: change them in place.
    std::string& rBytes = m_Buffers.back();
    ASSERT_GT(rBytes.size(), 8u);
    rBytes[4] = 0;   // the geometry count: the file no longer reads
    Models().Refresh();
    EXPECT_EQ(m->m_uiNumGeometries, 0u);
    rBytes[4] = 1;
    Models().Refresh();
    EXPECT_EQ(m->m_uiNumGeometries, 1u);
}

}  // namespace
