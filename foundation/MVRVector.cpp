/*
 * Supplies the vector constants and the geometry that is too long for inline use: rotation,
 * barycentric weights, angles, and the axes of planes and texture mappings. Angles are in radians
 * throughout. Results are computed directly from the arguments, and degenerate input is not
 * filtered out, so a zero divisor shows up as infinity or NaN in the results.
 */
#include "foundation/MVRVector.h"

#include "foundation/MVRMatrix.h"

const MVRVector2 MVRVector2::Zero(0.0f, 0.0f);

const MVRVector3 MVRVector3::Zero(0.0f, 0.0f, 0.0f);
const MVRVector3 MVRVector3::i(1.0f, 0.0f, 0.0f);
const MVRVector3 MVRVector3::j(0.0f, 1.0f, 0.0f);
const MVRVector3 MVRVector3::k(0.0f, 0.0f, 1.0f);

const MVRVector4 MVRVector4::Zero(0.0f, 0.0f, 0.0f, 0.0f);
const MVRVector4 MVRVector4::i(1.0f, 0.0f, 0.0f, 0.0f);
const MVRVector4 MVRVector4::j(0.0f, 1.0f, 0.0f, 0.0f);
const MVRVector4 MVRVector4::k(0.0f, 0.0f, 1.0f, 0.0f);

void MVRVector2::RotateAround(const MVRVector2& centre, float fAngle) {
    const float fCos = std::cos(fAngle), fSin = std::sin(fAngle);
    // Both offsets are taken before x is overwritten, since the new y depends on the old x.
    const float dx = x - centre.x, dy = y - centre.y;
    x = centre.x + (dx * fCos - dy * fSin);
    y = centre.y + (dy * fCos + dx * fSin);
}

bool MVRVector2::CalculateBarycentricCoords(const MVRVector2& a, const MVRVector2& b, const MVRVector2& c, float& fU,
                                            float& fV, float& fW) const {
    MVRVector2 e0, e1, e2;
    e0.Subtract(b, a);
    e1.Subtract(c, a);
    e2.Subtract(*this, a);
    const float d00 = e0.Dot(e0), d01 = e0.Dot(e1), d11 = e1.Dot(e1);
    const float d20 = e2.Dot(e0), d21 = e2.Dot(e1);
    // This is four times the squared area of the triangle, so it is 0 when the corners lie on one
    // line. fU, fV and fW weight a, b and c: for (0,0), (1,0), (0,1) and the point (0.25, 0.5) it
    // is 1 and the weights are 0.25, 0.25 and 0.5.
    const float den = d00 * d11 - d01 * d01;
    fV = (d11 * d20 - d01 * d21) / den;
    fW = (d00 * d21 - d01 * d20) / den;
    fU = 1.0f - fV - fW;
    return fU >= 0.0f;
}

MVRVector3 MVRVector3::Mult(const MVRMatrix4& m) const { return m.TransformPoint(*this); }

// Gives a unit direction: yaw 0 and pitch 0 look along -z, a yaw of a quarter turn along +x, and
// positive pitch raises y.
void MVRVector3::FromYawPitchAngles(float fYaw, float fPitch) {
    const float cp = std::cos(fPitch);
    x = std::sin(fYaw) * cp;
    y = std::sin(fPitch);
    z = -std::cos(fYaw) * cp;
}

// Applies the law of cosines; each component of the result is the angle opposite the side in the
// same component. Sides 3, 4, 5 give z = acos(0), a right angle. Lengths that cannot form a
// triangle put the argument outside -1 to 1 and give NaN.
MVRVector3 MVRVector3::SolveTriangleAnglesUsingSideLengths(const MVRVector3& sides) {
    const float a = sides.x, b = sides.y, c = sides.z;
    return MVRVector3(std::acos((b * b + c * c - a * a) / (2.0f * b * c)),
                      std::acos((a * a + c * c - b * b) / (2.0f * a * c)),
                      std::acos((a * a + b * b - c * c) / (2.0f * a * b)));
}

// The strict comparison gives a tie to the lowest index. The result is -1 when no component
// exceeds -1e30, as with four NaNs, so check it before using it as an index.
int MVRVector4::MaxAxis4() const {
    int iAxis = -1;
    float fBest = -1e30f;
    for (int n = 0; n < 4; ++n) {
        if (v[n] > fBest) {
            fBest = v[n];
            iAxis = n;
        }
    }
    return iAxis;
}

int MVRVector4::MinAxis4() const {
    int iAxis = -1;
    float fBest = 1e30f;
    for (int n = 0; n < 4; ++n) {
        if (v[n] < fBest) {
            fBest = v[n];
            iAxis = n;
        }
    }
    return iAxis;
}

// The vectors are taken by value because they are normalised here; the angle is unsigned, from 0
// to pi.
float GetVectorsAngle(MVRVector3 a, MVRVector3 b) {
    a.Normalize();
    b.Normalize();
    return std::acos(a.Dot(b));
}

float GetVectorsAngleSigned(const Vector3_d& a, const Vector3_d& b, const MVRVector3& axis) {
    Vector3_d na(a), nb(b), c, ax;
    na.Normalize();
    nb.Normalize();
    c.Cross(na, nb);
    ax.Assign(axis);
    float s = ax.Dot(c);
    // The axis gives no sign when it is perpendicular to the cross product or the vectors are
    // parallel, so the z component decides. If that is 0 too, the negative branch is taken:
    // opposite vectors give -pi.
    if (s == 0.0f) s = static_cast<float>(c.z);
    const float fAngle = std::acos(na.Dot(nb));
    return s > 0.0f ? fAngle : -fAngle;
}

float GetVectorsAngleSigned(const Vector3_d& a, const Vector3_d& b) { return GetVectorsAngleSigned(a, b, MVRVector3::j); }

// Builds two directions perpendicular to n, with q equal to n cross p. Both have unit length if n
// has. n must not be the same object as p or q, because it is read again after they are written.
void ComputePlaneSpace(const MVRVector3& n, MVRVector3& p, MVRVector3& q) {
    // The test is made in double against the double constant.
    if (static_cast<double>(std::fabs(n.z)) <= 0.707) {
        // The branch keeps the square root away from 0: for a unit n, a is about 0.5 or more on
        // either side. For n = (0,0,1) the other branch gives p = (0,-1,0) and q = (1,0,0).
        const float a = n.x * n.x + n.y * n.y;
        const float k = 1.0f / std::sqrt(a);
        p.Assign(-n.y * k, n.x * k, 0.0f);
        q.Assign(-n.z * p.y, n.z * p.x, a * k);
    } else {
        const float a = n.y * n.y + n.z * n.z;
        const float k = 1.0f / std::sqrt(a);
        p.Assign(0.0f, -n.z * k, n.y * k);
        q.Assign(a * k, -n.x * p.z, n.x * p.y);
    }
}

MVRVector3& ComputeTextureSpace(const MVRVector3* pPositions, const MVRVector2* pTexCoords, MVRVector3& tangent,
                                MVRVector3& binormal) {
    MVRVector3 e1, e2;
    e1.Subtract(pPositions[1], pPositions[0]);
    e2.Subtract(pPositions[2], pPositions[0]);
    const float du1 = pTexCoords[1].x - pTexCoords[0].x, dv1 = pTexCoords[1].y - pTexCoords[0].y;
    const float du2 = pTexCoords[2].x - pTexCoords[0].x, dv2 = pTexCoords[2].y - pTexCoords[0].y;
    // Twice the signed area of the triangle in texture space; mirrored coordinates make it
    // negative, and coordinates on one line make it 0.
    const float den = du1 * dv2 - dv1 * du2;
    // Solves e1 = du1 * tangent + dv1 * binormal and the same equation for e2. The results keep
    // the scale of the mapping, so they are neither normalised nor forced to be perpendicular.
    tangent.Assign((e1.x * dv2 - e2.x * dv1) / den, (e1.y * dv2 - e2.y * dv1) / den, (e1.z * dv2 - e2.z * dv1) / den);
    binormal.Assign((e2.x * du1 - e1.x * du2) / den, (e2.y * du1 - e1.y * du2) / den,
                    (e2.z * du1 - e1.z * du2) / den);
    return binormal;
}
