// The OpenGL ES device on Mesa: probing (also as an ES 2 driver through the
// probe override), the viewport and scissor flips, clears, the state objects
// as GL sees them, the first-scene recording and the back-buffer copy.
#include <gtest/gtest.h>

#include <thread>

#include "GLES2TestSupport.h"
#include "graphics/MVRTGAImage.h"
#include "support/LogCapture.h"

using namespace mvrtest;

namespace {

// For states with a single value only: GL writes as many integers as the state has, so asking for
// the viewport or the scissor box here would write past v. Those are read into arrays of four.
GLint GetInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

}  // namespace

// Provides a current context but no device, so that a test can start its log capture or prepare an
// override before it calls CreateDevice itself.
class GLES2Probe : public GLES2DeviceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Context.Create(kWidth, kHeight));
    }
};

TEST_F(GLES2Probe, LogsTheProbedValuesInOrderAndSetsTheES3Capabilities) {
    // Has to exist before the device does, since the lines under test are written while it is
    // created.
    LogCapture capture;
    CreateDevice(nullptr);
    const std::vector<std::string> lines = capture.Lines();

    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Compared as whole lines in this order. The vertex unit line ends in a space and the combined
    // one does not, and the check is exact about both.
    const std::vector<std::string> expected = {
        "GLES2 SubSystem successfully Initialized",
        "OpenGL Version = " + version,
        "OpenGL Vendor = " + vendor,
        "OpenGL Extensions = " + extensions,
        "GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS = " + std::to_string(GetInt(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS)) + " ",
        "GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS = " + std::to_string(GetInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS)),
        "OpenGL ES Version : Major 3 Minor 2",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (i == 3) {  // the log keeps only the start of a record that long
            // The next check compares only as many characters as were logged, so a very short line
            // would match too easily; this demands a substantial part of the string first.
            ASSERT_GT(lines[i].size(), 100u);
            EXPECT_EQ(expected[i].compare(0, lines[i].size(), lines[i]), 0) << lines[i];
        }
        else
            EXPECT_EQ(lines[i], expected[i]) << i;
    }

    EXPECT_EQ(MVRGraphicsSubSystem::ms_Singleton, m_pDevice);
    EXPECT_NE(dynamic_cast<MVRGLES2GraphicsFactory*>(MVRGraphicsFactory::ms_Singleton), nullptr);
    EXPECT_EQ(m_pDevice->m_RendererType, MVR_RENDERER_TYPE_GLES2);
    EXPECT_TRUE(m_pDevice->m_bInstancingSupported);
    EXPECT_TRUE(m_pDevice->m_bStandardDerivativesSupported);
    EXPECT_TRUE(m_pDevice->m_bFloatTexturesSupported);
    EXPECT_TRUE(m_pDevice->m_bVertexTexturesSupported);
    EXPECT_TRUE(m_pDevice->m_bBackBufferReadback);
    // These three stay false even on an ES 3.2 context. The flags tell callers what the backend
    // reports, not what the driver's version includes.
    EXPECT_FALSE(m_pDevice->m_bPointSpritesSupported);
    EXPECT_FALSE(m_pDevice->m_b32BitIndicesSupported);
    EXPECT_FALSE(m_pDevice->m_bConstantBuffersSupported);
    EXPECT_EQ(GetInt(GL_FRAGMENT_SHADER_DERIVATIVE_HINT_OES), GL_NICEST);
    // Culling is on from creation, which is why tests that draw their own geometry turn it off
    // first.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(m_pDevice->m_CompressedTextureFormats.size(),
              static_cast<size_t>(GetInt(GL_NUM_COMPRESSED_TEXTURE_FORMATS)));

    // The driver's extension string, token by token.
    ASSERT_FALSE(m_pDevice->m_Extensions.empty());
    // The front entry must be the text up to the first space; without any space, find returns npos
    // and substr gives the whole string.
    EXPECT_EQ(m_pDevice->m_Extensions.front(), extensions.substr(0, extensions.find(' ')));
    // Looking up the last entry shows that splitting did not lose or damage the name at the end of
    // the string, where no further separator need follow.
    EXPECT_TRUE(m_pDevice->IsExtensionSupported(m_pDevice->m_Extensions.back()));
}

// One driver to imitate and the capabilities expected from it. The name becomes the suffix of the
// test's name, so it must be unique and made of letters and digits.
struct ProbeCase {
    const char* name;
    int major;
    const char* extensions;
    int vertexUnits;
    bool instancing, derivatives, floatTextures, vertexTextures;
};

class GLES2ProbeOverride : public GLES2Probe, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(GLES2ProbeOverride, DerivesTheCapabilitiesFromVersionAndExtensions) {
    const ProbeCase& c = GetParam();
    // Set to a known value before the device exists, so that the last check can tell a device that
    // left the hint alone from one that set it.
    glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT_OES, GL_DONT_CARE);
    MVRGLES2ProbeOverride probe;
    probe.iMajorVersion = c.major;
    probe.iMinorVersion = 0;
    probe.pExtensions = c.extensions;
    probe.iMaxVertexTextureUnits = c.vertexUnits;
    LogCapture capture;
    CreateDevice(&probe);
    // The log shows the overridden version as given, even when it is not a real one: the first
    // driver below prints Major 0 Minor 0.
    EXPECT_TRUE(capture.Contains("OpenGL ES Version : Major " + std::to_string(c.major) + " Minor 0"));
    EXPECT_TRUE(capture.Contains("GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS = " + std::to_string(c.vertexUnits) + " "));
    EXPECT_EQ(m_pDevice->m_bInstancingSupported, c.instancing);
    EXPECT_EQ(m_pDevice->m_bStandardDerivativesSupported, c.derivatives);
    EXPECT_EQ(m_pDevice->m_bFloatTexturesSupported, c.floatTextures);
    EXPECT_EQ(m_pDevice->m_bVertexTexturesSupported, c.vertexTextures);
    // Expected for all the drivers in the table, so reading the back buffer does not depend on
    // version or extensions.
    EXPECT_TRUE(m_pDevice->m_bBackBufferReadback);
    EXPECT_EQ(m_pDevice->m_RendererType, MVR_RENDERER_TYPE_GLES2);
    // The derivative hint is set only where derivatives exist.
    EXPECT_EQ(GetInt(GL_FRAGMENT_SHADER_DERIVATIVE_HINT_OES), c.derivatives ? GL_NICEST : GL_DONT_CARE);
}

// Versions below 3 get derivatives only from the exact extension name; names one piece longer or
// shorter do not count. Version 3 brings instancing and derivatives by itself. Vertex textures
// follow the unit count, so 4 units enable them without version 3. The emulator's extension
// switches float textures off although its version is 3.
INSTANTIATE_TEST_SUITE_P(
    Drivers, GLES2ProbeOverride,
    ::testing::Values(
        ProbeCase{"ES2Plain", 0, "GL_OES_depth_texture GL_OES_rgb8_rgba8", 0, false, false, false, false},
        ProbeCase{"ES2WithDerivatives", 0, "GL_OES_rgb8_rgba8 GL_OES_standard_derivatives", 4, false, true, false, true},
        ProbeCase{"ES2WithPrefixOnly", 2, "GL_OES_standard_derivatives_x GL_OES_standard", 0, false, false, false, false},
        ProbeCase{"ES3Emulator", 3, "ANDROID_EMU_gles_max_version_3_0 GL_EXT_x", 16, true, true, false, true},
        ProbeCase{"ES3NoExtensions", 3, "", 16, true, true, true, true}),
    [](const ::testing::TestParamInfo<ProbeCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(GLES2DeviceTest, ExtensionLookupMatchesWholeTokensOnly) {
    // Replaces the probed list directly, so the lookup is tested without depending on the driver.
    m_pDevice->m_Extensions = {"GL_OES_standard_derivatives", "GL_EXT_abc"};
    EXPECT_TRUE(m_pDevice->IsExtensionSupported("GL_EXT_abc"));
    // A search through the joined string would find this prefix of GL_EXT_abc; the lookup compares
    // complete names and respects case.
    EXPECT_FALSE(m_pDevice->IsExtensionSupported("GL_EXT_ab"));
    EXPECT_FALSE(m_pDevice->IsExtensionSupported("gl_ext_abc"));
    EXPECT_FALSE(m_pDevice->IsExtensionSupported(""));
    m_pDevice->m_Extensions.clear();
    EXPECT_FALSE(m_pDevice->IsExtensionSupported("GL_EXT_abc"));
}

TEST_F(GLES2DeviceTest, ViewportAndScissorFlipAgainstThePrimaryTargetHeight) {
    // Only the number matters: the flip uses the target's recorded height, not the size of the
    // real surface, and GL stores a viewport larger than that surface unchanged.
    m_Target.m_iHeight = 600;
    GLint gl[4];

    m_pDevice->SetViewport(MVRViewPort{0, 0, 800, 600, 0.0f, 1.0f});
    glGetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ(std::vector<GLint>(gl, gl + 4), (std::vector<GLint>{0, 0, 800, 600}));

    MVRViewPort vp{10, 20, 100, 50, 0.25f, 0.75f};
    m_pDevice->SetViewport(vp);
    glGetIntegerv(GL_VIEWPORT, gl);
    // The engine measures from the top and GL from the bottom: 600 - 20 - 50 = 530 for the lower
    // edge. The full-size viewport above gives 600 - 0 - 600 = 0.
    EXPECT_EQ(std::vector<GLint>(gl, gl + 4), (std::vector<GLint>{10, 530, 100, 50}));
    GLfloat range[2];
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_EQ(range[0], 0.0f);  // the depth range is not applied
    EXPECT_EQ(range[1], 1.0f);

    // The two depths are markers, different from the 0.25 and 0.75 just set, so it shows that
    // GetViewPort does not write them.
    MVRViewPort out{0, 0, 0, 0, 0.5f, 0.5f};
    m_pDevice->GetViewPort(&out);
    EXPECT_EQ(out.TopLeftX, 10);
    // Read back through the reverse flip: 600 - 530 - 50 = 20.
    EXPECT_EQ(out.TopLeftY, 20);
    EXPECT_EQ(out.Width, 100);
    EXPECT_EQ(out.Height, 50);
    EXPECT_EQ(out.MinDepth, 0.5f);  // left as they were
    EXPECT_EQ(out.MaxDepth, 0.5f);

    // Takes edges, not a size: left 10, top 20, right 110, bottom 70. That makes 100 by 50 with
    // the lower edge at 600 - 70 = 530, the same box as the viewport.
    m_pDevice->SetScissorRect(10, 20, 110, 70);
    glGetIntegerv(GL_SCISSOR_BOX, gl);
    EXPECT_EQ(std::vector<GLint>(gl, gl + 4), (std::vector<GLint>{10, 530, 100, 50}));

    // Without a primary target both directions flip with the same height.
    m_pDevice->SetPrimaryTarget(nullptr);
    m_pDevice->SetViewport(vp);
    m_pDevice->GetViewPort(&out);
    // The height cancels out, as h - (h - 20 - 50) - 50 is 20 for whatever h is used, so this
    // holds as long as both calls use the same one.
    EXPECT_EQ(out.TopLeftY, 20);
    EXPECT_EQ(out.Height, 50);
}

namespace {

// A quad over the whole target at depth 0.5 (clip z 0), in one colour, ready
// for glDrawArrays(GL_TRIANGLE_STRIP, 0, 4) through the colour effect.
const float kFullQuad[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};

// The quad is read from client memory, so no buffer may be bound when the pointer is set; the
// array is a namespace constant and outlives the draws. With array 11 disabled, GL uses the
// constant colour for all vertices. Location 0 stays enabled and callers switch it off when done.
void BindFullQuad(float r, float g, float b, float a) {
    glDisable(GL_CULL_FACE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, kFullQuad);
    glDisableVertexAttribArray(11);
    glVertexAttrib4f(11, r, g, b, a);
}

}  // namespace

TEST_F(GLES2DeviceTest, ClearHonoursTheColourAndDepthBits) {
    // Colour only: the depth buffer keeps what a draw wrote into it.
    auto effect = MakeEffect(kColorVS, kColorFS);
    ASSERT_NE(effect->m_uiProgram, 0u);
    effect->Activate();
    // Needed for writing as well as testing: with the depth test off, GL would not store the
    // quad's depth either.
    glEnable(GL_DEPTH_TEST);
    BindFullQuad(0.0f, 0.0f, 1.0f, 1.0f);
    // The depth buffer cannot be read directly here, so a draw with a chosen comparison shows its
    // content by passing or failing.
    auto drawQuad = [&](GLenum func) {
        glDepthFunc(func);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    };

    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);           // bits 3: colour red, depth 1.0
    EXPECT_EQ(PixelAt(5, 5), (Rgba{255, 0, 0, 255}));
    drawQuad(GL_LESS);                          // z 0.5 < 1: drawn, depth 0.5
    EXPECT_EQ(PixelAt(5, 5), (Rgba{0, 0, 255, 255}));

    m_pDevice->m_ClearColor = MVRColor4(0.0f, 1.0f, 0.0f, 1.0f);
    m_pDevice->Clear(MVR_CLEAR_COLOR);          // depth stays 0.5
    EXPECT_EQ(PixelAt(5, 5), (Rgba{0, 255, 0, 255}));
    drawQuad(GL_LESS);                          // 0.5 < 0.5 fails
    EXPECT_EQ(PixelAt(5, 5), (Rgba{0, 255, 0, 255}));

    // White is not otherwise used in this test, so a depth clear that touched the colour as well
    // would show at once.
    m_pDevice->m_ClearColor = MVRColor4(1.0f, 1.0f, 1.0f, 1.0f);
    m_pDevice->Clear(MVR_CLEAR_DEPTH);          // colour stays green, depth 1.0
    EXPECT_EQ(PixelAt(5, 5), (Rgba{0, 255, 0, 255}));
    // The same draw that failed before now passes, because 0.5 is less than the restored 1.0.
    drawQuad(GL_LESS);
    EXPECT_EQ(PixelAt(5, 5), (Rgba{0, 0, 255, 255}));

    // The clear colour is still white, so a pixel that stays blue shows that no colour clear took
    // place.
    m_pDevice->Clear(0);                        // nothing is cleared
    EXPECT_EQ(PixelAt(5, 5), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDisableVertexAttribArray(0);
}

TEST_F(GLES2DeviceTest, BlendStatesShowInTheDrawnPixels) {
    auto effect = MakeEffect(kColorVS, kColorFS);
    ASSERT_NE(effect->m_uiProgram, 0u);
    effect->Activate();
    glDisable(GL_DEPTH_TEST);
    BindFullQuad(1.0f, 0.0f, 0.0f, 0.5f);   // half-transparent red over the clear colour

    // Blend settings, the colour already in the target, and the pixel expected after the red quad
    // is drawn over it.
    struct Case {
        const char* pName;
        bool bEnable;
        int32_t src, dst, op;
        MVRColor4 clear;
        Rgba expected;
    };
    // With source alpha 0.5, the first case gives red 0.5, blue 0.5 and alpha 0.5 * 0.5 + 1 * 0.5
    // = 0.75, or 191. Reverse subtract takes the source from the destination: red 0.5 - 0.5 = 0
    // and alpha 0.5 - 0.25 = 0.25, or 64. The colour factors apply to alpha too.
    const Case cases[] = {
        {"alpha blending over blue", true, MVR_BLEND_SRC_ALPHA, MVR_BLEND_INV_SRC_ALPHA, MVR_BLEND_OP_ADD,
         MVRColor4(0, 0, 1, 1), Rgba{128, 0, 128, 191}},
        {"reverse subtract: destination minus source", true, MVR_BLEND_SRC_ALPHA, MVR_BLEND_INV_SRC_ALPHA,
         MVR_BLEND_OP_REV_SUBTRACT, MVRColor4(1, 0, 1, 1), Rgba{0, 0, 128, 64}},
        {"additive", true, MVR_BLEND_ONE, MVR_BLEND_ONE, MVR_BLEND_OP_ADD, MVRColor4(0, 0.5f, 0, 0.25f),
         Rgba{255, 128, 0, 191}},
        {"blending off writes the source", false, MVR_BLEND_ONE, MVR_BLEND_ONE, MVR_BLEND_OP_ADD,
         MVRColor4(0, 0, 1, 1), Rgba{255, 0, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        MVRBlendDescriptor blend;
        blend.RenderTarget[0].BlendEnable = c.bEnable;
        blend.RenderTarget[0].SrcBlend = c.src;
        blend.RenderTarget[0].DestBlend = c.dst;
        blend.RenderTarget[0].BlendOp = c.op;
        MVRBlendState state(blend);
        m_pDevice->SetBlendState(state, nullptr, -1);
        // Setting the state before the clear does no harm, since GL does not blend clears.
        ClearTo(c.clear.r, c.clear.g, c.clear.b, c.clear.a);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // A tolerance of 1 is needed because one half is 127.5 in eight bits and may be stored as
        // 127 or 128.
        EXPECT_TRUE(Near(PixelAt(kWidth / 2, kHeight / 2), c.expected, 1));
    }
    glDisable(GL_BLEND);
    glDisableVertexAttribArray(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLES2DeviceTest, StateObjectsReachGL) {
    MVRRasterizerDescriptor raster;
    raster.CullMode = MVR_CULL_FRONT;
    raster.FrontIsCounterClockwise = true;
    raster.ScissorEnable = true;
    raster.LineWidth = 1.0f;
    raster.FillMode = MVR_FILL_WIREFRAME;   // drawn filled on this backend
    MVRRasterizerState frontCull(raster);
    m_pDevice->SetRasterizerState(frontCull);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

    // Turns each setting to its opposite, so a state that failed to reach GL cannot pass on values
    // left by the one before.
    raster.CullMode = MVR_CULL_BACK;
    raster.FrontIsCounterClockwise = false;
    raster.ScissorEnable = false;
    MVRRasterizerState backCull(raster);
    m_pDevice->SetRasterizerState(backCull);
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    raster.CullMode = MVR_CULL_NONE;
    MVRRasterizerState noCull(raster);
    m_pDevice->SetRasterizerState(noCull);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    MVRDepthStencilDescriptor depth;
    depth.DepthEnable = true;
    // A zero mask keeps the test running but stops depth writes, which is why the depth test and
    // the mask are checked separately.
    depth.DepthWriteMask = MVR_DEPTH_WRITE_MASK_ZERO;
    depth.DepthFunc = MVR_COMPARISON_GREATER_EQUAL;
    MVRDepthStencilState depthState(depth);
    m_pDevice->SetDepthStencilState(depthState);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_GEQUAL);

    MVRBlendDescriptor blend;
    blend.RenderTarget[0].BlendEnable = true;
    blend.RenderTarget[0].SrcBlend = MVR_BLEND_SRC_ALPHA;
    blend.RenderTarget[0].DestBlend = MVR_BLEND_INV_SRC_ALPHA;
    blend.RenderTarget[0].BlendOp = MVR_BLEND_OP_REV_SUBTRACT;
    blend.RenderTarget[0].SrcBlendAlpha = MVR_BLEND_ZERO;   // not applied
    MVRBlendState blendState(blend);
    // A colour other than zero beforehand makes it visible that a null blend factor sets the
    // constant colour to 0.
    glBlendColor(0.5f, 0.5f, 0.5f, 0.5f);
    m_pDevice->SetBlendState(blendState, nullptr, -1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    // The separate alpha factor above was ZERO, yet GL reports the colour's factor here: one pair
    // of factors serves both.
    EXPECT_EQ(GetInt(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_FUNC_REVERSE_SUBTRACT);
    GLfloat colour[4];
    glGetFloatv(GL_BLEND_COLOR, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[3], 0.0f);

    // Values outside the tables reach GL as 0 instead of reading past them.
    depth.DepthFunc = 1000;
    MVRDepthStencilState badDepth(depth);
    m_pDevice->SetDepthStencilState(badDepth);
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_GEQUAL);   // GL refused the 0
    // Removes the error caused on purpose above, so that it is not blamed on a later call.
    glGetError();

    // An empty handle (the built-in depth-stencil slot 3) applies nothing.
    MVRDepthStencilState empty;
    MVRRasterizerState emptyRaster;
    MVRBlendState emptyBlend;
    m_pDevice->SetDepthStencilState(empty);
    m_pDevice->SetRasterizerState(emptyRaster);
    m_pDevice->SetBlendState(emptyBlend, nullptr, -1);
    // What the earlier states set is still in force: the comparison, culling off and blending on.
    // An empty handle neither changes a setting nor returns it to a default.
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_GEQUAL);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(GLES2DeviceTest, BuiltInStatesApplyDefaultsAtCreation) {
    // Both are set to the opposite of the defaults, so the checks below can pass only if
    // CreateStates applies its states as well as creating them.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    m_pDevice->CreateStates();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
    // Slot 1 is additive: source and destination both count in full.
    m_pDevice->SetBlendState(m_pDevice->m_BlendStates[1], nullptr, -1);
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ONE);
    m_pDevice->SetDepthStencilState(m_pDevice->m_DepthStencilStates[3]);   // empty slot
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LEQUAL);
    // Balances the explicit CreateStates above.
    m_pDevice->DestroyStates();
}

TEST_F(GLES2DeviceTest, RestoreToPrimaryTargetReturnsToWhatTheFirstSceneFound) {
    // Nothing recorded yet: nothing to restore.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    // The framebuffer has no attachments and is never drawn to; it only gives the binding a value
    // other than 0.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    m_pDevice->RestoreToPrimaryTarget();
    EXPECT_EQ(GetInt(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo));
    // The first BeginScene records whatever is bound, so the default framebuffer has to be back
    // before it runs.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glViewport(0, 0, kWidth, kHeight);
    m_pDevice->BeginScene();
    EXPECT_EQ(m_pDevice->m_iPrimaryFramebuffer, 0);
    EXPECT_EQ(m_pDevice->m_aiPrimaryViewport[2], kWidth);
    EXPECT_EQ(m_pDevice->m_aiPrimaryViewport[3], kHeight);

    // A later scene on another framebuffer and size records nothing new.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, 10, 10);
    // Only the first scene records. If this one did too, the restore below would return to fbo and
    // a 10 by 10 viewport.
    m_pDevice->BeginScene();
    EXPECT_EQ(m_pDevice->m_iPrimaryFramebuffer, 0);

    m_pDevice->RestoreToPrimaryTarget();
    EXPECT_EQ(GetInt(GL_FRAMEBUFFER_BINDING), 0);
    GLint gl[4];
    glGetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ(std::vector<GLint>(gl, gl + 4), (std::vector<GLint>{0, 0, kWidth, kHeight}));
    glDeleteFramebuffers(1, &fbo);
}

TEST_F(GLES2DeviceTest, CopyBackBufferToImageReadsRGBARowsBottomFirst) {
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    // Clears obey the scissor, so the second one paints only the pixel at the origin, which GL
    // places at the bottom left.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);

    MVRImage image;
    image.m_uiWidth = 4;
    image.m_uiHeight = 2;
    image.m_uiBytesPerPixel = 4;
    image.m_pPixels = new uint8_t[4 * 2 * 4]();
    m_pDevice->CopyBackBufferToImage(image);
    // The red corner comes first in memory, so row 0 of the image is the bottom row; with the rows
    // turned over, this pixel would be blue.
    EXPECT_EQ((Rgba{image.m_pPixels[0], image.m_pPixels[1], image.m_pPixels[2], image.m_pPixels[3]}),
              (Rgba{255, 0, 0, 255}));
    // The last of 4 * 2 pixels starts at byte 7 * 4 = 28, in the upper row and the rightmost
    // column.
    const uint8_t* last = image.m_pPixels + (4 * 2 - 1) * 4;
    EXPECT_EQ((Rgba{last[0], last[1], last[2], last[3]}), (Rgba{0, 0, 255, 255}));

    // An image without room for 4 bytes per pixel is left alone.
    MVRImage rgb;
    rgb.m_uiWidth = 2;
    rgb.m_uiHeight = 2;
    // Twelve bytes, zeroed, where four per pixel would need sixteen: a copy made anyway would
    // write past the end.
    rgb.m_pPixels = new uint8_t[2 * 2 * 3]();
    m_pDevice->CopyBackBufferToImage(rgb);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rgb.m_pPixels[i], 0) << i;
}

TEST_F(GLES2DeviceTest, CriticalSectionIsTheOpenGLLock) {
    ASSERT_TRUE(m_pDevice->TryBeginCritical());
    bool bOther = true;
    // Another thread has to try, because a second attempt by the thread that holds the lock would
    // say nothing about keeping others out. bOther starts as true so that the refusal must really
    // be written, and join makes it readable here.
    std::thread([&] { bOther = m_pDevice->TryBeginCritical(); }).join();
    EXPECT_FALSE(bOther);
    m_pDevice->EndCritical();
    std::thread([&] {
        bOther = m_pDevice->TryBeginCritical();
        // A lock has to be released by the thread that took it, so this happens before the thread
        // ends.
        if (bOther) m_pDevice->EndCritical();
    }).join();
    EXPECT_TRUE(bOther);
    // The blocking form would hang here if the lock had not been given back.
    m_pDevice->BeginCritical();
    m_pDevice->EndCritical();
}

TEST_F(GLES2DeviceTest, ShutDownGraphicsDeletesTheFactory) {
    LogCapture capture;
    // Shutting down deletes the factory but not the device, which the test still has to delete;
    // its destructor then clears the device singleton.
    m_pDevice->ShutDownGraphics();
    EXPECT_EQ(MVRGraphicsFactory::ms_Singleton, nullptr);
    EXPECT_EQ(capture.Count("GLES2 SubSystem successfully ShutDown"), 1u);
    delete m_pDevice;
    // Leaves the fixture no pointer to the deleted device when TearDown runs.
    m_pDevice = nullptr;
    EXPECT_EQ(MVRGraphicsSubSystem::ms_Singleton, nullptr);
}
