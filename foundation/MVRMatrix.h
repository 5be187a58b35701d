#pragma once

// The engine's 3×3 and 4×4 float matrices, its quaternion and its
// translation-plus-rotation transform.
//
// Conventions of every matrix in the engine:
// - row-major storage, row vectors: a point p is transformed as (x, y, z, 1)·M,
//   the translation sits in row 3 (elements 12, 13, 14), and the product A·B
//   applies A first, then B;
// - left-handed view space looking along +z; projections map the visible depth
//   range to 0 (near) … 1 (far) and put the view-space z into clip w (m23 = 1).
// mRC below is row R, column C, both counted from 0.

#include <cstring>

#include "foundation/MVRVector.h"

struct MVRMatrix3 {
    union {
        struct {
            float _11, _12, _13;
            float _21, _22, _23;
            float _31, _32, _33;
        };
        float m[3][3];
        float d[9];
    };

    MVRMatrix3() = default;

    // Expansion along row 0.
    float Determinant() const {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }
    // this = adjugate(src)/det; false and the identity when |det| < 0.0005.
    // this must not be src.
    bool ComputeInverse(const MVRMatrix3& src);
    // The rotation by fAngle radians about the (normalised) axis.
    void IsAxisRotation(const MVRVector3& axis, float fAngle);
};

struct MVRMatrix4 {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
        float d[16];
    };

    MVRMatrix4() = default;
    // The sixteen elements in storage order (_11, _12, …, _44).
    constexpr MVRMatrix4(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                         float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44)
        : _11(f11), _12(f12), _13(f13), _14(f14), _21(f21), _22(f22), _23(f23), _24(f24), _31(f31), _32(f32),
          _33(f33), _34(f34), _41(f41), _42(f42), _43(f43), _44(f44) {}

    void MakeIdent() { *this = Identity; }
    // Every element = s.
    void Assign(float s) {
        for (float& e : d) e = s;
    }
    void Transpose();
    MVRMatrix4 Transposed() const {
        MVRMatrix4 r(*this);
        r.Transpose();
        return r;
    }

    // this = a·b. The product is written while a and b are read: this must be
    // neither a nor b.
    inline void Multiply(const MVRMatrix4& a, const MVRMatrix4& b);
    // this += src·s over all sixteen elements.
    void AddScaled(const MVRMatrix4& src, float s) {
        for (int n = 0; n < 16; ++n) d[n] += src.d[n] * s;
    }

    // The rotation by fAngle radians about the (normalised) axis; translation
    // 0, m33 = 1.
    void IsAxisRotation(const MVRVector3& axis, float fAngle);
    static MVRMatrix4 AxisRotation(const MVRVector3& axis, float fAngle) {
        MVRMatrix4 r;
        r.IsAxisRotation(axis, fAngle);
        return r;
    }
    // Each of rows 0-2 (first three elements) becomes row·Rx(ax)·Ry(ay)·Rz(az);
    // row 3 and column 3 are unchanged.
    void Rotate(float fAx, float fAy, float fAz);
    // Adds to the translation row.
    void Translate(float fX, float fY, float fZ) {
        m[3][0] += fX;
        m[3][1] += fY;
        m[3][2] += fZ;
    }
    // Scales rows 0, 1, 2 (first three elements): the scale acts before the
    // existing transform.
    void Scale(float fSx, float fSy, float fSz);

    // this = inverse of the rotation-plus-translation src; this must not be src.
    void IsInverse(const MVRMatrix4& src);
    static MVRMatrix4 Inverse(const MVRMatrix4& src) {
        MVRMatrix4 r;
        r.IsInverse(src);
        return r;
    }

    // Left-handed view matrix.
    void SetLookAt(const MVRVector3& eye, const MVRVector3& at, const MVRVector3& up);
    // The camera's placement in the world (camera to world).
    void SetCamera(const MVRVector3& eye, const MVRVector3& at, const MVRVector3& up);
    // fFovY in radians; depth 0 at fNear, 1 at fFar.
    void SetPerspectiveProjection(float fNear, float fFar, float fFovY, float fAspect);
    // Off-centre orthogonal projection, depth 0 at fNear, 1 at fFar.
    void SetOrthogonalProjection(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);

    // Cofactor expansion along row 0 with 3×3 minors.
    float Determinant() const;
    // out = the minor without row iRow and column iCol.
    void Get3x3SubMatrix(MVRMatrix3& out, int iRow, int iCol) const;
    // this = inverse of src by cofactors over the determinant; false and the
    // identity when |det| < 0.0005. this must not be src.
    bool ComputeInverse(const MVRMatrix4& src);

    // (p, 1)·M, first three components, no division.
    MVRVector3 TransformPoint(const MVRVector3& p) const {
        return MVRVector3(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                          p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
    }
    // (x′, y′, z′)/w′ of (p, 1)·M (w′ = 0 is not tested).
    MVRVector3 TransformCoordinate(const MVRVector3& p) const {
        const float fW = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
        const MVRVector3 q = TransformPoint(p);
        return MVRVector3(q.x / fW, q.y / fW, q.z / fW);
    }
    // (n, 0)·M: the 3×3 part only, not renormalised.
    MVRVector3 TransformNormal(const MVRVector3& n) const {
        return MVRVector3(n.x * m[0][0] + n.y * m[1][0] + n.z * m[2][0], n.x * m[0][1] + n.y * m[1][1] + n.z * m[2][1],
                          n.x * m[0][2] + n.y * m[1][2] + n.z * m[2][2]);
    }

    // Row 3 (the translation), row 0, row 1 and row 2, viewed as MVRVector3.
    MVRVector3& GetLoc() { return *reinterpret_cast<MVRVector3*>(&m[3][0]); }
    MVRVector3& GetLocalX() { return *reinterpret_cast<MVRVector3*>(&m[0][0]); }
    MVRVector3& GetLocalY() { return *reinterpret_cast<MVRVector3*>(&m[1][0]); }
    MVRVector3& GetLocalZ() { return *reinterpret_cast<MVRVector3*>(&m[2][0]); }
    const MVRVector3& GetLoc() const { return *reinterpret_cast<const MVRVector3*>(&m[3][0]); }
    const MVRVector3& GetLocalX() const { return *reinterpret_cast<const MVRVector3*>(&m[0][0]); }
    const MVRVector3& GetLocalY() const { return *reinterpret_cast<const MVRVector3*>(&m[1][0]); }
    const MVRVector3& GetLocalZ() const { return *reinterpret_cast<const MVRVector3*>(&m[2][0]); }

    // Copies r into rows 0-2, columns 0-2; the rest is unchanged.
    void SetRotationFromMatrix3(const MVRMatrix3& r);
    // The upper-left 3×3 part.
    MVRMatrix3 GetBasis() const;

    static const MVRMatrix4 Identity;
    static const MVRMatrix4 Zero;
    static const MVRMatrix4 CubicBezier;
    static const MVRMatrix4 QuadricBezier;
};

static_assert(sizeof(MVRMatrix3) == 36, "MVRMatrix3 is nine floats");
static_assert(sizeof(MVRMatrix4) == 64, "MVRMatrix4 is sixteen floats");

namespace mvr_detail {
// Four floats worked on lane by lane (SSE on x86). Every lane performs the
// same IEEE operations in the same order as the scalar formula it stands for,
// so results are bit for bit those of the scalar code.
typedef float Float4 __attribute__((vector_size(16)));
inline Float4 LoadRow(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void StoreRow(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }
}  // namespace mvr_detail

// Row i of a·b is Σk a[i][k]·(row k of b), summed with k ascending: the same
// products and the same order of additions as the element-by-element sum
// Σk a[i][k]·b[k][j], with the four columns of a row computed together. The
// result is stored once it is complete.
inline void MVRMatrix4::Multiply(const MVRMatrix4& a, const MVRMatrix4& b) {
    using mvr_detail::Float4;
    const Float4 b0 = mvr_detail::LoadRow(b.m[0]), b1 = mvr_detail::LoadRow(b.m[1]);
    const Float4 b2 = mvr_detail::LoadRow(b.m[2]), b3 = mvr_detail::LoadRow(b.m[3]);
    const Float4 r0 = a.m[0][0] * b0 + a.m[0][1] * b1 + a.m[0][2] * b2 + a.m[0][3] * b3;
    const Float4 r1 = a.m[1][0] * b0 + a.m[1][1] * b1 + a.m[1][2] * b2 + a.m[1][3] * b3;
    const Float4 r2 = a.m[2][0] * b0 + a.m[2][1] * b1 + a.m[2][2] * b2 + a.m[2][3] * b3;
    const Float4 r3 = a.m[3][0] * b0 + a.m[3][1] * b1 + a.m[3][2] * b2 + a.m[3][3] * b3;
    mvr_detail::StoreRow(m[0], r0);
    mvr_detail::StoreRow(m[1], r1);
    mvr_detail::StoreRow(m[2], r2);
    mvr_detail::StoreRow(m[3], r3);
}

// a·b; both operands are read before the result is written.
inline MVRMatrix4 operator*(const MVRMatrix4& a, const MVRMatrix4& b) {
    MVRMatrix4 r;
    r.Multiply(a, b);
    return r;
}
// Every element of src times s.
inline MVRMatrix4 operator*(float s, const MVRMatrix4& src) {
    MVRMatrix4 r;
    for (int n = 0; n < 16; ++n) r.d[n] = src.d[n] * s;
    return r;
}
inline MVRMatrix4 operator+(const MVRMatrix4& a, const MVRMatrix4& b) {
    MVRMatrix4 r;
    for (int n = 0; n < 16; ++n) r.d[n] = a.d[n] + b.d[n];
    return r;
}
inline MVRMatrix4& operator+=(MVRMatrix4& a, const MVRMatrix4& b) {
    for (int n = 0; n < 16; ++n) a.d[n] += b.d[n];
    return a;
}

// The general inverse (adjugate over the determinant, single precision).
// Returns false only for a determinant of exactly zero, leaving out unchanged.
bool MVRMatrix4Invert(const MVRMatrix4& in, MVRMatrix4& out);

struct MVRQuaternion {
    float x, y, z, w;

    MVRQuaternion() = default;
    constexpr MVRQuaternion(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}

    // Writes the 16 floats of the row-major rotation matrix (this taken as a
    // unit quaternion); nothing for a null pointer.
    void CreateMatrix(float* pMatrix) const;
    // From a row-major rotation matrix of uiSize 3 (9 floats) or 4 (16
    // floats); nothing for a null pointer or another size. Not renormalised.
    void CreateFromMatrix(const float* pMatrix, unsigned int uiSize);
    // Spherical interpolation; both inputs stay as they are.
    static MVRQuaternion Slerp(const MVRQuaternion& a, const MVRQuaternion& b, float fT);
};

static_assert(sizeof(MVRQuaternion) == 16, "MVRQuaternion is four floats");

struct MVRTransform {
    MVRVector4 translation;
    MVRQuaternion rotation;

    // Translation (0, 0, 0, 1), rotation (0, 0, 0, 1).
    MVRTransform() : translation(0.0f, 0.0f, 0.0f, 1.0f), rotation(0.0f, 0.0f, 0.0f, 1.0f) {}
    // Rotation from the matrix; translation (m30, m31, m32, 0).
    explicit MVRTransform(const MVRMatrix4& src);
    void CreateFromMatrix(const MVRMatrix4& src);
};
