#pragma once

#include "engine/MVREngineCallbacks.h"
#include "reflection/MVRTypeMembers.h"

class MVRRenderingPipeline;
class PLXRenderingPipeline;
class PLXSceneWorld;
struct MVRDirectionalLight;

// The chart layer's engine callbacks, created by the engine from the type
// name "PLXCallbacks": they mount the asset packages, create the chart
// rendering pipeline, start and stop the chart drawing toolkit, own the main
// light and hand every frame to the active chart world. Java reaches the
// object through GetCallBacks.
//
// It is registered as a core type without serializer (the first of the
// library's registrations), so its object type stays the interface's.
class PLXCallbacks : public MVREngineCallbacks {
public:
    PLXCallbacks();
    // Frees nothing: the pipeline goes with OnShutdownEngine.
    ~PLXCallbacks() override;

    // The pipeline (pass flags 0x100, no buffer swap), the toolkit, the
    // removed shader flag 0x1000000 and the white main light along +X.
    void OnInitEngine(MVREngine* pEngine) override;
    void OnInitGraphics() override {}
    // Deletes the pipeline, then shuts the toolkit down.
    void OnShutdownEngine(MVREngine* pEngine) override;
    // Main light white again, the active world's update, face culling from
    // its handedness, the pipeline's update. Without an active world only
    // the light and the pipeline are updated.
    void OnUpdate(float fDeltaTime) override;
    // The pipeline's frame over the active world's visible list (an empty
    // list without a world: the frame is still cleared).
    void OnDrawFrame() override;
    // The active world's overlays; nothing without one.
    void OnDrawInterface() override;
    void OnTouchEvent(int, int, eMVRTouchEventType, int) override {}
    void OnTouchDelta(float, float, int) override {}
    void OnEvent(MVREvent&) override {}
    // Mounts "PLXAssets.android.pkg", then "MVRAssets.android.pkg".
    void OnFileSystemInitialized() override;
    MVRRenderingPipeline* GetRenderingPipeline() override;

    // Stores the world, hands it to the pipeline (when one exists; otherwise
    // OnInitEngine hands it over) and makes it the active chart world.
    void SetActiveWorld(PLXSceneWorld* pWorld);
    PLXSceneWorld* GetActiveWorld() const { return m_pActiveWorld; }
    MVRDirectionalLight* GetMainLight() const { return m_pMainLight; }
    // The selection pass's resize. A side <= 0, or a size whose pixel bytes
    // do not fit 32 bits, is refused with a log line.
    void OnResize(int iWidth, int iHeight);
    void SetDrawFps(bool bDraw) { m_bDrawFps = bDraw; }
    bool GetDrawFps() const { return m_bDrawFps; }
    void SetDrawXyzGizmo(bool bDraw) { m_bDrawXyzGizmo = bDraw; }
    bool GetDrawXyzGizmo() const { return m_bDrawXyzGizmo; }

    // The engine's callbacks when they are chart callbacks; null otherwise
    // and without an engine.
    static PLXCallbacks* GetCallBacks();
    // The graphics subsystem's vertex-texture capability (false without one).
    static bool IsVertexTexturesSupported();

    PLXSceneWorld* m_pActiveWorld;              // not owned
    MVRDirectionalLight* m_pMainLight;          // owned by the lighting manager
    PLXRenderingPipeline* m_pRenderingPipeline; // owned from OnInitEngine to OnShutdownEngine only
    bool m_bDrawFps;
    bool m_bDrawXyzGizmo;
};

MVR_DECLARE_TYPE_NAME(PLXCallbacks)
