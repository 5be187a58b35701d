#pragma once

#include <cstdint>
#include <vector>

// The compiled form of one shader effect (one effect file for one set of
// feature flags) as the shader cache files carry it.

// Program slots of a compiled effect. For OpenGL ES, slot 1 holds the vertex
// and slot 3 the fragment program, each as NUL-terminated GLSL text; the other
// slots stay empty. Slot 0 is never filled.
enum {
    MVR_SHADER_PROGRAM_SLOT_COUNT = 7,
    MVR_SHADER_PROGRAM_SLOT_VERTEX = 1,
    MVR_SHADER_PROGRAM_SLOT_FRAGMENT = 3,
};

// One resource of a compiled effect, stored verbatim in the cache file
// (92 bytes, little-endian, no gaps).
struct MVRShaderResource {
    char m_acName[64];             // NUL-terminated, at most 63 characters
    int32_t m_Type;                // resource kind; not interpreted here
    uint32_t m_uiSizeInBytes;
    uint32_t m_uiOffset;           // offset inside its parent
    uint32_t m_uiStageUsageFlags;  // program stages that use it
    int32_t m_iBindSlot;
    int32_t m_iRegisterSpace;
    int32_t m_iParentIndex;

    MVRShaderResource();
};
static_assert(sizeof(MVRShaderResource) == 92, "a shader resource record is 92 bytes");

// The in-memory form of one compiled effect.
//
// A slot's buffer is present exactly when its size is non-zero. Buffers are
// allocated one byte longer than their size and that byte is 0, so a GLSL
// program is always a terminated string, whatever the file held.
class MVRPreCompiledShader {
public:
    MVRPreCompiledShader();
    ~MVRPreCompiledShader();

    MVRPreCompiledShader(const MVRPreCompiledShader&) = delete;
    MVRPreCompiledShader& operator=(const MVRPreCompiledShader&) = delete;

    // Replaces the slot's program by a copy of uiSize bytes (size 0 or null
    // data empties the slot). Slots outside 1 to 6 are left alone.
    void SetProgram(int iSlot, const void* pData, uint32_t uiSize);
    // Takes over a buffer of uiSize + 1 bytes allocated with new[] (the
    // last byte 0), freeing the slot's previous buffer.
    void AdoptProgram(int iSlot, uint8_t* pData, uint32_t uiSize);
    // Frees every program buffer (slot 0 included) and empties the slots.
    void ClearPrograms();

    const uint8_t* GetProgram(int iSlot) const;
    uint32_t GetProgramSize(int iSlot) const;

    uint32_t m_auiProgramSize[MVR_SHADER_PROGRAM_SLOT_COUNT];
    uint8_t* m_apProgram[MVR_SHADER_PROGRAM_SLOT_COUNT];  // owned, null when empty
    std::vector<MVRShaderResource> m_Resources;
    bool m_bFlag;  // travels into the cache file header; true on construction
};
