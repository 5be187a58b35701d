// Colours: the four word packings (byte order, truncation, spill of components
// outside 0..1, the clamped form) and the float conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/MVRColor.h"

namespace {

TEST(MathColor, WordPackingsPutTheBytesInTheirOrder) {
    // (1, 0.5, 0): 0.5·255 = 127.5 truncates to 127 (0x7F).
    const MVRColor3 c3(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(c3.MakeWord(), 0xFFFF7F00u);  // alpha, red, green, blue
    EXPECT_EQ(c3.ToRGBA(), 0xFF007FFFu);    // alpha, blue, green, red

    // 0.25 → 63 (0x3F), 0.5 → 127 (0x7F), 0.75 → 191 (0xBF), 1 → 255.
    const MVRColor4 c4(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(c4.MakeWord(), 0xFF3F7FBFu);
    EXPECT_EQ(c4.MakeRGBAWord(), 0xFFBF7F3Fu);
    EXPECT_EQ(MVRColor4(0, 0, 0, 0.5f).MakeWord(), 0x7F000000u);
}

TEST(MathColor, OutOfRangeComponentsSpillUnlessClampedFirst) {
    // 2·255 = 510 = 0x1FE: its ninth bit lands in the alpha byte.
    EXPECT_EQ(MVRColor4(2.0f, 0, 0, 0).MakeWord(), 0x01FE0000u);
    // −1·255 = −255 = 0xFFFFFF01 shifted by 16.
    EXPECT_EQ(MVRColor4(-1.0f, 0, 0, 0).MakeWord(), 0xFF010000u);
    EXPECT_EQ(MVRColor3(0, 0, 2.0f).MakeWord(), 0xFF0001FEu);
    EXPECT_EQ(MVRColor4(2.0f, -1.0f, 0.5f, 1.5f).MakeWordSafe(), 0xFFFF007Fu);
}

TEST(MathColor, WordsToFloats) {
    // Top byte 128, next byte 255, two low bytes 0.
    const MVRColor4 w(0x80FF0000u);
    EXPECT_EQ(w.r, 1.0f);
    EXPECT_EQ(w.g, 0.0f);
    EXPECT_EQ(w.b, 0.0f);
    EXPECT_FLOAT_EQ(w.a, 128.0f / 255.0f);
    const MVRColor4 w2(0x11223344u);
    EXPECT_FLOAT_EQ(w2.r, 0x22 / 255.0f);
    EXPECT_FLOAT_EQ(w2.b, 0x44 / 255.0f);
    EXPECT_FLOAT_EQ(w2.a, 0x11 / 255.0f);

    // Red in the low byte; the top byte is ignored.
    MVRColor3 c;
    c.AssignRGBA(0x99112233u);
    EXPECT_FLOAT_EQ(c.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 0x22 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0x11 / 255.0f);
    c.AssignRGB(255, 51, 0);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    MVRColor4 c4;
    c4.AssignRGB(0, 0, 255, 51);
    EXPECT_EQ(c4.b, 1.0f);
    EXPECT_FLOAT_EQ(c4.a, 0.2f);
}

TEST(MathColor, SaturateClampsAndArithmeticFollowsEachTypesRule) {
    MVRColor3 c(1.5f, -0.5f, 0.3f);
    c.Saturate();
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.3f);
    MVRColor4 c4(-1, 2, 0.5f, 7);
    c4.Saturate();
    EXPECT_EQ(c4.r, 0.0f);
    EXPECT_EQ(c4.g, 1.0f);
    EXPECT_EQ(c4.a, 1.0f);

    // 5/3 and 5·(1/3) differ in the last bit; MVRColor3 multiplies by the
    // reciprocal, MVRColor4 divides.
    ASSERT_NE(5.0f / 3.0f, 5.0f * (1.0f / 3.0f));
    MVRColor3 d3(5, 5, 5);
    d3 /= 3.0f;
    EXPECT_EQ(d3.g, 5.0f * (1.0f / 3.0f));
    MVRColor4 d4(5, 5, 5, 5);
    d4 /= 3.0f;
    EXPECT_EQ(d4.a, 5.0f / 3.0f);

    MVRColor4 m;
    m.Modulate(MVRColor4(0.5f, 1, 2, 0.5f), MVRColor4(0.5f, 0.25f, 3, 0.5f));
    EXPECT_EQ(m.r, 0.25f);
    EXPECT_EQ(m.b, 6.0f);
    EXPECT_EQ(m.a, 0.25f);
    MVRColor3 v(0.1f, 0.2f, 0.3f);
    v += MVRVector3(1, 1, 1);
    v -= MVRColor3(0.1f, 0.2f, 0.3f);
    EXPECT_TRUE(v == MVRColor3(1, 1, 1));
    EXPECT_FALSE(MVRColor3(1, 1, 1) == MVRColor3(1, 1, 1.0011f));
}

TEST(MathColor, NamedConstants) {
    EXPECT_TRUE(MVRColor3::Magenta == MVRColor3(1, 0, 1));
    EXPECT_TRUE(MVRColor3::Gray == MVRColor3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(MVRColor4::Gray.a, 1.0f);
    EXPECT_EQ(MVRColor4::Gray.g, 0.5f);
    EXPECT_EQ(MVRColor4::Yellow.MakeWord(), 0xFFFFFF00u);
    EXPECT_EQ(MVRColor4::Black.MakeWord(), 0xFF000000u);
    EXPECT_EQ(MVRColor4(MVRColor3::Cyan).MakeWord(), 0xFF00FFFFu);
    EXPECT_EQ(MVRColor4(MVRColor3::Cyan, 0).MakeWord(), 0x0000FFFFu);
}

}  // namespace
