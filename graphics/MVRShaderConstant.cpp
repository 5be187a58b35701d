/*
 * Stores shader constants by name in one registry and sends changed values to the active effect.
 * Linking effects acquire entries and handles bind to the same entries by name, so either side may
 * create one first. A setter goes through LiveEntry, writes within the entry's allocated bytes,
 * then has the active effect upload the entry by index. The registry must exist before a handle
 * binds by name.
 */
#include "graphics/MVRShaderConstant.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRShaderEffect.h"

// ---------------------------------------------------------------------------
// MVRShaderConstantsManager

MVRShaderConstantsManager::MVRShaderConstantsManager() {}

MVRShaderConstantsManager::~MVRShaderConstantsManager() {
    for (MVRShaderConstantEntry& e : m_Entries) {
        delete[] e.m_pValue;
        e.m_pValue = nullptr;
    }
    // The list owns the constant buffers; the entries only alias them, so they are not deleted in
    // the loop above.
    for (MVRConstantBuffer* pBuffer : m_ConstantBuffers) delete pBuffer;
    m_ConstantBuffers.clear();
    m_Entries.clear();
}

int MVRShaderConstantsManager::AcquireEntryIndex(const char* pcName, eMVRShaderConstantType type,
                                                 unsigned uiBytes) {
    int iIndex = FindEntryIndex(pcName, type);
    if (iIndex < 0) {
        AddEntry(pcName, type, uiBytes);
        iIndex = static_cast<int>(m_Entries.size()) - 1;
    }
    MVRShaderConstantEntry& e = m_Entries[static_cast<size_t>(iIndex)];
    e.m_uiUseCount += 1;
    // An entry made by a handle with type 0 and 80 bytes can become a 16-byte Float4 here: its
    // upload size drops to 16 while its 128 allocated bytes stay.
    e.m_Type = type;
    e.m_uiByteSize = uiBytes;
    // The effect uploads m_uiByteSize bytes: make sure they exist, keeping
    // the value code has set.
    if (uiBytes > e.m_uiAllocatedSize) {
        uint8_t* pValue = new uint8_t[uiBytes]();
        if (e.m_pValue) std::memcpy(pValue, e.m_pValue, e.m_uiAllocatedSize);
        // Bound handles hold the entry, not the buffer, so they see the new one; a pointer taken
        // earlier from GetRawData is dead after this.
        delete[] e.m_pValue;
        e.m_pValue = pValue;
        e.m_uiAllocatedSize = uiBytes;
    }
    return iIndex;
}

int MVRShaderConstantsManager::FindEntryIndex(const char* pcName, eMVRShaderConstantType) const {
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (std::strcmp(m_Entries[i].m_acName, pcName) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Does not look for an existing entry. Callers search first, because FindEntryIndex stops at the
// first match and would never reach a second entry of the same name.
void MVRShaderConstantsManager::AddEntry(const char* pcName, eMVRShaderConstantType type,
                                         unsigned uiBytes) {
    MVRShaderConstantEntry e;
    e.m_Type = type;
    std::snprintf(e.m_acName, sizeof e.m_acName, "%s", pcName);
    e.m_pValue = nullptr;
    e.m_uiByteSize = 0;
    if (uiBytes != 0) {
        // 80 bytes give 64 + 64 = 128, and an exact multiple still gains a block, so 64 bytes also
        // give 128.
        e.m_uiByteSize = (uiBytes / 64u) * 64u + 64u;
        e.m_pValue = new uint8_t[e.m_uiByteSize]();
    }
    e.m_uiAllocatedSize = e.m_uiByteSize;
    e.m_uiUseCount = 0;
    e.m_pConstantBuffer = nullptr;
    e.m_pTexture = nullptr;
    e.m_pSampler = nullptr;
    if (type == MVR_SHADER_CONSTANT_BUFFER) {
        MVRConstantBuffer* pBuffer = new MVRConstantBuffer();
        pBuffer->m_pPointer = MVRGraphicsFactory::ms_Singleton->CreateConstantBuffer(
            static_cast<int>(e.m_uiByteSize), MVR_CONSTANT_BUFFER_TYPE_4);
        pBuffer->m_strName = e.m_acName;
        // The entry is appended at the very end, so the current count is the index it will get;
        // appending it earlier would make this one too high.
        pBuffer->m_iEntryIndex = static_cast<int32_t>(m_Entries.size());
        m_ConstantBuffers.push_back(pBuffer);
        e.m_pConstantBuffer = pBuffer;
    }
    m_Entries.push_back(e);
}

// ---------------------------------------------------------------------------
// MVRShaderConstant

void MVRShaderConstant::BindToName(const char* pcName, unsigned uiBytes) {
    MVRShaderConstantsManager* pRegistry = MVRShaderConstantsManager::ms_Singleton;
    int iIndex = pRegistry->FindEntryIndex(pcName, MVR_SHADER_CONSTANT_UNKNOWN);
    if (iIndex < 0) {
        pRegistry->AddEntry(pcName, MVR_SHADER_CONSTANT_UNKNOWN, uiBytes);
        iIndex = pRegistry->GetEntryCount() - 1;
    }
    m_iEntryIndex = iIndex;
    m_pEntry = pRegistry->GetEntry(iIndex);
    m_strName = pcName;
    m_uiBytes = uiBytes;
    m_uiRegistry = MVRShaderConstantsManager::CurrentGeneration();
}

// Setters call this first because it may replace both m_pEntry and m_iEntryIndex; after a non-null
// result they use those members directly. Binding again restores the name and byte count, not the
// value set in the earlier registry.
MVRShaderConstantEntry* MVRShaderConstant::LiveEntry() {
    if (!m_pEntry) return nullptr;
    const unsigned uiRegistry = MVRShaderConstantsManager::CurrentGeneration();
    if (uiRegistry == m_uiRegistry) return m_pEntry;
    // The entry was freed with its registry: never read.
    if (uiRegistry == 0) return nullptr;
    // BindToName assigns m_strName, so it is given a copy rather than a pointer into the string it
    // overwrites.
    const std::string strName = m_strName;
    BindToName(strName.c_str(), m_uiBytes);
    return m_pEntry;
}

void MVRShaderConstant::RefreshValueInActiveShader() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // Without a device, an active effect or its platform effect nothing is uploaded, and the new
    // value just stays in the entry.
    if (pDevice && pDevice->m_pActiveEffect && pDevice->m_pActiveEffect->m_pPointer)
        pDevice->m_pActiveEffect->m_pPointer->RefreshConstant(m_iEntryIndex);
}

// Writes at the start of the value, never past the bytes the entry holds.
static void WriteValue(MVRShaderConstantEntry* pEntry, const void* pData, size_t uiBytes) {
    // An entry made with 80 bytes holds 128, so a 200-byte write is cut to 128. One made with 0
    // bytes has a null buffer and yields a count of 0, which skips the copy.
    const size_t uiCount = std::min<size_t>(uiBytes, pEntry->m_uiAllocatedSize);
    if (uiCount) std::memcpy(pEntry->m_pValue, pData, uiCount);
}

void MVRShaderConstant::Set(float fValue) {
    if (!LiveEntry()) return;
    WriteValue(m_pEntry, &fValue, sizeof fValue);
    RefreshValueInActiveShader();
}

void MVRShaderConstant::Set(const MVRVector4& vValue) {
    if (!LiveEntry()) return;
    WriteValue(m_pEntry, vValue.v, sizeof vValue.v);
    RefreshValueInActiveShader();
}

void MVRShaderConstant::Set(MVRTexture* pTexture) { SetTexture(pTexture); }

void MVRShaderConstant::SetTexture(MVRTexture* pTexture) {
    if (!LiveEntry()) return;
    m_pEntry->m_pTexture = pTexture;
    RefreshValueInActiveShader();
}

void MVRShaderConstant::SetSampler(MVRSamplerState* pSampler) {
    if (!LiveEntry()) return;
    m_pEntry->m_pSampler = pSampler;
    RefreshValueInActiveShader();
}

void MVRShaderConstant::SetRaw(const void* pData, int iBytes) {
    if (!LiveEntry()) return;
    // The sign is tested before the cast, since a negative count would turn into a huge size_t and
    // fill the whole buffer from pData. With no bytes to write, the entry is still uploaded.
    if (iBytes > 0) WriteValue(m_pEntry, pData, static_cast<size_t>(iBytes));
    RefreshValueInActiveShader();
}

void MVRShaderConstant::SetZeros(int iBytes) {
    if (!LiveEntry()) return;
    if (iBytes > 0) {
        const size_t uiCount = std::min<size_t>(static_cast<size_t>(iBytes), m_pEntry->m_uiAllocatedSize);
        if (uiCount) std::memset(m_pEntry->m_pValue, 0, uiCount);
    }
    RefreshValueInActiveShader();
}

const char* MVRShaderConstant::GetConstantTypeName(eMVRShaderConstantType type) {
    switch (type) {
        case MVR_SHADER_CONSTANT_BOOLEAN: return "Boolean";
        case MVR_SHADER_CONSTANT_INT: return "Int";
        case MVR_SHADER_CONSTANT_FLOAT: return "Float";
        case MVR_SHADER_CONSTANT_FLOAT2: return "Float2";
        case MVR_SHADER_CONSTANT_FLOAT3: return "Float3";
        case MVR_SHADER_CONSTANT_FLOAT4: return "Float4";
        case MVR_SHADER_CONSTANT_MATRIX3X3: return "Matrix3x3";
        case MVR_SHADER_CONSTANT_MATRIX4X4: return "Matrix4x4";
        case MVR_SHADER_CONSTANT_MATRIX4X3: return "Matrix4x3";
        case MVR_SHADER_CONSTANT_MATRIX3X4: return "Matrix3x4";
        case MVR_SHADER_CONSTANT_SAMPLER2D: return "Sampler2D";
        case MVR_SHADER_CONSTANT_SAMPLER3D: return "Sampler3D";
        case MVR_SHADER_CONSTANT_SAMPLERCUBE: return "SamplerCube";
        case MVR_SHADER_CONSTANT_STRUCT: return "Struct";
        case MVR_SHADER_CONSTANT_ARRAY: return "Array";
        default: return "Unknown";
    }
}

// Sizes are for tightly packed values: Matrix3x3 is nine 4-byte floats, 36 bytes, without row
// padding. Unknown, struct, array and buffer types return 0.
unsigned MVRShaderConstant::GetConstantByteSize(eMVRShaderConstantType type) {
    switch (type) {
        case MVR_SHADER_CONSTANT_BOOLEAN: return 1;
        case MVR_SHADER_CONSTANT_INT: return 4;
        case MVR_SHADER_CONSTANT_FLOAT: return 4;
        case MVR_SHADER_CONSTANT_FLOAT2: return 8;
        case MVR_SHADER_CONSTANT_FLOAT3: return 12;
        case MVR_SHADER_CONSTANT_FLOAT4: return 16;
        case MVR_SHADER_CONSTANT_MATRIX3X3: return 36;
        case MVR_SHADER_CONSTANT_MATRIX4X4: return 64;
        case MVR_SHADER_CONSTANT_MATRIX4X3: return 48;
        case MVR_SHADER_CONSTANT_MATRIX3X4: return 48;
        case MVR_SHADER_CONSTANT_SAMPLER2D: return 4;
        case MVR_SHADER_CONSTANT_SAMPLER3D: return 4;
        case MVR_SHADER_CONSTANT_SAMPLERCUBE: return 4;
        default: return 0;
    }
}
