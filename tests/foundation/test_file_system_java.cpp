// The file system asking the Java application for files, through a real
// JVM: com.android.malvorn.MalvornJNILIB.RegisterAssetData answers from the
// test table by calling the library's native RegisterAsset.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/JVM.h"
#include "support/LogCapture.h"
#include "support/Packages.h"
#include "foundation/MVRFilePackage.h"
#include "foundation/MVRFileSystem.h"

namespace {

using namespace std::string_literals;

std::string Contents(MVRFileStream* pStream) {
    return std::string(static_cast<const char*>(pStream->GetRawData()), pStream->GetSize());
}

std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    EXPECT_TRUE(in) << strPath;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class JavaAssets : public ::testing::Test {
protected:
    void SetUp() override {
        m_pEnv = mvrtest::UseJVMForFileSystem();
        mvrtest::JavaResetAssets();
        MVRFileSystem::InitFileSystem();
    }
    void TearDown() override {
        EXPECT_FALSE(m_pEnv->ExceptionCheck());
        MVRFileSystem::ShutdownFileSystem();
        // Bytes Java handed over stay allocated (and registered) by design;
        // only the names of this test are dropped.
        MVRFileSystem::FreeAllBufferedFileStreams();
        g_pJNIEnv = nullptr;
    }
    JNIEnv* m_pEnv = nullptr;
};

TEST_F(JavaAssets, MissingFileAsksJavaOnceWithTheNameAsGiven) {
    mvrtest::StdoutCapture jni;
    mvrtest::LogCapture log;
    EXPECT_FALSE(MVRFileSystem::FileExists("./Foo.Bin"));
    EXPECT_EQ(mvrtest::JavaAssetRequests(), std::vector<std::string>{"Foo.Bin"});
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"file not found Foo.Bin (Foo.Bin)"});
    // No answer is remembered: the next lookup asks again.
    EXPECT_EQ(MVRFileSystem::OpenFileStream("./Foo.Bin", "rb"), nullptr);
    EXPECT_EQ(mvrtest::JavaAssetRequests(), (std::vector<std::string>{"Foo.Bin", "Foo.Bin"}));
    EXPECT_EQ(jni.Stop(), "");
}

TEST_F(JavaAssets, JavaAnswerIsRegisteredAndStays) {
    const std::string bytes = "bytes\0from java"s;
    mvrtest::JavaOfferAsset("Foo.Bin", bytes.data(), bytes.size());
    mvrtest::LogCapture log;
    EXPECT_TRUE(MVRFileSystem::FileExists("./Foo.Bin"));
    EXPECT_TRUE(MVRFileSystem::FileExists("FOO.BIN"));
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream("foo.bin", "rb");
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(Contents(pStream), bytes);
    EXPECT_EQ(static_cast<const char*>(pStream->GetRawData())[bytes.size()], '\0');
    fclose(pStream);
    EXPECT_EQ(mvrtest::JavaAssetRequests(), std::vector<std::string>{"Foo.Bin"});
    // Once unregistered, the name is asked for again.
    MVRFileSystem::UnregisterBufferFileStream("foo.bin");
    EXPECT_TRUE(MVRFileSystem::FileExists("Foo.Bin"));
    EXPECT_EQ(mvrtest::JavaAssetRequests(), (std::vector<std::string>{"Foo.Bin", "Foo.Bin"}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(JavaAssets, ExceptionInRegisterAssetDataIsClearedAndLogged) {
    const std::string bytes = "fine";
    mvrtest::JavaOfferAsset("Broken.bin", bytes.data(), bytes.size());
    mvrtest::JavaThrowOnRequest("Broken.bin");
    mvrtest::JavaOfferAsset("Good.bin", bytes.data(), bytes.size());
    mvrtest::StdoutCapture jni;
    mvrtest::LogCapture log;
    EXPECT_FALSE(MVRFileSystem::FileExists("Broken.bin"));
    EXPECT_FALSE(m_pEnv->ExceptionCheck());
    // JNI goes on working on the same environment.
    EXPECT_TRUE(MVRFileSystem::FileExists("Good.bin"));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "RegisterAssetData failed for Broken.bin: java.lang.IllegalStateException: asset service "
                  "unavailable for Broken.bin",
                  "file not found Broken.bin (Broken.bin)"}));
    EXPECT_EQ(jni.Stop(), "");
}

// An application without the bytes may answer null, and may throw after it:
// either way nothing stands for the name, so the next lookup (the next
// init's mount of a package) asks Java again and takes its real answer.
TEST_F(JavaAssets, NullAnswerRegistersNothingAndTheNameIsAskedForAgain) {
    const char* const kPackage = "PLXAssets.android.pkg";
    for (bool bThrows : {false, true}) {
        SCOPED_TRACE(bThrows);
        mvrtest::JavaResetAssets();
        mvrtest::JavaAnswerNullOnRequest(kPackage);
        if (bThrows) mvrtest::JavaThrowOnRequest(kPackage);
        mvrtest::StdoutCapture jni;
        {
            mvrtest::LogCapture log;
            EXPECT_FALSE(MVRFileSystem::MountFilePackage(kPackage));
            EXPECT_TRUE(log.Contains("RegisterAsset : PLXAssets.android.pkg refused, no data"));
            EXPECT_TRUE(log.Contains("Package PLXAssets.android.pkg doesn't exist"));
        }
        EXPECT_FALSE(m_pEnv->ExceptionCheck());
        EXPECT_EQ(mvrtest::JavaAssetRequests(), std::vector<std::string>{kPackage});
        // Java has the bytes now: the name is asked for again and mounted.
        mvrtest::JavaResetAssets();
        ASSERT_TRUE(mvrtest::JavaOfferFile(kPackage, mvrtest::BuiltPackagePath(kPackage)));
        {
            mvrtest::LogCapture log;
            EXPECT_TRUE(MVRFileSystem::MountFilePackage(kPackage));
            EXPECT_TRUE(log.Lines().empty());
        }
        EXPECT_EQ(mvrtest::JavaAssetRequests(), std::vector<std::string>{kPackage});
        EXPECT_EQ(jni.Stop(), "");
        MVRFileSystem::ShutdownFileSystem();
        MVRFileSystem::FreeAllBufferedFileStreams();
        MVRFileSystem::InitFileSystem();
    }
}

TEST_F(JavaAssets, CallbackLeavesNoLocalReferencesBehind) {
    // -Xcheck:jni warns once a frame holds more local references than its
    // capacity; 64 lookups would leave well over that.
    ASSERT_EQ(m_pEnv->PushLocalFrame(16), JNI_OK);
    mvrtest::StdoutCapture jni;
    {
        mvrtest::LogCapture log;
        for (int i = 0; i < 64; ++i) EXPECT_FALSE(MVRFileSystem::FileExists("none.bin"));
    }
    const std::string text = jni.Stop();
    m_pEnv->PopLocalFrame(nullptr);
    EXPECT_EQ(text, "");
}

TEST_F(JavaAssets, BuiltPackagesHandedOverByJava) {
    // The application's way: the package names are asked for by the mount,
    // and Java answers with the files' bytes.
    for (const char* pName : {"PLXAssets.android.pkg", "MVRAssets.android.pkg", "MVRTestFiles.pkg"})
        ASSERT_TRUE(mvrtest::JavaOfferFile(pName, mvrtest::BuiltPackagePath(pName)));
    mvrtest::LogCapture log;
    EXPECT_TRUE(MVRFileSystem::MountFilePackage("PLXAssets.android.pkg"));
    EXPECT_TRUE(MVRFileSystem::MountFilePackage("MVRAssets.android.pkg"));
    EXPECT_TRUE(MVRFileSystem::MountFilePackage("MVRTestFiles.pkg"));
    EXPECT_EQ(mvrtest::JavaAssetRequests(),
              (std::vector<std::string>{"PLXAssets.android.pkg", "MVRAssets.android.pkg", "MVRTestFiles.pkg"}));
    EXPECT_TRUE(log.Lines().empty());

    MVRFileStream* pStream = MVRFileSystem::OpenFileStream("./DOCS/ReadMe.txt", "rt");
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(Contents(pStream), ReadFile(std::string(MVR_TEST_DATA_DIR) + "/fs/readme.txt"));
    fclose(pStream);
    EXPECT_EQ(mvrtest::JavaAssetRequests().size(), 3u);  // found in a package: Java not asked
}

}  // namespace
