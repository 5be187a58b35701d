// Checks shared by the math, mesh and drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/MVRVector.h"

namespace mvrtest {

constexpr float kPi = 3.14159265358979f;

// Every component within tol (a NaN never is).
inline ::testing::AssertionResult Near3(const MVRVector3& got, const MVRVector3& want, float tol) {
    // The negated <= fails for a NaN difference, which a plain > would let through. Two equal
    // infinities fail as well, because their difference is NaN.
    for (int n = 0; n < 3; ++n)
        if (!(std::fabs(got.v[n] - want.v[n]) <= tol))
            return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not ("
                                                 << want.x << ", " << want.y << ", " << want.z << ") within " << tol;
    return ::testing::AssertionSuccess();
}
// The bound is inclusive: 1.5 against 1 passes with a tol of 0.5. The first component outside it
// ends the check, and the message shows both vectors whole.
inline ::testing::AssertionResult Near2(const MVRVector2& got, const MVRVector2& want, float tol) {
    for (int n = 0; n < 2; ++n)
        if (!(std::fabs(got.v[n] - want.v[n]) <= tol))
            return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", "
                                                 << want.y << ") within " << tol;
    return ::testing::AssertionSuccess();
}

}  // namespace mvrtest

// A macro, so that a failure is reported at the test's own line; the test then goes on.
#define EXPECT_VEC3_NEAR(got, want, tol) EXPECT_TRUE(::mvrtest::Near3((got), (want), (tol)))
#define EXPECT_VEC2_NEAR(got, want, tol) EXPECT_TRUE(::mvrtest::Near2((got), (want), (tol)))
