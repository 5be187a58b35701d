// An application without the engine's Java class: the file system passes
// over it silently and JNI stays usable.

#include <gtest/gtest.h>

#include "support/JVM.h"
#include "support/LogCapture.h"
#include "foundation/MVRFileSystem.h"

namespace {

// Looks up a missing file twice in a JVM started without the engine's class, then checks that the
// only traces are the two log lines.
TEST(JavaWithoutTheEngineClass, IsPassedOverSilently) {
    JNIEnv* pEnv = mvrtest::StartJVM(mvrtest::kJavaClassesNoClass);
    g_pJNIEnv = pEnv;
    MVRFileSystem::InitFileSystem();
    mvrtest::StdoutCapture jni;
    {
        mvrtest::LogCapture log;
        EXPECT_FALSE(MVRFileSystem::FileExists("./Foo.Bin"));
        EXPECT_FALSE(MVRFileSystem::FileExists("Foo.Bin"));
        // The leading "./" is dropped, so both spellings log the same name.
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"file not found Foo.Bin (Foo.Bin)",
                                                         "file not found Foo.Bin (Foo.Bin)"}));
    }
    // A failed class lookup leaves a Java exception pending, and FindClass below must not be
    // called with one pending.
    EXPECT_FALSE(pEnv->ExceptionCheck());
    jclass pOther = pEnv->FindClass("com/android/other/Unrelated");
    EXPECT_NE(pOther, nullptr);
    if (pOther) pEnv->DeleteLocalRef(pOther);
    EXPECT_EQ(jni.Stop(), "");
    MVRFileSystem::ShutdownFileSystem();
    g_pJNIEnv = nullptr;
}

}  // namespace
