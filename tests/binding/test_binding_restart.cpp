// Engine objects a Java application keeps across a shut-down and the next
// start (restart/RestartObjects.java, in the test JVM under -Xcheck:jni, on
// the ES 3 path and on the ES 2 override): an engine mesh over the chart
// toolkit's default declaration, a mesh the toolkit made of a batch and a
// points mesh, drawn by a Java entity; a font; a texture and a sprite made
// from Java's bytes. On the same GL context the next start draws all of them
// as before (the frames of the texture and of the text byte for byte). On a
// new context (the old one destroyed, as an Android view loses it) the
// meshes draw again and the font rasterises its glyph pages again, while the
// textures made on the gone context are never drawn as if valid: the scatter
// draws its sprite as without a texture, the first use logs a line naming
// it, the natives that would hand either to the library raise a
// RuntimeException with that text, and a texture made again from the bytes
// draws its frame again byte for byte.

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "BindingJava.h"

#include "binding/runtime/JavaBindingRuntime.h"
#include "chart/ChartEngineTestSupport.h"
#include "engine/MVRCamera.h"

using namespace bindtest;
using mvrtest::PixelAt;
using mvrtest::Rgba;

namespace {

JNIEnv* const s_pJvm = [] {
    ExtraClassPath() = ":" MVR_BINDING_RESTART_CLASSES;
    return Env();
}();

constexpr int kW = 160;
constexpr int kH = 120;
const char* const kProgram = "com/plexaro/quantoplot/test/RestartObjects";
constexpr int kMeshes = 1;
constexpr int kBackground = 2;
constexpr int kText = 3;

using charttest::kPaths;
using charttest::PathCase;

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255}, kGreen{0, 255, 0, 255};
const Rgba kWhite{255, 255, 255, 255}, kMagenta{255, 0, 255, 255};

class JavaRestartObjects : public bindtest::JavaTestOn<charttest::ChartEngineTest>,
                           public ::testing::WithParamInterface<PathCase> {
protected:
    JavaRestartObjects() : JavaTestOn(kW, kH) {}
    void SetUp() override {
        JavaTestOn::SetUp();
        JNIEnv* pEnv = Env();
        m_pClass = pEnv->FindClass(kProgram);
        ASSERT_NE(m_pClass, nullptr);
        m_pProgram = pEnv->NewObject(m_pClass, pEnv->GetMethodID(m_pClass, "<init>", "(II)V"), kW, kH);
        ASSERT_NE(m_pProgram, nullptr);
    }
    // A phase of the program: its report, or the exception it let out. What
    // the library logged meanwhile is added to m_strLog.
    std::string Phase(const char* pName, int iScene = -1) {
        mvrtest::LogCapture log;
        JNIEnv* pEnv = Env();
        const bool bFrame = iScene >= 0;
        jmethodID id = pEnv->GetMethodID(m_pClass, pName, bFrame ? "(I)Ljava/lang/String;" : "()Ljava/lang/String;");
        if (!id) return "no method " + std::string(pName) + ": " + TakeException();
        jstring s = bFrame ? static_cast<jstring>(pEnv->CallObjectMethod(m_pProgram, id, static_cast<jint>(iScene)))
                           : static_cast<jstring>(pEnv->CallObjectMethod(m_pProgram, id));
        m_strLog += log.Raw();
        if (pEnv->ExceptionCheck()) return "raised: " + TakeException();
        std::string r = Utf8(s);
        pEnv->DeleteLocalRef(s);
        return r;
    }
    // A phase that starts the engine, with the path's capability override.
    std::string Starting(const char* pName) {
        MVRGLES2GraphicsSubSystem::SetProbeOverride(GetParam().pOverride());
        const std::string r = Phase(pName);
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        glDisable(GL_DITHER);
        if (r.empty()) PlaceCamera();
        return r;
    }
    jlong Field(const char* pName) { return Env()->GetLongField(m_pProgram, Env()->GetFieldID(m_pClass, pName, "J")); }
    PLXSceneWorld* World() { return mvrbind::FromHandle<PLXSceneWorld>(Field("world")); }
    void PlaceCamera() {
        MVRCamera* pCamera = World()->GetMainCamera();
        pCamera->m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
        pCamera->m_Loc = MVRVector3(0.0f, 100.0f, -600.0f);
        pCamera->m_At = MVRVector3(0.0f, 100.0f, 0.0f);
        pCamera->m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
        pCamera->m_fFovAngle = 3.14159265f / 3.0f;
        pCamera->m_fFarClip = 4000.0f;
    }
    // The pixel a world point is drawn at.
    Rgba At(float x, float y, float z) {
        int iX = 0, iY = 0;
        float fDepth = 0.0f;
        World()->GetMainCamera()->TransformIntoScreenCoords(MVRVector3(x, y, z), iX, iY, fDepth);
        return PixelAt(iX, iY);
    }
    // A data point of the scatter series (the world centres the data).
    Rgba AtPoint(float x) {
        const MVRVector3 scale = World()->GetGlobalScale();
        return At((x - 150.0f) * scale.x, 100.0f * scale.y, 0.0f);
    }
    // The frame of the meshes and both series: the two engine meshes in
    // their colours; the points' pixels.
    void MeshesFrame(const char* pWhen, Rgba& textured, Rgba& plain) {
        SCOPED_TRACE(pWhen);
        ASSERT_EQ(Phase("frame", kMeshes), "");
        EXPECT_EQ(At(-150.0f, 100.0f, 0.0f), kRed) << "the engine mesh over the default declaration";
        EXPECT_EQ(At(150.0f, 100.0f, 0.0f), kBlue) << "the mesh the toolkit made";
        EXPECT_EQ(At(0.0f, 30.0f, 0.0f), kMagenta) << "the points mesh";
        textured = AtPoint(150.0f - 40.0f);
        plain = AtPoint(150.0f + 40.0f);
        EXPECT_EQ(plain, kYellow) << "the point without a sprite";
    }
    // The frame of the texture alone.
    std::vector<uint8_t> BackgroundFrame(const char* pWhen) {
        SCOPED_TRACE(pWhen);
        EXPECT_EQ(Phase("frame", kBackground), "");
        return Frame();
    }
    // The frame of the line of text; it must show some of it.
    std::vector<uint8_t> TextFrame(const char* pWhen) {
        SCOPED_TRACE(pWhen);
        EXPECT_EQ(Phase("frame", kText), "");
        std::vector<uint8_t> frame = Frame();
        size_t uiLit = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            if (frame[i] > 128 && frame[i + 1] > 128 && frame[i + 2] > 128) ++uiLit;
        EXPECT_GT(uiLit, 20u) << "the text's pixels";
        EXPECT_LT(uiLit, frame.size() / 8) << "glyphs, not boxes";
        return frame;
    }
    // Whether the frame shows the texture: the pattern's many colours
    // (neighbouring texels differ), none of them plain white.
    static bool ShowsTexture(const std::vector<uint8_t>& frame) {
        std::set<uint32_t> colours;
        for (size_t i = 0; i < frame.size(); i += 4) {
            const uint32_t c = uint32_t(frame[i]) << 24 | uint32_t(frame[i + 1]) << 16 | uint32_t(frame[i + 2]) << 8 |
                               frame[i + 3];
            if (c == 0xFFFFFFFFu) return false;
            colours.insert(c);
        }
        return colours.size() > 200;
    }
    // The line the first use of a texture of a gone context logs.
    std::string LostLine(const char* pField) {
        char acLine[160];
        std::snprintf(acLine, sizeof acLine,
                      "the texture 0x%llx was made on a GL context that no longer exists: create it again",
                      static_cast<unsigned long long>(Field(pField)));
        return acLine;
    }
    size_t Count(const std::string& strLine) const {
        size_t n = 0;
        for (size_t i = m_strLog.find(strLine); i != std::string::npos; i = m_strLog.find(strLine, i + 1)) ++n;
        return n;
    }

    jclass m_pClass = nullptr;
    jobject m_pProgram = nullptr;
    std::string m_strLog;
};

TEST_P(JavaRestartObjects, OnTheSameContextMeshesAndTexturesDrawAsBefore) {
    ASSERT_EQ(Starting("start"), "");
    Rgba textured, plain;
    MeshesFrame("first session", textured, plain);
    EXPECT_EQ(textured, kGreen) << "yellow through the cyan sprite";
    const std::vector<uint8_t> before = BackgroundFrame("first session");
    EXPECT_TRUE(ShowsTexture(before));
    const std::vector<uint8_t> text = TextFrame("first session");

    ASSERT_EQ(Phase("shutDown"), "");
    ASSERT_EQ(Starting("restart"), "");
    EXPECT_EQ(Phase("keptTextures"), "");
    MeshesFrame("second session", textured, plain);
    EXPECT_EQ(textured, kGreen);
    EXPECT_EQ(BackgroundFrame("second session"), before) << "the texture's frame, byte for byte";
    EXPECT_EQ(TextFrame("second session"), text) << "the font's glyph pages";
    EXPECT_EQ(m_strLog.find("no longer exists"), std::string::npos) << m_strLog;
    EXPECT_EQ(Phase("finish"), "");
}

TEST_P(JavaRestartObjects, OnANewContextMeshesDrawAgainAndTexturesOfTheGoneOneAreRefused) {
    ASSERT_EQ(Starting("start"), "");
    Rgba textured, plain;
    MeshesFrame("first context", textured, plain);
    EXPECT_EQ(textured, kGreen);
    const std::vector<uint8_t> before = BackgroundFrame("first context");
    EXPECT_TRUE(ShowsTexture(before));
    const std::vector<uint8_t> text = TextFrame("first context");

    ASSERT_EQ(Phase("shutDown"), "");
    m_Context.Destroy();
    ASSERT_TRUE(m_Context.Create(kW, kH));
    ASSERT_EQ(Starting("restart"), "");
    m_strLog.clear();
    MeshesFrame("new context", textured, plain);
    // The sprite of the gone context: drawn as no sprite, neither as valid
    // nor as plain white.
    EXPECT_EQ(textured, plain) << "drawn as without a texture";
    EXPECT_NE(textured, kGreen);
    EXPECT_NE(textured, kWhite);
    MeshesFrame("new context, a second frame", textured, plain);
    EXPECT_EQ(textured, plain);
    EXPECT_EQ(Count(LostLine("sprite")), 1u) << "logged once, at the first use\n" << m_strLog;
    // The font's glyph pages are the library's: rasterised again.
    EXPECT_EQ(TextFrame("new context"), text) << "the font's glyph pages made again";

    EXPECT_EQ(Phase("lostTextures"), "");
    EXPECT_EQ(Count(LostLine("texture")), 1u) << m_strLog;
    // Made again from the bytes, on the new context.
    EXPECT_EQ(Phase("createAgain"), "");
    EXPECT_EQ(BackgroundFrame("made again"), before) << "the texture made again: its frame, byte for byte";
    EXPECT_EQ(Phase("finish"), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, JavaRestartObjects, ::testing::ValuesIn(kPaths), charttest::PathName);

}  // namespace
