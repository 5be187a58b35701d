// Colour natives through the Java class: constructors, word packings, the
// nine constants of each type (read-only), equality, null references.

#include "BindingJava.h"

#include <cmath>

using namespace bindtest;

namespace {

// For the three-component rows below, a is filled with 0 and never passed on.
struct Rgba {
    float r, g, b, a;
};

Rgba Color4(jlong h) {
    return {F("MVRColor4_r_get", {h, nullptr}), F("MVRColor4_g_get", {h, nullptr}), F("MVRColor4_b_get", {h, nullptr}),
            F("MVRColor4_a_get", {h, nullptr})};
}

// The numeric suffix selects the C++ overload. Each handle returned is owned by the test and must
// go to the delete native of the same type.
jlong NewColor3(float r, float g, float b) { return J("new_MVRColor3__SWIG_1", {r, g, b}); }
jlong NewColor4(float r, float g, float b, float a) { return J("new_MVRColor4__SWIG_1", {r, g, b, a}); }

}  // namespace

class BindingColors : public JavaTest {};

TEST_F(BindingColors, WordPackingsByteByByte) {
    // Components are scaled by 255 and truncated: 0.5 becomes 127.5, then 0x7F. makeWord puts red
    // above green and blue, giving 0xFFFF7F00 for {1, 0.5, 0}, while toRGBA puts red in the lowest
    // byte, giving 0xFF007FFF. A colour without alpha gets 0xFF on top. makeWordSafe clamps first,
    // so 2, -1 and 0.5 become FF, 00 and 7F.
    const struct {
        const char* native;
        bool four;
        Rgba colour;
        jlong word;
    } cases[] = {
        {"MVRColor3_makeWord", false, {1, 0.5f, 0, 0}, 0xFFFF7F00LL},
        {"MVRColor3_toRGBA", false, {1, 0.5f, 0, 0}, 0xFF007FFFLL},
        {"MVRColor4_makeWord", true, {0, 0, 1, 0.5f}, 0x7F0000FFLL},
        {"MVRColor4_makeRGBAWord", true, {0, 0, 1, 0.5f}, 0x7FFF0000LL},
        {"MVRColor4_makeWordSafe", true, {2, -1, 0.5f, 1}, 0xFFFF007FLL},
    };
    for (const auto& c : cases) {
        const jlong h = c.four ? NewColor4(c.colour.r, c.colour.g, c.colour.b, c.colour.a)
                               : NewColor3(c.colour.r, c.colour.g, c.colour.b);
        EXPECT_EQ(J(c.native, {h, nullptr}), c.word) << c.native;  // a positive long: zero-extended
        V(c.four ? "delete_MVRColor4" : "delete_MVRColor3", {h});
    }
    // makeWord does not clamp: the components spill out of their bytes.
    const jlong h = NewColor4(2, -1, 0.5f, 1);
    // This is the colour of the makeWordSafe row. Unclamped, 2 scales to 510, or 0x1FE, which
    // needs nine bits and so reaches into the neighbouring byte.
    EXPECT_NE(J("MVRColor4_makeWord", {h, nullptr}), 0xFFFF007FLL);
    V("delete_MVRColor4", {h});
}

TEST_F(BindingColors, WordConstructorAndAssignRGBA) {
    // The bytes are alpha, red, green and blue: 0x80 is 128 / 255 = 0.50196, 0xFF is 1, 0x40 is 64
    // / 255 = 0.25098 and the last is 0.
    const jlong h = J("new_MVRColor4__SWIG_4", {jlong(0x80FF4000LL)});
    const Rgba c = Color4(h);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.g, 0.25098f, 1e-5f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_NEAR(c.a, 0.50196f, 1e-5f);
    EXPECT_EQ(J("MVRColor4_makeWord", {h, nullptr}), 0x80FF4000LL);
    // Every byte decodes and encodes back to itself; the word crosses as the
    // low 32 bits of the long.
    for (jlong v = 0; v < 256; ++v) {
        // Bit 40 lies outside the word and must be ignored: v = 1 passes 0x10001010101 and expects
        // 0x01010101. All 256 values are tried because packing truncates, so a quotient that
        // rounded slightly low would come back one too small.
        const jlong word = (jlong(1) << 40) | (v << 24) | (v << 16) | (v << 8) | v;
        const jlong hv = J("new_MVRColor4__SWIG_4", {word});
        ASSERT_EQ(J("MVRColor4_makeWord", {hv, nullptr}), word & 0xFFFFFFFFLL) << v;
        V("delete_MVRColor4", {hv});
    }
    V("delete_MVRColor4", {h});

    const jlong h3 = NewColor3(0, 0, 0);
    // Here red is the lowest byte, so 0x12345678 gives 0x78, 0x56 and 0x34. The top byte, 0x12,
    // has no component to go to in this type.
    V("MVRColor3_assignRGBA", {h3, nullptr, jlong(0x12345678LL)});
    EXPECT_FLOAT_EQ(F("MVRColor3_r_get", {h3, nullptr}), 0x78 / 255.0f);
    EXPECT_FLOAT_EQ(F("MVRColor3_g_get", {h3, nullptr}), 0x56 / 255.0f);
    EXPECT_FLOAT_EQ(F("MVRColor3_b_get", {h3, nullptr}), 0x34 / 255.0f);
    // Integer components are divided by 255 without clamping, so 510 is stored as 2.
    V("MVRColor3_assignRGB", {h3, nullptr, 255, 0, 510});
    EXPECT_EQ(Floats(O<jfloatArray>("MVRColor3_c_get", {h3, nullptr})), (std::vector<float>{1, 0, 2}));
    // assign stores values outside 0 to 1 as they are; saturate then brings 1.5 down to 1 and -0.5
    // up to 0, and leaves 0.25 alone.
    V("MVRColor3_assign", {h3, nullptr, 1.5f, -0.5f, 0.25f});
    V("MVRColor3_saturate", {h3, nullptr});
    EXPECT_EQ(Floats(O<jfloatArray>("MVRColor3_c_get", {h3, nullptr})), (std::vector<float>{1, 0, 0.25f}));
    V("delete_MVRColor3", {h3});
}

TEST_F(BindingColors, ConstructorFormsAndArithmeticReturnThis) {
    const jlong c3 = NewColor3(0.2f, 0.4f, 0.6f);
    // Without an alpha argument the new colour is opaque. Both copies are taken before c3 is
    // changed further down.
    const jlong a = J("new_MVRColor4__SWIG_3", {c3, nullptr});
    EXPECT_FLOAT_EQ(Color4(a).a, 1.0f);
    const jlong b = J("new_MVRColor4__SWIG_2", {c3, nullptr, 0.25f});
    EXPECT_FLOAT_EQ(Color4(b).a, 0.25f);
    EXPECT_FLOAT_EQ(Color4(b).g, 0.4f);
    // Operators return the object itself.
    EXPECT_EQ(J("MVRColor4_multiplyBy__SWIG_0", {a, nullptr, b, nullptr}), a);
    EXPECT_FLOAT_EQ(Color4(a).a, 0.25f);
    // Multiplication is per component and includes alpha: red is 0.2 * 0.2, and alpha above is 1 *
    // 0.25.
    EXPECT_FLOAT_EQ(Color4(a).r, 0.2f * 0.2f);
    EXPECT_EQ(J("MVRColor4_divideBy__SWIG_1", {a, nullptr, 4.0f}), a);
    // The scalar divides alpha too: 0.25 / 4 = 0.0625.
    EXPECT_FLOAT_EQ(Color4(a).a, 0.0625f);
    const jlong v3 = J("new_MVRVector3__SWIG_1", {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(J("MVRColor3_incrementBy__SWIG_1", {c3, nullptr, v3, nullptr}), c3);
    // The vector adds component by component without clamping: 0.6 + 3 = 3.6.
    EXPECT_FLOAT_EQ(F("MVRColor3_b_get", {c3, nullptr}), 3.6f);
    EXPECT_EQ(J("MVRColor3_decrementBy__SWIG_0", {c3, nullptr, c3, nullptr}), c3);  // aliasing itself
    EXPECT_EQ(Floats(O<jfloatArray>("MVRColor3_c_get", {c3, nullptr})), (std::vector<float>{0, 0, 0}));
    // The target is also both operands, so every component is squared in place: alpha goes from
    // 0.25 to 0.0625.
    V("MVRColor4_modulate", {b, nullptr, b, nullptr, b, nullptr});
    EXPECT_FLOAT_EQ(Color4(b).a, 0.0625f);
    for (jlong h : {a, b}) V("delete_MVRColor4", {h});
    V("delete_MVRColor3", {c3});
    V("delete_MVRVector3", {v3});
}

TEST_F(BindingColors, NineConstantsOfEachTypeAreReadOnly) {
    // The name builds both getter names and the end of the error text. Alpha is not listed because
    // it is 1 for all nine.
    const struct {
        const char* name;
        float r, g, b;
    } constants[] = {{"Black", 0, 0, 0},   {"Gray", 0.5f, 0.5f, 0.5f}, {"White", 1, 1, 1},
                     {"Red", 1, 0, 0},     {"Green", 0, 1, 0},         {"Blue", 0, 0, 1},
                     {"Magenta", 1, 0, 1}, {"Cyan", 0, 1, 1},          {"Yellow", 1, 1, 0}};
    for (const auto& c : constants) {
        const std::string n3 = std::string("MVRColor3_") + c.name + "_get";
        const std::string n4 = std::string("MVRColor4_") + c.name + "_get";
        const jlong h3 = J(n3.c_str());
        const jlong h4 = J(n4.c_str());
        ASSERT_NE(h3, 0);
        EXPECT_EQ(J(n3.c_str()), h3) << "a borrowed address, the same each time";
        EXPECT_EQ(Floats(O<jfloatArray>("MVRColor3_c_get", {h3, nullptr})), (std::vector<float>{c.r, c.g, c.b}));
        EXPECT_EQ(Floats(O<jfloatArray>("MVRColor4_c_get", {h4, nullptr})), (std::vector<float>{c.r, c.g, c.b, 1}));
        // Writes through the proxy of a constant raise and change nothing.
        V("MVRColor3_r_set", {h3, nullptr, 0.75f});
        // The message names the constant itself, so the guard must tell the nine addresses apart.
        EXPECT_EQ(Raised(), std::string("java.lang.IllegalArgumentException: Attempt to modify the read-only constant "
                                        "MVRColor3::") + c.name);
        // Saturating would not alter these values, which are already within 0 to 1. The call is
        // still refused, so the guard acts on the object and not on whether a value would change.
        V("MVRColor4_saturate", {h4, nullptr});
        EXPECT_NE(Raised(), "");
        jfloatArray values = FloatArray({9, 9, 9, 9});
        V("MVRColor4_c_set", {h4, nullptr, values});
        EXPECT_NE(Raised(), "");
        // A refused operator returns 0 in place of the object's own handle.
        EXPECT_EQ(J("MVRColor3_multiplyBy", {h3, nullptr, 2.0f}), 0);
        EXPECT_NE(Raised(), "");
        // Read back after the refused writes, since these objects are shared and a changed one
        // would affect later users.
        EXPECT_FLOAT_EQ(F("MVRColor3_r_get", {h3, nullptr}), c.r);
        EXPECT_EQ(Floats(O<jfloatArray>("MVRColor4_c_get", {h4, nullptr})), (std::vector<float>{c.r, c.g, c.b, 1}));
        // Reading a constant as an argument is fine.
        const jlong copy = J("new_MVRColor4__SWIG_3", {h3, nullptr});
        EXPECT_EQ(Raised(), "");
        // The copy belongs to the test and is freed. The constants are borrowed and must not be
        // deleted.
        V("delete_MVRColor4", {copy});
    }
}

TEST_F(BindingColors, EqualityIsStrictlyBelowOneThousandth) {
    const jlong black = J("MVRColor3_Black_get");
    // A difference of exactly 0.001 already counts as unequal, and -0.0009 shows that the
    // magnitude is compared. NaN is unequal because any ordered comparison with it is false.
    const struct {
        float r;
        bool equal;
    } cases[] = {{0.0005f, true}, {0.001f, false}, {-0.0009f, true}, {NAN, false}};
    for (const auto& c : cases) {
        const jlong h = NewColor3(c.r, 0, 0);
        EXPECT_EQ(Z("equalsNative__SWIG_0", {black, nullptr, h, nullptr}), c.equal) << c.r;
        V("delete_MVRColor3", {h});
    }
}

TEST_F(BindingColors, NullArgumentsRaiseTheirDeclaredTexts) {
    // This object has to remain (1, 1, 1) until the fixed-array checks below, which compare
    // against it.
    const jlong c = NewColor3(1, 1, 1);
    // The text depends on the role of the null handle: an argument bound to a C++ reference is
    // reported as a null reference of its const type, while a null receiver is reported as a
    // dereference. The exception class is added in the loop.
    const struct {
        const char* native;
        std::vector<Arg> args;
        const char* raised;
    } cases[] = {
        {"new_MVRColor4__SWIG_3", {jlong(0), nullptr}, "MVRColor3 const & reference is null"},
        {"MVRColor3_incrementBy__SWIG_1", {c, nullptr, jlong(0), nullptr}, "MVRVector3 const & reference is null"},
        {"equalsNative__SWIG_0", {c, nullptr, jlong(0), nullptr}, "MVRColor3 const & reference is null"},
        {"MVRColor4_modulate", {jlong(0), nullptr, c, nullptr, c, nullptr}, "Attempt to dereference null MVRColor4"},
        {"MVRColor3_makeWord", {jlong(0), nullptr}, "Attempt to dereference null MVRColor3"},
        {"MVRColor3_g_get", {jlong(0), nullptr}, "Attempt to dereference null MVRColor3"},
    };
    for (const auto& k : cases) {
        // After raising, a native must still return something, and that value is 0.
        EXPECT_EQ(J(k.native, k.args), 0) << k.native;
        EXPECT_EQ(Raised(), std::string("java.lang.NullPointerException: ") + k.raised) << k.native;
    }
    // Setters of object 0 store nothing and raise nothing.
    V("MVRColor3_r_set", {jlong(0), nullptr, 1.0f});
    jfloatArray three = FloatArray({1, 2, 3});
    V("MVRColor3_c_set", {jlong(0), nullptr, three});
    EXPECT_EQ(Raised(), "");
    // Fixed arrays: a wrong length and null raise and leave the member alone.
    jfloatArray two = FloatArray({5, 5});
    // Two elements for a three-component member must be refused as a whole; the read further down
    // shows that not even the first two were stored.
    V("MVRColor3_c_set", {c, nullptr, two});
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: incorrect array size");
    V("MVRColor3_c_set", {c, nullptr, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null array");
    EXPECT_EQ(Floats(O<jfloatArray>("MVRColor3_c_get", {c, nullptr})), (std::vector<float>{1, 1, 1}));
    V("MVRColor3_c_set", {c, nullptr, three});
    // The setter only reads its argument, so the Java array keeps its values.
    EXPECT_EQ(Floats(three), (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(F("MVRColor3_b_get", {c, nullptr}), 3.0f);
    V("delete_MVRColor3", {c});
    // Handle 0 is accepted here, in line with C++, where deleting a null pointer does nothing.
    V("delete_MVRColor3", {jlong(0)});
}
