#pragma once

#include <jni.h>

#include <string>

#include "engine/MVREngine.h"
#include "graphics/MVRPrimaryTarget.h"

// The primary target of the Java application's surface: the library makes no
// swap chain or targets for it and only records the surface size it was
// made with (a later surface change does not update it).
class MVRFakePrimaryTarget : public MVRPrimaryTarget {
public:
    MVRFakePrimaryTarget(int iWidth, int iHeight) {
        m_iWidth = iWidth;
        m_iHeight = iHeight;
    }
};

// The engine on Android. After the engine's own start-up it records the
// surface size in the screen mode, fixes the renderer type to GLES2 and
// creates the mouse, the OpenGL ES graphics subsystem (whose start-up calls
// OnInitGraphics), the fake primary target and the text system, then calls
// OnInitEngine. Its destruction calls OnShutdownEngine first and releases
// them in reverse.
class MVREngineAndroid : public MVREngine {
public:
    MVREngineAndroid(JNIEnv* pEnv, unsigned uiWidth, unsigned uiHeight, const std::string& strCallbacksTypeName);
    ~MVREngineAndroid() override;

    // Creates no window.
    int CreatePlatformWindow(const MVRWindowDescriptor&) override { return 0; }

    MVRFakePrimaryTarget* m_pPrimaryTarget;   // owned
    JNIEnv* m_pJNIEnv;

private:
    // The shut-down steps of the destructor, each run once.
    void Release();
};
