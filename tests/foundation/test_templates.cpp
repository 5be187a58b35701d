// Ownership rules of the engine templates: singleton pointer, pointer
// wrapper, reference-counted resource cache.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/MVRPointerWrapper.h"
#include "foundation/MVRResourceManager.h"
#include "foundation/MVRSingleton.h"

namespace {

// A manager whose singleton base is not its first base, so that the stored
// pointer is only right when the cast adjusts the address.
struct OtherBase {
    virtual ~OtherBase() {}
    int m_iPadding = 0;
};
struct Manager : OtherBase, MVRSingleton<Manager> {};

// Construction stores the new object's address and overwrites an earlier one without complaint, so
// two instances may exist at once. The first check needs a start with no Manager alive.
TEST(Singleton, PointsAtTheLatestInstanceAndIsClearedByDestruction) {
    EXPECT_EQ(MVRSingleton<Manager>::ms_Singleton, nullptr);
    auto first = std::make_unique<Manager>();
    EXPECT_EQ(MVRSingleton<Manager>::ms_Singleton, first.get());
    auto second = std::make_unique<Manager>();
    EXPECT_EQ(MVRSingleton<Manager>::ms_Singleton, second.get());
    // The second manager is still alive here, yet the pointer becomes null: destruction does not
    // compare the stored address with its own. Code that replaces a manager must therefore destroy
    // the old one before it creates the new one.
    first.reset();  // destroying either instance clears the pointer
    EXPECT_EQ(MVRSingleton<Manager>::ms_Singleton, nullptr);
    second.reset();
    EXPECT_EQ(MVRSingleton<Manager>::ms_Singleton, nullptr);
}

// Platform objects that record their destruction.
struct PlatformObject {
    // The log is borrowed, not owned, and must outlive the object, because the destructor writes
    // to it.
    explicit PlatformObject(std::vector<std::string>* pLog, std::string strName)
        : m_pLog(pLog), m_strName(std::move(strName)) {}
    virtual ~PlatformObject() { m_pLog->push_back(m_strName); }
    std::vector<std::string>* m_pLog;
    std::string m_strName;
};
struct DerivedPlatformObject : PlatformObject {
    using PlatformObject::PlatformObject;
    // Runs before the base destructor, so a full destruction logs "derived x" and then "x". A
    // delete that missed the derived part would leave only "x".
    ~DerivedPlatformObject() override { m_pLog->push_back("derived " + m_strName); }
};

struct Handle : MVRPointerWrapper<PlatformObject> {
    // The handle takes over the object: the wrapper's destructor deletes it, so the caller must
    // not delete it as well.
    explicit Handle(PlatformObject* pObject) { m_pPointer = pObject; }
};

TEST(PointerWrapper, DeletesItsObjectOnceThroughTheVirtualDestructor) {
    std::vector<std::string> log;
    {
        Handle h(new DerivedPlatformObject(&log, "x"));
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"derived x", "x"}));
    { Handle empty(nullptr); }
    // Destroying a wrapper around null adds no log entry, so the size stays at the 2 entries of
    // the first handle.
    EXPECT_EQ(log.size(), 2u);
}

// A resource that counts the live instances and records its deletion.
struct Resource {
    explicit Resource(const char* pName) : m_strName(pName) { ++s_iLive; }
    ~Resource() {
        --s_iLive;
        s_Deleted.push_back(m_strName);
    }
    std::string m_strName;
    // Static, so that the counts can still be read after the cache and its resources are gone.
    // They carry over between tests, which is why SetUp resets them.
    static int s_iLive;
    static std::vector<std::string> s_Deleted;
};
int Resource::s_iLive = 0;
std::vector<std::string> Resource::s_Deleted;

struct Cache : MVRResourceManager<Resource, Cache> {
    // -1 for a name that has no entry.
    int Count(const char* pName) const {
        // Looks up with find, since operator[] would create the very entry whose absence the tests
        // check. A count of 0 means known but unused, which differs from -1.
        auto it = m_Resources.find(pName);
        return it == m_Resources.end() ? -1 : it->second.m_iReferenceCount;
    }
    size_t Entries() const { return m_Resources.size(); }
};

class ResourceManager : public ::testing::Test {
protected:
    // Each test gets its own fixture object, and the previous one has already destroyed its cache
    // by now, so no late deletion can slip into the cleared log.
    void SetUp() override {
        Resource::s_iLive = 0;
        Resource::s_Deleted.clear();
        m_pCache = std::make_unique<Cache>();
    }
    std::unique_ptr<Cache> m_pCache;
};

TEST_F(ResourceManager, CountsUpAndDownWithoutEverDeleting) {
    Cache& cache = *m_pCache;
    EXPECT_EQ(MVRSingleton<Cache>::ms_Singleton, &cache);
    Resource* a = cache.Aquire("a.fx");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_strName, "a.fx");
    EXPECT_EQ(cache.Aquire("a.fx"), a);
    EXPECT_EQ(cache.Count("a.fx"), 2);
    EXPECT_EQ(Resource::s_iLive, 1);
    cache.Release("a.fx");
    cache.Release("a.fx");
    EXPECT_EQ(cache.Count("a.fx"), 0);
    EXPECT_EQ(Resource::s_iLive, 1);  // still alive at 0
    // Acquiring at count 0 revives the same object and brings the count back to 1; nothing is
    // loaded again.
    EXPECT_EQ(cache.Aquire("a.fx"), a);
    EXPECT_EQ(cache.Count("a.fx"), 1);
    EXPECT_EQ(Resource::s_iLive, 1);
}

// The name is the key, character for character. "./a.fx" and "a.fx" are not reduced to one path,
// so they give two resources with separate counts.
TEST_F(ResourceManager, NamesAreTakenAsGiven) {
    Cache& cache = *m_pCache;
    Resource* a = cache.Aquire("a.fx");
    Resource* b = cache.Aquire("./a.fx");
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.Entries(), 2u);
    EXPECT_EQ(Resource::s_iLive, 2);
}

TEST_F(ResourceManager, ReleaseOfAnUnknownNameMakesNoEntry) {
    Cache& cache = *m_pCache;
    cache.Release("never.fx");
    EXPECT_EQ(cache.Count("never.fx"), -1);
    EXPECT_EQ(cache.Entries(), 0u);
    EXPECT_EQ(Resource::s_iLive, 0);
}

TEST_F(ResourceManager, DestructionFreesEverythingInKeyOrder) {
    Cache& cache = *m_pCache;
    cache.Aquire("b");
    cache.Aquire("c");
    cache.Aquire("a");
    cache.Aquire("a");
    cache.Release("c");  // 0, and "a" and "b" still held
    // The counts do not hold back destruction: "a" is at 2, "b" at 1 and "c" at 0, and all three
    // are deleted. Pointers from Aquire are dangling after this. The names were acquired as b, c,
    // a but are deleted in sorted order.
    m_pCache.reset();
    EXPECT_EQ(Resource::s_iLive, 0);
    EXPECT_EQ(Resource::s_Deleted, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(MVRSingleton<Cache>::ms_Singleton, nullptr);
}

}  // namespace
