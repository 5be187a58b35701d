// The one fixture of the Java tests (BindingJava.h): a line of the JVM's
// standard output with a JNI warning ("WARNING" or "Warning") fails the
// test, an exception left pending fails it, and a test without either
// passes.

#include <gtest/gtest-spi.h>

#include "BindingJava.h"

using namespace bindtest;

namespace {

// The fixture driven by hand, inside a test of its own.
class Probe : public JavaTest {
public:
    void Begin() { SetUp(); }
    void End() { TearDown(); }
    void TestBody() override {}
};

// Prints the line on Java's System.out, as the JVM prints its warnings.
void JavaPrintln(const char* pLine) {
    JNIEnv* pEnv = Env();
    jclass pSystem = pEnv->FindClass("java/lang/System");
    jobject pOut = pEnv->GetStaticObjectField(pSystem, pEnv->GetStaticFieldID(pSystem, "out", "Ljava/io/PrintStream;"));
    jclass pStream = pEnv->GetObjectClass(pOut);
    jstring pText = pEnv->NewStringUTF(pLine);
    pEnv->CallVoidMethod(pOut, pEnv->GetMethodID(pStream, "println", "(Ljava/lang/String;)V"), pText);
    ASSERT_FALSE(pEnv->ExceptionCheck());
    pEnv->DeleteLocalRef(pText);
    pEnv->DeleteLocalRef(pStream);
    pEnv->DeleteLocalRef(pOut);
    pEnv->DeleteLocalRef(pSystem);
}

TEST(JavaFixture, AJvmWarningLineFailsTheTest) {
    for (const char* pLine : {"WARNING in native method: JNI call made without checking exceptions when required to",
                              "Warning: SIGINT handler modified!"}) {
        SCOPED_TRACE(pLine);
        Probe probe;
        probe.Begin();
        JavaPrintln(pLine);
        EXPECT_NONFATAL_FAILURE(probe.End(), pLine);
    }
}

TEST(JavaFixture, AnExceptionLeftPendingFailsTheTest) {
    Probe probe;
    probe.Begin();
    JNIEnv* pEnv = Env();
    jclass pClass = pEnv->FindClass("java/lang/IllegalStateException");
    pEnv->ThrowNew(pClass, "left pending");
    pEnv->DeleteLocalRef(pClass);
    EXPECT_NONFATAL_FAILURE(probe.End(), "an exception was left pending");
}

TEST(JavaFixture, AQuietTestPasses) {
    Probe probe;
    probe.Begin();
    JavaPrintln("a line of the program's own");
    probe.End();
}

}  // namespace
