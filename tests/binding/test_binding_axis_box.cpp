// The axis box made by a Java program (tests/binding/axis/AxisBoxProgram.java)
// through the binding alone, in the engine Java started ("PLXCallbacks"), on
// the ES 3 path and on the ES 2 capability override: the program fills a
// cube descriptor, hands it to an axis cube and adds the cube to its world;
// the engine steps; the magenta gridlines lie at the majors' projected
// positions, the yellow labels beside the majors, the sizes and the wide
// title come back, and the camera-facing flag of a wall follows the camera
// round the box. Then the engine shuts down and starts again, and the
// program builds the box anew. The program places the camera and projects
// the majors through the camera's natives.

#include "BindingJava.h"

#include <algorithm>
#include <functional>

#include "chart/ChartEngineTestSupport.h"

using namespace bindtest;
using mvrtest::Rgba;

namespace {

JNIEnv* const s_pJvm = [] {
    ExtraClassPath() = ":" MVR_BINDING_PROGRAM_CLASSES;
    return Env();
}();

constexpr int kW = 400;
constexpr int kH = 300;
const char* const kProgram = "com/plexaro/quantoplot/test/AxisBoxProgram";
const float kXMajors[] = {30, 90, 150, 210, 270};
const float kYMajors[] = {40, 80, 120, 160};

bool IsMagenta(const Rgba& c) { return c.r > 150 && c.b > 150 && c.g < 90; }
bool IsYellow(const Rgba& c) { return c.r > 120 && c.g > 120 && c.b < 70; }

class JavaAxisBox : public JavaTestOn<charttest::ChartEngineTest>,
                    public ::testing::WithParamInterface<const MVRGLES2ProbeOverride*> {
protected:
    JavaAxisBox() : JavaTestOn(kW, kH) {}
    void SetUp() override {
        JavaTestOn::SetUp();
        jclass pLocal = Env()->FindClass(kProgram);
        ASSERT_NE(pLocal, nullptr) << TakeException();
        m_pProgram = static_cast<jclass>(Env()->NewGlobalRef(pLocal));
        Env()->DeleteLocalRef(pLocal);
    }
    void TearDown() override {
        if (m_pProgram) Env()->DeleteGlobalRef(m_pProgram);
        JavaTestOn::TearDown();
    }

    // A static method of the program returning its failures ("" for none).
    std::string Run(const char* pMethod) {
        jmethodID m = Env()->GetStaticMethodID(m_pProgram, pMethod, "()Ljava/lang/String;");
        if (!m) return std::string("no method ") + pMethod;
        jstring s = static_cast<jstring>(Env()->CallStaticObjectMethod(m_pProgram, m));
        const std::string strRaised = TakeException();
        if (!strRaised.empty()) return strRaised;
        std::string r = Utf8(s);
        Env()->DeleteLocalRef(s);
        return r;
    }
    void RunVoid(const char* pMethod) {
        Env()->CallStaticVoidMethod(m_pProgram, Env()->GetStaticMethodID(m_pProgram, pMethod, "()V"));
        EXPECT_EQ(TakeException(), "") << pMethod;
    }
    bool WallVisible(int iWall) {
        const jboolean b = Env()->CallStaticBooleanMethod(
            m_pProgram, Env()->GetStaticMethodID(m_pProgram, "wallVisible", "(I)Z"), static_cast<jint>(iWall));
        EXPECT_EQ(TakeException(), "");
        return b != JNI_FALSE;
    }
    void SetWallVisible(int iWall, bool bVisible) {
        Env()->CallStaticVoidMethod(m_pProgram, Env()->GetStaticMethodID(m_pProgram, "setWallVisible", "(IZ)V"),
                                    static_cast<jint>(iWall), bVisible ? JNI_TRUE : JNI_FALSE);
        EXPECT_EQ(TakeException(), "");
    }
    // The Java program places the world's camera and projects points
    // through the camera's natives.
    void Look(const MVRVector3& from) {
        Env()->CallStaticVoidMethod(m_pProgram, Env()->GetStaticMethodID(m_pProgram, "look", "(FFF)V"), from.x, from.y,
                                    from.z);
        EXPECT_EQ(TakeException(), "");
    }
    // The pixel of a point of the box frame (x from the left, y from the bottom).
    void Project(const MVRVector3& p, int& iX, int& iY) {
        jintArray a = static_cast<jintArray>(Env()->CallStaticObjectMethod(
            m_pProgram, Env()->GetStaticMethodID(m_pProgram, "project", "(FFF)[I"), p.x, p.y, p.z));
        EXPECT_EQ(TakeException(), "");
        jint xy[2] = {-1, -1};
        if (a) {
            Env()->GetIntArrayRegion(a, 0, 2, xy);
            Env()->DeleteLocalRef(a);
        }
        iX = xy[0];
        iY = xy[1];
    }
    // Whether any pixel within the box around (x, y) passes the test.
    int Count(const std::vector<uint8_t>& f, int x, int y, int dx, int dy, const std::function<bool(const Rgba&)>& t) {
        int n = 0;
        for (int j = std::max(0, y - dy); j <= std::min(kH - 1, y + dy); ++j)
            for (int i = std::max(0, x - dx); i <= std::min(kW - 1, x + dx); ++i) {
                const uint8_t* p = &f[(static_cast<size_t>(j) * kW + i) * 4];
                if (t(Rgba{p[0], p[1], p[2], p[3]})) ++n;
            }
        return n;
    }

    // Builds the box from Java, steps twice and checks it by its pixels.
    void BuildAndCheck() {
        ASSERT_EQ(Run("build"), "");
        Look(MVRVector3(0.0f, 160.0f, -380.0f));
        ASSERT_EQ(Step(), "");
        ASSERT_EQ(Step(), "");
        EXPECT_EQ(Run("afterFrames"), "");
        const std::vector<uint8_t> f = Frame();

        // X gridlines on the back wall (z = +150) at x = major - 150; none
        // halfway between two majors.
        for (float m : kXMajors) {
            int x = 0, y = 0;
            Project(MVRVector3(m - 150.0f, 100.0f, 150.0f), x, y);
            EXPECT_GT(Count(f, x, y, 2, 0, IsMagenta), 0) << "X major " << m << " at " << x << "," << y;
            Project(MVRVector3(m - 120.0f, 100.0f, 150.0f), x, y);
            if (m < 270.0f) {
                EXPECT_EQ(Count(f, x, y, 2, 0, IsMagenta), 0) << "between X majors after " << m;
            }
        }
        // Y gridlines across the back wall at y = major.
        for (float m : kYMajors) {
            int x = 0, y = 0;
            Project(MVRVector3(-90.0f, m, 150.0f), x, y);
            EXPECT_GT(Count(f, x, y, 0, 2, IsMagenta), 0) << "Y major " << m << " at " << x << "," << y;
            Project(MVRVector3(-90.0f, m + 20.0f, 150.0f), x, y);
            EXPECT_EQ(Count(f, x, y, 0, 2, IsMagenta), 0) << "between Y majors after " << m;
        }

        // The X labels beside their majors: yellow near each major's anchor
        // (the text offset of 25 beyond the floor's front or back edge) that
        // is gone once the labels are empty.
        std::vector<int> withLabels;
        auto labelPixels = [&](const std::vector<uint8_t>& frame, float m) {
            int n = 0;
            for (float z : {-175.0f, 175.0f}) {
                int x = 0, y = 0;
                Project(MVRVector3(m - 150.0f, 0.0f, z), x, y);
                n += Count(frame, x, y, 20, 30, IsYellow);
            }
            return n;
        };
        for (float m : kXMajors) withLabels.push_back(labelPixels(f, m));
        RunVoid("clearXLabels");
        ASSERT_EQ(Step(), "");
        const std::vector<uint8_t> g = Frame();
        for (size_t k = 0; k < withLabels.size(); ++k) {
            EXPECT_GT(withLabels[k], 10) << "label of X major " << kXMajors[k];
            EXPECT_GT(withLabels[k], labelPixels(g, kXMajors[k]) + 5) << "label of X major " << kXMajors[k];
        }

        // The facing flag of the back wall (2) follows the camera; the
        // explicit flag does not change it.
        EXPECT_TRUE(WallVisible(2));
        EXPECT_FALSE(WallVisible(3));
        SetWallVisible(2, false);
        EXPECT_TRUE(WallVisible(2));
        Look(MVRVector3(0.0f, 160.0f, 380.0f));
        ASSERT_EQ(Step(), "");
        EXPECT_FALSE(WallVisible(2));
        EXPECT_TRUE(WallVisible(3));
        SetWallVisible(3, false);
        EXPECT_TRUE(WallVisible(3));
        RunVoid("destroy");
    }

    jclass m_pProgram = nullptr;
};

TEST_P(JavaAxisBox, BuiltFromJavaDrawnAtItsMajorsAgainAfterARestart) {
    ASSERT_NE(Start(GetParam()), nullptr);
    BuildAndCheck();
    Stop();
    ASSERT_NE(Start(GetParam()), nullptr);
    BuildAndCheck();
}

INSTANTIATE_TEST_SUITE_P(Paths, JavaAxisBox, ::testing::Values(nullptr, charttest::Es2Override()),
                         [](const ::testing::TestParamInfo<const MVRGLES2ProbeOverride*>& i) {
                             return std::string(i.param ? "ES2" : "ES3");
                         });

}  // namespace
