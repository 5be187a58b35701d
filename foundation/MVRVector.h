#pragma once

// The engine's float vectors (two, three and four components) and the
// double-precision three-vector, with the free helpers that work on them.
//
// All of them are plain copyable structures whose components alias an array
// through a union; default construction leaves the components unset. The
// reflection layer reads and writes them as raw floats, so their layouts are
// fixed (see the static_asserts at the end).
//
// No operation guards against a zero length or a zero divisor: the IEEE
// infinities and NaNs of the float operations come out.

#include <cmath>
#include <cstdint>
#include <cstring>

struct MVRMatrix4;
struct MVRVector3;
struct MVRVector4;

// Tolerance of the == operators of the vectors, the colours and the plane.
constexpr float MVR_EQUALITY_TOLERANCE = 0.001f;

struct MVRVector2 {
    union {
        struct {
            float x, y;
        };
        struct {
            float s, t;
        };
        float v[2];
    };

    MVRVector2() = default;
    constexpr MVRVector2(float fX, float fY) : x(fX), y(fY) {}

    void Assign(float fX, float fY) {
        x = fX;
        y = fY;
    }
    // Takes the vector's x and y.
    void Assign(const MVRVector3& o);

    void Add(const MVRVector2& a, const MVRVector2& b) {
        x = a.x + b.x;
        y = a.y + b.y;
    }
    void Subtract(const MVRVector2& a, const MVRVector2& b) {
        x = a.x - b.x;
        y = a.y - b.y;
    }

    float MagSquared() const { return x * x + y * y; }
    float Mag() const { return std::sqrt(MagSquared()); }
    void Normalize() {
        const float r = 1.0f / std::sqrt(x * x + y * y);
        x *= r;
        y *= r;
    }
    float Dot(const MVRVector2& o) const { return x * o.x + y * o.y; }
    // Signed angle in radians from o to this vector, counter-clockwise positive.
    float Angle(const MVRVector2& o) const { return std::atan2(o.x * y - x * o.y, o.x * x + o.y * y); }
    void Negate() {
        x = -x;
        y = -y;
    }
    // Rotates this point about centre by fAngle radians, counter-clockwise.
    void RotateAround(const MVRVector2& centre, float fAngle);
    // this = a·(1 − t) + b·t
    void Lerp(const MVRVector2& a, const MVRVector2& b, float fT) {
        x = a.x * (1.0f - fT) + b.x * fT;
        y = a.y * (1.0f - fT) + b.y * fT;
    }
    float DistanceSquared(const MVRVector2& o) const {
        const float dx = x - o.x, dy = y - o.y;
        return dx * dx + dy * dy;
    }
    float Distance(const MVRVector2& o) const { return std::sqrt(DistanceSquared(o)); }

    MVRVector2& operator+=(const MVRVector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    MVRVector2& operator-=(const MVRVector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    MVRVector2& operator*=(float f) {
        x *= f;
        y *= f;
        return *this;
    }
    MVRVector2& operator/=(float f) {
        x /= f;
        y /= f;
        return *this;
    }

    // This vector is the point p; writes the weights u (of a), v (of b) and
    // w (of c) and returns u >= 0 (only the first weight is tested).
    bool CalculateBarycentricCoords(const MVRVector2& a, const MVRVector2& b, const MVRVector2& c, float& fU,
                                    float& fV, float& fW) const;

    static const MVRVector2 Zero;
};

struct MVRVector3 {
    union {
        struct {
            float x, y, z;
        };
        float v[3];
    };

    MVRVector3() = default;
    constexpr MVRVector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}
    // Takes x, y and z of the four-vector.
    MVRVector3(const MVRVector4& o);
    MVRVector3(const MVRVector3&) = default;

    MVRVector3& operator=(const MVRVector3&) = default;
    MVRVector3& operator=(const MVRVector4& o);

    void Assign(float fX, float fY, float fZ) {
        x = fX;
        y = fY;
        z = fZ;
    }
    void Add(const MVRVector3& a, const MVRVector3& b) {
        x = a.x + b.x;
        y = a.y + b.y;
        z = a.z + b.z;
    }
    void Subtract(const MVRVector3& a, const MVRVector3& b) {
        x = a.x - b.x;
        y = a.y - b.y;
        z = a.z - b.z;
    }
    // this = a·(1 − t) + b·t
    void AddLerp(const MVRVector3& a, const MVRVector3& b, float fT) {
        x = a.x * (1.0f - fT) + b.x * fT;
        y = a.y * (1.0f - fT) + b.y * fT;
        z = a.z * (1.0f - fT) + b.z * fT;
    }
    // this += o·s
    void AddWeighted(const MVRVector3& o, float fS) {
        x += o.x * fS;
        y += o.y * fS;
        z += o.z * fS;
    }
    MVRVector3 Addv(const MVRVector3& o) const { return MVRVector3(x + o.x, y + o.y, z + o.z); }

    float MagSquared() const { return x * x + y * y + z * z; }
    float Mag() const { return std::sqrt(MagSquared()); }
    void Normalize() {
        const float r = 1.0f / std::sqrt(x * x + y * y + z * z);
        x *= r;
        y *= r;
        z *= r;
    }
    MVRVector3 Normalized() const {
        MVRVector3 r(*this);
        r.Normalize();
        return r;
    }
    float Dot(const MVRVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // this = a × b, written x, y, z in turn: this must be neither a nor b.
    void Cross(const MVRVector3& a, const MVRVector3& b) {
        x = a.y * b.z - a.z * b.y;
        y = a.z * b.x - a.x * b.z;
        z = a.x * b.y - a.y * b.x;
    }
    // (x, y, z, 1)·m, first three components, no division by w.
    MVRVector3 Mult(const MVRMatrix4& m) const;

    void Negate() {
        x = -x;
        y = -y;
        z = -z;
    }
    MVRVector3 Absolute() const { return MVRVector3(std::fabs(x), std::fabs(y), std::fabs(z)); }
    // Index of the smallest / largest component.
    int MinAxis() const { return (x < y) ? ((x < z) ? 0 : 2) : ((y < z) ? 1 : 2); }
    int MaxAxis() const { return (x < y) ? ((y < z) ? 2 : 1) : ((x < z) ? 2 : 0); }
    // MinAxis and MaxAxis of the absolute values.
    int FurthestAxis() const { return Absolute().MinAxis(); }
    int ClosestAxis() const { return Absolute().MaxAxis(); }

    // (sin yaw · cos pitch, sin pitch, −cos yaw · cos pitch), radians.
    void FromYawPitchAngles(float fYaw, float fPitch);
    // sides = (a, b, c); returns the angle opposite each side, in radians.
    static MVRVector3 SolveTriangleAnglesUsingSideLengths(const MVRVector3& sides);

    MVRVector3& operator+=(const MVRVector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    MVRVector3& operator-=(const MVRVector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    MVRVector3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    MVRVector3& operator/=(float f) {
        const float r = 1.0f / f;
        x *= r;
        y *= r;
        z *= r;
        return *this;
    }
    MVRVector3& operator*=(const MVRVector3& o) {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
    MVRVector3& operator/=(const MVRVector3& o) {
        x /= o.x;
        y /= o.y;
        z /= o.z;
        return *this;
    }
    // x, y and z only: the fourth component of the operand is ignored.
    MVRVector3& operator*=(const MVRVector4& o);
    MVRVector3& operator/=(const MVRVector4& o);

    static const MVRVector3 Zero;
    static const MVRVector3 i;
    static const MVRVector3 j;
    static const MVRVector3 k;
};

// Also the engine's quaternion layout (x, y, z, w). Operations said to work on
// xyz leave w untouched.
struct MVRVector4 {
    union {
        struct {
            float x, y, z, w;
        };
        float v[4];
    };

    MVRVector4() = default;
    constexpr MVRVector4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}
    constexpr MVRVector4(const MVRVector3& o, float fW) : x(o.x), y(o.y), z(o.z), w(fW) {}

    void Assign(float fX, float fY, float fZ, float fW) {
        x = fX;
        y = fY;
        z = fZ;
        w = fW;
    }
    // Sets (o.x, o.y, o.z, 0).
    void Assign(const MVRVector3& o) {
        x = o.x;
        y = o.y;
        z = o.z;
        w = 0.0f;
    }
    // xyz only.
    void Add(const MVRVector3& a, const MVRVector3& b) {
        x = a.x + b.x;
        y = a.y + b.y;
        z = a.z + b.z;
    }
    void Subtract(const MVRVector3& a, const MVRVector3& b) {
        x = a.x - b.x;
        y = a.y - b.y;
        z = a.z - b.z;
    }

    // Of x, y and z only.
    float MagSquared() const { return x * x + y * y + z * z; }
    float Mag() const { return std::sqrt(MagSquared()); }
    // Scales xyz by r = 1/|xyz| and returns r (not the length).
    float Normalize() {
        const float r = 1.0f / std::sqrt(x * x + y * y + z * z);
        x *= r;
        y *= r;
        z *= r;
        return r;
    }
    float Dot(const MVRVector4& o) const { return x * o.x + y * o.y + z * o.z; }
    float Dot(const MVRVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    float Dot4(const MVRVector4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    // this.xyz = a × b.
    void Cross(const MVRVector3& a, const MVRVector3& b) {
        x = a.y * b.z - a.z * b.y;
        y = a.z * b.x - a.x * b.z;
        z = a.x * b.y - a.y * b.x;
    }
    void Negate() {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }
    MVRVector4 Absolute4() const {
        return MVRVector4(std::fabs(x), std::fabs(y), std::fabs(z), std::fabs(w));
    }
    MVRVector4 Floor() const { return MVRVector4(std::floor(x), std::floor(y), std::floor(z), std::floor(w)); }
    // Index of the first strictly largest component above −1e30, −1 if none.
    int MaxAxis4() const;
    // Index of the first strictly smallest component below 1e30, −1 if none.
    int MinAxis4() const;
    int ClosestAxis4() const { return Absolute4().MaxAxis4(); }

    // All four: this = a·(1 − t) + b·t.
    void AddLerp(const MVRVector4& a, const MVRVector4& b, float fT) {
        x = a.x * (1.0f - fT) + b.x * fT;
        y = a.y * (1.0f - fT) + b.y * fT;
        z = a.z * (1.0f - fT) + b.z * fT;
        w = a.w * (1.0f - fT) + b.w * fT;
    }
    // Spherical interpolation of the quaternions a and b. This object is not
    // read. When a·b < 0 the caller's b is negated in place.
    MVRVector4 Slerp(MVRVector4& a, MVRVector4& b, float fT) const;

    // Quaternion conversions: the row-major rotation matrix into 16 floats
    // (nothing for a null pointer), and this from a 3×3 (size 3) or 4×4
    // (size 4) rotation matrix (nothing for a null pointer or another size).
    void CreateMatrixFromQuaternion(float* pMatrix) const;
    void CreateQuaternionFromMatrix(const float* pMatrix, int iSize);

    // xyz only.
    MVRVector4& operator+=(const MVRVector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    MVRVector4& operator-=(const MVRVector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    MVRVector4& operator+=(const MVRVector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    MVRVector4& operator-=(const MVRVector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    MVRVector4& operator*=(const MVRVector4& o) {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        w *= o.w;
        return *this;
    }
    MVRVector4& operator/=(const MVRVector4& o) {
        x /= o.x;
        y /= o.y;
        z /= o.z;
        w /= o.w;
        return *this;
    }
    MVRVector4& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        w *= f;
        return *this;
    }
    MVRVector4& operator/=(float f) {
        x /= f;
        y /= f;
        z /= f;
        w /= f;
        return *this;
    }

    static const MVRVector4 Zero;
    static const MVRVector4 i;
    static const MVRVector4 j;
    static const MVRVector4 k;
};

// A three-vector in double precision.
struct Vector3_d {
    union {
        struct {
            double x, y, z;
        };
        double v[3];
    };

    Vector3_d() = default;
    constexpr Vector3_d(double dX, double dY, double dZ) : x(dX), y(dY), z(dZ) {}

    // Widens the floats to double.
    void Assign(const MVRVector3& o) {
        x = o.x;
        y = o.y;
        z = o.z;
    }
    void Subtract(const Vector3_d& a, const Vector3_d& b) {
        x = a.x - b.x;
        y = a.y - b.y;
        z = a.z - b.z;
    }
    void Cross(const Vector3_d& a, const Vector3_d& b) {
        x = a.y * b.z - a.z * b.y;
        y = a.z * b.x - a.x * b.z;
        z = a.x * b.y - a.y * b.x;
    }
    void Normalize() {
        const double r = 1.0 / std::sqrt(x * x + y * y + z * z);
        x *= r;
        y *= r;
        z *= r;
    }
    // Computed in double, returned as float.
    float Dot(const Vector3_d& o) const { return static_cast<float>(x * o.x + y * o.y + z * o.z); }
    double MagSquared() const { return x * x + y * y + z * z; }
    // The double sum of squares narrowed to float and its float square root.
    double Mag() const { return std::sqrt(static_cast<float>(MagSquared())); }
};

static_assert(sizeof(MVRVector2) == 8, "MVRVector2 is two floats");
static_assert(sizeof(MVRVector3) == 12, "MVRVector3 is three floats");
static_assert(sizeof(MVRVector4) == 16, "MVRVector4 is four floats");
static_assert(sizeof(Vector3_d) == 24, "Vector3_d is three doubles");

inline void MVRVector2::Assign(const MVRVector3& o) {
    x = o.x;
    y = o.y;
}

inline MVRVector3::MVRVector3(const MVRVector4& o) : x(o.x), y(o.y), z(o.z) {}

inline MVRVector3& MVRVector3::operator=(const MVRVector4& o) {
    x = o.x;
    y = o.y;
    z = o.z;
    return *this;
}

inline MVRVector3& MVRVector3::operator*=(const MVRVector4& o) {
    x *= o.x;
    y *= o.y;
    z *= o.z;
    return *this;
}

inline MVRVector3& MVRVector3::operator/=(const MVRVector4& o) {
    x /= o.x;
    y /= o.y;
    z /= o.z;
    return *this;
}

// Every component pair differs by less than 0.001.
inline bool operator==(const MVRVector2& a, const MVRVector2& b) {
    return std::fabs(a.x - b.x) < MVR_EQUALITY_TOLERANCE && std::fabs(a.y - b.y) < MVR_EQUALITY_TOLERANCE;
}
inline bool operator==(const MVRVector3& a, const MVRVector3& b) {
    return std::fabs(a.x - b.x) < MVR_EQUALITY_TOLERANCE && std::fabs(a.y - b.y) < MVR_EQUALITY_TOLERANCE &&
           std::fabs(a.z - b.z) < MVR_EQUALITY_TOLERANCE;
}
inline bool operator==(const MVRVector4& a, const MVRVector4& b) {
    return std::fabs(a.x - b.x) < MVR_EQUALITY_TOLERANCE && std::fabs(a.y - b.y) < MVR_EQUALITY_TOLERANCE &&
           std::fabs(a.z - b.z) < MVR_EQUALITY_TOLERANCE && std::fabs(a.w - b.w) < MVR_EQUALITY_TOLERANCE;
}

// The same rule with the caller's tolerance (strictly less than).
inline bool Vector3Equality(const MVRVector3& a, const MVRVector3& b, float fTolerance) {
    return std::fabs(a.x - b.x) < fTolerance && std::fabs(a.y - b.y) < fTolerance && std::fabs(a.z - b.z) < fTolerance;
}
inline bool Vector4Equality(const MVRVector4& a, const MVRVector4& b, float fTolerance) {
    return std::fabs(a.x - b.x) < fTolerance && std::fabs(a.y - b.y) < fTolerance && std::fabs(a.z - b.z) < fTolerance &&
           std::fabs(a.w - b.w) < fTolerance;
}

// Per lane, on the bit patterns: (b AND mask) OR (a AND NOT mask). pMask
// points at four words.
inline MVRVector4 Vector4SelectWithMask(const MVRVector4& a, const MVRVector4& b, const unsigned int* pMask) {
    uint32_t ua[4], ub[4], ur[4];
    std::memcpy(ua, a.v, sizeof(ua));
    std::memcpy(ub, b.v, sizeof(ub));
    for (int n = 0; n < 4; ++n) ur[n] = (ub[n] & pMask[n]) | (ua[n] & ~pMask[n]);
    MVRVector4 r;
    std::memcpy(r.v, ur, sizeof(ur));
    return r;
}

// Component-wise; on a tie (or a NaN) the second argument's value is taken.
inline MVRVector4 Vector4Max(const MVRVector4& a, const MVRVector4& b) {
    return MVRVector4(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w);
}
inline MVRVector4 Vector4Min(const MVRVector4& a, const MVRVector4& b) {
    return MVRVector4(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w);
}
inline MVRVector4 Vector4Floor(const MVRVector4& o) { return o.Floor(); }
// Halves away from zero.
inline MVRVector4 Vector4Round(const MVRVector4& o) {
    return MVRVector4(std::round(o.x), std::round(o.y), std::round(o.z), std::round(o.w));
}
inline MVRVector3 Vector3Max(const MVRVector3& a, const MVRVector3& b) {
    return MVRVector3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
inline MVRVector3 Vector3Min(const MVRVector3& a, const MVRVector3& b) {
    return MVRVector3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline MVRVector3 Vector3Floor(const MVRVector3& o) {
    return MVRVector3(std::floor(o.x), std::floor(o.y), std::floor(o.z));
}

// Strict less-than on one component: ordering predicates for sorting.
inline bool Vector3SortRuleOnX(const MVRVector3& a, const MVRVector3& b) { return a.x < b.x; }
inline bool Vector3SortRuleOnY(const MVRVector3& a, const MVRVector3& b) { return a.y < b.y; }
inline bool Vector3SortRuleOnZ(const MVRVector3& a, const MVRVector3& b) { return a.z < b.z; }

// The unsigned angle between a and b in radians, 0 to π (the cosine is not
// clamped, so a rounding just past ±1 gives NaN).
float GetVectorsAngle(MVRVector3 a, MVRVector3 b);
// The angle from a to b, positive when (a × b)·axis > 0, otherwise negative
// (zero included); the two-argument form uses MVRVector3::j as the axis.
float GetVectorsAngleSigned(const Vector3_d& a, const Vector3_d& b, const MVRVector3& axis);
float GetVectorsAngleSigned(const Vector3_d& a, const Vector3_d& b);
// Two unit vectors p and q perpendicular to the unit normal n.
void ComputePlaneSpace(const MVRVector3& n, MVRVector3& p, MVRVector3& q);
// Tangent and binormal of the triangle of three positions and three texture
// coordinates (not normalised; a degenerate mapping is not caught). Returns
// binormal.
MVRVector3& ComputeTextureSpace(const MVRVector3* pPositions, const MVRVector2* pTexCoords, MVRVector3& tangent,
                                MVRVector3& binormal);
