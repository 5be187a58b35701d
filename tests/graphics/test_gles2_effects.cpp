// OpenGL ES effects on Mesa: fixed attribute locations, uniforms tied to the
// shader-constant registry (samplers to texture units), the uploads (matrices
// transposed on the CPU), and what compile and link failures leave behind.
#include <gtest/gtest.h>

#include <cstring>

#include "GLES2TestSupport.h"
#include "graphics/MVRShaderConstant.h"
#include "support/LogCapture.h"

using namespace mvrtest;

namespace {

// Each test builds an effect from GLSL source with MakeEffect, then compares the effect's own
// fields, the shared registry and what GL reports back. A value travels from a registry entry's
// storage through Activate or RefreshConstant into a uniform, where glGetUniform reads it. The
// registry is one singleton, and a name outside the global constants has no entry until an effect
// binds it or a test adds it, so effects are made before values are set.
MVRShaderConstantsManager& Registry() { return *MVRShaderConstantsManager::ms_Singleton; }

// The unknown type lets the same lookup find floats, matrices and samplers. A name without an
// entry gives -1.
int EntryOf(const char* pName) { return Registry().FindEntryIndex(pName, MVR_SHADER_CONSTANT_UNKNOWN); }

// Writes into the entry's storage and uploads nothing: GL sees the value at the next Activate or
// RefreshConstant. The entry must already exist.
void SetFloats(const char* pName, std::initializer_list<float> values) {
    MVRShaderConstantEntry* e = Registry().GetEntry(EntryOf(pName));
    std::memcpy(e->m_pValue, values.begin(), values.size() * sizeof(float));
}

// Asks GL rather than the effect, so a test sees which program is really selected; 0 means none.
GLint CurrentProgram() {
    GLint p = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return p;
}

// One uniform of each kind under test. Every input contributes to an output, because a compiler
// may drop unused ones and their locations would then read as -1. The position stands left of the
// matrix and is therefore multiplied as a row vector.
const char* const kUniformVS =
    "#version 100\n"
    "attribute vec4 vPosition;\n"
    "attribute vec3 vNormal;\n"
    "attribute vec2 vTexCoord1;\n"
    "attribute vec4 vColor;\n"
    "attribute vec4 vBlendIndices;\n"
    "uniform mat4 matWorldViewProj;\n"
    "uniform mat3 matNormalTest;\n"
    "uniform float fScaleTest;\n"
    "uniform vec2 vOffsetTest;\n"
    "uniform vec3 vTintTest;\n"
    "uniform int iCountTest;\n"
    "varying vec4 c;\n"
    "varying vec2 t;\n"
    "void main() {\n"
    "  c = vColor + vBlendIndices + vec4(matNormalTest * vNormal * vTintTest, float(iCountTest));\n"
    "  t = vTexCoord1 + vOffsetTest;\n"
    "  gl_Position = vPosition * matWorldViewProj * fScaleTest;\n"
    "}\n";
// Both samplers are really sampled, so that both stay active and two texture units have to be
// handed out.
const char* const kUniformFS =
    "#version 100\n"
    "precision mediump float;\n"
    "uniform sampler2D DiffuseTexture;\n"
    "uniform sampler2D ShadowMap;\n"
    "uniform vec4 SelectionIndex;\n"
    "varying vec4 c;\n"
    "varying vec2 t;\n"
    "void main() { gl_FragColor = c * texture2D(DiffuseTexture, t) + texture2D(ShadowMap, t) + SelectionIndex; }\n";

}  // namespace

class GLES2Effects : public GLES2DeviceTest {};

// The location is the index into s_apAttributeNames: vTexCoord1 at 4 and vTexCoord7 at 10 put
// texture coordinate n at 3 + n. Names the shader does not declare have no location to query, so
// 2, 10 and 14 are checked in the table itself.
TEST_F(GLES2Effects, AttributeNamesGetTheirFixedLocations) {
    auto effect = MakeEffect(kUniformVS, kUniformFS);
    ASSERT_NE(effect->m_uiProgram, 0u);
    EXPECT_EQ(glGetAttribLocation(effect->m_uiProgram, "vPosition"), 0);
    EXPECT_EQ(glGetAttribLocation(effect->m_uiProgram, "vNormal"), 1);
    EXPECT_EQ(glGetAttribLocation(effect->m_uiProgram, "vTexCoord1"), 4);
    EXPECT_EQ(glGetAttribLocation(effect->m_uiProgram, "vColor"), 11);
    EXPECT_EQ(glGetAttribLocation(effect->m_uiProgram, "vBlendIndices"), 15);
    EXPECT_STREQ(MVRGLES2Effect::s_apAttributeNames[2], "vTangent");
    EXPECT_STREQ(MVRGLES2Effect::s_apAttributeNames[10], "vTexCoord7");
    EXPECT_STREQ(MVRGLES2Effect::s_apAttributeNames[14], "vBlendWeights");
}

TEST_F(GLES2Effects, UniformsAreTiedToRegistryEntries) {
    auto effect = MakeEffect(kUniformVS, kUniformFS);
    ASSERT_NE(effect->m_uiProgram, 0u);

    // The global constants keep their registry places; the others are added.
    const int diffuse = EntryOf("DiffuseTexture"), shadow = EntryOf("ShadowMap");
    EXPECT_EQ(diffuse, 7);
    EXPECT_EQ(shadow, 11);
    EXPECT_EQ(EntryOf("matWorldViewProj"), 6);
    EXPECT_EQ(EntryOf("iCountTest"), -1);                 // integers are not bound
    // Added names come after the global constants, so 36 is the lowest place they can get. This
    // must be an ASSERT, since the lines below dereference the entry.
    ASSERT_GE(EntryOf("fScaleTest"), 36);
    EXPECT_EQ(Registry().GetEntry(EntryOf("fScaleTest"))->m_Type, MVR_SHADER_CONSTANT_FLOAT);
    EXPECT_EQ(Registry().GetEntry(EntryOf("fScaleTest"))->m_uiByteSize, 4u);
    // Three floats of 4 bytes each, with no padding to 16.
    EXPECT_EQ(Registry().GetEntry(EntryOf("vTintTest"))->m_uiByteSize, 12u);
    EXPECT_EQ(Registry().GetEntry(EntryOf("matWorldViewProj"))->m_Type, MVR_SHADER_CONSTANT_MATRIX4X4);
    EXPECT_EQ(Registry().GetEntry(EntryOf("matWorldViewProj"))->m_uiUseCount, 1u);
    EXPECT_EQ(Registry().GetEntry(diffuse)->m_Type, MVR_SHADER_CONSTANT_SAMPLER2D);
    // Five from the vertex shader, the two samplers and SelectionIndex. The 3x3 matrix counts
    // although it is never uploaded.
    EXPECT_EQ(effect->m_BoundConstants.size(), 8u);   // every uniform but the int

    // Texture units count from 0 in the order the program reports its samplers.
    std::vector<int> samplerOrder;
    GLint count = 0;
    glGetProgramiv(effect->m_uiProgram, GL_ACTIVE_UNIFORMS, &count);
    // GL does not promise any order for active uniforms, so the expected order is taken from this
    // program instead of from the source text.
    for (GLint i = 0; i < count; ++i) {
        char name[64];
        GLint size;
        GLenum type;
        glGetActiveUniform(effect->m_uiProgram, i, sizeof name, nullptr, &size, &type, name);
        if (type == GL_SAMPLER_2D) samplerOrder.push_back(EntryOf(name));
    }
    // Guards the two index accesses below.
    ASSERT_EQ(samplerOrder.size(), 2u);
    EXPECT_EQ(effect->m_TextureUnits.at(samplerOrder[0]), 0);
    EXPECT_EQ(effect->m_TextureUnits.at(samplerOrder[1]), 1);

    // A second program acquiring the same names counts them up.
    auto second = MakeEffect(kUniformVS, kUniformFS);
    EXPECT_EQ(Registry().GetEntry(EntryOf("matWorldViewProj"))->m_uiUseCount, 2u);
}

TEST_F(GLES2Effects, ActivateUploadsEveryBoundConstant) {
    auto effect = MakeEffect(kUniformVS, kUniformFS);
    ASSERT_NE(effect->m_uiProgram, 0u);
    const GLuint p = effect->m_uiProgram;

    SetFloats("fScaleTest", {2.5f, 9.0f});
    SetFloats("vOffsetTest", {1.0f, 2.0f, 9.0f});
    SetFloats("vTintTest", {3.0f, 4.0f, 5.0f, 9.0f});
    SetFloats("SelectionIndex", {0.1f, 0.2f, 0.3f, 0.4f});
    float engine[16];
    // Sixteen different values, so that any element in the wrong place shows.
    for (int i = 0; i < 16; ++i) engine[i] = static_cast<float>(i + 1);
    std::memcpy(Registry().GetEntry(EntryOf("matWorldViewProj"))->m_pValue, engine, sizeof engine);

    // A texture on unit 0 beforehand: a sampler whose entry has no texture binds 0.
    uint32_t white = 0xFFFFFFFFu;
    std::unique_ptr<MVRPlatformTexture> tex(
        Factory()->CreateInternalTexture(1, 1, 1, MVR_TEXTURE_FORMAT_ARGB32, &white, false));
    glActiveTexture(GL_TEXTURE0);
    // With a real texture bound first, the 0 read at the end proves that Activate unbound it;
    // otherwise unit 0 might have been empty all along.
    glBindTexture(GL_TEXTURE_2D, static_cast<MVRGLES2Texture*>(tex.get())->m_uiTextureName);

    LogCapture capture;
    effect->Activate();
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(p));
    // The 3x3 matrix is bound but has no upload.
    EXPECT_EQ(capture.Count("Setting constant with type not implemented yet"), 1u);

    // Sized for the largest read: glGetUniformfv writes as many floats as the uniform has, 16 for
    // the matrix. Smaller reads leave older values in the rest, so only the uniform's own
    // components may be checked.
    GLfloat f[16] = {};
    glGetUniformfv(p, glGetUniformLocation(p, "fScaleTest"), f);
    EXPECT_EQ(f[0], 2.5f);
    glGetUniformfv(p, glGetUniformLocation(p, "vOffsetTest"), f);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], 2.0f);
    glGetUniformfv(p, glGetUniformLocation(p, "vTintTest"), f);
    // The last component arrives only if all three were uploaded.
    EXPECT_EQ(f[2], 5.0f);
    glGetUniformfv(p, glGetUniformLocation(p, "SelectionIndex"), f);
    EXPECT_FLOAT_EQ(f[3], 0.4f);

    // GL stores the matrix column by column: the CPU transposed the engine's
    // row-major matrix, so column c holds engine row c read across.
    glGetUniformfv(p, glGetUniformLocation(p, "matWorldViewProj"), f);
    // With engine holding 1 to 16, f[1] (column 0, row 1) must be engine[4], which is 5, and f[4]
    // must be engine[1], which is 2. Without the transpose the two would be swapped.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(f[c * 4 + r], engine[r * 4 + c]) << r << "," << c;

    // No unit has the number -1, so a query that writes nothing cannot pass.
    GLint unit = -1;
    glGetUniformiv(p, glGetUniformLocation(p, "ShadowMap"), &unit);
    EXPECT_EQ(unit, effect->m_TextureUnits.at(EntryOf("ShadowMap")));
    // The binding query answers for the active unit, and Activate may have left another one
    // active.
    glActiveTexture(GL_TEXTURE0);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

// RefreshConstant selects the effect's program only when it has something to upload. Keeping the
// other program current therefore makes the current program the sign of whether an upload took
// place.
TEST_F(GLES2Effects, RefreshConstantUploadsOnlyWhatTheProgramUses) {
    auto effect = MakeEffect(kUniformVS, kUniformFS);
    auto other = MakeEffect(kColorVS, kColorFS);
    ASSERT_NE(effect->m_uiProgram, 0u);
    ASSERT_NE(other->m_uiProgram, 0u);

    // Entries the program does not use (a global it does not declare, the
    // integer it declares) leave the current program alone.
    other->Activate();
    effect->RefreshConstant(EntryOf("CameraPosition"));
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(other->m_uiProgram));
    // Without this entry the lookup would give -1 and only repeat the range check below. Now the
    // index is valid, yet the effect has not bound it.
    Registry().AddEntry("iCountTest", MVR_SHADER_CONSTANT_INT, 4);
    effect->RefreshConstant(EntryOf("iCountTest"));
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(other->m_uiProgram));
    // Indices below and beyond the registry are ignored.
    effect->RefreshConstant(-1);
    effect->RefreshConstant(100000);
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(other->m_uiProgram));

    SetFloats("fScaleTest", {7.0f});
    effect->RefreshConstant(EntryOf("fScaleTest"));
    // A uniform upload works on the current program, so the effect selects its own and leaves it
    // selected. A caller that wants to go on with another program has to activate that one again.
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(effect->m_uiProgram));
    GLfloat f = 0;
    glGetUniformfv(effect->m_uiProgram, glGetUniformLocation(effect->m_uiProgram, "fScaleTest"), &f);
    EXPECT_EQ(f, 7.0f);
}

TEST_F(GLES2Effects, CompileFailureLogsAndLeavesNoProgram) {
    const std::string badVS = "#version 100\nvoid main() { gl_Position = undefinedThing; }\n";
    LogCapture capture;
    // Starts as true, so the false below must come from MakeEffect.
    bool ok = true;
    auto effect = MakeEffect(badVS, kColorFS, &ok);
    // Copied now, before the later failures in this test can log more.
    const auto lines = capture.Lines();
    EXPECT_FALSE(ok);
    EXPECT_EQ(effect->m_uiProgram, 0u);
    EXPECT_EQ(effect->m_pVertexShader->m_uiShader, 0u);
    EXPECT_EQ(effect->m_pFragmentShader->m_uiShader, 0u);   // never compiled
    // The log holds the full source, then a fixed line, then the driver's text. The driver's
    // wording varies, so only the undeclared name is looked for in it.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], badVS);
    EXPECT_EQ(lines[1], "Error compiling shader \n");
    EXPECT_NE(lines[2].find("undefinedThing"), std::string::npos) << lines[2];

    // A fragment failure after a good vertex program: no program either.
    auto badFragment = MakeEffect(kColorVS, "#version 100\nvoid main() { gl_FragColor = nope; }\n", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(badFragment->m_uiProgram, 0u);

    // A missing program (the cache file lacked it) fails without a word.
    LogCapture quiet;
    auto missing = MakeEffect(kColorVS, "", &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(quiet.Lines().empty());

    // Activating what is left is harmless.
    auto good = MakeEffect(kColorVS, kColorFS);
    // A valid program is made current first: an effect without a program must leave it selected,
    // not replace it with 0.
    good->Activate();
    effect->Activate();
    missing->Activate();
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(good->m_uiProgram));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLES2Effects, LinkFailureLogsTheDriversText) {
    // Each shader compiles on its own. Only the linker sees that v is a vec3 on one side and a
    // vec4 on the other.
    const char* vs = "#version 100\nattribute vec4 vPosition;\nvarying vec3 v;\n"
                     "void main() { v = vPosition.xyz; gl_Position = vPosition; }\n";
    const char* fs = "#version 100\nprecision mediump float;\nvarying vec4 v;\n"
                     "void main() { gl_FragColor = v; }\n";
    LogCapture capture;
    bool ok = true;
    auto effect = MakeEffect(vs, fs, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(effect->m_uiProgram, 0u);
    const auto lines = capture.Lines();
    // A single line also shows that neither shader failed to compile, as that would have logged
    // its source too.
    ASSERT_EQ(lines.size(), 1u);
    // Finding the text at position 0 makes this a prefix test; the size check after it demands
    // driver text beyond the prefix.
    EXPECT_EQ(lines[0].rfind("Could not link program:\n", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("Could not link program:\n\n").size());
    // Constants are bound only once a program has linked.
    EXPECT_TRUE(effect->m_BoundConstants.empty());
}

TEST_F(GLES2Effects, DestructionDeletesProgramAndShaders) {
    auto effect = MakeEffect(kColorVS, kColorFS);
    const GLuint program = effect->m_uiProgram;
    const GLuint vs = effect->m_pVertexShader->m_uiShader, fs = effect->m_pFragmentShader->m_uiShader;
    ASSERT_TRUE(glIsProgram(program));
    // The names were saved above because the effect is gone after this. GL puts off deleting a
    // program that is in use, but this test never activates it, so the names stop being valid at
    // once.
    effect.reset();
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(vs));
    EXPECT_FALSE(glIsShader(fs));
}

// A second Init frees what the first one made (the leak checker sees the
// shader objects, GL the program and shaders) and binds the constants once.
TEST_F(GLES2Effects, InitAgainFreesTheFirstProgramAndShaders) {
    auto effect = MakeEffect(kUniformVS, kUniformFS);
    const GLuint program = effect->m_uiProgram;
    const GLuint vs = effect->m_pVertexShader->m_uiShader, fs = effect->m_pFragmentShader->m_uiShader;
    const size_t uiBound = effect->m_BoundConstants.size();
    // Otherwise the comparison after the second Init could pass as 0 against 0.
    ASSERT_GT(uiBound, 0u);
    ASSERT_TRUE(effect->Init());
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(vs));
    EXPECT_FALSE(glIsShader(fs));
    EXPECT_TRUE(glIsProgram(effect->m_uiProgram));
    // Bindings added to the old list instead of replacing it would double the count, from 8 to 16.
    EXPECT_EQ(effect->m_BoundConstants.size(), uiBound);
    effect->Activate();
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(effect->m_uiProgram));
    // GL keeps a deleted program alive while it is current, so it is deselected before the effect
    // is destroyed.
    glUseProgram(0);
}
