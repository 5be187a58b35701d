// The headless context every rendering test stands on: exact pixels back.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "support/EGLContext.h"

// Clears a 32x16 context to green, then a 4x4 corner to red through the scissor, and expects exact
// bytes from inside and outside that corner.
TEST(EGLTestContext, ClearsAndReadsBackExactBytes) {
    mvrtest::EGLTestContext ctx;
    ASSERT_TRUE(ctx.Create(32, 16));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the scissor box, so x and y below 4 turn red while pixel (20, 10) must stay
    // green.
    glScissor(0, 0, 4, 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    uint8_t px[4];
    ctx.ReadPixel(1, 1, px);  // bottom-left is the scissored corner
    EXPECT_EQ(px[0], 255); EXPECT_EQ(px[1], 0); EXPECT_EQ(px[2], 0); EXPECT_EQ(px[3], 255);
    ctx.ReadPixel(20, 10, px);
    EXPECT_EQ(px[0], 0); EXPECT_EQ(px[1], 255); EXPECT_EQ(px[2], 0);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_EQ(ctx.ReadAll().size(), 32u * 16u * 4u);
}
