// The engine started, driven and stopped the way Java does it: the
// MalvornJNILIB natives called through the in-process JVM, the callbacks
// object made by type name, the frame loop, touch input, the exception rule
// of the entries and the session's start and end.
#include <algorithm>
#include <climits>
#include <cstring>

#include "EngineTestSupport.h"
#include "engine/MVRAndroidJNI.h"
#include "engine/MVREngineAndroid.h"
#include "engine/MVRInput.h"
#include "engine/MVRText.h"
#include "engine/MVRTextureFont.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRTimer.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2Texture.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "reflection/MVRRegistration.h"
#include "support/MemoryFileSystem.h"

using enginetest::Events;
using enginetest::Hooks;
using enginetest::TestRecordingCallbacks;

MVR_DEFINE_NO_MEMBERS(TestRecordingCallbacks, TestRecordingCallbacks)
MVR_REGISTER_CORE_CLASS(TestRecordingCallbacks, MVR_INIT_ORDER_Unlisted)

extern "C" jint JNI_OnLoad(JavaVM*, void*);

namespace {

using Lines = std::vector<std::string>;

class EngineLifecycle : public enginetest::EngineTest {
protected:
    MVREngineAndroid* Engine() const { return static_cast<MVREngineAndroid*>(MVREngine::ms_Singleton); }
    std::string Started(int iWidth = 1080, int iHeight = 1920) {
        mvrtest::LogCapture quiet;
        return m_Java.Init(iWidth, iHeight, "TestRecordingCallbacks");
    }
};

TEST_F(EngineLifecycle, OnLoadLogsAndAnswersJNI12) {
    mvrtest::LogCapture log;
    EXPECT_EQ(JNI_OnLoad(nullptr, nullptr), 0x10002);
    EXPECT_EQ(log.Lines(), Lines{"Library loaded succesfully ( from malvorn side )"});
}

TEST_F(EngineLifecycle, InitStartsEverythingInOrderAndLaterCallsOnlyResize) {
    mvrtest::StdoutCapture jni;
    MVRTextureFont* pFontAtInitEngine = nullptr;
    int aiTarget[2] = {0, 0};
    Hooks().onInitEngine = [&] {
        pFontAtInitEngine = MVRText::m_pDefaultFont;
        const MVRPrimaryTarget* pTarget = MVRGraphicsSubSystem::ms_Singleton->GetPrimaryTarget();
        ASSERT_NE(pTarget, nullptr);
        aiTarget[0] = pTarget->m_iWidth;
        aiTarget[1] = pTarget->m_iHeight;
    };
    Hooks().onAny = [](const std::string& strEvent) { MVRPrintln("hook %s", strEvent.c_str()); };
    mvrtest::LogCapture log;
    EXPECT_EQ(m_Java.Init(1080, 1920, "TestRecordingCallbacks"), "");
    const Lines lines = log.Lines();
    Hooks().onAny = nullptr;
    EXPECT_EQ(Events(), (Lines{"OnFileSystemInitialized", "OnInitGraphics", "OnInitEngine"}));
    EXPECT_NE(pFontAtInitEngine, nullptr);
    EXPECT_EQ(aiTarget[0], 1080);
    EXPECT_EQ(aiTarget[1], 1920);

    // The banner, after the packages were mounted.
    const std::string strSeparator(62, '=');
    size_t i = 0;
    while (i < lines.size() && lines[i].rfind("Starting Malvorn engine session at ", 0) != 0) ++i;
    ASSERT_LT(i, lines.size());
    ASSERT_GT(i, 0u);
    ASSERT_LT(i + 1, lines.size());
    EXPECT_EQ(lines[i - 1], strSeparator);
    EXPECT_EQ(lines[i + 1], strSeparator);
    // The hooks around it: the file system's before, the graphics' after.
    const auto at = [&](const std::string& strLine) {
        return std::find(lines.begin(), lines.end(), strLine) - lines.begin();
    };
    EXPECT_LT(at("hook OnFileSystemInitialized"), static_cast<long>(i) - 1);
    EXPECT_GT(at("hook OnInitGraphics"), static_cast<long>(i) + 1);
    EXPECT_LT(at("hook OnInitGraphics"), at("hook OnInitEngine"));
    EXPECT_LT(at("hook OnInitEngine"), static_cast<long>(lines.size()));
    EXPECT_EQ(log.Count("Malvorn engine properly linked"), 1u);

    MVREngineAndroid* pEngine = Engine();
    ASSERT_NE(pEngine, nullptr);
    EXPECT_EQ(pEngine->m_RendererType, MVR_RENDERER_TYPE_GLES2);
    EXPECT_EQ(pEngine->m_pJNIEnv, m_Java.Env());
    EXPECT_EQ(g_pJNIEnv, m_Java.Env());
    EXPECT_FALSE(pEngine->m_ScreenMode.m_bIsWindowed);
    EXPECT_EQ(pEngine->m_ScreenMode.m_uiWidth, 1080u);
    EXPECT_EQ(pEngine->m_ScreenMode.m_uiHeight, 1920u);
    EXPECT_NE(MVRMouse::ms_Singleton, nullptr);
    EXPECT_FLOAT_EQ(g_ScreenWidth, 1080.0f);
    EXPECT_EQ(g_ControlLineLocation, 540);

    // A surface change: the same engine, new globals and viewport; the fake
    // primary target and the screen mode keep the first size.
    Events().clear();
    EXPECT_EQ(m_Java.Init(1920, 1080, "TestRecordingCallbacks"), "");
    EXPECT_EQ(Engine(), pEngine);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(g_ScreenWidth, 1920.0f);
    EXPECT_EQ(g_ScreenHeight, 1080.0f);
    EXPECT_EQ(g_ControlLineLocation, 960);
    MVRViewPort viewPort;
    MVRGraphicsSubSystem::ms_Singleton->GetViewPort(&viewPort);
    EXPECT_EQ(viewPort.TopLeftX, 0);
    EXPECT_EQ(viewPort.TopLeftY, 0);
    EXPECT_EQ(viewPort.Width, 1920);
    EXPECT_EQ(viewPort.Height, 1080);
    EXPECT_EQ(pEngine->m_pPrimaryTarget->m_iWidth, 1080);
    EXPECT_EQ(pEngine->m_pPrimaryTarget->m_iHeight, 1920);
    EXPECT_EQ(pEngine->m_ScreenMode.m_uiWidth, 1080u);

    EXPECT_EQ(m_Java.Init(1081, 1920, nullptr), "");
    EXPECT_EQ(g_ControlLineLocation, 540);
    EXPECT_EQ(jni.Stop(), "");
}

TEST_F(EngineLifecycle, StepUpdatesWithTheFixedStepThenDraws) {
    ASSERT_EQ(Started(), "");
    Events().clear();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_Java.Step(), "");
    EXPECT_EQ(Events(), (Lines{"OnUpdate 0.033", "OnDrawFrame", "OnUpdate 0.033", "OnDrawFrame", "OnUpdate 0.033",
                               "OnDrawFrame"}));
}

TEST_F(EngineLifecycle, TouchesReachTheCallbacksAndTheMouse) {
    ASSERT_EQ(Started(), "");
    Events().clear();
    MVRMouse& mouse = *MVRMouse::ms_Singleton;
    const struct {
        float x, y;
        int action;
        const char* event;
        bool button;
    } touches[] = {
        {100.7f, 200.2f, 0, "OnTouchEvent 100 1719 1 0", true},  // down
        {50.0f, 20.0f, 2, "OnTouchEvent 50 1900 3 0", true},     // move keeps the button
        {50.0f, 20.0f, 1, "OnTouchEvent 50 1900 2 0", false},    // up
        {50.0f, 20.0f, 2, "OnTouchEvent 50 1900 3 0", false},
        {7.0f, 1920.0f, 5, "OnTouchEvent 7 0 0 0", false},       // any other action
        {0.0f, 0.0f, 0, "OnTouchEvent 0 1920 1 0", true},
        {-3.9f, 0.0f, 9, "OnTouchEvent -3 1920 0 0", true},
    };
    for (const auto& t : touches) {
        SCOPED_TRACE(t.event);
        Events().clear();
        EXPECT_EQ(m_Java.Touch(t.x, t.y, t.action), "");
        EXPECT_EQ(Events(), Lines{t.event});
        EXPECT_EQ(mouse.m_abButtons[0], t.button);
    }
    // The mouse follows, y from the bottom, normalised by the virtual 800 x 600.
    m_Java.Touch(100.7f, 200.2f, 0);
    EXPECT_EQ(mouse.m_fX, 100.0f);
    EXPECT_EQ(mouse.m_fY, 1719.0f);
    EXPECT_FLOAT_EQ(mouse.m_fNormalizedX, 100.0f / 800.0f);
    EXPECT_FLOAT_EQ(g_LastTouchX, 100.7f);
    EXPECT_FLOAT_EQ(g_LastTouchY, 1920.0f - 200.2f);

    // Floats no int can hold convert saturating; NaN gives 0.
    Events().clear();
    m_Java.Touch(std::nanf(""), -1e20f, 2);
    m_Java.Touch(1e20f, 1e20f, 2);
    EXPECT_EQ(Events(), (Lines{"OnTouchEvent 0 2147483647 3 0", "OnTouchEvent 2147483647 -2147483648 3 0"}));
    EXPECT_EQ(mouse.m_fX, 2147483647.0f);

    Events().clear();
    EXPECT_EQ(m_Java.Delta(3.0f, 4.0f), "");
    EXPECT_EQ(Events(), Lines{"OnTouchDelta 3.000000 -4.000000 2"});

    EXPECT_EQ(m_Java.Sensor("updateOrientation", 1, 2, 3), "");
    EXPECT_EQ(m_Java.Sensor("updateMagneticField", 4, 5, 6), "");
    EXPECT_EQ(m_Java.Sensor("updateAcceleration", 7, 8, 9), "");
    EXPECT_EQ(m_Java.Sensor("updateGyroscope", 10, 11, 12), "");
    EXPECT_EQ(MVRSensors::m_Angles, MVRVector3(1, 2, 3));
    EXPECT_EQ(MVRSensors::m_MagneticField, MVRVector3(4, 5, 6));
    EXPECT_EQ(MVRSensors::m_Acceleration, MVRVector3(7, 8, 9));
    EXPECT_EQ(MVRSensors::m_Gyroscope, MVRVector3(10, 11, 12));
}

TEST_F(EngineLifecycle, ShutdownStopsInReverseAndInitStartsANewSession) {
    ASSERT_EQ(Started(), "");
    Events().clear();
    bool bDeviceAtShutdown = false, bTextAtShutdown = false;
    Hooks().onShutdownEngine = [&] {
        bDeviceAtShutdown = MVRGraphicsSubSystem::ms_Singleton != nullptr;
        bTextAtShutdown = MVRText::m_pDefaultFont != nullptr && MVRText::GetQuadMesh() != nullptr;
    };
    mvrtest::LogCapture log;
    EXPECT_EQ(m_Java.Shutdown(), "");
    const Lines lines = log.Lines();
    // The hook writes into this frame: it must not outlive the test (the
    // new session below is shut down by TearDown).
    Hooks().onShutdownEngine = nullptr;
    EXPECT_EQ(Events(), (Lines{"OnShutdownEngine", "destroyed"}));
    EXPECT_TRUE(bDeviceAtShutdown);
    EXPECT_TRUE(bTextAtShutdown);
    const std::string strSeparator(62, '=');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{strSeparator, "Session ended", strSeparator}));
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
    EXPECT_EQ(MVRGraphicsSubSystem::ms_Singleton, nullptr);
    EXPECT_EQ(MVRMouse::ms_Singleton, nullptr);
    // The text system went with the engine, after OnShutdownEngine.
    EXPECT_EQ(MVRText::m_pDefaultFont, nullptr);
    EXPECT_EQ(MVRText::GetQuadMesh(), nullptr);
    EXPECT_TRUE(MVRText::m_AsciiShadersMap.empty());
    // FreeType's library ended with the text system (no font holds it).
    EXPECT_EQ(g_MVRFreeTypelibrary, nullptr);
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 0u);

    // Nothing left to shut down.
    mvrtest::LogCapture quiet;
    EXPECT_EQ(m_Java.Shutdown(), "");
    EXPECT_TRUE(quiet.Lines().empty());

    // A complete new session.
    Events().clear();
    mvrtest::LogCapture again;
    EXPECT_EQ(m_Java.Init(640, 480, "TestRecordingCallbacks"), "");
    EXPECT_EQ(Events(), (Lines{"OnFileSystemInitialized", "OnInitGraphics", "OnInitEngine"}));
    bool bBanner = false;
    for (const std::string& strLine : again.Lines())
        bBanner = bBanner || strLine.rfind("Starting Malvorn engine session at ", 0) == 0;
    EXPECT_TRUE(bBanner);
    EXPECT_EQ(Engine()->m_pPrimaryTarget->m_iWidth, 640);
    EXPECT_NE(MVRText::m_pDefaultFont, nullptr);
    EXPECT_NE(g_MVRFreeTypelibrary, nullptr);
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 1u);
}

// Buffers and textures that outlive their engine (Java keeps its chart) are
// not deleted through GL in a later session: the application's new context
// gives their names to objects of its own, which the late delete would
// destroy. While their own device lives they are deleted as usual.
TEST_F(EngineLifecycle, GLObjectsOfAGoneDeviceAreNotDeletedInTheNextContext) {
    ASSERT_EQ(Started(64, 64), "");
    auto* pVertices = static_cast<MVRGLES2VertexBuffer*>(MVRGraphicsFactory::ms_Singleton->CreateVertexBuffer(nullptr, 16));
    auto* pIndices = static_cast<MVRGLES2IndexBuffer*>(MVRGraphicsFactory::ms_Singleton->CreateIndexBuffer(MVR_DATA_TYPE_UINT16));
    uint8_t bytes[64] = {};
    pVertices->CreateOnVRAM(bytes, sizeof bytes);
    pIndices->CreateOnVRAM(bytes, sizeof bytes);
    uint32_t texel = 0xFF00FF00u;
    auto* pTexture = static_cast<MVRGLES2Texture*>(
        MVRGraphicsFactory::ms_Singleton->CreateInternalTexture(1, 1, 1, MVR_TEXTURE_FORMAT_ARGB32, &texel, false));
    ASSERT_TRUE(pVertices->m_uiBufferName != 0 && pIndices->m_uiBufferName != 0 && pTexture->m_uiTextureName != 0);
    const GLuint names[2] = {pVertices->m_uiBufferName, pIndices->m_uiBufferName};
    const GLuint uiTexture = pTexture->m_uiTextureName;
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    // A new context, as after a lost one, and a new engine in it.
    m_Context.Destroy();
    ASSERT_TRUE(m_Context.Create(64, 64));
    ASSERT_EQ(Started(64, 64), "");
    // The new session's own objects under the same names.
    std::vector<GLuint> made;
    for (int i = 0; i < 4096 && (!glIsBuffer(names[0]) || !glIsBuffer(names[1])); ++i) {
        GLuint n = 0;
        glGenBuffers(1, &n);
        glBindBuffer(GL_ARRAY_BUFFER, n);
        glBufferData(GL_ARRAY_BUFFER, 4, bytes, GL_STATIC_DRAW);
        made.push_back(n);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    std::vector<GLuint> textures;
    for (int i = 0; i < 4096 && !glIsTexture(uiTexture); ++i) {
        GLuint n = 0;
        glGenTextures(1, &n);
        glBindTexture(GL_TEXTURE_2D, n);
        textures.push_back(n);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(glIsBuffer(names[0]) && glIsBuffer(names[1]) && glIsTexture(uiTexture));
    delete pVertices;
    delete pIndices;
    delete pTexture;
    EXPECT_TRUE(glIsBuffer(names[0]));
    EXPECT_TRUE(glIsBuffer(names[1]));
    EXPECT_TRUE(glIsTexture(uiTexture));
    glDeleteBuffers(static_cast<GLsizei>(made.size()), made.data());
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());

    // On the device that made them they are deleted.
    pVertices = static_cast<MVRGLES2VertexBuffer*>(MVRGraphicsFactory::ms_Singleton->CreateVertexBuffer(nullptr, 16));
    pVertices->CreateOnVRAM(bytes, sizeof bytes);
    const GLuint uiOwn = pVertices->m_uiBufferName;
    ASSERT_TRUE(glIsBuffer(uiOwn));
    delete pVertices;
    EXPECT_FALSE(glIsBuffer(uiOwn));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EngineLifecycle, ExceptionsBecomeJavaExceptionsAndTheEngineLivesOn) {
    ASSERT_EQ(Started(), "");
    mvrtest::StdoutCapture jni;
    Hooks().onUpdate = [] { throw std::runtime_error("update failed"); };
    Events().clear();
    {
        mvrtest::LogCapture log;
        EXPECT_EQ(m_Java.Step(), "java.lang.RuntimeException: update failed");
        EXPECT_EQ(log.Lines(), Lines{"step : update failed"});
    }
    EXPECT_EQ(Events(), Lines{"OnUpdate 0.033"});
    ASSERT_NE(MVREngine::ms_Singleton, nullptr);

    Hooks().onUpdate = nullptr;
    Hooks().onDrawFrame = [] { throw 42; };
    {
        mvrtest::LogCapture log;
        EXPECT_EQ(m_Java.Step(), "java.lang.RuntimeException: unknown exception");
    }
    Hooks().onDrawFrame = nullptr;
    Events().clear();
    EXPECT_EQ(m_Java.Step(), "");
    EXPECT_EQ(Events(), (Lines{"OnUpdate 0.033", "OnDrawFrame"}));
    EXPECT_EQ(jni.Stop(), "");
}

TEST_F(EngineLifecycle, AThrowingStartLeavesNoEngineAndNothingHeld) {
    Hooks().onInitEngine = [] { throw std::runtime_error("no chart today"); };
    {
        mvrtest::LogCapture log;
        EXPECT_EQ(m_Java.Init(320, 240, "TestRecordingCallbacks"), "java.lang.RuntimeException: no chart today");
        EXPECT_TRUE(log.Contains("init : no chart today"));
    }
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
    EXPECT_EQ(MVRGraphicsSubSystem::ms_Singleton, nullptr);
    EXPECT_EQ(MVRMouse::ms_Singleton, nullptr);
    EXPECT_EQ(MVRText::m_pDefaultFont, nullptr);
    EXPECT_EQ(Events().back(), "destroyed");
    // The next init starts normally.
    Hooks().onInitEngine = nullptr;
    EXPECT_EQ(Started(), "");
    EXPECT_NE(MVREngine::ms_Singleton, nullptr);
}

TEST_F(EngineLifecycle, OnlyACallbacksObjectIsKeptAndAnEngineWithoutOneRuns) {
    const struct {
        const char* name;
        Lines logged;
    } cases[] = {
        {"MVRScreenMode",
         {"Type MVRScreenMode is not an engine callbacks class",
          "No engine callbacks object for the type name \"MVRScreenMode\": the engine runs without one"}},
        {"MVREngineCallbacks",
         {"No engine callbacks object for the type name \"MVREngineCallbacks\": the engine runs without one"}},
        {"NoSuchCallbacks",
         {"No engine callbacks object for the type name \"NoSuchCallbacks\": the engine runs without one"}},
        {"", {"No engine callbacks object for the type name \"\": the engine runs without one"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mvrtest::LogCapture log;
        EXPECT_EQ(m_Java.Init(320, 240, c.name), "");
        Lines found;
        for (const std::string& strLine : log.Lines())
            if (strLine.find("callbacks") != std::string::npos) found.push_back(strLine);
        EXPECT_EQ(found, c.logged);
        ASSERT_NE(MVREngine::ms_Singleton, nullptr);
        EXPECT_EQ(MVREngine::ms_Singleton->m_pCallbacks, nullptr);
        // Every entry runs, the hooks are skipped.
        EXPECT_EQ(m_Java.Step(), "");
        EXPECT_EQ(m_Java.Touch(1, 2, 0), "");
        EXPECT_TRUE(MVRMouse::ms_Singleton->m_abButtons[0]);
        EXPECT_EQ(m_Java.Delta(1, 2), "");
        EXPECT_EQ(m_Java.Shutdown(), "");
        EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
    }
    EXPECT_TRUE(Events().empty());
}

TEST_F(EngineLifecycle, EntriesWithoutAnEngineOrASizeDoNothing) {
    g_LastTouchX = 5.0f;
    g_ScreenWidth = 7.0f;
    mvrtest::LogCapture log;
    EXPECT_EQ(m_Java.Step(), "");
    EXPECT_EQ(m_Java.Touch(1, 2, 0), "");
    EXPECT_EQ(m_Java.Delta(1, 2), "");
    EXPECT_EQ(m_Java.Shutdown(), "");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(g_LastTouchX, 5.0f);

    for (const auto& size : {std::make_pair(0, 480), std::make_pair(640, -1), std::make_pair(-5, -5)}) {
        mvrtest::LogCapture refused;
        EXPECT_EQ(m_Java.Init(size.first, size.second, "TestRecordingCallbacks"), "");
        EXPECT_EQ(refused.Lines(), Lines{"init : surface size " + std::to_string(size.first) + " x " +
                                         std::to_string(size.second) + " ignored"});
        EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
    }
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(g_ScreenWidth, 7.0f);

    // With an engine, a bad size changes neither the globals nor the viewport.
    ASSERT_EQ(Started(800, 600), "");
    mvrtest::LogCapture refused;
    m_Java.Init(0, 0, nullptr);
    EXPECT_EQ(g_ScreenWidth, 800.0f);
    EXPECT_EQ(g_ScreenHeight, 600.0f);
}

TEST_F(EngineLifecycle, SettingsRoundTripThroughSettingsXml) {
    ASSERT_EQ(Started(), "");
    mvrtest::MemoryFileSystem files;
    MVRFileSystemInterface* pPlatform = MVRFileSystem::GetFileSystemInterface();
    MVRFileSystem::SetFileSystemInterface(&files);
    MVRScreenMode& rMode = MVREngine::ms_Singleton->m_ScreenMode;
    const MVRScreenMode before = rMode;
    rMode.m_uiWidth = 1234;
    rMode.m_bIsWindowed = false;
    MVREngine::ms_Singleton->SaveSettings();
    ASSERT_EQ(files.m_Files.count("settings.xml"), 1u);
    EXPECT_NE(files.m_Files["settings.xml"].find("<object type=\"MVRScreenMode\">"), std::string::npos);
    rMode.m_uiWidth = 1;
    rMode.m_bIsWindowed = true;
    EXPECT_TRUE(MVREngine::ms_Singleton->LoadSettings());
    EXPECT_EQ(rMode.m_uiWidth, 1234u);
    EXPECT_FALSE(rMode.m_bIsWindowed);
    rMode = before;
    MVRFileSystem::SetFileSystemInterface(pPlatform);
}

TEST_F(EngineLifecycle, MissingSettingsAndThePlatformDefaults) {
    ASSERT_EQ(Started(), "");
    {
        mvrtest::LogCapture log;
        EXPECT_FALSE(MVREngine::ms_Singleton->LoadSettings());
        EXPECT_FALSE(log.Contains("cannot be read"));
    }
    // A file that names no class, or a class that is not a screen mode,
    // gives no screen mode.
    struct Case {
        const char* pName;
        const char* pText;
        bool bLogged;
    };
    static const Case cases[] = {
        {"no object type", "<MVRScreenMode/>", false},
        {"another class", "<object type=\"MVRObjectTypeMember\"/>", true},
        {"a core type", "<object type=\"int\"/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        MVRFileSystem::RegisterBufferFileStream("settings.xml", const_cast<char*>(c.pText),
                                                static_cast<unsigned>(std::strlen(c.pText)));
        mvrtest::LogCapture log;
        EXPECT_FALSE(MVREngine::ms_Singleton->LoadSettings());
        EXPECT_EQ(!log.Lines().empty(), c.bLogged);
        MVRFileSystem::UnregisterBufferFileStream("settings.xml");
    }
    EXPECT_EQ(MVREngine::ms_Singleton->m_ScreenMode.m_uiWidth, 1080u);
    EXPECT_EQ(MVREngine::ms_Singleton->GetNativeScale(), 1.0f);
    EXPECT_FALSE(MVREngine::ms_Singleton->ProcessMessages(true));
    EXPECT_TRUE(MVREngineInit(MVREngineConfig()));
}

// The frame-rate clock the test drives (nanoseconds), and its frames.
int64_t g_iFrameClock = 0;
int64_t FrameClock() { return g_iFrameClock; }

// CalculateFPS once a frame for the given time at one frame every
// iFrameMilliseconds of the test's clock: the figure after each frame.
std::vector<int> FramesOf(MVREngine& engine, int iFrameMilliseconds, int iMilliseconds) {
    std::vector<int> figures;
    for (int t = iFrameMilliseconds; t <= iMilliseconds; t += iFrameMilliseconds) {
        g_iFrameClock += static_cast<int64_t>(iFrameMilliseconds) * 1000000;
        figures.push_back(engine.CalculateFPS());
    }
    return figures;
}

TEST_F(EngineLifecycle, CalculateFPSCountsTheCallsOfTheLastSecond) {
    ASSERT_EQ(Started(), "");
    MVREngine& engine = *MVREngine::ms_Singleton;
    // The counter belongs to the process: it may have started already. The
    // first call on the test's clock measures nothing.
    g_iFrameClock = MVRTimer::Now();
    MVREngine::SetFrameRateClock(&FrameClock);
    const bool bFresh = engine.CalculateFPS() == 0;
    // 30 frames of 33 ms make 0.99 s, the 31st passes the second.
    const std::vector<int> first = FramesOf(engine, 33, 33 * 31);
    if (bFresh) {
        // 0 during the first second; then the 31 frames and the first call.
        EXPECT_EQ(*std::max_element(first.begin(), first.end() - 1), 0);
        EXPECT_EQ(first.back(), 32);
    }
    // A whole period (whatever the counter held before): 31 frames of 33 ms.
    const std::vector<int> later = FramesOf(engine, 33, 33 * 62);
    EXPECT_GE(later.back(), 15);
    EXPECT_LE(later.back(), 40);
    EXPECT_EQ(later.back(), 31);
    // Slower frames: 23 of 45 ms pass a second (22 make 0.99 s).
    const std::vector<int> slower = FramesOf(engine, 45, 45 * 46);
    EXPECT_EQ(slower.back(), 23);
    MVREngine::SetFrameRateClock(nullptr);
    // Back on the steady clock, the first call measures nothing: the figure stays.
    EXPECT_EQ(engine.CalculateFPS(), 23);
}

}  // namespace
