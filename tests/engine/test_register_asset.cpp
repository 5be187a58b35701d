// The engine native RegisterAsset, called from Java through its exported
// name: what it copies and registers, and what it refuses.

#include <gtest/gtest.h>

#include <string>

#include "support/JVM.h"
#include "support/LogCapture.h"
#include "foundation/MVRFileSystem.h"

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
    void SetUp() override { MVRFileSystem::InitFileSystem(); }
    void TearDown() override {
        MVRFileSystem::ShutdownFileSystem();
        MVRFileSystem::FreeAllBufferedFileStreams();
    }
    // The registered bytes (with the byte after them), or "(none)".
    static std::string Registered(const char* pName, bool bWithTerminator = true) {
        mvrtest::LogCapture quiet;
        MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pName, "rb");
        if (!pStream) return "(none)";
        return std::string(static_cast<const char*>(pStream->GetRawData()),
                           pStream->GetSize() + (bWithTerminator ? 1 : 0));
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

TEST_F(RegisterAsset, NullArrayRegistersNothingBeyondItsLength) {
    using namespace std::string_literals;
    CallRegisterAsset("null0.bin", "", 0, true);
    EXPECT_EQ(Registered("null0.bin"), "\0"s);
    mvrtest::LogCapture log;
    CallRegisterAsset("null5.bin", "", 5, true);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(Registered("null5.bin"), "\0"s);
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

}  // namespace
