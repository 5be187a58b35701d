#pragma once

#include "reflection/MVRExposedObject.h"

class MVREngine;
class MVRRenderingPipeline;

// The kind of a touch as the touch entry hands it to OnTouchEvent.
enum eMVRTouchEventType : int {
    MVR_TOUCH_EVENT_NONE = 0,   // an action other than down, up or move
    MVR_TOUCH_EVENT_DOWN = 1,
    MVR_TOUCH_EVENT_UP = 2,
    MVR_TOUCH_EVENT_MOVE = 3,
};

// An application event; it carries nothing on this platform and nothing in
// the library sends one.
class MVREvent {};

// The interface through which the engine drives the application layer. The
// engine creates one object of a reflected class derived from it by type
// name; the interface itself is registered as an abstract class and cannot be
// created by name. Hooks run in this order in a session:
// OnFileSystemInitialized, OnInitGraphics, OnInitEngine, then per frame
// OnUpdate and OnDrawFrame (OnDrawInterface inside it when a GUI pass runs),
// input hooks between frames, and finally OnShutdownEngine.
class MVREngineCallbacks : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(MVREngineCallbacks)

public:
    // Logs "Malvorn engine properly linked" (ForceLinkAndroidEvents).
    MVREngineCallbacks();
    ~MVREngineCallbacks() override {}

    // Last step of the engine's start: the graphics device, the primary
    // target and the text system exist.
    virtual void OnInitEngine(MVREngine* pEngine) = 0;
    // First step of the graphics start-up, before any state, manager or
    // effect exists.
    virtual void OnInitGraphics() = 0;
    // First step of the engine's shut-down, while the device still exists.
    virtual void OnShutdownEngine(MVREngine* pEngine) = 0;
    // Every frame, with a fixed step of 0.033 seconds.
    virtual void OnUpdate(float fDeltaTime) = 0;
    // Every frame, after OnUpdate.
    virtual void OnDrawFrame() = 0;
    // The GUI pass, on the primary target.
    virtual void OnDrawInterface() = 0;
    // A touch: x from the left, y from the bottom edge; the last argument is 0.
    virtual void OnTouchEvent(int iX, int iY, eMVRTouchEventType type, int iPointer) = 0;
    // Pointer motion (dx, -dy as Java gives them, 2).
    virtual void OnTouchDelta(float fDeltaX, float fDeltaY, int iArg) = 0;
    // Nothing in the library calls it.
    virtual void OnEvent(MVREvent& event) = 0;
    // Right after the file system starts, before the session banner: the
    // place to mount asset packages.
    virtual void OnFileSystemInitialized() = 0;
    // The pipeline whose selection pass picking queries use; none by default.
    virtual MVRRenderingPipeline* GetRenderingPipeline() { return nullptr; }
};
