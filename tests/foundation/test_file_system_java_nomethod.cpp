// An application whose MalvornJNILIB lacks RegisterAssetData(String): the
// file system passes over it silently and JNI stays usable.

#include <gtest/gtest.h>

#include "support/JVM.h"
#include "support/LogCapture.h"
#include "foundation/MVRFileSystem.h"

namespace {

TEST(JavaWithoutRegisterAssetData, IsPassedOverSilently) {
    JNIEnv* pEnv = mvrtest::StartJVM(mvrtest::kJavaClassesNoMethod);
    g_pJNIEnv = pEnv;
    MVRFileSystem::InitFileSystem();
    mvrtest::StdoutCapture jni;
    {
        mvrtest::LogCapture log;
        EXPECT_FALSE(MVRFileSystem::FileExists("./Foo.Bin"));
        EXPECT_EQ(MVRFileSystem::OpenFileStream("Foo.Bin", "rb"), nullptr);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"file not found Foo.Bin (Foo.Bin)",
                                                         "file not found Foo.Bin (Foo.Bin)"}));
    }
    EXPECT_FALSE(pEnv->ExceptionCheck());
    // The overload of another signature was not called.
    jclass pClass = mvrtest::FindEngineClass(pEnv);
    ASSERT_NE(pClass, nullptr);
    jfieldID pCalls = pEnv->GetStaticFieldID(pClass, "s_WrongOverloadCalls", "I");
    ASSERT_NE(pCalls, nullptr);
    EXPECT_EQ(pEnv->GetStaticIntField(pClass, pCalls), 0);
    pEnv->DeleteLocalRef(pClass);
    EXPECT_EQ(jni.Stop(), "");
    MVRFileSystem::ShutdownFileSystem();
    g_pJNIEnv = nullptr;
}

}  // namespace
