// Native entry points of the engine's Java class
// com.android.malvorn.MalvornJNILIB, bound by their exported names, and
// JNI_OnLoad. The second JNI argument (class or object) is never used, so
// the Java methods may be static or instance methods.
//
// No C++ exception leaves an entry: each one catches everything, logs the
// message and raises a java.lang.RuntimeException with it; the engine stays
// as the failed step left it. init, step, the touch entries and shutdown
// run only on the thread that runs the engine while one runs (or inside a
// call the library makes into Java): from any other thread they raise
// java.lang.IllegalStateException and change nothing.

#include <jni.h>

#include <cmath>
#include <climits>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/MVRAndroidJNI.h"
#include "engine/MVREngineAndroid.h"
#include "engine/MVREngineCallbacks.h"
#include "engine/MVREngineThread.h"
#include "engine/MVRInput.h"
#include "engine/MVRProfilingManager.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRViewPort.h"

float g_ScreenWidth = 0.0f;
float g_ScreenHeight = 0.0f;
int g_ControlLineLocation = 0;
float g_LastTouchX = 0.0f;
float g_LastTouchY = 0.0f;

MVRVector3 MVRSensors::m_Angles(0.0f, 0.0f, 0.0f);
MVRVector3 MVRSensors::m_MagneticField(0.0f, 0.0f, 0.0f);
MVRVector3 MVRSensors::m_Acceleration(0.0f, 0.0f, 0.0f);
MVRVector3 MVRSensors::m_Gyroscope(0.0f, 0.0f, 0.0f);

int MVRSaturatingInt(float fValue) {
    if (std::isnan(fValue)) return 0;
    if (fValue >= 2147483647.0f) return INT_MAX;
    if (fValue <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(fValue);
}

namespace {

// Bytes handed over by RegisterAsset. The registrations do not own them and
// they are never freed (a replaced registration may still be read by whoever
// opened it); kept here so they stay reachable for the life of the process.
std::vector<std::unique_ptr<uint8_t[]>>& RegisteredAssetBytes() {
    static std::vector<std::unique_ptr<uint8_t[]>>* s_pBytes = new std::vector<std::unique_ptr<uint8_t[]>>();
    return *s_pBytes;
}

void ThrowToJava(JNIEnv* pEnv, const char* pEntry, const char* pMessage) {
    MVRPrintln("%s : %s", pEntry, pMessage);
    // A Java exception already on its way (from a call into Java) is left
    // to travel; JNI allows no second one.
    if (!pEnv || pEnv->ExceptionCheck()) return;
    jclass pClass = pEnv->FindClass("java/lang/RuntimeException");
    if (!pClass) return;
    pEnv->ThrowNew(pClass, pMessage);
    pEnv->DeleteLocalRef(pClass);
}

// True, after raising java.lang.IllegalStateException, when an engine runs
// on another thread and the caller is not inside a call the library made
// into Java: the entry then changes nothing.
bool RefusedOffEngineThread(JNIEnv* pEnv, const char* pEntry) {
    if (MVREngineThread::CallerMayUseObjects()) return false;
    MVRPrintln("%s : %s", pEntry, MVREngineThread::kWrongThread);
    if (!pEnv || pEnv->ExceptionCheck()) return true;
    jclass pClass = pEnv->FindClass("java/lang/IllegalStateException");
    if (!pClass) return true;
    pEnv->ThrowNew(pClass, MVREngineThread::kWrongThread);
    pEnv->DeleteLocalRef(pClass);
    return true;
}

// The entry's body with every exception caught; an entry of the engine's
// thread (bEngineThread) runs it only on that thread while an engine runs.
template <class F>
void Guarded(JNIEnv* pEnv, const char* pEntry, F&& body, bool bEngineThread = false) {
    if (bEngineThread && RefusedOffEngineThread(pEnv, pEntry)) return;
    try {
        body();
    } catch (const std::exception& e) {
        ThrowToJava(pEnv, pEntry, e.what());
    } catch (...) {
        ThrowToJava(pEnv, pEntry, "unknown exception");
    }
}

MVREngineCallbacks* Callbacks() { return MVREngine::ms_Singleton ? MVREngine::ms_Singleton->m_pCallbacks : nullptr; }

void Init(JNIEnv* pEnv, jint iWidth, jint iHeight, jstring pTypeName) {
    if (iWidth <= 0 || iHeight <= 0) {
        MVRPrintln("init : surface size %d x %d ignored", static_cast<int>(iWidth), static_cast<int>(iHeight));
        return;
    }
    if (!MVREngine::ms_Singleton) {
        g_pJNIEnv = pEnv;
        std::string strName;
        if (pTypeName) {
            const char* pChars = pEnv->GetStringUTFChars(pTypeName, nullptr);
            if (!pChars) return;  // out of memory; Java has its exception pending
            strName = pChars;
            pEnv->ReleaseStringUTFChars(pTypeName, pChars);
        }
        // The constructor makes the engine the singleton.
        new MVREngineAndroid(pEnv, static_cast<unsigned>(iWidth), static_cast<unsigned>(iHeight), strName);
    }
    if (MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton) {
        g_ScreenWidth = static_cast<float>(iWidth);
        g_ControlLineLocation = static_cast<int>(g_ScreenWidth * 0.5f);
        g_ScreenHeight = static_cast<float>(iHeight);
        MVRViewPort viewPort;
        viewPort.TopLeftX = 0;
        viewPort.TopLeftY = 0;
        viewPort.Width = iWidth;
        viewPort.Height = iHeight;
        viewPort.MinDepth = 0.0f;
        viewPort.MaxDepth = 1.0f;
        pDevice->SetViewport(viewPort);
    }
}

void Step() {
    if (!MVREngine::ms_Singleton) return;
    MVRRunQueuedWork();
    if (MVRProfilingManager* pProfiling = MVRProfilingManager::ms_Singleton) pProfiling->Reset();
    if (MVREngineCallbacks* pCallbacks = Callbacks()) {
        pCallbacks->OnUpdate(0.033f);
        pCallbacks->OnDrawFrame();
    }
}

void TouchEvent(jfloat fX, jfloat fY, jint iAction) {
    if (!MVREngine::ms_Singleton) return;
    g_LastTouchX = fX;
    g_LastTouchY = g_ScreenHeight - fY;
    MVRMouse* pMouse = MVRMouse::ms_Singleton;
    eMVRTouchEventType type = MVR_TOUCH_EVENT_NONE;
    switch (iAction) {
        case 0:
            if (pMouse) pMouse->m_abButtons[0] = true;
            type = MVR_TOUCH_EVENT_DOWN;
            break;
        case 1:
            if (pMouse) pMouse->m_abButtons[0] = false;
            type = MVR_TOUCH_EVENT_UP;
            break;
        case 2:
            type = MVR_TOUCH_EVENT_MOVE;
            break;
        default:
            break;
    }
    if (MVREngineCallbacks* pCallbacks = Callbacks())
        pCallbacks->OnTouchEvent(MVRSaturatingInt(fX), MVRSaturatingInt(g_ScreenHeight - fY), type, 0);
    if (pMouse) pMouse->UpdateLocation(MVRSaturatingInt(g_LastTouchX), MVRSaturatingInt(g_LastTouchY));
}

void RegisterAsset(JNIEnv* pEnv, jstring pName, jbyteArray pData, jint iLength) {
    if (!pName) {
        MVRPrintln("RegisterAsset : no name given");
        return;
    }
    const char* pChars = pEnv->GetStringUTFChars(pName, nullptr);
    if (!pChars) return;  // out of memory; Java has its exception pending
    // Released on every way out, a thrown exception included.
    struct Release {
        JNIEnv* pEnv;
        jstring pName;
        const char* pChars;
        ~Release() { pEnv->ReleaseStringUTFChars(pName, pChars); }
    } release{pEnv, pName, pChars};
    if (iLength < 0) {
        MVRPrintln("RegisterAsset : %s refused, negative length %d", pChars, static_cast<int>(iLength));
        return;
    }
    // No bytes is no answer: an empty file registered under the name would
    // stand for it for the rest of the process, and the library would never
    // ask for it again (a package mounted by the next init, for one).
    if (!pData) {
        MVRPrintln("RegisterAsset : %s refused, no data", pChars);
        return;
    }
    const jsize iHeld = pData ? pEnv->GetArrayLength(pData) : 0;
    jsize iCopied = iLength;
    if (iCopied > iHeld) {
        MVRPrintln("RegisterAsset : %s gives length %d for an array of %d bytes", pChars, static_cast<int>(iLength),
                   static_cast<int>(iHeld));
        iCopied = iHeld;
    }
    std::unique_ptr<uint8_t[]> pBytes(new (std::nothrow) uint8_t[static_cast<size_t>(iCopied) + 1]);
    if (!pBytes) {
        MVRPrintln("RegisterAsset : %s refused, %d bytes: out of memory", pChars, static_cast<int>(iCopied));
        return;
    }
    if (iCopied > 0) pEnv->GetByteArrayRegion(pData, 0, iCopied, reinterpret_cast<jbyte*>(pBytes.get()));
    pBytes[static_cast<size_t>(iCopied)] = 0;
    RegisteredAssetBytes().reserve(RegisteredAssetBytes().size() + 1);
    MVRFileSystem::RegisterBufferFileStream(pChars, pBytes.get(), static_cast<unsigned>(iCopied));
    RegisteredAssetBytes().push_back(std::move(pBytes));
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    MVRPrintln("Library loaded succesfully ( from malvorn side )");
    return 0x10002;
}

// init(int width, int height, String callbacksTypeName): starts the engine on
// the first call; every call sets the screen-size globals and the viewport.
// Sizes of 0 or less are logged and ignored.
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_init(JNIEnv* pEnv, jobject, jint iWidth, jint iHeight,
                                                                  jstring pTypeName) {
    Guarded(pEnv, "init", [&] { Init(pEnv, iWidth, iHeight, pTypeName); }, true);
}

// step(): one frame, OnUpdate (0.033) then OnDrawFrame.
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_step(JNIEnv* pEnv, jobject) {
    Guarded(pEnv, "step", [&] { Step(); }, true);
}

// touchEvent(float x, float y, int action): action 0 down, 1 up, 2 move.
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_touchEvent(JNIEnv* pEnv, jobject, jfloat fX, jfloat fY,
                                                                        jint iAction) {
    Guarded(pEnv, "touchEvent", [&] { TouchEvent(fX, fY, iAction); }, true);
}

// touchdelta(float dx, float dy): OnTouchDelta (dx, -dy, 2).
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_touchdelta(JNIEnv* pEnv, jobject, jfloat fDeltaX,
                                                                        jfloat fDeltaY) {
    Guarded(pEnv, "touchdelta", [&] {
        if (MVREngineCallbacks* pCallbacks = Callbacks()) pCallbacks->OnTouchDelta(fDeltaX, -fDeltaY, 2);
    }, true);
}

JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_updateOrientation(JNIEnv*, jobject, jfloat a, jfloat b,
                                                                               jfloat c) {
    MVRSensors::m_Angles = MVRVector3(a, b, c);
}

JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_updateMagneticField(JNIEnv*, jobject, jfloat a,
                                                                                 jfloat b, jfloat c) {
    MVRSensors::m_MagneticField = MVRVector3(a, b, c);
}

JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_updateAcceleration(JNIEnv*, jobject, jfloat a,
                                                                                jfloat b, jfloat c) {
    MVRSensors::m_Acceleration = MVRVector3(a, b, c);
}

JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_updateGyroscope(JNIEnv*, jobject, jfloat a, jfloat b,
                                                                             jfloat c) {
    MVRSensors::m_Gyroscope = MVRVector3(a, b, c);
}

// RegisterAsset(String name, byte[] data, int length): copies the first
// length bytes of data (and a terminating 0 after them) and registers them
// as a buffer file under name. A negative length or a null array is refused;
// a length past the end of the array registers the bytes the array holds.
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_RegisterAsset(JNIEnv* pEnv, jobject, jstring pName,
                                                                           jbyteArray pData, jint iLength) {
    Guarded(pEnv, "RegisterAsset", [&] { RegisterAsset(pEnv, pName, pData, iLength); });
}

// shutdown(): deletes the engine; nothing without one.
JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_shutdown(JNIEnv* pEnv, jobject) {
    Guarded(pEnv, "shutdown", [] { MVREngineShutdown(); }, true);
}

}  // extern "C"
