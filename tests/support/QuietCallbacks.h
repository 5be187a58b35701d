// Engine callbacks whose every hook does nothing, for tests and programs that
// override only the hooks they watch.
#pragma once

#include "engine/MVREngineCallbacks.h"

namespace mvrtest {

class QuietCallbacks : public MVREngineCallbacks {
public:
    void OnInitEngine(MVREngine*) override {}
    void OnShutdownEngine(MVREngine*) override {}
    void OnUpdate(float) override {}
    void OnDrawFrame() override {}
    void OnDrawInterface() override {}
    void OnTouchEvent(int, int, eMVRTouchEventType, int) override {}
    void OnTouchDelta(float, float, int) override {}
    void OnEvent(MVREvent&) override {}
    void OnFileSystemInitialized() override {}
    void OnInitGraphics() override {}
};

}  // namespace mvrtest
