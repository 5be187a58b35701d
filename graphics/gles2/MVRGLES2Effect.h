#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "graphics/MVRPlatformEffect.h"
#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/gles2/MVRGLES2.h"

// One GL shader object of an effect's program.
class MVRGLES2Shader : public MVRPlatformShader {
public:
    explicit MVRGLES2Shader(MVRShaderType type) : MVRPlatformShader(type), m_uiShader(0) {}
    ~MVRGLES2Shader() override;

    MVRGLES2Shader(const MVRGLES2Shader&) = delete;
    MVRGLES2Shader& operator=(const MVRGLES2Shader&) = delete;

    // Compiles the NUL-terminated source; a missing source, a shader object
    // GL does not give or a compile error (logged with the source and the
    // driver's log) answer false.
    bool CompileInternal(const char* pSource, GLenum shaderType);

    void BindConstants() {}
    void SetConstants() override {}
    void RefreshConstant(int) override {}
    void RefreshConstantNoCheck(int) {}

    GLuint m_uiShader;   // 0 when none
    unsigned m_uiDevice = MVRGLES2CurrentDevice();   // the device whose context the name belongs to
};

// The OpenGL ES form of a compiled shader effect: one GL program linked from
// the vertex (slot 1) and fragment (slot 3) GLSL sources of the embedded
// precompiled shader, with the sixteen fixed attribute locations and every
// active uniform tied to an entry of the shader-constant registry.
class MVRGLES2Effect : public MVRPlatformEffect {
public:
    MVRGLES2Effect();
    ~MVRGLES2Effect() override;

    MVRGLES2Effect(const MVRGLES2Effect&) = delete;
    MVRGLES2Effect& operator=(const MVRGLES2Effect&) = delete;

    // Uses the program and uploads every bound constant. Nothing without a
    // linked program.
    void Activate() override;
    // Uses the program and uploads the entry, when the program has it.
    void RefreshConstant(int iEntryIndex) override;
    // Compiles and links; false (and no program) on any failure. Called
    // again, it first frees the program and shaders of the earlier call.
    bool Init() override;

    // Uploads every bound constant without selecting the program.
    void SetConstants();
    // Ties every active uniform to a registry entry (and samplers to units).
    void BindConstants();
    // Uploads one bound entry into the current program.
    void RefreshConstantNoCheck(int iEntryIndex);

    // The attribute names bound before every link, by location.
    static const char* const s_apAttributeNames[16];

private:
    // Deletes the program and both shaders and forgets the bound constants.
    void ReleaseProgram();

public:
    MVRGLES2Shader* m_pVertexShader;     // owned
    MVRGLES2Shader* m_pFragmentShader;   // owned
    GLuint m_uiProgram;                  // 0 without a linked program
    // The device whose context the program belongs to: an effect kept across
    // a shut-down (one Java made) leaves the names of the gone context alone.
    unsigned m_uiDevice = MVRGLES2CurrentDevice();
    std::vector<int32_t> m_BoundConstants;
    std::map<int, int> m_UniformLocations;
    std::map<int, int> m_TextureUnits;

private:
    // The value last uploaded for a registry entry into this program, valid
    // while its generation is the state cache's uniform generation.
    struct sUploadedUniform {
        uint32_t m_uiGeneration = 0;
        uint32_t m_uiBytes = 0;
        uint8_t m_aValue[64] = {};
    };
    // False when the program already holds these bytes for the entry;
    // otherwise remembers them (the caller uploads).
    bool UploadNeeded(int iEntryIndex, const void* pValue, uint32_t uiBytes);

    std::vector<sUploadedUniform> m_Uploaded;   // one per uploaded uniform
    std::vector<int32_t> m_SlotOfEntry;         // registry entry index -> slot (-1: none)
};
