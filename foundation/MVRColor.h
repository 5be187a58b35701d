#pragma once

// RGB and RGBA float colours (0 to 1 nominal, never clamped implicitly) and
// their 32-bit word packings.
//
// The packings truncate each component·255 toward zero and OR the bytes
// together without masking, so a component outside [0, 1] spills into the
// neighbouring bytes; only MVRColor4::MakeWordSafe clamps first.

#include <cstdint>

#include "foundation/MVRVector.h"

namespace mvr_detail {
// (int)(f·255) as a bit pattern, shifted: the integer is formed by truncation
// and its two's complement bits are shifted, as the packings describe.
inline uint32_t PackByte(float f, int iShift) {
    return static_cast<uint32_t>(static_cast<int>(f * 255.0f)) << iShift;
}
inline float Clamp01(float f) {
    if (f > 1.0f) f = 1.0f;
    if (f < 0.0f) f = 0.0f;
    return f;
}
}  // namespace mvr_detail

struct MVRColor3 {
    union {
        struct {
            float r, g, b;
        };
        float c[3];
    };

    MVRColor3() = default;
    constexpr MVRColor3(float fR, float fG, float fB) : r(fR), g(fG), b(fB) {}

    void Assign(float fR, float fG, float fB) {
        r = fR;
        g = fG;
        b = fB;
    }
    // Three integers 0-255, each divided by 255.
    void AssignRGB(int iR, int iG, int iB) {
        r = static_cast<float>(iR) / 255.0f;
        g = static_cast<float>(iG) / 255.0f;
        b = static_cast<float>(iB) / 255.0f;
    }
    // Red in the low byte, then green, then blue; the top byte is ignored.
    void AssignRGBA(unsigned int uiWord) {
        r = static_cast<float>(uiWord & 0xFF) / 255.0f;
        g = static_cast<float>((uiWord >> 8) & 0xFF) / 255.0f;
        b = static_cast<float>((uiWord >> 16) & 0xFF) / 255.0f;
    }
    // 0xAARRGGBB with alpha 255.
    unsigned int MakeWord() const {
        return 0xFF000000u | mvr_detail::PackByte(r, 16) | mvr_detail::PackByte(g, 8) | mvr_detail::PackByte(b, 0);
    }
    // Alpha 255, then blue, green, and red in the low byte.
    unsigned int ToRGBA() const {
        return 0xFF000000u | mvr_detail::PackByte(b, 16) | mvr_detail::PackByte(g, 8) | mvr_detail::PackByte(r, 0);
    }
    // Every component above 1 becomes 1, then every one below 0 becomes 0.
    void Saturate() {
        r = mvr_detail::Clamp01(r);
        g = mvr_detail::Clamp01(g);
        b = mvr_detail::Clamp01(b);
    }

    MVRColor3& operator+=(const MVRColor3& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        return *this;
    }
    MVRColor3& operator-=(const MVRColor3& o) {
        r -= o.r;
        g -= o.g;
        b -= o.b;
        return *this;
    }
    MVRColor3& operator+=(const MVRVector3& o) {
        r += o.x;
        g += o.y;
        b += o.z;
        return *this;
    }
    MVRColor3& operator-=(const MVRVector3& o) {
        r -= o.x;
        g -= o.y;
        b -= o.z;
        return *this;
    }
    MVRColor3& operator*=(float f) {
        r *= f;
        g *= f;
        b *= f;
        return *this;
    }
    // Multiplies by 1/f.
    MVRColor3& operator/=(float f) {
        const float s = 1.0f / f;
        r *= s;
        g *= s;
        b *= s;
        return *this;
    }

    static const MVRColor3 Black;
    static const MVRColor3 Gray;
    static const MVRColor3 White;
    static const MVRColor3 Red;
    static const MVRColor3 Green;
    static const MVRColor3 Blue;
    static const MVRColor3 Magenta;
    static const MVRColor3 Cyan;
    static const MVRColor3 Yellow;
};

struct MVRColor4 {
    union {
        struct {
            float r, g, b, a;
        };
        float c[4];
    };

    MVRColor4() = default;
    constexpr MVRColor4(float fR, float fG, float fB, float fA) : r(fR), g(fG), b(fB), a(fA) {}
    constexpr MVRColor4(const MVRColor3& o, float fA = 1.0f) : r(o.r), g(o.g), b(o.b), a(fA) {}
    // From a word 0xAARRGGBB.
    MVRColor4(unsigned int uiWord)
        : r(static_cast<float>((uiWord >> 16) & 0xFF) / 255.0f),
          g(static_cast<float>((uiWord >> 8) & 0xFF) / 255.0f),
          b(static_cast<float>(uiWord & 0xFF) / 255.0f),
          a(static_cast<float>(uiWord >> 24) / 255.0f) {}

    void Assign(float fR, float fG, float fB, float fA) {
        r = fR;
        g = fG;
        b = fB;
        a = fA;
    }
    // Four integers 0-255, each divided by 255.
    void AssignRGB(int iR, int iG, int iB, int iA) {
        r = static_cast<float>(iR) / 255.0f;
        g = static_cast<float>(iG) / 255.0f;
        b = static_cast<float>(iB) / 255.0f;
        a = static_cast<float>(iA) / 255.0f;
    }
    // 0xAARRGGBB.
    unsigned int MakeWord() const {
        return mvr_detail::PackByte(a, 24) | mvr_detail::PackByte(r, 16) | mvr_detail::PackByte(g, 8) |
               mvr_detail::PackByte(b, 0);
    }
    // Alpha, blue, green, and red in the low byte.
    unsigned int MakeRGBAWord() const {
        return mvr_detail::PackByte(a, 24) | mvr_detail::PackByte(b, 16) | mvr_detail::PackByte(g, 8) |
               mvr_detail::PackByte(r, 0);
    }
    // MakeWord of a copy clamped into [0, 1].
    unsigned int MakeWordSafe() const {
        MVRColor4 t(*this);
        t.Saturate();
        return t.MakeWord();
    }
    void Saturate() {
        r = mvr_detail::Clamp01(r);
        g = mvr_detail::Clamp01(g);
        b = mvr_detail::Clamp01(b);
        a = mvr_detail::Clamp01(a);
    }
    // this = x·y component by component, alpha included.
    void Modulate(const MVRColor4& x, const MVRColor4& y) {
        r = x.r * y.r;
        g = x.g * y.g;
        b = x.b * y.b;
        a = x.a * y.a;
    }

    MVRColor4& operator+=(const MVRColor4& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        a += o.a;
        return *this;
    }
    MVRColor4& operator-=(const MVRColor4& o) {
        r -= o.r;
        g -= o.g;
        b -= o.b;
        a -= o.a;
        return *this;
    }
    MVRColor4& operator*=(const MVRColor4& o) {
        r *= o.r;
        g *= o.g;
        b *= o.b;
        a *= o.a;
        return *this;
    }
    MVRColor4& operator/=(const MVRColor4& o) {
        r /= o.r;
        g /= o.g;
        b /= o.b;
        a /= o.a;
        return *this;
    }
    MVRColor4& operator*=(float f) {
        r *= f;
        g *= f;
        b *= f;
        a *= f;
        return *this;
    }
    // A true division of each component.
    MVRColor4& operator/=(float f) {
        r /= f;
        g /= f;
        b /= f;
        a /= f;
        return *this;
    }

    static const MVRColor4 Black;
    static const MVRColor4 Gray;
    static const MVRColor4 White;
    static const MVRColor4 Red;
    static const MVRColor4 Green;
    static const MVRColor4 Blue;
    static const MVRColor4 Magenta;
    static const MVRColor4 Cyan;
    static const MVRColor4 Yellow;
};

static_assert(sizeof(MVRColor3) == 12, "MVRColor3 is three floats");
static_assert(sizeof(MVRColor4) == 16, "MVRColor4 is four floats");

// Every component pair differs by less than 0.001.
inline bool operator==(const MVRColor3& x, const MVRColor3& y) {
    return std::fabs(x.r - y.r) < MVR_EQUALITY_TOLERANCE && std::fabs(x.g - y.g) < MVR_EQUALITY_TOLERANCE &&
           std::fabs(x.b - y.b) < MVR_EQUALITY_TOLERANCE;
}
