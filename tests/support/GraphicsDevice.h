// The OpenGL ES device as the engine starts and ends it, for the tests and
// benchmarks that run the graphics layer on a headless context: the device
// made (with an optional probe override, to play an ES 2 context),
// PostConstruct, the primary target of the context's size; and the way
// down in the engine's order. The context and the mounted packages are the
// caller's.
#pragma once

class MVRGraphicsSubSystem;
class MVRPrimaryTarget;
struct MVRGLES2ProbeOverride;

namespace mvrtest {

// The started device; the target gets the size and, with bSetTarget, is
// set as the device's primary target.
MVRGraphicsSubSystem* StartGraphicsDevice(MVRPrimaryTarget& target, int iWidth, int iHeight,
                                          const MVRGLES2ProbeOverride* pOverride = nullptr, bool bSetTarget = true);
// PreDestruct, ShutDown, no primary target, deleted; the pointer is nulled.
// Nothing for a null device.
void StopGraphicsDevice(MVRGraphicsSubSystem*& pDevice);

// An orthographic projection over [fLeft, fRight] × [fBottom, fTop] (depth
// -10 to 10), identity view and world (the current matrix mode), refreshed
// into the device's constants.
void SetOrthogonalCamera(MVRGraphicsSubSystem& device, float fLeft, float fRight, float fBottom, float fTop);

}  // namespace mvrtest
