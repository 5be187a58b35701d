// The engine as Java starts it, for the engine tests: the MalvornJNILIB
// natives called from Java's side through the in-process JVM, a headless
// OpenGL ES context, and a recording callbacks class that the engine creates
// by type name and that mounts the packages the build made.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/MVREngine.h"
#include "engine/MVREngineCallbacks.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/GLES2TestSupport.h"
#include "support/EGLContext.h"
#include "support/JVM.h"
#include "support/LogCapture.h"
#include "support/Packages.h"

namespace enginetest {

// What the recording callbacks saw, in order ("OnUpdate 0.033", ...).
inline std::vector<std::string>& Events() {
    static std::vector<std::string> s_Events;
    return s_Events;
}
struct HookActions;
inline HookActions& Hooks();
inline void Record(const std::string& strEvent);

// Run inside a hook when set (for a throwing hook, or to look at the engine
// at that moment).
struct HookActions {
    std::function<void(const std::string&)> onAny;   // every hook, with what Events() records
    std::function<void()> onInitEngine;
    std::function<void()> onShutdownEngine;
    std::function<void()> onUpdate;
    std::function<void()> onDrawFrame;
};
inline HookActions& Hooks() {
    static HookActions s_Hooks;
    return s_Hooks;
}
inline void Record(const std::string& strEvent) {
    Events().push_back(strEvent);
    if (Hooks().onAny) Hooks().onAny(strEvent);
}

// Registers the build's packages as buffers once per process and mounts
// them, as the chart callbacks do at OnFileSystemInitialized.
inline bool MountPackages() {
    static bool s_bRegistered = false;
    bool bOk = true;
    for (const char* pName : {"PLXAssets.android.pkg", "MVRAssets.android.pkg"}) {
        if (!s_bRegistered) bOk = mvrtest::RegisterFileAsBuffer(pName, mvrtest::BuiltPackagePath(pName)) && bOk;
        bOk = MVRFileSystem::MountFilePackage(pName) && bOk;
    }
    s_bRegistered = true;
    return bOk;
}

// Records every hook; registered by each test program as a core type
// without parent, as the chart's callbacks class is:
//   MVR_DEFINE_NO_MEMBERS(TestRecordingCallbacks, TestRecordingCallbacks)
//   MVR_REGISTER_CORE_CLASS(TestRecordingCallbacks, MVR_INIT_ORDER_Unlisted)
class TestRecordingCallbacks : public MVREngineCallbacks {
public:
    ~TestRecordingCallbacks() override { Record("destroyed"); }
    void OnInitEngine(MVREngine* pEngine) override {
        Record(pEngine == MVREngine::ms_Singleton ? "OnInitEngine" : "OnInitEngine (another engine)");
        if (Hooks().onInitEngine) Hooks().onInitEngine();
    }
    void OnInitGraphics() override { Record("OnInitGraphics"); }
    void OnShutdownEngine(MVREngine* pEngine) override {
        Record(pEngine == MVREngine::ms_Singleton ? "OnShutdownEngine" : "OnShutdownEngine (another)");
        if (Hooks().onShutdownEngine) Hooks().onShutdownEngine();
    }
    void OnUpdate(float fDeltaTime) override {
        Record(fDeltaTime == 0.033f ? "OnUpdate 0.033" : "OnUpdate " + std::to_string(fDeltaTime));
        if (Hooks().onUpdate) Hooks().onUpdate();
    }
    void OnDrawFrame() override {
        Record("OnDrawFrame");
        if (Hooks().onDrawFrame) Hooks().onDrawFrame();
    }
    void OnDrawInterface() override { Record("OnDrawInterface"); }
    void OnTouchEvent(int iX, int iY, eMVRTouchEventType type, int iArg) override {
        Record("OnTouchEvent " + std::to_string(iX) + " " + std::to_string(iY) + " " +
                           std::to_string(static_cast<int>(type)) + " " + std::to_string(iArg));
    }
    void OnTouchDelta(float fX, float fY, int iArg) override {
        Record("OnTouchDelta " + std::to_string(fX) + " " + std::to_string(fY) + " " +
                           std::to_string(iArg));
    }
    void OnEvent(MVREvent&) override { Record("OnEvent"); }
    void OnFileSystemInitialized() override {
        Record("OnFileSystemInitialized");
        EXPECT_TRUE(MountPackages());
    }
};

// Calls the natives of com.android.malvorn.MalvornJNILIB from Java's side.
// Each call answers the message of the Java exception it left pending ("" for
// none) and clears it.
class JavaEngine {
public:
    JavaEngine() : m_pEnv(mvrtest::JVMEnv()), m_pClass(mvrtest::FindEngineClass(m_pEnv)) {}
    ~JavaEngine() {
        if (m_pClass) m_pEnv->DeleteLocalRef(m_pClass);
    }
    JavaEngine(const JavaEngine&) = delete;
    JavaEngine& operator=(const JavaEngine&) = delete;

    JNIEnv* Env() const { return m_pEnv; }

    std::string Init(int iWidth, int iHeight, const char* pTypeName) {
        jstring pName = pTypeName ? m_pEnv->NewStringUTF(pTypeName) : nullptr;
        m_pEnv->CallStaticVoidMethod(m_pClass, Method("init", "(IILjava/lang/String;)V"), iWidth, iHeight, pName);
        std::string strPending = Pending();
        if (pName) m_pEnv->DeleteLocalRef(pName);
        return strPending;
    }
    std::string Step() { return Call("step", "()V"); }
    std::string Shutdown() { return Call("shutdown", "()V"); }
    std::string Touch(float fX, float fY, int iAction) {
        m_pEnv->CallStaticVoidMethod(m_pClass, Method("touchEvent", "(FFI)V"), fX, fY, iAction);
        return Pending();
    }
    std::string Delta(float fX, float fY) {
        m_pEnv->CallStaticVoidMethod(m_pClass, Method("touchdelta", "(FF)V"), fX, fY);
        return Pending();
    }
    std::string Sensor(const char* pName, float a, float b, float c) {
        m_pEnv->CallStaticVoidMethod(m_pClass, Method(pName, "(FFF)V"), a, b, c);
        return Pending();
    }

private:
    jmethodID Method(const char* pName, const char* pSignature) {
        jmethodID p = m_pEnv->GetStaticMethodID(m_pClass, pName, pSignature);
        EXPECT_NE(p, nullptr) << pName;
        return p;
    }
    std::string Call(const char* pName, const char* pSignature) {
        m_pEnv->CallStaticVoidMethod(m_pClass, Method(pName, pSignature));
        return Pending();
    }
    // The pending exception's class and message, cleared.
    std::string Pending() {
        jthrowable pThrown = m_pEnv->ExceptionOccurred();
        if (!pThrown) return "";
        m_pEnv->ExceptionClear();
        jclass pThrowable = m_pEnv->FindClass("java/lang/Throwable");
        jmethodID pToString = m_pEnv->GetMethodID(pThrowable, "toString", "()Ljava/lang/String;");
        jstring pText = static_cast<jstring>(m_pEnv->CallObjectMethod(pThrown, pToString));
        if (m_pEnv->ExceptionCheck()) {
            m_pEnv->ExceptionClear();
            pText = nullptr;
        }
        std::string strText = "(no text)";
        if (pText) {
            const char* pChars = m_pEnv->GetStringUTFChars(pText, nullptr);
            strText = pChars;
            m_pEnv->ReleaseStringUTFChars(pText, pChars);
            m_pEnv->DeleteLocalRef(pText);
        }
        m_pEnv->DeleteLocalRef(pThrowable);
        m_pEnv->DeleteLocalRef(pThrown);
        return strText;
    }

    JNIEnv* m_pEnv;
    jclass m_pClass;
};

// A headless context and the Java side; every test ends without an engine.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Context.Create(64, 64));
        mvrtest::PinDriverLibraries();
        Events().clear();
        Hooks() = HookActions();
        // The class's first use loads the library into the JVM, which logs.
        mvrtest::LogCapture quiet;
        m_Java.Step();
    }
    void TearDown() override {
        // A hook may capture the test's locals, which are gone by now.
        Hooks() = HookActions();
        {
            mvrtest::LogCapture quiet;
            m_Java.Shutdown();
        }
        EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
        m_Context.Destroy();
    }

    mvrtest::EGLTestContext m_Context;
    JavaEngine m_Java;
};

}  // namespace enginetest
