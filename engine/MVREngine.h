#pragma once

#include "foundation/MVRSingleton.h"

class MVREngineCallbacks;

// The engine singleton. It holds the application layer's callbacks object,
// which the graphics start-up calls first; the engine owns it and deletes it
// when it goes.
class MVREngine : public MVRSingleton<MVREngine> {
public:
    MVREngine();
    ~MVREngine() override;

    MVREngine(const MVREngine&) = delete;
    MVREngine& operator=(const MVREngine&) = delete;

    MVREngineCallbacks* m_pCallbacks;   // owned; null until the engine has one
};
