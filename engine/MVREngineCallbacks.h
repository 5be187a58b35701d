#pragma once

#include "reflection/MVRExposedObject.h"

// The interface through which the engine drives the application layer. The
// engine creates one object of a reflected class derived from it by type
// name; the interface itself is registered as an abstract class and cannot be
// created by name.
class MVREngineCallbacks : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(MVREngineCallbacks)

public:
    ~MVREngineCallbacks() override {}

    // First step of the graphics start-up, before any state, manager or
    // effect exists.
    virtual void OnInitGraphics() = 0;
};
