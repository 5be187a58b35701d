// What the chart benchmarks stand on: a headless context, the packages the
// build made, the OpenGL ES device with a primary target of the context's
// size, and the chart toolkit. bES2 makes the device report an ES 2 context
// (no instancing, no float or vertex textures). Device() is null when no
// context or package could be had.
#pragma once

#include "chart/draw/PLXImmediateDraw.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace mvrbench {

class Toolkit {
public:
    explicit Toolkit(int iSize, bool bES2 = false) {
        if (!m_Context.Create(iSize, iSize) || !mvrtest::MountBuiltPackages()) return;
        MVRGLES2ProbeOverride es2;
        es2.iMajorVersion = 0;
        es2.pExtensions = "";
        es2.iMaxVertexTextureUnits = 0;
        MVRGLES2GraphicsSubSystem::SetProbeOverride(bES2 ? &es2 : nullptr);
        m_pDevice = NewGraphicsSubSystemGLES2();
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        m_pDevice->PostConstruct();
        m_Target.m_iWidth = m_Target.m_iHeight = iSize;
        m_pDevice->SetPrimaryTarget(&m_Target);
        PLXImmediateDraw::Init(256);
    }
    ~Toolkit() {
        if (m_pDevice) {
            PLXImmediateDraw::Shutdown();
            m_pDevice->PreDestruct();
            m_pDevice->ShutDown();
            m_pDevice->SetPrimaryTarget(nullptr);
            delete m_pDevice;
            MVRFileSystem::ShutdownFileSystem();
        }
        m_Context.Destroy();
    }
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    MVRGraphicsSubSystem* Device() const { return m_pDevice; }

    // An orthographic camera over [-1, 1]² (depth -10 to 10), identity view
    // and world, and "ScreenSize" of the target.
    void SetUnitCamera() {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top().SetOrthogonalProjection(-1, 1, -1, 1, -10, 10);
        g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top() = MVRMatrix4::Identity;
        g.SetMatrixMode(MVR_MATRIX_MODE_WORLD);
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = MVRMatrix4::Identity;
        m_pDevice->RefreshCommonShaderConstants();
        const float fSize = static_cast<float>(m_Target.m_iWidth);
        g.m_Constants[MVR_GSC_SCREEN_SIZE].Set(MVRVector4(fSize, fSize, 1.0f / fSize, 1.0f / fSize));
    }

private:
    mvrtest::EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
    MVRGraphicsSubSystem* m_pDevice = nullptr;
};

}  // namespace mvrbench
