// What natives answer where their rules give an answer, from Java: the Java
// program AnswersProgram (tests/binding/answers/) runs on the ES 3 path and
// on the ES 2 capability override, with two engine sessions and a shut-down
// between them, and reports what failed; this program gives it the EGL
// target, the packages and the pixels. The sanitizer tree runs it too: a
// value without a name must select nothing, never read outside a table or
// through a freed object.

#include "BindingJava.h"

#include <string>
#include <vector>

#include "chart/ChartEngineTestSupport.h"
#include "chart/draw/PLXImmediateDraw.h"

using namespace bindtest;

namespace {

JNIEnv* const s_pJvm = [] {
    ExtraClassPath() = ":" MVR_BINDING_ANSWERS_CLASSES;
    return Env();
}();

const char* const kProgram = "com/plexaro/quantoplot/test/AnswersProgram";

jint JNICALL Pixel(JNIEnv*, jclass, jint x, jint y) {
    uint8_t px[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return static_cast<jint>((uint32_t(px[0]) << 24) | (uint32_t(px[1]) << 16) | (uint32_t(px[2]) << 8) | px[3]);
}

void JNICALL NoDither(JNIEnv*, jclass) { glDisable(GL_DITHER); }

class JavaAnswers : public charttest::ChartEngineTest, public ::testing::WithParamInterface<mvrtest::Caps> {
protected:
    JavaAnswers() : ChartEngineTest(160, 120) {}
};

TEST_P(JavaAnswers, NativesGiveTheAnswersTheirRulesGive) {
    JNIEnv* pEnv = Env();
    jclass pClass = pEnv->FindClass(kProgram);
    ASSERT_NE(pClass, nullptr) << TakeException();
    const JNINativeMethod kMethods[] = {
        {const_cast<char*>("pixel"), const_cast<char*>("(II)I"), reinterpret_cast<void*>(Pixel)},
        {const_cast<char*>("noDither"), const_cast<char*>("()V"), reinterpret_cast<void*>(NoDither)},
    };
    ASSERT_EQ(pEnv->RegisterNatives(pClass, kMethods, 2), 0) << TakeException();
    jmethodID pRun = pEnv->GetStaticMethodID(pClass, "run", "()Ljava/lang/String;");
    ASSERT_NE(pRun, nullptr) << TakeException();

    mvrtest::StdoutCapture* pOut = new mvrtest::StdoutCapture();
    std::string strFailures, strRaised;
    {
        mvrtest::LogCapture log;
        MVRGLES2GraphicsSubSystem::SetProbeOverride(mvrtest::OverrideFor(GetParam()));
        jstring pResult = static_cast<jstring>(pEnv->CallStaticObjectMethod(pClass, pRun));
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        strRaised = TakeException();
        if (pResult) {
            strFailures = Utf8(pResult);
            pEnv->DeleteLocalRef(pResult);
        }
    }
    const std::string strOut = pOut->Stop();
    delete pOut;
    EXPECT_EQ(strOut.find("WARNING"), std::string::npos) << strOut;
    EXPECT_EQ(strRaised, "");
    EXPECT_EQ(strFailures, "");
    pEnv->DeleteLocalRef(pClass);
}

// The toolkit's picking queries answer without an engine: a vector given to
// gatherSelectionInfoRect is left as it was (no selection pass to read).
class NoEngineAnswers : public JavaTest {};

TEST_F(NoEngineAnswers, GatherSelectionInfoRectLeavesTheVectorAlone) {
    std::vector<PLXSelectionInfo> infos(1, PLXSelectionInfo{nullptr, 5, 6, 7});
    V("gatherSelectionInfoRect", {jint(0), jint(0), jint(4), jint(4),
                                  jlong(static_cast<jlong>(reinterpret_cast<uintptr_t>(&infos)))});
    EXPECT_EQ(Raised(), "");
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].m_uiSelectionIndex, 5u);
}

INSTANTIATE_TEST_SUITE_P(Paths, JavaAnswers, ::testing::Values(mvrtest::Caps::ES3, mvrtest::Caps::ES2),
                         mvrtest::CapsParamName);

}  // namespace
