/*
 * Brings a graphics device up and down in a fixed order and points a camera at a rectangle.
 * StartGraphicsDevice hands the caller an owning raw pointer, which StopGraphicsDevice takes by
 * reference so that it can clear it after the delete. The camera goes through the matrix stacks of
 * the global shader constants, so that singleton must exist before SetOrthogonalCamera is called.
 */
#include "support/GraphicsDevice.h"

#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"

namespace mvrtest {

MVRGraphicsSubSystem* StartGraphicsDevice(MVRPrimaryTarget& target, int iWidth, int iHeight,
                                          const MVRGLES2ProbeOverride* pOverride, bool bSetTarget) {
    // The override is set only while the device is made and cleared right after, so a device made
    // later does not inherit it.
    MVRGLES2GraphicsSubSystem::SetProbeOverride(pOverride);
    MVRGraphicsSubSystem* pDevice = NewGraphicsSubSystemGLES2();
    MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
    pDevice->PostConstruct();
    target.m_iWidth = iWidth;
    target.m_iHeight = iHeight;
    if (bSetTarget) pDevice->SetPrimaryTarget(&target);
    return pDevice;
}

void StopGraphicsDevice(MVRGraphicsSubSystem*& pDevice) {
    if (pDevice == nullptr) return;
    pDevice->PreDestruct();
    pDevice->ShutDown();
    pDevice->SetPrimaryTarget(nullptr);
    delete pDevice;
    pDevice = nullptr;
}

void SetOrthogonalCamera(MVRGraphicsSubSystem& device, float fLeft, float fRight, float fBottom, float fTop) {
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top().SetOrthogonalProjection(fLeft, fRight, fBottom, fTop, -10.0f,
                                                                               10.0f);
    g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top() = MVRMatrix4::Identity;
    g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = MVRMatrix4::Identity;
    device.RefreshCommonShaderConstants();
}

}  // namespace mvrtest
