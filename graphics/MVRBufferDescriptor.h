#pragma once

#include <cstdint>

// Two plain records of the device interface that Java fills field by field:
// the description of a GPU buffer and the binding of a texture to a shader
// slot. The OpenGL ES device makes its buffers and samplers from the vertex
// declarations and the compiled effects instead, so nothing in the library
// reads them; they keep the device interface whole for the application.

// Size, usage and flags of a GPU buffer, all 0 when made.
struct MVRBufferDescriptor {
    uint32_t m_uiSizeInBytes = 0;
    int32_t m_Usage = 0;
    uint32_t m_uiBindFlags = 0;
    uint32_t m_uiCPUAccessFlags = 0;
    uint32_t m_uiMiscFlags = 0;
    uint32_t m_uiStructureByteStride = 0;
};
static_assert(sizeof(MVRBufferDescriptor) == 24, "a buffer descriptor is six 32-bit fields");

// Where a texture is bound: table entry, slot, register space and sampler
// index (-1: none), and the shader stages that use it.
struct MVRTextureBinding {
    int32_t m_iTableIndex = -1;
    int32_t m_iBindSlot = -1;
    int32_t m_iRegisterSpace = 0;
    int32_t m_iSamplerBindIndex = -1;
    uint32_t m_uiShaderUsageFlags = 0;
};
static_assert(sizeof(MVRTextureBinding) == 20, "a texture binding is five 32-bit fields");
