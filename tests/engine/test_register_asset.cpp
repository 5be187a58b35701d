// The engine native RegisterAsset, called from Java through its exported
// name: what it copies and registers, and what it refuses.

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/AllocationWatch.h"
#include "support/JVM.h"
#include "support/LogCapture.h"
#include "support/PackageWriter.h"
#include "foundation/MVRFileSystem.h"

// The native as the library exports it.
extern "C" JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_RegisterAsset(JNIEnv* pEnv, jobject,
                                                                                      jstring pName,
                                                                                      jbyteArray pData,
                                                                                      jint iLength);

namespace {

// Calls MalvornJNILIB.RegisterAsset(name, array, length) from Java's side
// of JNI; bNullArray passes null for the array.
void CallRegisterAsset(const std::string& strName, const std::string& strArray, int iLength,
                       bool bNullArray = false) {
    JNIEnv* pEnv = mvrtest::JVMEnv();
    jclass pClass = mvrtest::FindEngineClass(pEnv);
    ASSERT_NE(pClass, nullptr);
    jmethodID pMethod = pEnv->GetStaticMethodID(pClass, "RegisterAsset", "(Ljava/lang/String;[BI)V");
    ASSERT_NE(pMethod, nullptr);
    jstring pName = pEnv->NewStringUTF(strName.c_str());
    jbyteArray pArray = nullptr;
    if (!bNullArray) {
        pArray = pEnv->NewByteArray(static_cast<jsize>(strArray.size()));
        pEnv->SetByteArrayRegion(pArray, 0, static_cast<jsize>(strArray.size()),
                                 reinterpret_cast<const jbyte*>(strArray.data()));
    }
    pEnv->CallStaticVoidMethod(pClass, pMethod, pName, pArray, static_cast<jint>(iLength));
    EXPECT_FALSE(pEnv->ExceptionCheck());
    pEnv->ExceptionClear();
    if (pArray) pEnv->DeleteLocalRef(pArray);
    pEnv->DeleteLocalRef(pName);
    pEnv->DeleteLocalRef(pClass);
}

class RegisterAsset : public ::testing::Test {
protected:
    // g_pJNIEnv stays null: the file system asks no one, so what is found is
    // exactly what RegisterAsset registered.
    void SetUp() override {
        MVRFileSystem::InitFileSystem();
        // The class's first use loads the library into the JVM, which logs.
        mvrtest::LogCapture quiet;
        CallRegisterAsset("warm-up.bin", "", 0);
    }
    void TearDown() override {
        MVRFileSystem::ShutdownFileSystem();
        MVRFileSystem::FreeAllBufferedFileStreams();
    }
    // The registered bytes (with the byte after them), or "(none)".
    static std::string Registered(const char* pName, bool bWithTerminator = true) {
        mvrtest::LogCapture quiet;
        MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pName, "rb");
        if (!pStream) return "(none)";
        const std::string strBytes(static_cast<const char*>(pStream->GetRawData()),
                                   pStream->GetSize() + (bWithTerminator ? 1 : 0));
        fclose(pStream);
        return strBytes;
    }
};

TEST_F(RegisterAsset, CopiesTheGivenBytesAndATerminatingZero) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string array;
        int length;
        std::string registered;  // size bytes and the 0 after them
        bool logged;
    } cases[] = {
        {"Whole.BIN", "abc\0def"s, 7, "abc\0def\0"s, false},
        {"prefix.bin", "abcdef", 2, "ab\0"s, false},
        {"empty.bin", "abc", 0, "\0"s, false},
        {"past.bin", "abc", 1000, "abc\0"s, true},  // no more than the array holds
    };
    for (const auto& c : cases) {
        mvrtest::LogCapture log;
        CallRegisterAsset(c.name, c.array, c.length);
        EXPECT_EQ(log.Lines().size(), c.logged ? 1u : 0u) << c.name;
        EXPECT_EQ(Registered(c.name), c.registered) << c.name;
    }
    // Registered under the normalised key.
    EXPECT_EQ(Registered("./WHOLE.bin", false), "abc\0def"s);
}

TEST_F(RegisterAsset, RefusesANegativeLength) {
    mvrtest::LogCapture log;
    CallRegisterAsset("neg.bin", "abc", -1);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"RegisterAsset : neg.bin refused, negative length -1"});
    EXPECT_EQ(Registered("neg.bin"), "(none)");
}

// A null array is no answer: nothing is registered (an empty file would
// stand for the name for good), and an earlier registration stays.
TEST_F(RegisterAsset, NullArrayRegistersNothing) {
    for (int iLength : {0, 5}) {
        mvrtest::LogCapture log;
        CallRegisterAsset("null.bin", "", iLength, true);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"RegisterAsset : null.bin refused, no data"});
        EXPECT_EQ(Registered("null.bin"), "(none)");
    }
    using namespace std::string_literals;
    CallRegisterAsset("kept.bin", "kept", 4);
    {
        mvrtest::LogCapture quiet;
        CallRegisterAsset("kept.bin", "", 0, true);
    }
    EXPECT_EQ(Registered("kept.bin"), "kept\0"s);
}

// The copy is sized from Java: without the memory for it the registration is
// refused with a line, and an earlier registration of the name stays.
TEST_F(RegisterAsset, AFailedCopyIsALoggedRefusal) {
    CallRegisterAsset("big.bin", "kept", 4);
    const std::string big(4000, 'b');
    {
        mvrtest::LogCapture log;
        mvrtest::AllocationWatch watch(2000);
        CallRegisterAsset("big.bin", big, static_cast<int>(big.size()));
        EXPECT_TRUE(log.Contains("RegisterAsset : big.bin refused, 4000 bytes: out of memory"));
    }
    EXPECT_EQ(Registered("big.bin", false), "kept");
}

TEST_F(RegisterAsset, ANewRegistrationLeavesEarlierBytesToTheirHolder) {
    CallRegisterAsset("again.bin", "first", 5);
    MVRFileStream* pFirst = MVRFileSystem::OpenFileStream("again.bin", "rb");
    ASSERT_NE(pFirst, nullptr);
    CallRegisterAsset("again.bin", "second", 6);
    EXPECT_EQ(Registered("again.bin", false), "second");
    EXPECT_EQ(std::string(static_cast<const char*>(pFirst->GetRawData()), pFirst->GetSize()), "first");
    fclose(pFirst);
}

// Java hands the package over twice while two mounts still hold the first
// registration: each mount keeps its stream until shut-down, which closes
// the first stream twice and the second not at all (ASan checks every step).
TEST_F(RegisterAsset, AReplacedPackageStreamLivesUntilItsLastMountCloses) {
    mvrtest::CraftedPackage package;
    package.entries = {mvrtest::StoredEntry("in.txt", "inside")};
    const std::string strPackage = mvrtest::BuildPackage(package);
    CallRegisterAsset("Twice.pkg", strPackage, static_cast<int>(strPackage.size()));
    ASSERT_TRUE(MVRFileSystem::MountFilePackage("twice.pkg"));
    ASSERT_TRUE(MVRFileSystem::MountFilePackage("twice.pkg"));
    CallRegisterAsset("twice.pkg", strPackage, static_cast<int>(strPackage.size()));
    // Both mounts still read through the replaced stream.
    MVRFileStream* pEntry = MVRFileSystem::OpenFileStream("in.txt", "rb");
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(pEntry->GetRawData()), pEntry->GetSize()), "inside");
    fclose(pEntry);
    // A third mount takes the new registration; shut-down lets go of all three.
    ASSERT_TRUE(MVRFileSystem::MountFilePackage("twice.pkg"));
    MVRFileSystem::ShutdownFileSystem();
    MVRFileSystem::InitFileSystem();
    EXPECT_EQ(Registered("twice.pkg", false), strPackage);
    // Unregistered while mounted: the mount keeps the stream until shut-down.
    ASSERT_TRUE(MVRFileSystem::MountFilePackage("twice.pkg"));
    MVRFileSystem::UnregisterBufferFileStream("twice.pkg");
    EXPECT_EQ(Registered("twice.pkg"), "(none)");
    MVRFileStream* pStill = MVRFileSystem::OpenFileStream("in.txt", "rb");
    ASSERT_NE(pStill, nullptr);
    fclose(pStill);
}

// A reader goes on reading its stream after Java replaced the name, and
// after a second opener of the old registration let go of it.
TEST_F(RegisterAsset, AReaderKeepsReadingAfterJavaReplacedTheName) {
    CallRegisterAsset("long.txt", "0123456789", 10);
    MVRFileStream* pReader = MVRFileSystem::OpenFileStream("long.txt", "rb");
    MVRFileStream* pOther = MVRFileSystem::OpenFileStream("long.txt", "rb");
    ASSERT_NE(pReader, nullptr);
    ASSERT_EQ(pOther, pReader);
    char acHead[4] = {};
    pReader->Read(acHead, 1, 3);
    CallRegisterAsset("long.txt", "new", 3);
    fclose(pOther);  // one opener gone: the reader still holds the stream
    char acRest[8] = {};
    pReader->Read(acRest, 1, 7);
    EXPECT_EQ(std::string(acHead, 3) + std::string(acRest, 7), "0123456789");
    EXPECT_TRUE(pReader->EndOfData());
    EXPECT_EQ(Registered("long.txt", false), "new");
    fclose(pReader);  // the last holder: the old stream goes
}

}  // namespace

namespace {

// A JNI environment of our own that holds the name's characters and an array
// and records what the native does with them: every GetStringUTFChars must be
// matched by a ReleaseStringUTFChars, and no array region may reach past the
// array (a real JVM would throw, and a copy trusting the length would read
// beyond it).
struct FakeJava {
    std::string strName;
    std::string strArray;
    bool bNameCharsFail = false;
    int iGets = 0;
    int iReleases = 0;
    int iRegions = 0;
    bool bRegionOutOfBounds = false;
    bool bRegionThrows = false;        // the copy throws std::bad_alloc
    std::vector<std::string> thrown;   // messages of ThrowNew
};
FakeJava* g_pFake = nullptr;

const char* JNICALL FakeGetStringUTFChars(JNIEnv*, jstring, jboolean* pIsCopy) {
    if (g_pFake->bNameCharsFail) return nullptr;
    ++g_pFake->iGets;
    if (pIsCopy) *pIsCopy = JNI_TRUE;
    char* pChars = new char[g_pFake->strName.size() + 1];
    memcpy(pChars, g_pFake->strName.c_str(), g_pFake->strName.size() + 1);
    return pChars;
}

void JNICALL FakeReleaseStringUTFChars(JNIEnv*, jstring, const char* pChars) {
    ++g_pFake->iReleases;
    delete[] pChars;
}

jsize JNICALL FakeGetArrayLength(JNIEnv*, jarray) { return static_cast<jsize>(g_pFake->strArray.size()); }

void JNICALL FakeGetByteArrayRegion(JNIEnv*, jbyteArray, jsize iStart, jsize iLength, jbyte* pBuffer) {
    ++g_pFake->iRegions;
    if (g_pFake->bRegionThrows) throw std::bad_alloc();
    const size_t uiEnd = static_cast<size_t>(iStart) + static_cast<size_t>(iLength);
    if (iStart < 0 || iLength < 0 || uiEnd > g_pFake->strArray.size()) {
        g_pFake->bRegionOutOfBounds = true;
        return;
    }
    memcpy(pBuffer, g_pFake->strArray.data() + iStart, static_cast<size_t>(iLength));
}

TEST_F(RegisterAsset, ReleasesTheNameAndStaysInsideTheArrayOnEveryPath) {
    using namespace std::string_literals;
    JNINativeInterface_ functions;
    memset(&functions, 0, sizeof functions);  // any other call would crash the test
    functions.GetStringUTFChars = FakeGetStringUTFChars;
    functions.ReleaseStringUTFChars = FakeReleaseStringUTFChars;
    functions.GetArrayLength = FakeGetArrayLength;
    functions.GetByteArrayRegion = FakeGetByteArrayRegion;
    JNIEnv env;
    env.functions = &functions;
    int iNameObject = 0, iArrayObject = 0;
    const jstring pName = reinterpret_cast<jstring>(&iNameObject);
    const jbyteArray pArray = reinterpret_cast<jbyteArray>(&iArrayObject);

    const struct {
        const char* name;
        std::string array;
        bool nullArray;
        int length;
        std::string registered;  // size bytes and the 0 after them, or "(none)"
    } cases[] = {
        {"fake/whole.bin", "abcdef", false, 6, "abcdef\0"s},
        {"fake/prefix.bin", "abcdef", false, 3, "abc\0"s},
        {"fake/past.bin", "abc", false, 1 << 30, "abc\0"s},
        {"fake/zero.bin", "abc", false, 0, "\0"s},
        {"fake/null.bin", "", true, 10, "(none)"},
        {"fake/negative.bin", "abc", false, -5, "(none)"},
        {"fake/most-negative.bin", "abc", false, -2147483647 - 1, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeJava fake;
        fake.strName = c.name;
        fake.strArray = c.array;
        g_pFake = &fake;
        {
            mvrtest::LogCapture quiet;
            Java_com_android_malvorn_MalvornJNILIB_RegisterAsset(&env, nullptr, pName, c.nullArray ? nullptr : pArray,
                                                                 static_cast<jint>(c.length));
        }
        EXPECT_EQ(fake.iGets, 1);
        EXPECT_EQ(fake.iReleases, 1);
        EXPECT_FALSE(fake.bRegionOutOfBounds);
        EXPECT_LE(fake.iRegions, 1);
        EXPECT_EQ(Registered(c.name), c.registered);
    }

    // The characters cannot be had (Java has its exception pending): nothing
    // is registered and nothing is released.
    FakeJava fake;
    fake.strName = "fake/nochars.bin";
    fake.strArray = "abc";
    fake.bNameCharsFail = true;
    g_pFake = &fake;
    Java_com_android_malvorn_MalvornJNILIB_RegisterAsset(&env, nullptr, pName, pArray, 3);
    EXPECT_EQ(fake.iReleases, 0);
    EXPECT_EQ(fake.iRegions, 0);
    EXPECT_EQ(Registered("fake/nochars.bin"), "(none)");
    g_pFake = nullptr;
}

jboolean JNICALL FakeExceptionCheck(JNIEnv*) { return JNI_FALSE; }
int g_iFakeClass = 0;
jclass JNICALL FakeFindClass(JNIEnv*, const char* pName) {
    return std::string(pName) == "java/lang/RuntimeException" ? reinterpret_cast<jclass>(&g_iFakeClass) : nullptr;
}
jint JNICALL FakeThrowNew(JNIEnv*, jclass pClass, const char* pMessage) {
    if (pClass == reinterpret_cast<jclass>(&g_iFakeClass)) g_pFake->thrown.push_back(pMessage);
    return 0;
}
void JNICALL FakeDeleteLocalRef(JNIEnv*, jobject) {}

TEST_F(RegisterAsset, AnExceptionInsideBecomesAJavaExceptionAndReleasesTheName) {
    JNINativeInterface_ functions;
    memset(&functions, 0, sizeof functions);
    functions.GetStringUTFChars = FakeGetStringUTFChars;
    functions.ReleaseStringUTFChars = FakeReleaseStringUTFChars;
    functions.GetArrayLength = FakeGetArrayLength;
    functions.GetByteArrayRegion = FakeGetByteArrayRegion;
    functions.ExceptionCheck = FakeExceptionCheck;
    functions.FindClass = FakeFindClass;
    functions.ThrowNew = FakeThrowNew;
    functions.DeleteLocalRef = FakeDeleteLocalRef;
    JNIEnv env;
    env.functions = &functions;
    int iNameObject = 0, iArrayObject = 0;
    FakeJava fake;
    fake.strName = "fake/throws.bin";
    fake.strArray = "abc";
    fake.bRegionThrows = true;
    g_pFake = &fake;
    mvrtest::LogCapture log;
    Java_com_android_malvorn_MalvornJNILIB_RegisterAsset(&env, nullptr, reinterpret_cast<jstring>(&iNameObject),
                                                         reinterpret_cast<jbyteArray>(&iArrayObject), 3);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"RegisterAsset : std::bad_alloc"});
    EXPECT_EQ(fake.thrown, std::vector<std::string>{"std::bad_alloc"});
    EXPECT_EQ(fake.iReleases, 1);
    EXPECT_EQ(Registered("fake/throws.bin"), "(none)");
    g_pFake = nullptr;
}

}  // namespace
