// A vec4 array uniform of an OpenGL ES effect ("ClipPlanes" of the chart's
// clipped effects): one registry entry under the array's name holding every
// element, and all of them uploaded.
#include <gtest/gtest.h>

#include <cstring>

#include "GLES2TestSupport.h"
#include "graphics/MVRShaderConstant.h"

using namespace mvrtest;

namespace {

// The shader adds up all three elements so that each one counts as active. A driver may drop an
// element that no shader reads, and its location would then be -1.
const char* const kArrayVS =
    "#version 100\n"
    "attribute vec4 vPosition;\n"
    "uniform vec4 PlanesTest[3];\n"
    "varying vec4 c;\n"
    "void main() { c = PlanesTest[0] + PlanesTest[1] + PlanesTest[2]; gl_Position = vPosition; }\n";
const char* const kArrayFS =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec4 c;\n"
    "void main() { gl_FragColor = c; }\n";

class GLES2UniformArrays : public GLES2DeviceTest {};

TEST_F(GLES2UniformArrays, OneEntryHoldsAndUploadsEveryElement) {
    auto effect = MakeEffect(kArrayVS, kArrayFS);
    ASSERT_NE(effect->m_uiProgram, 0u);
    MVRShaderConstantsManager& registry = *MVRShaderConstantsManager::ms_Singleton;
    // GL reports an active array under the name of its first element, "PlanesTest[0]". A negative
    // index here shows that the registry holds no entry under that suffixed name.
    EXPECT_LT(registry.FindEntryIndex("PlanesTest[0]", MVR_SHADER_CONSTANT_UNKNOWN), 0);
    const int iEntry = registry.FindEntryIndex("PlanesTest", MVR_SHADER_CONSTANT_UNKNOWN);
    ASSERT_GE(iEntry, 0);
    MVRShaderConstantEntry* e = registry.GetEntry(iEntry);
    // Three vec4 elements of four 4-byte floats: 3 * 16 = 48 bytes.
    EXPECT_EQ(e->m_uiByteSize, 48u);

    MVRShaderConstant constant;
    constant.BindToName("PlanesTest", 48);
    const float values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    constant.SetRaw(values, sizeof values);
    effect->Activate();
    const GLuint p = effect->m_uiProgram;
    for (int i = 0; i < 3; ++i) {
        GLfloat f[4] = {};
        // glGetUniformfv returns one array element per location, so each is looked up by its own
        // name. Element 2, for example, must hold values[8] to values[11], which are 9 to 12.
        const std::string strName = "PlanesTest[" + std::to_string(i) + "]";
        glGetUniformfv(p, glGetUniformLocation(p, strName.c_str()), f);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(f[k], values[i * 4 + k]) << strName << " " << k;
    }
}

}  // namespace
