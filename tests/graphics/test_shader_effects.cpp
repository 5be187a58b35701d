// Shader effects over the real OpenGL ES backend: variants loaded from shader
// cache files by feature flags, activation with the pass bits and the lighting
// manager's three words, the effect cache and its vertex declarations.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "GLES2TestSupport.h"
#include "engine/MVRLightingManager.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "support/LogCapture.h"

using namespace mvrtest;

namespace {

// Writes the lowest byte first on any host, so 0x00010000 becomes the bytes 00 00 01 00.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A shader cache file with a vertex and a fragment program.
std::string CacheFile(const std::string& vs, const std::string& fs) {
    std::string file = "SRVM";
    Put32(file, 1);
    Put32(file, MVR_RENDERER_TYPE_GLES2);
    Put32(file, 2);
    Put32(file, 0);
    Put32(file, 1);
    Put32(file, 1);
    // The length includes the zero byte pushed after the text, so a program of 10 characters is
    // written as 11. Text and length must change together, or the second program is read from the
    // wrong place.
    Put32(file, static_cast<uint32_t>(vs.size() + 1));
    file += vs;
    file.push_back('\0');
    Put32(file, 2);
    Put32(file, static_cast<uint32_t>(fs.size() + 1));
    file += fs;
    file.push_back('\0');
    return file;
}

// Each variant writes a colour of its own, so that a pixel tells which one drew.
std::string VariantFS(float red) {
    // SelectionIndex has to contribute to the colour, as a GLSL compiler may drop an unused
    // uniform and its location could then not be queried. The factor keeps its share invisible:
    // 0.5 * 0.001 * 255 is about 0.13, which rounds to 0 in blue.
    return std::string("#version 100\nprecision mediump float;\nuniform vec4 SelectionIndex;\n") +
           "void main() { gl_FragColor = vec4(" + std::to_string(red) + ", 0.0, SelectionIndex.y * 0.001, 1.0); }\n";
}

// With identity matrices the position passes through unchanged, so a quad from -1 to 1 covers the
// whole viewport.
const char* const kPositionVS =
    "#version 100\nattribute vec4 vPosition;\nuniform mat4 matWorldViewProj;\n"
    "void main() { gl_Position = vPosition * matWorldViewProj; }\n";

GLint CurrentProgram() {
    GLint p = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return p;
}

// An effect without a platform effect gives 0, which is also what GL reports when no program is
// current. The cast holds because these tests run on the GLES2 backend.
GLuint ProgramOf(const MVRShaderEffect* pEffect) {
    return pEffect->m_pPointer ? static_cast<MVRGLES2Effect*>(pEffect->m_pPointer)->m_uiProgram : 0;
}

}  // namespace

// Runs effects against a real GL device, with shader files served from memory. SetUp goes from the
// device to the file system to the two managers, and TearDown takes them apart the other way
// round, so that effects go while the device that made their programs still exists. The managers
// are reached through their singletons, which is why the results of new are not kept. Files are
// found by effect name, then the flags as eight hex digits, left out for flags 0, then the
// backend's ending.
class ShaderEffects : public GLES2DeviceTest {
protected:
    void SetUp() override {
        GLES2DeviceTest::SetUp();
        MVRFileSystem::InitFileSystem();
        new MVRLightingManager();
        new MVREffectManager();
        // "fx/test.fx" exists as the variants 0, 0x10000 and 0x20000000.
        Register("cache/shaders/fx/test.fx.gles2.shader", CacheFile(kPositionVS, VariantFS(0.0f)));
        Register("cache/shaders/fx/test.fx.00010000.gles2.shader", CacheFile(kPositionVS, VariantFS(1.0f)));
        Register("cache/shaders/fx/test.fx.20000000.gles2.shader", CacheFile(kPositionVS, VariantFS(0.5f)));
        // The undeclared x keeps the vertex program from compiling, while the file itself is well
        // formed; this separates a compile failure from a missing file.
        Register("cache/shaders/fx/broken.fx.gles2.shader", CacheFile("#version 100\nvoid main() { x; }\n", VariantFS(0)));
    }

    void TearDown() override {
        delete MVREffectManager::ms_Singleton;
        delete MVRLightingManager::ms_Singleton;
        for (const std::string& name : m_Names) MVRFileSystem::UnregisterBufferFileStream(name.c_str());
        MVRFileSystem::ShutdownFileSystem();
        GLES2DeviceTest::TearDown();
    }

    // The file system is handed a raw address into the stored string. A deque leaves its elements
    // in place on push_back, so earlier addresses stay valid as files are added; a growing vector
    // could move them. The name is remembered so that TearDown can unregister it.
    void Register(const std::string& name, const std::string& bytes) {
        m_Files.push_back(bytes);
        m_Names.push_back(name);
        MVRFileSystem::RegisterBufferFileStream(name.c_str(), &m_Files.back()[0],
                                                static_cast<unsigned>(m_Files.back().size()));
    }

    MVRLightingManager& Lighting() { return *MVRLightingManager::ms_Singleton; }

    std::deque<std::string> m_Files;
    std::vector<std::string> m_Names;
};

// With all three words at 0, activation passes the caller's flags on and adds only the pass bit,
// which other tests here rely on.
TEST_F(ShaderEffects, LightingWordsStartAtZero) {
    EXPECT_EQ(Lighting().m_uiLightingKey, 0u);
    EXPECT_EQ(Lighting().m_uiRemovedShaderFlags, 0u);
    EXPECT_EQ(Lighting().m_uiForcedShaderFlags, 0u);
}

// The result is the caller's flags plus the lighting key, less the removed bits, plus the forced
// bits and the bit of the pass. Pass 2 adds 0x20000000, pass 1 adds 0x40000000, pass 7 adds
// 0x100000, and passes 3 and 11 add none. In the last row 0x20000 is removed, 0x1 is forced and
// pass 2 adds its bit, giving 0x20000001.
TEST_F(ShaderEffects, ActivationCombinesFlagsMasksAndPass) {
    struct Case { int pass; uint32_t flags, key, removed, forced, expected; };
    const Case cases[] = {
        {3, 0, 0, 0, 0, 0},
        {2, 0, 0, 0, 0, 0x20000000},
        {1, 0x10000, 0, 0, 0, 0x40010000},
        {7, 0x20000, 0, 0, 0, 0x120000},
        {11, 0x40000, 0, 0, 0, 0x40000},
        {3, 0x1010000, 0, 0x1000000, 0, 0x10000},           // removed from the caller's flags
        {3, 0x10000, 0x1000000, 0x1000000, 0, 0x10000},     // removed from the key too
        {3, 0x1000000, 0, 0x1000000, 0x1000000, 0x1000000}, // forced after the removal
        {3, 0x10000, 0x3129, 0, 0, 0x13129},                // the lighting key is added
        {2, 0x20000, 0, 0x20000, 0x1, 0x20000001},
    };
    for (const Case& c : cases) {
        Lighting().m_uiLightingKey = c.key;
        Lighting().m_uiRemovedShaderFlags = c.removed;
        Lighting().m_uiForcedShaderFlags = c.forced;
        EXPECT_EQ(MVREffect::EffectiveFlags(static_cast<eMVRRenderPassType>(c.pass), c.flags), c.expected)
            << "pass " << c.pass << " flags " << std::hex << c.flags;
    }
    // Without a lighting manager the masks are 0.
    delete MVRLightingManager::ms_Singleton;
    // The last row left 0x1 in the forced word, so a result of exactly 0x10000 shows that nothing
    // of the deleted manager is still applied.
    EXPECT_EQ(MVREffect::EffectiveFlags(MVR_RENDER_PASS_FORWARD_LIGHTING, 0x10000), 0x10000u);
    new MVRLightingManager();
}

// Getting an effect loads no variant; each is loaded when an activation first needs it. Asking for
// the name again returns the same object, so its variants are shared by all users.
TEST_F(ShaderEffects, VariantsComeFromTheirCacheFiles) {
    MVREffect* effect = MVREffectManager::ms_Singleton->Aquire("fx/test.fx");
    EXPECT_EQ(MVREffectManager::ms_Singleton->Aquire("fx/test.fx"), effect);
    EXPECT_EQ(effect->m_strName, "fx/test.fx");
    EXPECT_TRUE(effect->m_Variants.empty());

    glDisable(GL_CULL_FACE);
    const float quad[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, quad);
    MVRGlobalShaderConstants::ms_Singleton->RefreshCommonShaderConstants();   // identity matrices

    // Pass 3, no flags: variant 0 draws black; pass 2: the depth variant; pass 1 with a normal: missing.
    struct Case { int pass; uint32_t flags; uint32_t variant; uint8_t red; };
    // The red value identifies the program that drew: 0.0, 0.5 and 1.0 come back as 0, 128 and
    // 255, with a tolerance of 1 for rounding. The second case passes no flags, and the pass alone
    // selects 0x20000000.
    for (const Case& c : {Case{3, 0, 0, 0}, Case{2, 0, 0x20000000, 128}, Case{3, 0x10000, 0x10000, 255}}) {
        // Blue is cleared to full so that a draw that did not happen is noticed: variant 0 has red
        // 0 just like the clear colour, and only the blue of 0 tells them apart.
        ClearTo(0, 0, 1, 1);
        effect->Activate(static_cast<eMVRRenderPassType>(c.pass), c.flags);
        // The count comes first because operator[] would insert an empty entry for a missing key
        // and hide the failure.
        ASSERT_EQ(effect->m_Variants.count(c.variant), 1u) << std::hex << c.variant;
        MVRShaderEffect* v = effect->m_Variants[c.variant].get();
        EXPECT_EQ(m_pDevice->m_pActiveEffect, v);
        EXPECT_EQ(CurrentProgram(), static_cast<GLint>(ProgramOf(v)));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        const Rgba px = PixelAt(10, 10);
        EXPECT_NEAR(px.r, c.red, 1) << std::hex << c.variant;
        EXPECT_EQ(px.b, 0);
    }
    glDisableVertexAttribArray(0);

    // A variant asked for twice is loaded once: its program acquired the
    // matrix once more, not twice.
    const uint32_t uses = MVRShaderConstantsManager::ms_Singleton->GetEntry(6)->m_uiUseCount;
    // A second load would link another program, which would acquire the matrix again and raise its
    // use count; an unchanged count shows that the stored variant was returned.
    EXPECT_EQ(effect->AquireShaderEffect(0x10000), effect->m_Variants[0x10000].get());
    EXPECT_EQ(MVRShaderConstantsManager::ms_Singleton->GetEntry(6)->m_uiUseCount, uses);
    EXPECT_EQ(effect->m_Variants.size(), 3u);
}

// The device's active effect pointer, not GL's state, decides whether activation does anything.
// Setting program 0 behind the engine's back makes that visible: the repeated call leaves it at 0,
// and only clearing the pointer makes the program current again. Code that changes the GL program
// directly must therefore reset the pointer.
TEST_F(ShaderEffects, SecondActivationOfTheSameVariantMakesNoPlatformCall) {
    MVRShaderEffect effect("fx/test.fx");
    ASSERT_FALSE(effect.IsEmpty());
    effect.Activate();
    EXPECT_EQ(m_pDevice->m_pActiveEffect, &effect);
    glUseProgram(0);
    effect.Activate();                                  // already active: nothing
    EXPECT_EQ(CurrentProgram(), 0);
    m_pDevice->m_pActiveEffect = nullptr;
    effect.Activate();
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(ProgramOf(&effect)));

    // Constants set through their handles reach the active effect.
    MVRShaderConstant selection("SelectionIndex", 16);
    selection.Set(MVRVector4(0.25f, 0.5f, 0.75f, 1.0f));
    GLfloat f[4] = {};
    glGetUniformfv(ProgramOf(&effect), glGetUniformLocation(ProgramOf(&effect), "SelectionIndex"), f);
    EXPECT_EQ(f[1], 0.5f);
    // The effect is a local and dies at the end of this test, before the device, so the device
    // must not keep pointing to it.
    m_pDevice->m_pActiveEffect = nullptr;
}

// A failed load still yields an object, never null, so callers need no check. It is stored under
// its flags like any other variant, which keeps the file from being looked for, and the message
// from being logged, on every use.
TEST_F(ShaderEffects, AMissingOrBrokenVariantIsAnEmptyEffectThatDoesNothing) {
    MVREffect* effect = MVREffectManager::ms_Singleton->Aquire("fx/test.fx");
    MVRShaderEffect* present = effect->AquireShaderEffect(0);
    present->Activate();

    LogCapture capture;
    MVRShaderEffect* missing = effect->AquireShaderEffect(0xA0000);
    EXPECT_EQ(effect->AquireShaderEffect(0xA0000), missing);
    // This pass adds no bit, so the flags name the variant already asked for twice above; three
    // requests log a single message.
    effect->Activate(MVR_RENDER_PASS_FORWARD_LIGHTING, 0xA0000);
    EXPECT_EQ(capture.Count("Missing shader fx/test.fx .000A0000 it needs to be in the cooked asset"), 1u);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->IsEmpty());
    EXPECT_EQ(effect->m_Variants.at(0xA0000).get(), missing);   // kept as a variant

    // Activating it leaves the previous effect active and current.
    missing->Activate();
    EXPECT_EQ(m_pDevice->m_pActiveEffect, present);
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(ProgramOf(present)));
    missing->RefreshConstant(24);
    // Constants refreshed while an empty effect (or none) is the active one reach no program.
    MVRShaderConstant selection("SelectionIndex", 16);
    m_pDevice->m_pActiveEffect = missing;
    selection.Set(MVRVector4(1.0f, 1.0f, 1.0f, 1.0f));
    m_pDevice->m_pActiveEffect = nullptr;
    selection.Set(MVRVector4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(ProgramOf(present)));
    // Puts the working effect back, since the check after the broken one is activated expects it
    // to be still active.
    m_pDevice->m_pActiveEffect = present;

    // A variant whose program does not compile is empty too.
    LogCapture compile;
    MVRShaderEffect broken("fx/broken.fx");
    EXPECT_TRUE(broken.IsEmpty());
    EXPECT_TRUE(compile.Contains("Error compiling shader \n"));
    broken.Activate();
    EXPECT_EQ(m_pDevice->m_pActiveEffect, present);

    // Loading again replaces the platform effect.
    MVRShaderEffect reload("fx/test.fx", 0xA0000);
    EXPECT_TRUE(reload.IsEmpty());
    // Loading with flags 0 finds the plain file, so the same object turns from empty to usable
    // without being made anew.
    reload.Load("fx/test.fx", 0, nullptr, MVR_SHADER_COMPILE_OPTION);
    EXPECT_FALSE(reload.IsEmpty());
    m_pDevice->m_pActiveEffect = nullptr;
}

// The declaration is built from the flag bits alone. The fixture has no file for the base effect,
// so its variant is empty and logs one message, yet the declaration is complete. Position takes 12
// bytes and the colour 4 as unsigned bytes, which puts the colour at 12 and makes the stride 16.
TEST_F(ShaderEffects, DeclarationsPerFlagSetFollowTheVertexLayout) {
    MVREffectManager& manager = *MVREffectManager::ms_Singleton;
    LogCapture capture;
    MVRVertexDeclaration* colour = manager.GetDeclaration(0x20000);
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(colour->m_Elements.size(), 2u);
    EXPECT_EQ(colour->m_Elements[0].m_Usage, MVR_DATA_USAGE_POSITION);
    EXPECT_EQ(colour->m_Elements[0].m_iComponents, 3);
    EXPECT_EQ(colour->m_Elements[1].m_Usage, MVR_DATA_USAGE_COLOR);
    EXPECT_EQ(colour->m_Elements[1].m_DataType, MVR_DATA_TYPE_UBYTE);
    EXPECT_EQ(colour->m_Elements[1].m_iOffset, 12);
    EXPECT_EQ(colour->m_uiVertexStride, 16u);
    EXPECT_EQ(colour->m_uiShaderFlags, 0x20000u);
    ASSERT_NE(colour->m_pPlatformDeclaration, nullptr);
    EXPECT_EQ(static_cast<MVRGLES2VertexDeclaration*>(colour->m_pPlatformDeclaration)->m_Attributes[1].m_iLocation, 11);

    // Compiled against the base effect's variant, loaded once.
    EXPECT_EQ(manager.GetDeclaration(0x20000), colour);
    EXPECT_EQ(capture.Count("Missing shader supershader.fx .00020000 it needs to be in the cooked asset"), 1u);
    ASSERT_EQ(manager.Aquire("supershader.fx")->m_Variants.count(0x20000), 1u);

    // All six vertex data bits together: position 12 bytes, blend indices 16, weights 16, normal
    // 12, texture coordinate 8, tangent 12 and colour 4, which adds up to 80. Vertex buffers must
    // be filled in this order.
    MVRVertexDeclaration* all = manager.GetDeclaration(0x2F0000);
    std::vector<std::pair<eMVRDataUsage, int>> order;
    for (const MVRVertexElement& e : all->m_Elements) order.emplace_back(e.m_Usage, e.m_iOffset);
    EXPECT_EQ(order, (std::vector<std::pair<eMVRDataUsage, int>>{
                         {MVR_DATA_USAGE_POSITION, 0}, {MVR_DATA_USAGE_BLENDINDICES, 12},
                         {MVR_DATA_USAGE_BLENDWEIGHTS, 28}, {MVR_DATA_USAGE_NORMAL, 44},
                         {MVR_DATA_USAGE_TEXCOORD, 56}, {MVR_DATA_USAGE_TANGENT, 64},
                         {MVR_DATA_USAGE_COLOR, 76}}));
    EXPECT_EQ(all->m_uiVertexStride, 80u);
    EXPECT_EQ(all->m_uiShaderFlags, 0x2F0000u);

    // The order is not that of the bit values: the texture coordinate (0x40000) comes before the
    // colour (0x20000). The stride is 12 + 8 + 4 = 24.
    MVRVertexDeclaration* textured = manager.GetDeclaration(0x60000);
    EXPECT_EQ(textured->m_uiVertexStride, 24u);
    EXPECT_EQ(textured->m_Elements[1].m_Usage, MVR_DATA_USAGE_TEXCOORD);
    // Bits that are not vertex data ask for their own variant but add no element.
    EXPECT_EQ(manager.GetDeclaration(0x10001)->m_uiShaderFlags, 0x10000u);
    // Declarations are kept by the flags asked for, so 0x10001 has an entry of its own although
    // its own flags read 0x10000.
    EXPECT_EQ(manager.m_Declarations.size(), 4u);

    delete MVREffectManager::ms_Singleton;
    EXPECT_EQ(MVREffectManager::ms_Singleton, nullptr);
    // The manager was deleted to see its singleton cleared; a new one restores the state that
    // SetUp left.
    new MVREffectManager();
}
