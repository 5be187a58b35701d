#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "foundation/MVRPointerWrapper.h"
#include "foundation/MVRSingleton.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRPlatformInterfaces.h"

class MVRTexture;
class MVRSamplerState;

enum eMVRShaderConstantType : int {
    MVR_SHADER_CONSTANT_UNKNOWN = 0,     // no shader has declared the entry yet
    MVR_SHADER_CONSTANT_BOOLEAN = 1,
    MVR_SHADER_CONSTANT_INT = 5,
    MVR_SHADER_CONSTANT_FLOAT = 9,
    MVR_SHADER_CONSTANT_FLOAT2 = 10,
    MVR_SHADER_CONSTANT_FLOAT3 = 11,
    MVR_SHADER_CONSTANT_FLOAT4 = 12,
    MVR_SHADER_CONSTANT_MATRIX3X3 = 13,
    MVR_SHADER_CONSTANT_MATRIX4X4 = 14,
    MVR_SHADER_CONSTANT_MATRIX4X3 = 15,
    MVR_SHADER_CONSTANT_MATRIX3X4 = 16,
    MVR_SHADER_CONSTANT_SAMPLER2D = 18,
    MVR_SHADER_CONSTANT_SAMPLER3D = 19,
    MVR_SHADER_CONSTANT_SAMPLERCUBE = 20,
    MVR_SHADER_CONSTANT_STRUCT = 23,
    MVR_SHADER_CONSTANT_ARRAY = 24,
    MVR_SHADER_CONSTANT_BUFFER = 25,     // a constant buffer
};

// A named buffer of constants, made for entries of type MVR_SHADER_CONSTANT_BUFFER.
// The OpenGL ES factory makes no platform buffer, so the pointer stays null there.
class MVRConstantBuffer : public MVRPointerWrapper<MVRPlatformConstantBuffer> {
public:
    MVRConstantBuffer() : m_iEntryIndex(-1) {}

    std::string m_strName;
    int32_t m_iEntryIndex;
};

// One entry of the shader-constant registry.
struct MVRShaderConstantEntry {
    eMVRShaderConstantType m_Type;   // 0 until an effect acquires the entry
    char m_acName[64];               // NUL-terminated, cut to 63 characters
    uint8_t* m_pValue;               // owned by the registry; null when made with 0 bytes
    uint32_t m_uiByteSize;           // bytes the shaders upload
    uint32_t m_uiUseCount;           // times an effect acquired the entry
    MVRConstantBuffer* m_pConstantBuffer;  // owned by the registry's list
    MVRTexture* m_pTexture;          // not owned
    MVRSamplerState* m_pSampler;     // not owned
    // Bytes allocated for m_pValue. Writes never go past it, and an effect
    // that declares the constant larger than that grows the buffer.
    uint32_t m_uiAllocatedSize;
};

// The process-wide registry of shader constants by name. Entry indexes are
// positions in the registry and never change; entries are never removed and
// keep their addresses for the registry's life, however many are added.
class MVRShaderConstantsManager : public MVRSingleton<MVRShaderConstantsManager> {
public:
    MVRShaderConstantsManager();
    ~MVRShaderConstantsManager() override;

    MVRShaderConstantsManager(const MVRShaderConstantsManager&) = delete;
    MVRShaderConstantsManager& operator=(const MVRShaderConstantsManager&) = delete;

    // Used by effects when they link: the entry of that name (added when
    // absent) counts one more use and takes the type and byte size given.
    int AcquireEntryIndex(const char* pcName, eMVRShaderConstantType type, unsigned uiBytes);
    // Index of the first entry with that name (exact, case-sensitive), or -1;
    // the type is not compared.
    int FindEntryIndex(const char* pcName, eMVRShaderConstantType type) const;
    // Appends a new entry with a zero-filled value of (bytes rounded down to a
    // multiple of 64) + 64 bytes, or none for 0 bytes.
    void AddEntry(const char* pcName, eMVRShaderConstantType type, unsigned uiBytes);

    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
    MVRShaderConstantEntry* GetEntry(int iIndex) { return &m_Entries[static_cast<size_t>(iIndex)]; }

    std::deque<MVRShaderConstantEntry> m_Entries;
    std::vector<MVRConstantBuffer*> m_ConstantBuffers;
};

// A handle to one named shader constant. Setting a value writes the registry
// entry and uploads that entry into the active effect. The registry goes
// with the engine's shut-down while holders of constants (meshes Java keeps)
// may live on: a handle bound in an earlier registry binds again to its name
// in the running one before it writes, and writes nothing while none runs.
class MVRShaderConstant {
public:
    MVRShaderConstant() : m_pEntry(nullptr), m_iEntryIndex(-1) {}
    explicit MVRShaderConstant(const char* pcName, unsigned uiBytes = 80) : MVRShaderConstant() {
        BindToName(pcName, uiBytes);
    }

    // Binds to the entry of that name, adding one of type 0 with that many
    // bytes when there is none (the byte count of a later bind is ignored).
    void BindToName(const char* pcName, unsigned uiBytes);
    // Uploads the entry into the device's active effect, if there is one.
    void RefreshValueInActiveShader();

    void Set(float fValue);
    void Set(const MVRVector4& vValue);
    void Set(MVRTexture* pTexture);
    void SetTexture(MVRTexture* pTexture);
    void SetSampler(MVRSamplerState* pSampler);
    void SetRaw(const void* pData, int iBytes);
    void SetZeros(int iBytes);

    // Null while the handle's registry is not the running one.
    void* GetRawData() const {
        return m_pEntry && m_uiRegistry == MVRShaderConstantsManager::CurrentGeneration() ? m_pEntry->m_pValue
                                                                                        : nullptr;
    }

    static const char* GetConstantTypeName(eMVRShaderConstantType type);
    static unsigned GetConstantByteSize(eMVRShaderConstantType type);

    MVRShaderConstantEntry* m_pEntry;
    int32_t m_iEntryIndex;

private:
    // The entry of the running registry (bound again there when the handle
    // was bound in an earlier one); null while unbound or while no registry
    // exists.
    MVRShaderConstantEntry* LiveEntry();

    // What BindToName was given, for binding again in a later registry.
    std::string m_strName;
    unsigned m_uiBytes = 0;
    unsigned m_uiRegistry = 0;   // the generation of the registry bound in
};
