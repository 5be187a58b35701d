// The chart inside the engine for the frame benchmarks, started the way Java
// starts it but without a JVM: a pbuffer of the given size, the built
// packages registered as buffers, the engine made with the callbacks' type
// name "PLXCallbacks", a chart world made active (its camera is the
// benchmark's to place), logging off while it lives. Step does what the step
// entry does.
#pragma once

#include <GLES2/gl2.h>

#include <vector>

#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRCamera.h"
#include "engine/MVREngineAndroid.h"
#include "foundation/MVRLog.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace mvrbench {

// n points spread through the box from origin to origin + extent by a fixed
// linear congruential sequence (the same points every run), each with an
// opaque colour.
struct PointCloud {
    std::vector<float> x, y, z;
    std::vector<int> colours;
};

inline PointCloud RandomPoints(int n, const MVRVector3& origin, const MVRVector3& extent) {
    PointCloud c;
    c.x.resize(static_cast<size_t>(n));
    c.y.resize(static_cast<size_t>(n));
    c.z.resize(static_cast<size_t>(n));
    c.colours.resize(static_cast<size_t>(n));
    unsigned seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (size_t i = 0; i < c.x.size(); ++i) {
        c.x[i] = origin.x + extent.x * next();
        c.y[i] = origin.y + extent.y * next();
        c.z[i] = origin.z + extent.z * next();
        c.colours[i] = static_cast<int>(0xFF000000u | (seed & 0xFFFFFFu));
    }
    return c;
}

class ChartEngine {
public:
    ChartEngine(int iWidth, int iHeight) {
        if (!m_Context.Create(iWidth, iHeight) || !mvrtest::RegisterBuiltPackages()) return;
        MVRSetLoggingEnabled(false);
        m_pEngine = new MVREngineAndroid(nullptr, iWidth, iHeight, "PLXCallbacks");
        m_pCallbacks = PLXCallbacks::GetCallBacks();
        if (!m_pCallbacks) return;
        m_pWorld = new PLXSceneWorld();
        m_pWorld->Init();
        m_pCallbacks->SetActiveWorld(m_pWorld);
        glDisable(GL_DITHER);
    }
    // The world is taken out of the callbacks and emptied (its entities are
    // the benchmark's) before the engine and the world go.
    virtual ~ChartEngine() {
        if (m_pCallbacks) m_pCallbacks->SetActiveWorld(nullptr);
        if (m_pWorld) m_pWorld->ClearEntities();
        delete m_pEngine;
        delete m_pWorld;
        MVRSetLoggingEnabled(true);
        m_Context.Destroy();
    }
    ChartEngine(const ChartEngine&) = delete;
    ChartEngine& operator=(const ChartEngine&) = delete;

    bool Ready() const { return m_pCallbacks != nullptr; }
    void Step() {
        m_pCallbacks->OnUpdate(0.033f);
        m_pCallbacks->OnDrawFrame();
    }
    PLXSceneWorld* World() const { return m_pWorld; }
    MVRCamera& Camera() const { return *m_pWorld->GetMainCamera(); }

private:
    mvrtest::EGLTestContext m_Context;
    MVREngineAndroid* m_pEngine = nullptr;
    PLXCallbacks* m_pCallbacks = nullptr;
    PLXSceneWorld* m_pWorld = nullptr;
};

}  // namespace mvrbench
