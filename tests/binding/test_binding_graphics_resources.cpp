// Graphics resources made from Java: the Java program GraphicsResourcesTest
// (tests/binding/resources/) drives the natives itself, on the ES 3 path and
// on the ES 2 capability override, with a shut-down and a new start in its
// order, and reports what failed. This program gives it the EGL target, the
// packages, the pixels and the few helpers the binding does not reach yet
// (render states for the overlay's text, a raw quad, XML elements to save
// into), and checks the log lines of the
// deletions the binding refuses.

#include "BindingJava.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chart/ChartEngineTestSupport.h"
#include "graphics/MVRRenderStates.h"
#include "reflection/xml/XML.h"

using namespace bindtest;

namespace {

// A JVM takes its class path when it is created, so the entry is added before Env() is called. As
// a namespace-scope initializer this runs ahead of main and thus of the test body.
JNIEnv* const s_pJvm = [] {
    ExtraClassPath() = ":" MVR_BINDING_RESOURCES_CLASSES;
    return Env();
}();

const char* const kTestClass = "com/plexaro/quantoplot/test/GraphicsResourcesTest";

// Java holds native pointers as long values. The cast checks nothing, so T must be the type the
// address was made from; 0 becomes null.
template <class T>
T* At(jlong l) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(l));
}

// Packs red into the top byte and alpha into the lowest: opaque red gives 0xFF0000FF, a negative
// number in Java. The channels are widened to uint32_t first because a shift by 24 could overflow
// a signed int. GL counts y from the bottom row.
jint JNICALL Pixel(JNIEnv*, jclass, jint x, jint y) {
    uint8_t px[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return static_cast<jint>((uint32_t(px[0]) << 24) | (uint32_t(px[1]) << 16) | (uint32_t(px[2]) << 8) | px[3]);
}

// Dithering is on by default in GL ES and may alter written colours slightly, which would disturb
// exact pixel comparisons.
void JNICALL NoDither(JNIEnv*, jclass) { glDisable(GL_DITHER); }

// Two triangles over the target at attribute 0 with the bound program; the
// fixed-function states it changes are put back, so the device's state
// cache stays true.
void JNICALL DrawQuad(JNIEnv*, jclass) {
    const GLenum kCaps[] = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST};
    GLboolean abWas[5];
    for (int i = 0; i < 5; ++i) {
        abWas[i] = glIsEnabled(kCaps[i]);
        glDisable(kCaps[i]);
    }
    GLint iArrayBuffer = 0, iVertexArray = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &iArrayBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &iVertexArray);
    // A pointer to client memory is accepted only with vertex array 0 bound, and with an array
    // buffer bound kQuad would be taken as an offset into it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The divisor belongs to the bound vertex array, so it is read after the switch to 0. Left
    // non-zero, it would give all six vertices the same position.
    GLint iDivisor = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &iDivisor);
    glVertexAttribDivisor(0, 0);
    static const float kQuad[] = {-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray(0);
    // Put back while vertex array 0 is still bound, or the value would land in the caller's vertex
    // array.
    glVertexAttribDivisor(0, static_cast<GLuint>(iDivisor));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(iArrayBuffer));
    glBindVertexArray(static_cast<GLuint>(iVertexArray));
    // All five were disabled above, so only those that were on need a call.
    for (int i = 0; i < 5; ++i)
        if (abWas[i]) glEnable(kCaps[i]);
}

// Without a device neither this nor the pop does anything. Each push needs its pop while the same
// device lives.
void JNICALL PushOverlayStates(JNIEnv*, jclass) {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (!pDevice) return;
    PLXImmediateDraw::PushRasterizerState(pDevice->m_RasterizerStates[2]);
    PLXImmediateDraw::PushBlendState(pDevice->m_BlendStates[2]);
}

void JNICALL PopOverlayStates(JNIEnv*, jclass) {
    if (!MVRGraphicsSubSystem::ms_Singleton) return;
    PLXImmediateDraw::PopBlendState();
    PLXImmediateDraw::PopRasterizerState();
}

// The caller owns the element and ends it with deleteXmlElement.
jlong JNICALL NewXmlElement(JNIEnv*, jclass) {
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(new XMLElement(nullptr, "objects", 1)));
}

// Hands out the child's own address, not a copy. With three children, indices 0 to 2 give an
// address, while 3 or -1 gives 0.
jlong JNICALL XmlChild(JNIEnv*, jclass, jlong lElement, jint iIndex) {
    XMLElement* pElement = At<XMLElement>(lElement);
    if (!pElement || iIndex < 0 || static_cast<unsigned>(iIndex) >= pElement->GetChildrenNum()) return 0;
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(pElement->GetChildren()[iIndex]));
}

// Element 0 gives an empty string, not null.
jstring JNICALL XmlText(JNIEnv* pEnv, jclass, jlong lElement) {
    std::string strText;
    if (XMLElement* pElement = At<XMLElement>(lElement))
        pElement->Export(&strText, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_MEMORY);
    return pEnv->NewStringUTF(strText.c_str());
}

void JNICALL DeleteXmlElement(JNIEnv*, jclass, jlong lElement) { delete At<XMLElement>(lElement); }

void RegisterHelpers(JNIEnv* pEnv) {
    jclass pClass = pEnv->FindClass(kTestClass);
    ASSERT_NE(pClass, nullptr) << TakeException();
    const JNINativeMethod kMethods[] = {
        {const_cast<char*>("pixel"), const_cast<char*>("(II)I"), reinterpret_cast<void*>(Pixel)},
        {const_cast<char*>("noDither"), const_cast<char*>("()V"), reinterpret_cast<void*>(NoDither)},
        {const_cast<char*>("drawQuad"), const_cast<char*>("()V"), reinterpret_cast<void*>(DrawQuad)},
        {const_cast<char*>("pushOverlayStates"), const_cast<char*>("()V"), reinterpret_cast<void*>(PushOverlayStates)},
        {const_cast<char*>("popOverlayStates"), const_cast<char*>("()V"), reinterpret_cast<void*>(PopOverlayStates)},
        {const_cast<char*>("newXmlElement"), const_cast<char*>("()J"), reinterpret_cast<void*>(NewXmlElement)},
        {const_cast<char*>("xmlChild"), const_cast<char*>("(JI)J"), reinterpret_cast<void*>(XmlChild)},
        {const_cast<char*>("xmlText"), const_cast<char*>("(J)Ljava/lang/String;"), reinterpret_cast<void*>(XmlText)},
        {const_cast<char*>("deleteXmlElement"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(DeleteXmlElement)},
    };
    // Names and signatures must match native methods declared in the Java class, or registration
    // fails with an exception pending, whose text the message then shows.
    ASSERT_EQ(pEnv->RegisterNatives(pClass, kMethods, sizeof kMethods / sizeof kMethods[0]), 0) << TakeException();
    pEnv->DeleteLocalRef(pClass);
}

// The base is already a test fixture, so only the parameter interface is added.
class JavaGraphicsResources : public JavaTestOn<charttest::ChartEngineTest>,
                              public ::testing::WithParamInterface<mvrtest::Caps> {
protected:
    JavaGraphicsResources() : JavaTestOn(320, 240) {}
};

TEST_P(JavaGraphicsResources, MadeUsedAndReleasedFromJava) {
    JNIEnv* pEnv = Env();
    RegisterHelpers(pEnv);
    jclass pClass = pEnv->FindClass(kTestClass);
    ASSERT_NE(pClass, nullptr);
    jmethodID pRun = pEnv->GetStaticMethodID(pClass, "run", "(Ljava/lang/String;)Ljava/lang/String;");
    ASSERT_NE(pRun, nullptr) << TakeException();
    jstring pShader = pEnv->NewStringUTF(MVR_BINDING_TEST_SHADER);

    std::string strFailures, strRaised, strLog;
    {
        mvrtest::LogCapture log;
        // Set before the run, since Java starts the device itself, and cleared right after it,
        // before any check can leave the test. A Java exception stays pending and does not skip
        // the reset.
        MVRGLES2GraphicsSubSystem::SetProbeOverride(mvrtest::OverrideFor(GetParam()));
        jstring pResult = static_cast<jstring>(pEnv->CallStaticObjectMethod(pClass, pRun, pShader));
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        // Taken before the string is read, as most JNI calls are not allowed with an exception
        // pending.
        strRaised = TakeException();
        if (pResult) {
            strFailures = Utf8(pResult);
            pEnv->DeleteLocalRef(pResult);
        }
        // Copied while the capture still lives; the checks below need the text after its scope
        // ends.
        strLog = log.Raw();
    }
    if (std::getenv("MVR_SHOW_LOG")) std::fputs(strLog.c_str(), stdout);
    // A throw leaves strFailures empty, so this check is the one that catches it.
    EXPECT_EQ(strRaised, "");
    EXPECT_EQ(strFailures, "");
    // The deletions the binding refused, each with its line.
    for (const char* pLine : {"delete_MVRTexture: the MVRTexture at", "is held by the chart entity at",
                              "delete_MVRTexture: the object at", "delete_MVRTextureManager: the object at",
                              "delete_MVRShaderEffect: the object at"})
        EXPECT_NE(strLog.find(pLine), std::string::npos) << pLine << "\n" << strLog;
    pEnv->DeleteLocalRef(pShader);
    pEnv->DeleteLocalRef(pClass);
}

INSTANTIATE_TEST_SUITE_P(Paths, JavaGraphicsResources, ::testing::Values(mvrtest::Caps::ES3, mvrtest::Caps::ES2),
                         mvrtest::CapsParamName);

}  // namespace
