// The natives of the axis descriptors and styles, the axis cube, its planes
// and the plane calculator, through the Java class with a real JNI
// environment: defaults, what is lent and what is copied, wide strings of
// any length, the null and range refusals, the calculator's geometry and who
// may delete what.

#include "BindingJava.h"

#include <string>
#include <vector>

#include "binding/chart/AxisOwnership.h"
#include "binding/runtime/JavaBindingRuntime.h"
#include "chart/ChartEngineTestSupport.h"
#include "chart/scene/axis/PLXAxisCubeEntity.h"
#include "chart/scene/axis/PLXAxisPlaneCalculator.h"
#include "chart/scene/axis/PLXAxisPlaneEntity.h"
#include "chart/scene/axis/PLXAxisPlaneTextRenderer.h"
#include "engine/MVRFont.h"
#include "foundation/MVRGeometry.h"
#include "support/LogCapture.h"

using namespace bindtest;

namespace {

// The test JVM, started before any fixture (the engine fixture finds it).
JNIEnv* const s_pJvm = Env();

// The units are passed as they stand, so a surrogate pair counts as two in the length and a lone
// surrogate goes through, which NewStringUTF could not be given. The result is a local reference,
// freed when the fixture pops its frame.
jstring Wide(const std::u16string& s) {
    return Env()->NewString(reinterpret_cast<const jchar*>(s.data()), static_cast<jsize>(s.size()));
}
// Copies the units out with GetStringRegion, so there is nothing to release afterwards. A null
// string gives "(null)", so a comparison fails with readable text instead of crashing, and an
// empty string copies zero units.
std::u16string Units(jstring s) {
    if (!s) return u"(null)";
    std::u16string r(static_cast<size_t>(Env()->GetStringLength(s)), u'\0');
    Env()->GetStringRegion(s, 0, static_cast<jsize>(r.size()), reinterpret_cast<jchar*>(&r[0]));
    return r;
}

// Objects made through Make are deleted by TearDown. A test that deletes an object itself has to
// call the new_ native directly, or the same address would be deleted twice.
class AxisNatives : public JavaTest {
protected:
    void TearDown() override {
        // The deletes run in the order of creation and before the base TearDown, which takes the
        // pending exception and then searches the captured output. A delete native that throws or
        // draws a JNI warning therefore still fails the test.
        for (auto& [name, p] : m_Owned) V(name.c_str(), {p});
        JavaTest::TearDown();
    }
    // A new object of the class, deleted at the end (the containers'
    // constructor without arguments is their overload 0).
    jlong Make(const char* pClass) {
        const std::string strClass = pClass;
        // True only for a name that begins with "Vector": "Vectorf" is made by new_Vectorf__SWIG_0
        // and "PLXTickStyle" by new_PLXTickStyle. The delete native carries no overload suffix in
        // either case.
        const bool bContainer = strClass.rfind("Vector", 0) == 0;
        const jlong p = J(("new_" + strClass + (bContainer ? "__SWIG_0" : "")).c_str());
        m_Owned.emplace_back(std::string("delete_") + pClass, p);
        return p;
    }
    // Reads a field whose getter answers with an address, such as
    // PLXAxisDescriptor_m_TextStyle_get. That address belongs to the owner, so it must not go into
    // m_Owned and is good only while the owner lives. Call compares the argument kinds but not the
    // result type, so this must not be used for a float or string field.
    jlong Field(const char* pClass, const char* pField, jlong self) {
        return J((std::string(pClass) + "_" + pField + "_get").c_str(), {self, nullptr});
    }
    // The name of the delete native and the address to give it.
    std::vector<std::pair<std::string, jlong>> m_Owned;
};

// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t CountContaining(mvrtest::LogCapture& log, const std::string& text) {
    size_t n = 0;
    for (const std::string& line : log.Lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Pins the value of each listed field as Java reads it from a fresh record. The floats compared
// here are exactly representable, so plain equality is enough.
TEST_F(AxisNatives, NewRecordsReadTheirDefaults) {
    const jlong d = Make("PLXAxisDescriptor");
    EXPECT_EQ(Utf8(O<jstring>("PLXAxisDescriptor_m_strTitle_get", {d, nullptr})), "unnamed axis");
    EXPECT_EQ(F("PLXAxisDescriptor_m_fRangeSize_get", {d, nullptr}), 250.0f);
    for (const char* v : {"m_afMajors", "m_afMinors"})
        EXPECT_EQ(J("Vectorf_size", {Field("PLXAxisDescriptor", v, d), nullptr}), 0) << v;
    for (const char* v : {"m_astrMajorLabels", "m_astrMajorExpLabels"})
        EXPECT_EQ(J("Vectorwstr_size", {Field("PLXAxisDescriptor", v, d), nullptr}), 0) << v;
    EXPECT_EQ(J("PLXAxisDescriptor_m_uiLabelStyle_get", {d, nullptr}), 0);
    EXPECT_EQ(J("PLXAxisDescriptor_m_uiAxisBandStyle_get", {d, nullptr}), 1);
    // Each name is the field's own and is built into its getter, as in
    // PLXAxisDescriptor_m_bBandsEnabled_get. A misspelt name fails as "no native" in Call.
    const std::pair<const char*, bool> flags[] = {
        {"m_bMajorLinesEnabled", true}, {"m_bMinorLinesEnabled", true}, {"m_bMajorTicksEnabled", true},
        {"m_bMinorTicksEnabled", false}, {"m_bBandsEnabled", true},     {"m_bBackgroundEnabled", false},
        {"m_bLabelsEnabled", true},      {"m_bDepthIgnoreEnabled", false}, {"m_bSmoothLabelOverlapAvoidance", true},
        {"m_bIsLabelCullingEnabled", true}};
    for (const auto& [name, value] : flags)
        EXPECT_EQ(Z((std::string("PLXAxisDescriptor_") + name + "_get").c_str(), {d, nullptr}), value) << name;
    const std::pair<const char*, float> floats[] = {
        {"m_fTextOffset", 25.0f}, {"m_fTitleOffset", 50.0f}, {"m_fVerticalOffset", 0.0f}, {"m_fBorderThickness", 5.0f}};
    for (const auto& [name, value] : floats)
        EXPECT_EQ(F((std::string("PLXAxisDescriptor_") + name + "_get").c_str(), {d, nullptr}), value) << name;
    // The colours are MVRColor4 proxies lent by the descriptor.
    const std::pair<const char*, MVRColor4> colours[] = {{"m_vBandColor", MVRColor4(1, 0, 0, 1)},
                                                         {"m_vBackgroundColor", MVRColor4(1, 1, 1, 1)},
                                                         {"m_vBorderColor", MVRColor4(0.5f, 0.5f, 0.5f, 1)}};
    for (const auto& [name, value] : colours) {
        // One lent address serves all four component getters, and it stays good because d lives
        // until TearDown.
        const jlong c = Field("PLXAxisDescriptor", name, d);
        EXPECT_EQ(F("MVRColor4_r_get", {c, nullptr}), value.r) << name;
        EXPECT_EQ(F("MVRColor4_g_get", {c, nullptr}), value.g) << name;
        EXPECT_EQ(F("MVRColor4_b_get", {c, nullptr}), value.b) << name;
        EXPECT_EQ(F("MVRColor4_a_get", {c, nullptr}), value.a) << name;
    }
    // Its text style: "arial", 6, white, alignment 0, and a DPI scaling of 1.
    const jlong t = Field("PLXAxisDescriptor", "m_TextStyle", d);
    EXPECT_EQ(Utf8(O<jstring>("PLXTextStyle_m_strFont_get", {t, nullptr})), "arial");
    EXPECT_EQ(F("PLXTextStyle_m_fSize_get", {t, nullptr}), 6.0f);
    EXPECT_EQ(F("PLXTextStyle_m_fDpiScaling_get", {t, nullptr}), 1.0f);
    // White is 0xFFFFFFFF, and Java's signed int shows those 32 bits as -1.
    EXPECT_EQ(I("PLXTextStyle_m_uiARGBColor_get", {t, nullptr}), -1);
    EXPECT_EQ(I("PLXTextStyle_getAlignment", {t, nullptr}), 0);
    // A text style made on its own starts with the same scaling as the one embedded in a
    // descriptor.
    EXPECT_EQ(F("PLXTextStyle_m_fDpiScaling_get", {Make("PLXTextStyle"), nullptr}), 1.0f);
    const jlong s = Make("PLXTickStyle");
    EXPECT_EQ(F("MVRColor4_g_get", {Field("PLXTickStyle", "m_vStrokeColor", s), nullptr}), 1.0f);
    EXPECT_EQ(F("PLXTickStyle_m_fStrokeThickness_get", {s, nullptr}), 1.0f);
    EXPECT_EQ(F("PLXTickStyle_m_fStart_get", {s, nullptr}), 0.0f);
    EXPECT_EQ(F("PLXTickStyle_m_fEnd_get", {s, nullptr}), 10.0f);

    const jlong c = Make("PLXAxisCubeDescriptor");
    EXPECT_TRUE(Z("PLXAxisCubeDescriptor_m_bIsAxisCubeVisible_get", {c, nullptr}));
    for (const char* m : {"m_ePlaneVisibilityMode", "m_eZxPlaneDrawLabelsMode", "m_eXyPlaneDrawLabelsMode",
                          "m_eZyPlaneDrawLabelsMode"})
        EXPECT_EQ(I((std::string("PLXAxisCubeDescriptor_") + m + "_get").c_str(), {c, nullptr}), 0) << m;
    // Reaches through the cube descriptor into its embedded z axis, which has the same default
    // range as a descriptor made alone.
    EXPECT_EQ(F("PLXAxisDescriptor_m_fRangeSize_get", {Field("PLXAxisCubeDescriptor", "m_zAxisDesc", c), nullptr}),
              250.0f);
}

// Each copy is checked by changing the source after the call: the target must keep what the source
// held at that moment. Each loan is checked the other way, by writing through the lent address and
// looking at the owner.
TEST_F(AxisNatives, VectorsAndEmbeddedRecordsAreLentOnReadingAndCopiedOnWriting) {
    const jlong d = Make("PLXAxisDescriptor");
    // Views the same object from C++, so the stored fields are checked without relying on a second
    // native. The reference holds until TearDown deletes d.
    const PLXAxisDescriptor& native = *mvrbind::FromHandle<PLXAxisDescriptor>(d);
    // The getter lends the descriptor's own vector.
    V("Vectorf_add", {Field("PLXAxisDescriptor", "m_afMajors", d), nullptr, 12.5f});
    // The getter is called a second time here. The size would be 0 if it handed out a fresh copy
    // on each call.
    EXPECT_EQ(J("Vectorf_size", {Field("PLXAxisDescriptor", "m_afMajors", d), nullptr}), 1);
    // setMajors and the setter copy; the Java vector stays Java's.
    const jlong v = Make("Vectorf");
    V("Vectorf_add", {v, nullptr, 1.0f});
    V("Vectorf_add", {v, nullptr, 2.0f});
    V("PLXAxisDescriptor_setMajors", {d, nullptr, v, nullptr});
    // The source now holds 1, 2, 3 while the descriptor must still hold 1, 2. The 12.5 added
    // earlier is gone as well, so setMajors replaces the contents and does not append.
    V("Vectorf_add", {v, nullptr, 3.0f});
    EXPECT_EQ(native.m_afMajors, (std::vector<float>{1.0f, 2.0f}));
    // This copy is taken after the 3 was added, so the minors get three values, and clearing the
    // source on the next line must not empty them.
    V("PLXAxisDescriptor_m_afMinors_set", {d, nullptr, v, nullptr});
    V("Vectorf_clear", {v, nullptr});
    EXPECT_EQ(native.m_afMinors, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // Given its own vector, nothing changes.
    V("PLXAxisDescriptor_setMajors", {d, nullptr, Field("PLXAxisDescriptor", "m_afMajors", d), nullptr});
    // Source and target are one vector here, as in the call before. A setter that cleared its
    // target before copying would leave both empty.
    V("PLXAxisDescriptor_m_afMinors_set", {d, nullptr, Field("PLXAxisDescriptor", "m_afMinors", d), nullptr});
    EXPECT_EQ(native.m_afMajors, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(native.m_afMinors, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    const jlong w = Make("Vectorwstr");
    jstring label = Wide(u"\u00B0C");
    V("Vectorwstr_add", {w, nullptr, label});
    V("PLXAxisDescriptor_setMajorLabels", {d, nullptr, w, nullptr});
    V("PLXAxisDescriptor_m_astrMajorExpLabels_set", {d, nullptr, w, nullptr});
    // Emptied after both label copies, so either field would be empty if it shared storage with w.
    V("Vectorwstr_clear", {w, nullptr});
    EXPECT_EQ(native.m_astrMajorLabels, (std::vector<std::wstring>{L"\u00B0C"}));
    EXPECT_EQ(native.m_astrMajorExpLabels, (std::vector<std::wstring>{L"\u00B0C"}));

    // Embedded styles: edited in place through the lent proxy; a setter or
    // setTextStyle copies every field of the given record.
    const jlong line = Field("PLXAxisDescriptor", "m_MajorLineStyle", d);
    // The write goes through two loans, descriptor to line style and line style to colour, and
    // must arrive in the descriptor itself.
    V("MVRColor4_r_set", {Field("PLXTickStyle", "m_vStrokeColor", line), nullptr, 0.25f});
    EXPECT_EQ(native.m_MajorLineStyle.m_vStrokeColor.r, 0.25f);
    const jlong tick = Make("PLXTickStyle");
    V("PLXTickStyle_m_fEnd_set", {tick, nullptr, 33.0f});
    V("PLXAxisDescriptor_m_MinorTickStyle_set", {d, nullptr, tick, nullptr});
    // Changed after the copy: the descriptor must keep 33 and not follow to 44.
    V("PLXTickStyle_m_fEnd_set", {tick, nullptr, 44.0f});
    EXPECT_EQ(native.m_MinorTickStyle.m_fEnd, 33.0f);
    const jlong text = Make("PLXTextStyle");
    jstring font = Env()->NewStringUTF("dejavu");
    V("PLXTextStyle_m_strFont_set", {text, nullptr, font});
    V("PLXTextStyle_m_fDpiScaling_set", {text, nullptr, 2.5f});
    // -16777216 is the signed form of 0xFF000000, the value the unsigned C++ field is compared
    // with below.
    V("PLXTextStyle_m_uiARGBColor_set", {text, nullptr, jint(-16777216)});
    V("PLXTextStyle_setAlignment", {text, nullptr, jint(3)});
    // The accessor pair and the field natives share one value: the 3 stored by setAlignment is
    // read from the field, then the 2 stored in the field is read by getAlignment.
    EXPECT_EQ(I("PLXTextStyle_m_alignement_get", {text, nullptr}), 3);
    V("PLXTextStyle_m_alignement_set", {text, nullptr, jint(2)});
    EXPECT_EQ(I("PLXTextStyle_getAlignment", {text, nullptr}), 2);
    V("PLXAxisDescriptor_setTextStyle", {d, nullptr, text, nullptr});
    // The size changes only after the copy, so the descriptor's style must still read 6.
    V("PLXTextStyle_m_fSize_set", {text, nullptr, 99.0f});
    EXPECT_EQ(native.m_TextStyle.m_strFont, "dejavu");
    EXPECT_EQ(native.m_TextStyle.m_fDpiScaling, 2.5f);
    EXPECT_EQ(native.m_TextStyle.m_uiARGBColor, 0xFF000000u);
    EXPECT_EQ(native.m_TextStyle.m_alignement, 2);
    EXPECT_EQ(native.m_TextStyle.m_fSize, 6.0f);

    // A cube descriptor lends its axis descriptors; setXAxisDesc copies one
    // whole, deep.
    const jlong c = Make("PLXAxisCubeDescriptor");
    V("PLXAxisDescriptor_m_fRangeSize_set", {Field("PLXAxisCubeDescriptor", "m_yAxisDesc", c), nullptr, 77.0f});
    const PLXAxisCubeDescriptor& cube = *mvrbind::FromHandle<PLXAxisCubeDescriptor>(c);
    EXPECT_EQ(cube.m_yAxisDesc.m_fRangeSize, 77.0f);
    V("PLXAxisCubeDescriptor_setXAxisDesc", {c, nullptr, d, nullptr});
    // The cube's x axis was copied when d had majors 1, 2 and a range of 250. Adding 9 and setting
    // the range to 1 must not reach it, which also shows that the vector inside was copied and not
    // shared.
    V("Vectorf_add", {Field("PLXAxisDescriptor", "m_afMajors", d), nullptr, 9.0f});
    V("PLXAxisDescriptor_m_fRangeSize_set", {d, nullptr, 1.0f});
    EXPECT_EQ(cube.m_xAxisDesc.m_afMajors, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(cube.m_xAxisDesc.m_TextStyle.m_strFont, "dejavu");
    EXPECT_EQ(cube.m_xAxisDesc.m_fRangeSize, 250.0f);
    // A second copy from the same source, taken later: z gets 1, 2, 9 while x still holds 1, 2.
    V("PLXAxisCubeDescriptor_m_zAxisDesc_set", {c, nullptr, d, nullptr});
    EXPECT_EQ(cube.m_zAxisDesc.m_afMajors, (std::vector<float>{1.0f, 2.0f, 9.0f}));
}

// Sends each string to the C++ field and back, then through two record copies and a vector of
// labels. The steps after the loop rely on d still holding the last and longest case.
TEST_F(AxisNatives, WideStringsOfAnyLengthRoundTrip) {
    const jlong d = Make("PLXAxisDescriptor");
    const PLXAxisDescriptor& native = *mvrbind::FromHandle<PLXAxisDescriptor>(d);
    const std::u16string cases[] = {
        u"Temperature (\u00B0C)",
        u"",
        u"clef \U0001D11E here",   // a surrogate pair: two wide characters
        std::u16string(100000, u'\u20AC') + u"end",
    };
    for (const std::u16string& s : cases) {
        V("PLXAxisDescriptor_m_strTitle_set", {d, nullptr, Wide(s)});
        // The field holds one wide character for each UTF-16 unit, also where wchar_t is wider.
        // The clef string has 5 + 2 + 5 = 12 units and must give 12 wide characters, so a pair is
        // not joined into one.
        EXPECT_EQ(native.m_strTitle.size(), s.size());
        EXPECT_EQ(Units(O<jstring>("PLXAxisDescriptor_m_strTitle_get", {d, nullptr})), s);
    }
    // The longest title has 100003 units, and its final letter shows that the tail was not cut
    // off.
    EXPECT_EQ(native.m_strTitle.back(), L'd');
    // Through a cube's copy and a label vector, unchanged too.
    const jlong c = Make("PLXAxisCubeDescriptor");
    V("PLXAxisCubeDescriptor_setYAxisDesc", {c, nullptr, d, nullptr});
    const jlong cube = Make("PLXAxisCubeEntity");
    // The title has now been copied twice, from d into c and from c into the cube. It is read back
    // below from the cube's own descriptor.
    V("PLXAxisCubeEntity_setDescriptor", {cube, nullptr, c, nullptr});
    const jlong own = J("PLXAxisCubeEntity_getDescriptor", {cube, nullptr});
    EXPECT_EQ(Units(O<jstring>("PLXAxisDescriptor_m_strTitle_get",
                               {Field("PLXAxisCubeDescriptor", "m_yAxisDesc", own), nullptr})),
              cases[3]);
    const jlong labels = Field("PLXAxisDescriptor", "m_astrMajorLabels", Field("PLXAxisCubeDescriptor", "m_yAxisDesc", own));
    V("Vectorwstr_add", {labels, nullptr, Wide(cases[2])});
    EXPECT_EQ(Units(O<jstring>("Vectorwstr_get", {labels, nullptr, jint(0)})), cases[2]);

    // A null string is refused and the field keeps its value.
    V("PLXAxisDescriptor_m_strTitle_set", {d, nullptr, nullptr});
    // Raised also clears the exception. This has to happen before the next native, because Call
    // reports a failure when one is still pending.
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null std::wstring");
    EXPECT_EQ(native.m_strTitle.size(), cases[3].size());
    // The narrow string is refused with a message of its own, "null string" and not "null
    // std::wstring".
    const jlong t = Field("PLXAxisDescriptor", "m_TextStyle", d);
    V("PLXTextStyle_m_strFont_set", {t, nullptr, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null string");
    EXPECT_EQ(native.m_TextStyle.m_strFont, "arial");
    // With an owner address of 0 the setters store nothing.
    V("PLXAxisDescriptor_m_strTitle_set", {jlong(0), nullptr, Wide(u"x")});
    EXPECT_EQ(Raised(), "");
}

// Table of natives given address 0 where they need an object. Each must throw a
// NullPointerException naming the C++ type, and the process must survive the call.
TEST_F(AxisNatives, NullArgumentsAreRefusedBeforeAnythingChanges) {
    const jlong d = Make("PLXAxisDescriptor");
    const jlong c = Make("PLXAxisCubeDescriptor");
    const jlong cube = Make("PLXAxisCubeEntity");
    const jlong calc = Make("PLXAxisPlaneCalculator");
    // The expected text leaves out the exception class, which is the same for each row and is
    // added in the loop.
    struct Case {
        const char* pNative;
        std::vector<Arg> args;
        const char* pExpected;
    };
    // The zeros are written as jlong(0) because Arg takes its kind from the C++ type: a plain 0
    // would become a jint and Call would reject the row before reaching Java. The nullptr entries
    // fill the proxy parameters.
    const Case cases[] = {
        {"PLXAxisCubeDescriptor_setXAxisDesc", {c, nullptr, jlong(0), nullptr}, "PLXAxisDescriptor & reference is null"},
        {"PLXAxisCubeDescriptor_setYAxisDesc", {c, nullptr, jlong(0), nullptr}, "PLXAxisDescriptor & reference is null"},
        {"PLXAxisCubeDescriptor_setZAxisDesc", {c, nullptr, jlong(0), nullptr}, "PLXAxisDescriptor & reference is null"},
        {"PLXAxisDescriptor_setMajors", {d, nullptr, jlong(0), nullptr}, "vector< float > & reference is null"},
        {"PLXAxisDescriptor_setMinors", {d, nullptr, jlong(0), nullptr}, "vector< float > & reference is null"},
        {"PLXAxisDescriptor_setMajorLabels", {d, nullptr, jlong(0), nullptr},
         "vector< std::wstring > & reference is null"},
        {"PLXAxisDescriptor_setTextStyle", {d, nullptr, jlong(0), nullptr}, "PLXTextStyle & reference is null"},
        {"PLXAxisCubeEntity_setDescriptor", {cube, nullptr, jlong(0), nullptr},
         "PLXAxisCubeDescriptor const & reference is null"},
        {"PLXAxisCubeEntity_transformCoordinateToWorld", {cube, nullptr, jlong(0), nullptr},
         "MVRVector3 const & reference is null"},
        {"PLXAxisPlaneCalculator_applyTransformPositiveXY", {calc, nullptr, jlong(0), nullptr},
         "MVRMatrix4 & reference is null"},
        {"PLXAxisPlaneCalculator_applyTransformNegativeXZ", {calc, nullptr, jlong(0), nullptr},
         "MVRMatrix4 & reference is null"},
        {"PLXAxisPlaneCalculator_updateWorldClipPlanes", {calc, nullptr, jlong(0), jlong(0)},
         "bool (&)[6] reference is null"},
        {"new_PLXAxisPlaneEntity", {jlong(0), jlong(0), nullptr, jlong(0)}, "Attempt to dereference null eAxisPlane"},
    };
    for (const Case& k : cases) {
        // Called as void because only the exception matters here. The constructor's result of 0 is
        // checked separately below.
        Call<void>(k.pNative, k.args);
        EXPECT_EQ(Raised(), std::string("java.lang.NullPointerException: ") + k.pExpected) << k.pNative;
    }
    // The arguments are looked at in order: the second one of a call whose
    // first is given.
    bool flags[6] = {true, true, true, true, true, true};
    // The handle is the address of the whole array, which the native takes as bool (&)[6]. With
    // the flags given, the complaint must move on to the planes.
    V("PLXAxisPlaneCalculator_updateWorldClipPlanes", {calc, nullptr, mvrbind::ToHandle(&flags), jlong(0)});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: MVRPlane (&)[6] reference is null");
    eAxisPlane plane = PLX_AXIS_PLANE_ZY;
    // Supplies one more argument at a time: first the plane alone, so the descriptor is reported,
    // then plane and descriptor, so the calculator is. Nothing is made, so there is nothing to
    // delete.
    EXPECT_EQ(J("new_PLXAxisPlaneEntity", {mvrbind::ToHandle(&plane), jlong(0), nullptr, jlong(0)}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: PLXAxisCubeDescriptor const & reference is null");
    EXPECT_EQ(J("new_PLXAxisPlaneEntity", {mvrbind::ToHandle(&plane), c, nullptr, jlong(0)}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: PLXAxisPlaneTextCalculator & reference is null");
    // Nothing changed.
    const PLXAxisCubeDescriptor& native = *mvrbind::FromHandle<PLXAxisCubeDescriptor>(c);
    // c was the target of the three refused axis setters, and its x axis still has the default
    // title.
    EXPECT_EQ(native.m_xAxisDesc.m_strTitle, L"unnamed axis");
}

// An index outside the range must raise IndexOutOfBoundsException and leave the cube as it was.
// Valid walls are 0 to 5.
TEST_F(AxisNatives, WallsAndPlanesOutsideTheirRangeAreRefused) {
    const jlong cube = Make("PLXAxisCubeEntity");
    PLXAxisCubeEntity& native = *mvrbind::FromHandle<PLXAxisCubeEntity>(cube);
    EXPECT_EQ(I("PLXAxisCubeEntity_getKind", {cube, nullptr}), 0);
    EXPECT_EQ(F("PLXAxisCubeEntity_getSizeX", {cube, nullptr}), 0.0f);
    // The values just below and just above the range, and one far beyond it.
    for (jint wall : {-1, 6, 1 << 30}) {
        // A refused query also answers false, so only the exception tells it apart from a hidden
        // wall.
        EXPECT_FALSE(Z("PLXAxisCubeEntity_isWallVisible", {cube, nullptr, wall}));
        EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: axis cube wall out of range") << wall;
        V("PLXAxisCubeEntity_setWallVisible", {cube, nullptr, wall, false});
        EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: axis cube wall out of range") << wall;
    }
    // The refused calls all asked for false, so one that had been stored would show up here.
    for (bool b : native.m_abVisible) EXPECT_TRUE(b);
    // Inside the range: the explicit flag is stored, the facing flag read.
    V("PLXAxisCubeEntity_setWallVisible", {cube, nullptr, jint(2), false});
    EXPECT_FALSE(native.m_abVisible[2]);
    EXPECT_FALSE(Z("PLXAxisCubeEntity_isWallVisible", {cube, nullptr, jint(2)}));
    // The facing flag is set in the C++ object directly, so the query can be tested without an
    // update of the cube.
    native.m_abFacing[5] = true;
    EXPECT_TRUE(Z("PLXAxisCubeEntity_isWallVisible", {cube, nullptr, jint(5)}));
    V("PLXAxisCubeEntity_setManualWallsVisibilityEnabled", {cube, nullptr, true});
    EXPECT_EQ(Raised(), "");

    const jlong c = Make("PLXAxisCubeDescriptor");
    // The native reads the plane through the address of this variable, so the value is checked
    // there and not by the Java type.
    for (int value : {-1, 3}) {
        eAxisPlane plane = static_cast<eAxisPlane>(value);
        EXPECT_EQ(J("new_PLXAxisPlaneEntity", {mvrbind::ToHandle(&plane), c, nullptr, mvrbind::ToHandle(&native.m_Calculator)}),
                  0);
        EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: axis plane out of range") << value;
    }
    // The refused constructor must not leave a borrow behind. A count stuck at 1 would keep the
    // descriptor alive after its delete, with no plane left to release it.
    EXPECT_EQ(mvrbind::AxisCubeDescriptorBorrowers(mvrbind::FromHandle<PLXAxisCubeDescriptor>(c)), 0);
}

// Follows one descriptor into the cube by copy, then works on the cube's own through its lent
// address. The values stored on the way, 5 as x major and 7 as z title offset, are expected again
// in the log output at the end.
TEST_F(AxisNatives, CubeCopiesItsDescriptorAndLendsItsOwn) {
    const jlong c = Make("PLXAxisCubeDescriptor");
    const jlong cube = Make("PLXAxisCubeEntity");
    PLXAxisCubeEntity& native = *mvrbind::FromHandle<PLXAxisCubeEntity>(cube);
    // This value and the two that follow differ from the defaults (true, 0, no majors), so a copy
    // that skipped one of them would be noticed.
    V("PLXAxisCubeDescriptor_m_bIsAxisCubeVisible_set", {c, nullptr, false});
    V("PLXAxisCubeDescriptor_m_eXyPlaneDrawLabelsMode_set", {c, nullptr, jint(3)});
    V("Vectorf_add", {Field("PLXAxisDescriptor", "m_afMajors", Field("PLXAxisCubeDescriptor", "m_xAxisDesc", c)), nullptr,
                      5.0f});
    V("PLXAxisCubeEntity_setDescriptor", {cube, nullptr, c, nullptr});
    // Later changes to Java's descriptor do not reach the cube, even its deletion.
    V("PLXAxisCubeDescriptor_m_eXyPlaneDrawLabelsMode_set", {c, nullptr, jint(1)});
    EXPECT_FALSE(native.m_Descriptor.m_bIsAxisCubeVisible);
    EXPECT_EQ(native.m_Descriptor.m_eXyPlaneDrawLabelsMode, 3);
    EXPECT_EQ(native.m_Descriptor.m_xAxisDesc.m_afMajors, std::vector<float>{5.0f});
    const jlong own = J("PLXAxisCubeEntity_getDescriptor", {cube, nullptr});
    // The handle must be the address of the member itself, which is why the write to the z axis
    // below shows in the cube.
    EXPECT_EQ(own, mvrbind::ToHandle(&native.m_Descriptor));
    EXPECT_EQ(J("PLXAxisCubeEntity_getDescriptorPtr", {cube, nullptr}), own);
    V("PLXAxisDescriptor_m_fTitleOffset_set", {Field("PLXAxisCubeDescriptor", "m_zAxisDesc", own), nullptr, 7.0f});
    EXPECT_EQ(native.m_Descriptor.m_zAxisDesc.m_fTitleOffset, 7.0f);
    // The planes are the cube's, lent; the upcast keeps the address.
    EXPECT_EQ(J("PLXAxisCubeEntity_getPlaneXYEntity", {cube, nullptr}), mvrbind::ToHandle(native.GetPlaneXYEntity()));
    EXPECT_EQ(J("PLXAxisCubeEntity_getPlaneZYEntity", {cube, nullptr}), mvrbind::ToHandle(native.GetPlaneZYEntity()));
    EXPECT_EQ(J("PLXAxisCubeEntity_getPlaneXZEntity", {cube, nullptr}), mvrbind::ToHandle(native.GetPlaneXZEntity()));
    // No engine runs here: the update (it makes the axes' fonts) is refused
    // and changes nothing; AxisCubeUnderTheEngine updates under one.
    V("PLXAxisCubeEntity_update", {cube, nullptr, 0.033f});
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: the engine is not running");
    // Still the size from before the call, so the refusal came before any of the update's work.
    EXPECT_EQ(F("PLXAxisCubeEntity_getSizeX", {cube, nullptr}), 0.0f);
    // A point through the entity's world matrix, as a new vector Java owns.
    native.m_Transform = MVRMatrix4::Identity;
    // Row 4 holds the translation, so the x of 1 becomes 1 + 10 = 11.
    native.m_Transform._41 = 10.0f;
    MVRVector3 point(1.0f, 2.0f, 3.0f);
    const jlong moved = J("PLXAxisCubeEntity_transformCoordinateToWorld", {cube, nullptr, mvrbind::ToHandle(&point), nullptr});
    ASSERT_NE(moved, 0);
    EXPECT_EQ(mvrbind::FromHandle<MVRVector3>(moved)->x, 11.0f);
    // This vector was not made through Make, so TearDown does not know of it and the test has to
    // delete it.
    V("delete_MVRVector3", {moved});

    mvrtest::LogCapture log;
    V("PLXAxisCubeEntity_debugDescriptor", {cube, nullptr});
    const std::vector<std::string> lines = log.Lines();
    // An exact count, and an ASSERT because fixed indexes up to 13 are read next. The last two
    // lines are the number of x majors and the single value.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "x axis title = unnamed axis");
    EXPECT_EQ(lines[5], "z offset = 7.000000");
    EXPECT_EQ(lines[12], "X MAJORS = 1");
    EXPECT_EQ(lines[13], "major = 5.000000");

    // Titles beyond ASCII are written as UTF-8, a surrogate pair as one
    // character, a lone surrogate as U+FFFD.
    V("PLXAxisDescriptor_m_strTitle_set", {Field("PLXAxisCubeDescriptor", "m_xAxisDesc", own), nullptr,
                                           Wide(u"Temperature (\u00B0C)")});
    V("PLXAxisDescriptor_m_strTitle_set", {Field("PLXAxisCubeDescriptor", "m_yAxisDesc", own), nullptr,
                                           Wide(u"clef \U0001D11E")});
    // 0xD800 opens a surrogate pair, but the b that follows cannot close it, so the unit stands
    // alone.
    V("PLXAxisDescriptor_m_strTitle_set", {Field("PLXAxisCubeDescriptor", "m_zAxisDesc", own), nullptr,
                                           Wide(std::u16string(u"a") + char16_t(0xD800) + u"b")});
    // Started after the titles were set, so the first line it is asked for is the x title of the
    // second dump.
    mvrtest::LogCapture wide;
    V("PLXAxisCubeEntity_debugDescriptor", {cube, nullptr});
    const std::vector<std::string> titles = wide.Lines();
    ASSERT_GE(titles.size(), 3u);
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the C would become part of \xB0. The z title is split before its b for the same
    // reason.
    EXPECT_EQ(titles[0], "x axis title = Temperature (\xC2\xB0" "C)");
    EXPECT_EQ(titles[1], "y axis title = clef \xF0\x9D\x84\x9E");
    EXPECT_EQ(titles[2], "z axis title = a\xEF\xBF\xBD" "b");
}

// Uses three different extents, so an accessor that returned the wrong one would mostly show. The
// matrices and clip planes are then checked against halves or full lengths of those extents.
TEST_F(AxisNatives, PlaneCalculatorGeometry) {
    const jlong calc = Make("PLXAxisPlaneCalculator");
    EXPECT_EQ(F("PLXAxisPlaneCalculator_getWidthXY", {calc, nullptr}), 0.0f);
    V("PLXAxisPlaneCalculator_setSize", {calc, nullptr, 300.0f, 200.0f, 100.0f});
    // A plane's width and height follow the two axes in its name: XY is 300 by 200, ZY is 100 by
    // 200 and XZ is 300 by 100.
    const std::pair<const char*, float> sizes[] = {
        {"getWidthXY", 300}, {"getWidthZY", 100},  {"getWidthXZ", 300}, {"getHeightXY", 200}, {"getHeightZY", 200},
        {"getHeightXZ", 100}, {"getDepthXY", 100}, {"getDepthZY", 100}, {"getDepthXZ", 0}};
    for (const auto& [name, value] : sizes)
        EXPECT_EQ(F((std::string("PLXAxisPlaneCalculator_") + name).c_str(), {calc, nullptr}), value) << name;
    // Starts from zero so that the 1 expected in _11 shows that the native writes the whole matrix
    // and not just its translation.
    MVRMatrix4 m = MVRMatrix4::Zero;
    V("PLXAxisPlaneCalculator_applyTransformPositiveXY", {calc, nullptr, mvrbind::ToHandle(&m), nullptr});
    EXPECT_EQ(m._41, 0.0f);
    // Half the height, 200 / 2, and in the next line half the depth, 100 / 2.
    EXPECT_EQ(m._42, 100.0f);
    EXPECT_EQ(m._43, 50.0f);
    EXPECT_EQ(m._11, 1.0f);
    V("PLXAxisPlaneCalculator_applyTransformNegativeZY", {calc, nullptr, mvrbind::ToHandle(&m), nullptr});
    // Half the width, 300 / 2. The matrix still held the earlier result, and _42 reads 100 again
    // and not 200, so the translation is replaced and not added up.
    EXPECT_EQ(m._41, 150.0f);
    EXPECT_EQ(m._42, 100.0f);
    // The read-only identity is not written.
    V("PLXAxisPlaneCalculator_applyTransformPositiveXZ",
      {calc, nullptr, mvrbind::ToHandle(&MVRMatrix4::Identity), nullptr});
    // Only the class name at the start is compared, and the message is left open. Raised clears
    // the exception for the calls that follow.
    EXPECT_EQ(Raised().rfind("java.lang.IllegalArgumentException", 0), 0u);
    EXPECT_EQ(MVRMatrix4::Identity._42, 0.0f);

    bool flags[6] = {};
    MVRPlane planes[6];
    // Filled with 9 so that the zeros expected below must have been written by the native: with a
    // flag off, its plane is zeroed, not skipped.
    for (MVRPlane& p : planes) p = MVRPlane(9, 9, 9, 9);
    V("PLXAxisPlaneCalculator_updateWorldClipPlanes", {calc, nullptr, mvrbind::ToHandle(&flags), mvrbind::ToHandle(&planes)});
    for (const MVRPlane& p : planes) {
        EXPECT_EQ(p.n.x, 0.0f);
        EXPECT_EQ(p.n.y, 0.0f);
        EXPECT_EQ(p.n.z, 0.0f);
        EXPECT_EQ(p.d, 0.0f);
    }
    // Read as n·p + d = 0, plane 2 lies at y = 200, the full height, and plane 5 at z = -50, half
    // the depth. Plane 4 stays zero because its flag is off.
    flags[2] = flags[5] = true;
    V("PLXAxisPlaneCalculator_updateWorldClipPlanes", {calc, nullptr, mvrbind::ToHandle(&flags), mvrbind::ToHandle(&planes)});
    EXPECT_EQ(planes[2].n.y, -1.0f);
    EXPECT_EQ(planes[2].d, 200.0f);
    EXPECT_EQ(planes[5].n.z, 1.0f);
    EXPECT_EQ(planes[5].d, 50.0f);
    EXPECT_EQ(planes[4].d, 0.0f);
}

// Records Java only borrows are not Java's to delete; a cube descriptor a
// plane made from Java borrows lives until that plane goes.
TEST_F(AxisNatives, DeletionOfBorrowedRecordsIsRefused) {
    // Made with J and not with Make, because this test deletes its objects itself and in a chosen
    // order.
    const jlong c = J("new_PLXAxisCubeDescriptor");
    const jlong x = Field("PLXAxisCubeDescriptor", "m_xAxisDesc", c);
    {
        // Each block has its own capture, so the counts of one step do not include messages of
        // another.
        mvrtest::LogCapture log;
        V("delete_PLXAxisDescriptor", {x});
        V("delete_PLXTextStyle", {Field("PLXAxisDescriptor", "m_TextStyle", x)});
        V("delete_PLXTickStyle", {Field("PLXAxisDescriptor", "m_MinorLineStyle", x)});
        // A refused delete is logged and raises no Java exception, so the log is the only place to
        // see it.
        EXPECT_EQ(CountContaining(log, "was not made by its new_ native"), 3u);
    }
    // Writing and reading after the refused deletes shows that the record is still alive, most
    // clearly in the sanitizer build.
    V("PLXAxisDescriptor_m_fRangeSize_set", {x, nullptr, 12.0f});
    EXPECT_EQ(F("PLXAxisDescriptor_m_fRangeSize_get", {x, nullptr}), 12.0f);
    // A record Java owns is deleted only by its own class's delete native.
    const jlong style = J("new_PLXTickStyle");
    {
        mvrtest::LogCapture log;
        V("delete_PLXTextStyle", {style});
        EXPECT_EQ(CountContaining(log, "delete_PLXTextStyle: the object at that address was not made"), 1u);
    }
    V("PLXTickStyle_m_fEnd_set", {style, nullptr, 3.0f});
    EXPECT_EQ(F("PLXTickStyle_m_fEnd_get", {style, nullptr}), 3.0f);
    V("delete_PLXTickStyle", {style});

    const jlong cube = J("new_PLXAxisCubeEntity");
    {
        mvrtest::LogCapture log;
        // The descriptor is a member of the cube, so its address was never handed out by
        // new_PLXAxisCubeDescriptor.
        V("delete_PLXAxisCubeDescriptor", {J("PLXAxisCubeEntity_getDescriptor", {cube, nullptr})});
        EXPECT_TRUE(log.Contains("delete_PLXAxisCubeDescriptor: the object at that address was not made"));
    }
    EXPECT_EQ(F("PLXAxisCubeEntity_getSizeX", {cube, nullptr}), 0.0f);

    // A plane made from Java on Java's descriptor: deleting the descriptor
    // first keeps it for the plane, which still reads it.
    PLXAxisCubeEntity& native = *mvrbind::FromHandle<PLXAxisCubeEntity>(cube);
    eAxisPlane plane = PLX_AXIS_PLANE_XZ;
    // The plane borrows c and is given the calculator inside the cube, so it has to be deleted
    // before the cube.
    const jlong p = J("new_PLXAxisPlaneEntity", {mvrbind::ToHandle(&plane), c, nullptr, mvrbind::ToHandle(&native.m_Calculator)});
    ASSERT_NE(p, 0);
    EXPECT_EQ(J("PLXAxisPlaneEntity_SWIGUpcast", {p}), p);
    // Kept for the borrower count, which is asked for by address even after Java has deleted the
    // handle.
    const PLXAxisCubeDescriptor* pDescriptor = mvrbind::FromHandle<PLXAxisCubeDescriptor>(c);
    EXPECT_EQ(mvrbind::AxisCubeDescriptorBorrowers(pDescriptor), 1);
    V("delete_PLXAxisCubeDescriptor", {c});
    // Java's delete gave up Java's ownership only. The plane's borrow still counts, so the object
    // must not be freed yet.
    EXPECT_EQ(mvrbind::AxisCubeDescriptorBorrowers(pDescriptor), 1);
    // The plane reads the descriptor it borrows (no engine runs here, so the
    // visibility update is refused before it reads anything).
    EXPECT_TRUE(mvrbind::FromHandle<PLXAxisPlaneEntity>(p)->m_pCubeDescriptor->m_bIsAxisCubeVisible);
    V("PLXAxisPlaneEntity_updateVisibility", {p, nullptr, jlong(0), nullptr, jlong(0)});
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: the engine is not running");
    V("PLXAxisPlaneEntity_destroyMeshes", {p, nullptr});
    // A second delete of the same descriptor is refused, not a double free.
    {
        mvrtest::LogCapture log;
        // The object still exists at this point, but it is no longer Java's, so a second delete
        // must not take the plane's borrow away.
        V("delete_PLXAxisCubeDescriptor", {c});
        EXPECT_EQ(CountContaining(log, "not deleted"), 1u);
    }
    // A cube's own plane is the cube's to delete.
    {
        mvrtest::LogCapture log;
        V("delete_PLXAxisPlaneEntity", {J("PLXAxisCubeEntity_getPlaneXZEntity", {cube, nullptr})});
        EXPECT_EQ(CountContaining(log, "delete_PLXAxisPlaneEntity: the object at that address was not made by its "
                                       "new_ native"),
                  1u);
    }
    V("delete_PLXAxisPlaneEntity", {p});   // frees the descriptor too (LeakSanitizer watches)
    // pDescriptor dangles from here on: its address may still be looked up, but it must not be
    // read through.
    EXPECT_EQ(mvrbind::AxisCubeDescriptorBorrowers(pDescriptor), 0);
    V("delete_PLXAxisCubeEntity", {cube});
    // Deleting address 0 does nothing. An exception from either call would be found by the
    // fixture's TearDown.
    V("delete_PLXAxisPlaneEntity", {jlong(0)});
    V("delete_PLXAxisCubeDescriptor", {jlong(0)});
}

// The cube's update and the planes' visibility update need the running
// engine. A world may update its entities while none runs (before the first
// init): the cube takes its size then, and makes its fonts only once the
// engine's files are there to give them their face.
class AxisCubeUnderTheEngine : public JavaTestOn<charttest::ChartEngineTest> {
protected:
    // A 64 by 64 target. Start and Stop come from the base fixture, so the test itself decides
    // when the engine runs.
    AxisCubeUnderTheEngine() : JavaTestOn(64, 64) {}
};

// Runs through the states in order: no engine, engine running, engine shut down. The order
// matters, since the first world update must come before Start and the last deletes after Stop.
TEST_F(AxisCubeUnderTheEngine, UpdatesRunUnderTheEngineAndFontsGetTheirFace) {
    const jlong world = J("new_PLXSceneWorld");
    V("PLXSceneWorld_init", {world, nullptr});
    const jlong cube = J("new_PLXAxisCubeEntity");
    // addEntity takes the base class, so the handle goes through the upcast first.
    V("PLXSceneWorld_addEntity", {world, nullptr, J("PLXAxisCubeEntity_SWIGUpcast", {cube}), nullptr});
    PLXAxisCubeEntity& native = *mvrbind::FromHandle<PLXAxisCubeEntity>(cube);
    V("PLXSceneWorld_update", {world, nullptr, 0.033f});
    EXPECT_EQ(TakeException(), "");
    // The size was 0 before any update, and 250 is the default range of the x axis.
    EXPECT_EQ(F("PLXAxisCubeEntity_getSizeX", {cube, nullptr}), 250.0f) << "the world updated the cube";

    ASSERT_NE(Start(), nullptr);
    V("PLXAxisCubeEntity_update", {cube, nullptr, 0.033f});
    EXPECT_EQ(TakeException(), "");
    // An ASSERT, because the font is used on the next line.
    ASSERT_NE(native.m_pFontX, nullptr);
    EXPECT_GT(native.m_pFontX->GetTextWidth("250"), 0.0f) << "a font with its face";

    // Not visible: update changes nothing.
    const jlong c = J("new_PLXAxisCubeDescriptor");
    V("PLXAxisCubeDescriptor_m_bIsAxisCubeVisible_set", {c, nullptr, false});
    // The range of 300 is there to be ignored: a hidden cube that updated all the same would
    // report 300 below and not 250.
    V("PLXAxisDescriptor_m_fRangeSize_set", {J("PLXAxisCubeDescriptor_m_xAxisDesc_get", {c, nullptr}), nullptr, 300.0f});
    V("PLXAxisCubeEntity_setDescriptor", {cube, nullptr, c, nullptr});
    V("PLXAxisCubeEntity_update", {cube, nullptr, 0.033f});
    EXPECT_EQ(TakeException(), "");
    EXPECT_EQ(F("PLXAxisCubeEntity_getSizeX", {cube, nullptr}), 250.0f);

    // A plane made on Java's descriptor reads it after Java deleted it.
    V("PLXAxisCubeDescriptor_m_bIsAxisCubeVisible_set", {c, nullptr, true});
    eAxisPlane plane = PLX_AXIS_PLANE_XZ;
    const jlong p = J("new_PLXAxisPlaneEntity", {mvrbind::ToHandle(&plane), c, nullptr, mvrbind::ToHandle(&native.m_Calculator)});
    ASSERT_NE(p, 0);
    // The plane's borrow keeps the descriptor alive, so the visibility update that follows still
    // reads valid memory.
    V("delete_PLXAxisCubeDescriptor", {c});
    V("PLXAxisPlaneEntity_updateVisibility", {p, nullptr, jlong(0), nullptr, jlong(0)});
    EXPECT_EQ(TakeException(), "");
    // The text is shown because the borrowed descriptor says visible, which is the value set just
    // before the plane was made.
    EXPECT_TRUE(mvrbind::FromHandle<PLXAxisPlaneEntity>(p)->m_pPositiveText->IsVisible());
    V("delete_PLXAxisPlaneEntity", {p});

    // Deletion after the shut-down.
    Stop();
    // The cube goes before the world it was added to. Neither delete may need the engine, which
    // has already stopped.
    V("delete_PLXAxisCubeEntity", {cube});
    V("delete_PLXSceneWorld", {world});
    EXPECT_EQ(TakeException(), "");
}

}  // namespace
