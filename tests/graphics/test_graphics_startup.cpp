// The graphics device's start-up (PostConstruct) and shut-down (PreDestruct,
// ShutDown): first on the recording factory, where the order of what is made
// and deleted is visible, then on the OpenGL ES device with the packages the
// build made, as the Android engine runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GLES2TestSupport.h"
#include "GraphicsTestDoubles.h"
#include "engine/MVREngine.h"
#include "engine/MVREngineCallbacks.h"
#include "engine/MVRLightingManager.h"
#include "engine/MVRModelManager.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRScreenMode.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2Texture.h"
#include "support/LogCapture.h"
#include "support/Packages.h"

using namespace mvrtest;

namespace {

// An engine that starts nothing: the singleton holding the callbacks.
class BareEngine : public MVREngine {
public:
    BareEngine() {}
    // The engine needs no window here, so this creates nothing and returns 0.
    int CreatePlatformWindow(const MVRWindowDescriptor&) override { return 0; }
};


// What the graphics layer looked like when OnInitGraphics ran.
struct SeenAtInitGraphics {
    // The flags start as true, the opposite of what the tests expect, so a false can come only
    // from the callback having looked. The call count tells a callback that never ran from one
    // that did.
    int iCalls = 0;
    bool bTextureManager = true, bEffectManager = true, bLightingManager = true, bModelManager = true;
    bool bStates = true, bEffects = true, bMacros = true;
};

// Callbacks that record the call (into the factory's log when there is one).
class RecordingCallbacks : public MVREngineCallbacks {
public:
    // Both pointers are borrowed and must stay valid while callbacks can arrive. The log may be
    // null, as in the OpenGL ES fixture, while the snapshot is written without a check and may not
    // be.
    RecordingCallbacks(SeenAtInitGraphics* pSeen, FactoryLog* pLog) : m_pSeen(pSeen), m_pLog(pLog) {}
    void OnInitEngine(MVREngine*) override {}
    void OnShutdownEngine(MVREngine*) override {}
    void OnUpdate(float) override {}
    void OnDrawFrame() override {}
    void OnDrawInterface() override {}
    void OnTouchEvent(int, int, eMVRTouchEventType, int) override {}
    void OnTouchDelta(float, float, int) override {}
    void OnEvent(MVREvent&) override {}
    void OnFileSystemInitialized() override {}
    void OnInitGraphics() override {
        if (m_pLog) m_pLog->events.push_back("OnInitGraphics");
        SeenAtInitGraphics& s = *m_pSeen;
        ++s.iCalls;
        // A callback asking for a texture here finds no texture manager.
        s.bTextureManager = MVRTextureManager::ms_Singleton != nullptr;
        s.bEffectManager = MVREffectManager::ms_Singleton != nullptr;
        s.bLightingManager = MVRLightingManager::ms_Singleton != nullptr;
        s.bModelManager = MVRModelManager::ms_Singleton != nullptr;
        // The device must already be registered as the singleton when this callback runs, since it
        // is dereferenced without a check.
        const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
        // The first rasterizer state stands for all the state groups, and the default effect for
        // the four built-in effects.
        s.bStates = pDevice->m_RasterizerStates[0].m_pPointer != nullptr;
        s.bEffects = pDevice->m_pDefaultEffect != nullptr;
        // The resolver is a static object that no device owns, so it can already be initialised
        // from an earlier start in the same process.
        s.bMacros = MVRShaderUtils::m_DefaultShaderMacrosResolver.IsInitialized();
    }

private:
    SeenAtInitGraphics* m_pSeen;
    FactoryLog* m_pLog;
};

// Buffers that keep their bytes in memory and draw nothing, counted in the
// factory's log like its other objects.
class StubVertexBuffer : public MVRPlatformVertexBuffer {
public:
    // The constructor only raises the live count; the creation event is logged by the factory. The
    // stride is kept to turn vertex counts into bytes.
    StubVertexBuffer(FactoryLog* pLog, int iStride) : m_pLog(pLog), m_uiStride(static_cast<size_t>(iStride)) {
        ++m_pLog->live;
    }
    // Each deletion lowers the live count by one and adds one event, so the two can be compared
    // after a shut-down. The log belongs to the factory, which must therefore outlive its buffers.
    ~StubVertexBuffer() override {
        --m_pLog->live;
        m_pLog->events.push_back("delete vertexbuffer");
    }
    void Render(eMVRRenderMode) override {}
    void RenderRange(eMVRRenderMode, int, int) override {}
    void Render(MVRPlatformIndexBuffer*, eMVRRenderMode) override {}
    void Render(MVRPlatformIndexBuffer*, int, int, eMVRRenderMode) override {}
    void Render(MVRPlatformIndexBuffer*, int, int, int, eMVRRenderMode) override {}
    void RenderFan(int, int) override {}
    void RenderTriangles(int, int) override {}
    void RenderStrip(int, int) override {}
    void RenderInstances(MVRPlatformIndexBuffer*, eMVRRenderMode, MVRPlatformVertexBuffer*,
                         MVRPlatformVertexDeclaration*, int) override {}
    void RenderInstances(eMVRRenderMode, MVRPlatformVertexBuffer*, MVRPlatformVertexDeclaration*, int) override {}
    void SetAsSource() override {}
    // The pointer leads straight into the vector, so it is valid only until Reserve or one of the
    // create calls changes the storage.
    void* Lock(eMVRLockMode) override { return m_Bytes.data(); }
    void Unlock() override {}
    // The argument is a number of further vertices, not a new total. With a stride of 16 and a
    // capacity of 0, reserving 100 twice gives 200 vertices and 3200 bytes. Existing bytes are
    // kept and the added ones are zero.
    void Reserve(int iMore) override {
        m_uiCapacity += static_cast<uint32_t>(iMore);
        m_Bytes.resize(static_cast<size_t>(m_uiCapacity) * m_uiStride);
    }
    // The bytes are copied, so the caller may free its data afterwards. pData must have at least
    // iBytes readable bytes.
    void CreateOnVRAM(void* pData, int iBytes) override {
        m_Bytes.assign(static_cast<uint8_t*>(pData), static_cast<uint8_t*>(pData) + iBytes);
    }
    void CreateAsStreamOutput(int iBytes) override { m_Bytes.assign(static_cast<size_t>(iBytes), 0); }

private:
    FactoryLog* m_pLog;
    size_t m_uiStride;
    std::vector<uint8_t> m_Bytes;
};

class StubIndexBuffer : public MVRPlatformIndexBuffer {
public:
    // A 32-bit index takes 4 bytes, and any other data type passed in is counted as 2 bytes.
    StubIndexBuffer(FactoryLog* pLog, eMVRDataType type)
        : m_pLog(pLog), m_uiIndexBytes(type == MVR_DATA_TYPE_UINT32 ? 4 : 2) {
        ++m_pLog->live;
    }
    ~StubIndexBuffer() override {
        --m_pLog->live;
        m_pLog->events.push_back("delete indexbuffer");
    }
    void* Lock(eMVRLockMode) override { return m_Bytes.data(); }
    void Unlock() override {}
    // This counts further indices in the same way: from a capacity of 0, reserving 6 indices of 16
    // bits gives 12 bytes.
    void Reserve(int iMore) override {
        m_uiCapacity += static_cast<uint32_t>(iMore);
        m_Bytes.resize(static_cast<size_t>(m_uiCapacity) * m_uiIndexBytes);
    }
    void CreateOnVRAM(void* pData, int iBytes) override {
        m_Bytes.assign(static_cast<uint8_t*>(pData), static_cast<uint8_t*>(pData) + iBytes);
    }

private:
    FactoryLog* m_pLog;
    size_t m_uiIndexBytes;
    std::vector<uint8_t> m_Bytes;
};

// The recording factory with buffers, which the immediate and debug drawing
// need for their meshes.
class BufferingFactory : public RecordingFactory {
public:
    // The event is logged here and its deletion counterpart in the buffer's destructor. The
    // factory keeps no list of what it made, so the caller has to delete the buffer.
    MVRPlatformVertexBuffer* CreateVertexBuffer(MVRPlatformVertexDeclaration*, int iStride) override {
        log.events.push_back("vertexbuffer");
        return new StubVertexBuffer(&log, iStride);
    }
    MVRPlatformIndexBuffer* CreateIndexBuffer(eMVRDataType type) override {
        log.events.push_back("indexbuffer");
        return new StubIndexBuffer(&log, type);
    }
};

// Records InitGraphics.
class InitRecordingDevice : public TestDevice {
public:
    // The size is copied out during the call because the mode may be a local of the caller. The
    // address is kept as well, but just to be compared later.
    void InitGraphics(MVRScreenMode& mode) override {
        ++iInitCalls;
        pMode = &mode;
        uiWidth = mode.m_uiWidth;
        uiHeight = mode.m_uiHeight;
    }
    int iInitCalls = 0;
    // This may point to an object that no longer exists after the call, so it must not be
    // dereferenced.
    const MVRScreenMode* pMode = nullptr;
    unsigned uiWidth = 0, uiHeight = 0;
};

// Copies the events from index first to the end. first may equal the number of events, which gives
// an empty list, but must not exceed it.
std::vector<std::string> EventsFrom(const FactoryLog& log, size_t first) {
    return std::vector<std::string>(log.events.begin() + static_cast<long>(first), log.events.end());
}

// Looks at the four managers, the four built-in effects and each state in the four groups. It
// reads the device's members, so it has to run before the device is deleted.
void ExpectEverythingReleased(const MVRGraphicsSubSystem& device) {
    EXPECT_EQ(MVRTextureManager::ms_Singleton, nullptr);
    EXPECT_EQ(MVREffectManager::ms_Singleton, nullptr);
    EXPECT_EQ(MVRLightingManager::ms_Singleton, nullptr);
    EXPECT_EQ(MVRModelManager::ms_Singleton, nullptr);
    EXPECT_EQ(device.m_pDefaultEffect, nullptr);
    EXPECT_EQ(device.m_pVertexColorEffect, nullptr);
    EXPECT_EQ(device.m_pTexturedEffect, nullptr);
    EXPECT_EQ(device.m_pVertexColorTexturedEffect, nullptr);
    for (const MVRRasterizerState& s : device.m_RasterizerStates) EXPECT_EQ(s.m_pPointer, nullptr);
    for (const MVRDepthStencilState& s : device.m_DepthStencilStates) EXPECT_EQ(s.m_pPointer, nullptr);
    for (const MVRBlendState& s : device.m_BlendStates) EXPECT_EQ(s.m_pPointer, nullptr);
    for (const MVRSamplerState& s : device.m_SamplerStates) EXPECT_EQ(s.m_pPointer, nullptr);
}

}  // namespace

// The recording factory and device double, an engine with recording callbacks.
class GraphicsStartUp : public ::testing::Test {
protected:
    // This sets up the surroundings without starting the device. Each test calls PostConstruct or
    // Initialize itself, so the log holds the start-up from its first event.
    void SetUp() override {
        MVRFileSystem::InitFileSystem();
        m_pFactory = new BufferingFactory();
        m_pDevice = new InitRecordingDevice();
        // The device double writes to the same log as the factory, which puts applied states and
        // created objects in one common order.
        m_pDevice->pLog = &m_pFactory->log;
        m_pEngine = new BareEngine();
        m_pEngine->m_pCallbacks = new RecordingCallbacks(&m_Seen, &m_pFactory->log);
    }

    // PreDestruct is called even if the test has already done so, because repeating it has no
    // effect. It runs while the engine and factory still exist, and the factory goes after the
    // device because released objects write to its log.
    void TearDown() override {
        m_pDevice->PreDestruct();
        delete m_pEngine;
        delete m_pDevice;
        delete m_pFactory;
        MVRFileSystem::ShutdownFileSystem();
    }

    SeenAtInitGraphics m_Seen;
    BufferingFactory* m_pFactory = nullptr;
    InitRecordingDevice* m_pDevice = nullptr;
    MVREngine* m_pEngine = nullptr;
};

TEST_F(GraphicsStartUp, OnInitGraphicsRunsFirstWhileNothingExists) {
    m_pDevice->PostConstruct();
    ASSERT_EQ(m_Seen.iCalls, 1);
    EXPECT_FALSE(m_Seen.bTextureManager);
    EXPECT_FALSE(m_Seen.bEffectManager);
    EXPECT_FALSE(m_Seen.bLightingManager);
    EXPECT_FALSE(m_Seen.bModelManager);
    EXPECT_FALSE(m_Seen.bStates);
    EXPECT_FALSE(m_Seen.bEffects);
    ASSERT_FALSE(m_pFactory->log.events.empty());
    EXPECT_EQ(m_pFactory->log.events[0], "OnInitGraphics");

    // Then the states (state 0 of each group applied), then the texture
    // manager's three default textures (nothing else asks the factory for a
    // texture while starting), then the meshes of the immediate and debug
    // drawing.
    const std::vector<std::string>& e = m_pFactory->log.events;
    // The first positions start past the end and the last positions at 0, so the minimum and the
    // plain assignment in the loop work from the first match. A kind that never appears keeps its
    // starting value, which is why the counts and the check against e.size() are needed too.
    size_t uiFirstTexture = e.size(), uiLastTexture = 0, uiLastState = 0, uiFirstBuffer = e.size(), uiTextures = 0;
    for (size_t i = 0; i < e.size(); ++i) {
        if (e[i] == "texture") {
            uiFirstTexture = std::min(uiFirstTexture, i);
            uiLastTexture = i;
            ++uiTextures;
        }
        // These compare the start of the event, since names can follow. The trailing space keeps
        // each test to the whole word.
        if (e[i].compare(0, 11, "rasterizer ") == 0 || e[i].compare(0, 6, "blend ") == 0 ||
            e[i].compare(0, 13, "depthstencil ") == 0 || e[i].compare(0, 6, "apply ") == 0)
            uiLastState = i;
        if (e[i] == "vertexbuffer" || e[i] == "indexbuffer") uiFirstBuffer = std::min(uiFirstBuffer, i);
    }
    EXPECT_EQ(uiTextures, 3u);
    EXPECT_LT(uiLastState, uiFirstTexture);
    EXPECT_LT(uiLastTexture, uiFirstBuffer);
    // If no buffer had been made, its position would still be e.size() and the comparison before
    // this would pass without proof.
    EXPECT_LT(uiFirstBuffer, e.size());
    // One application per group shows that the other states are created without being made
    // current.
    EXPECT_EQ(std::count(e.begin(), e.end(), "apply rasterizer"), 1);
    EXPECT_EQ(std::count(e.begin(), e.end(), "apply depthstencil"), 1);
    EXPECT_EQ(std::count(e.begin(), e.end(), "apply blend"), 1);

    // The four managers exist; the lighting manager came after the texture
    // manager (it holds its white texture) and bound its constants.
    ASSERT_NE(MVRTextureManager::ms_Singleton, nullptr);
    ASSERT_NE(MVREffectManager::ms_Singleton, nullptr);
    ASSERT_NE(MVRLightingManager::ms_Singleton, nullptr);
    ASSERT_NE(MVRModelManager::ms_Singleton, nullptr);
    MVRLightingManager& lighting = *MVRLightingManager::ms_Singleton;
    EXPECT_EQ(lighting.m_pDefaultProjectorTexture, MVRTextureManager::ms_Singleton->GetWhite());
    const MVRShaderConstantsManager& registry = *MVRShaderConstantsManager::ms_Singleton;
    // A negative index means that the registry has no entry of that name, so each of these names
    // must have been registered during start-up.
    for (const char* pName : {"Projector0", "Projector1", "Projector2", "Projector3", "ProjectorTexture",
                              "SpotsShadowMapAtlas", "AmbientLightColor"})
        EXPECT_GE(registry.FindEntryIndex(pName, MVR_SHADER_CONSTANT_UNKNOWN), 0) << pName;
    // The position in the array has to match the number in the name, so slot 3 must refer to
    // "Projector3".
    EXPECT_EQ(lighting.m_aProjectorConstants[3].m_iEntryIndex,
              registry.FindEntryIndex("Projector3", MVR_SHADER_CONSTANT_UNKNOWN));
    EXPECT_GE(lighting.m_aProjectorConstants[0].m_pEntry->m_uiAllocatedSize, 100u);
    // The four projector textures share one registry entry, unlike the projector constants, which
    // have a name each.
    EXPECT_EQ(lighting.m_aProjectorTextureConstants[0].m_iEntryIndex,
              lighting.m_aProjectorTextureConstants[3].m_iEntryIndex);
    // Joining the three values with OR gives 0 only if each of them is 0.
    EXPECT_EQ(lighting.m_uiLightingKey | lighting.m_uiRemovedShaderFlags | lighting.m_uiForcedShaderFlags, 0u);
}

TEST_F(GraphicsStartUp, TheFourBaseEffectsAreDistinctAndLoadedWithTheirFlags) {
    // This tree has no shader cache: every variant is reported missing, in
    // the order of the loads, and the effects stay allocated.
    LogCapture capture;
    m_pDevice->PostConstruct();
    std::vector<std::string> missing;
    for (const std::string& line : capture.Lines())
        if (line.compare(0, 29, "Missing shader supershader.fx") == 0) missing.push_back(line);
    // The variant without flags prints no suffix, which leaves two spaces in its line. The last
    // one combines the two before it: 00020000 | 00040000 = 00060000.
    EXPECT_EQ(missing, (std::vector<std::string>{
                           "Missing shader supershader.fx  it needs to be in the cooked asset",
                           "Missing shader supershader.fx .00020000 it needs to be in the cooked asset",
                           "Missing shader supershader.fx .00040000 it needs to be in the cooked asset",
                           "Missing shader supershader.fx .00060000 it needs to be in the cooked asset"}));
    const std::set<MVRShaderEffect*> effects = {m_pDevice->m_pDefaultEffect, m_pDevice->m_pVertexColorEffect,
                                                m_pDevice->m_pTexturedEffect,
                                                m_pDevice->m_pVertexColorTexturedEffect};
    // A set drops duplicates, so four entries mean four different pointers. One null would still
    // count as an entry, hence the separate check for it.
    EXPECT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects.count(nullptr), 0u);
}

TEST_F(GraphicsStartUp, PreDestructReleasesEverythingOnceAndThenNothing) {
    m_pDevice->PostConstruct();
    const int iLiveBefore = m_pFactory->log.live;
    EXPECT_GT(iLiveBefore, 0);
    // Events from this index onwards belong to the shut-down; those before it come from the start.
    const size_t uiStart = m_pFactory->log.events.size();

    m_pDevice->PreDestruct();
    ExpectEverythingReleased(*m_pDevice);
    EXPECT_EQ(m_pFactory->log.live, 0);
    // In reverse: the drawing toolkits' meshes, then the managers' textures,
    // then the states.
    const std::vector<std::string> released = EventsFrom(m_pFactory->log, uiStart);
    // As each object logs one deletion, equal numbers mean that each was deleted once and that the
    // shut-down neither created nor applied anything.
    EXPECT_EQ(static_cast<int>(released.size()), iLiveBefore);
    size_t uiLastBuffer = 0, uiFirstTexture = released.size(), uiLastTexture = 0, uiFirstState = released.size();
    for (size_t i = 0; i < released.size(); ++i) {
        const std::string& r = released[i];
        if (r == "delete vertexbuffer" || r == "delete indexbuffer") uiLastBuffer = i;
        if (r == "delete texture") {
            uiFirstTexture = std::min(uiFirstTexture, i);
            uiLastTexture = i;
        }
        // The lengths cover the kind of object but nothing after it, so an event matches whatever
        // follows the word.
        if (r.compare(0, 17, "delete rasterizer") == 0 || r.compare(0, 12, "delete blend") == 0 ||
            r.compare(0, 19, "delete depthstencil") == 0 || r.compare(0, 14, "delete sampler") == 0)
            uiFirstState = std::min(uiFirstState, i);
    }
    EXPECT_EQ(std::count(released.begin(), released.end(), "delete texture"), 3);
    EXPECT_LT(uiLastBuffer, uiFirstTexture);
    EXPECT_LT(uiLastTexture, uiFirstState);
    // If no state had been deleted, its first position would still be released.size() and the
    // comparison above would pass for the wrong reason.
    EXPECT_LT(uiFirstState, released.size());
    EXPECT_EQ(m_pDevice->m_pActiveEffect, nullptr);

    // The Android engine's order: PreDestruct, then ShutDown, which runs it again.
    const size_t uiAfterFirst = m_pFactory->log.events.size();
    // The factory has to survive this call on the double, since its log is read next and TearDown
    // deletes it. An unchanged number of events shows that neither repeat deletes anything again.
    m_pDevice->ShutDown();
    m_pDevice->PreDestruct();
    EXPECT_EQ(m_pFactory->log.events.size(), uiAfterFirst);
    ExpectEverythingReleased(*m_pDevice);
    EXPECT_EQ(m_Seen.iCalls, 1);
}

TEST_F(GraphicsStartUp, StartingWithoutAnEngineSkipsOnlyTheCallback) {
    delete m_pEngine;
    // TearDown deletes this pointer too, so it must not keep the address of the deleted engine.
    m_pEngine = nullptr;
    m_pDevice->PostConstruct();
    EXPECT_EQ(m_Seen.iCalls, 0);
    EXPECT_NE(MVRTextureManager::ms_Singleton, nullptr);
    EXPECT_NE(m_pDevice->m_pVertexColorTexturedEffect, nullptr);
    // The first start is undone before the second one, so the managers found afterwards come from
    // the second start.
    m_pDevice->PreDestruct();

    // An engine without a callbacks object likewise.
    m_pEngine = new BareEngine();
    m_pDevice->PostConstruct();
    EXPECT_NE(MVRModelManager::ms_Singleton, nullptr);
}

TEST_F(GraphicsStartUp, InitializeInitialisesTheDeviceOnlyForAModeWithASize) {
    MVRScreenMode none;
    // A width of 0 is enough to count as a mode without a size; the height is left as it was
    // constructed. The managers are still created, and just the InitGraphics call is skipped.
    none.m_uiWidth = 0;
    m_pDevice->Initialize(none);
    EXPECT_EQ(m_Seen.iCalls, 1);
    EXPECT_NE(MVRTextureManager::ms_Singleton, nullptr);
    EXPECT_EQ(m_pDevice->iInitCalls, 0);
    m_pDevice->PreDestruct();

    MVRScreenMode mode;
    mode.m_uiWidth = 640;
    mode.m_uiHeight = 480;
    m_pDevice->Initialize(mode);
    // The snapshot is shared by both starts, so its count has gone from 1 to 2.
    EXPECT_EQ(m_Seen.iCalls, 2);
    EXPECT_EQ(m_pDevice->iInitCalls, 1);
    EXPECT_EQ(m_pDevice->uiWidth, 640u);
    EXPECT_EQ(m_pDevice->uiHeight, 480u);
    EXPECT_NE(m_pDevice->pMode, &mode);   // a copy of the mode
}

// The OpenGL ES device on a headless context, with the packages the build
// made mounted, started and stopped in the Android engine's order.
class GraphicsStartUpGLES2 : public ::testing::Test {
protected:
    // The context comes first because starting the device creates OpenGL ES objects. A failed
    // assertion leaves this function early with the engine and device still null, which TearDown
    // has to cope with.
    void SetUp() override {
        ASSERT_TRUE(m_Context.Create(64, 48));
        ASSERT_TRUE(MountBuiltPackages());
        m_pEngine = new BareEngine();
        // There is no recording factory here, so the callbacks get no log and fill in just the
        // snapshot.
        m_pEngine->m_pCallbacks = new RecordingCallbacks(&m_Seen, nullptr);
        m_pDevice = NewGraphicsSubSystemGLES2();
    }

    void TearDown() override {
        // The device is null if SetUp stopped early or the test has already deleted it.
        if (m_pDevice) {
            m_pDevice->PreDestruct();
            m_pDevice->ShutDown();
            delete m_pDevice;
        }
        delete m_pEngine;
        MVRFileSystem::ShutdownFileSystem();
        // The context is destroyed last, since deleting OpenGL ES objects needs it.
        m_Context.Destroy();
    }

    EGLTestContext m_Context;
    SeenAtInitGraphics m_Seen;
    MVREngine* m_pEngine = nullptr;
    MVRGraphicsSubSystem* m_pDevice = nullptr;
};

TEST_F(GraphicsStartUpGLES2, StartsWithTheBuiltAssetsAndStopsCleanly) {
    // The resolver outlives a device, so an earlier test may have filled it. What the callback saw
    // can prove the order only if it was still empty at this point.
    const bool bMacrosBefore = MVRShaderUtils::m_DefaultShaderMacrosResolver.IsInitialized();
    LogCapture capture;
    m_pDevice->PostConstruct();
    capture.Stop();
    // The built packages contain the variants that the recording tests report as missing.
    EXPECT_FALSE(capture.Contains("Missing shader"));
    ASSERT_EQ(m_Seen.iCalls, 1);
    EXPECT_FALSE(m_Seen.bTextureManager);
    if (!bMacrosBefore) {
        EXPECT_FALSE(m_Seen.bMacros);   // "Default.smr" is read after the callback
    }
    EXPECT_TRUE(MVRShaderUtils::m_DefaultShaderMacrosResolver.IsInitialized());

    // Each built-in effect is the variant of its flags: the vertex-colour
    // ones read a colour, the textured ones a texture coordinate.
    struct Case { MVRShaderEffect* pEffect; bool bColor, bTexCoord; };
    // The four rows cover each combination of colour and texture coordinate, so two swapped
    // effects would fail.
    const Case cases[] = {
        {m_pDevice->m_pDefaultEffect, false, false},
        {m_pDevice->m_pVertexColorEffect, true, false},
        {m_pDevice->m_pTexturedEffect, false, true},
        {m_pDevice->m_pVertexColorTexturedEffect, true, true},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.pEffect, nullptr);
        ASSERT_FALSE(c.pEffect->IsEmpty());
        // The cast relies on the effect having been made by the OpenGL ES factory.
        const GLuint program = static_cast<MVRGLES2Effect*>(c.pEffect->m_pPointer)->m_uiProgram;
        // glGetAttribLocation returns -1 for a name that is not an active attribute of the linked
        // program, so a location of 0 or more means that the shader really reads it.
        EXPECT_EQ(glGetAttribLocation(program, "vColor") >= 0, c.bColor);
        EXPECT_EQ(glGetAttribLocation(program, "vTexCoord0") >= 0, c.bTexCoord);
    }

    // The default textures are real GL textures.
    MVRTexture* pWhite = MVRTextureManager::ms_Singleton->GetWhite();
    // Name 0 stands for the default texture in OpenGL ES and is never handed out by glGenTextures,
    // so any other value shows that a texture was generated.
    EXPECT_NE(static_cast<MVRGLES2Texture*>(pWhite->m_pPointer)->m_uiTextureName, 0u);
    EXPECT_NE(m_pDevice->m_BlendStates[0].m_pPointer, nullptr);

    // The engine's shut-down: PreDestruct, then ShutDown (which runs it
    // again and deletes the factory), then the device.
    m_pDevice->PreDestruct();
    ExpectEverythingReleased(*m_pDevice);
    m_pDevice->ShutDown();
    ExpectEverythingReleased(*m_pDevice);
    EXPECT_EQ(MVRGraphicsFactory::ms_Singleton, nullptr);
    delete m_pDevice;
    // Clearing the pointer keeps TearDown from shutting down and deleting the device again.
    m_pDevice = nullptr;
    // OpenGL ES keeps an error until it is read, so this also notices one raised earlier in the
    // start or the shut-down. It has to come before TearDown destroys the context.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
