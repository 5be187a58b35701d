// Shader cache files (".shader"): the compiled programs of one effect variant.
//
// Layout, all words 32-bit little-endian:
//   header (24 bytes): magic "SRVM", version 1, renderer type, section count,
//                      resource count, flags (byte 0: the shader's flag)
//   sections:          {kind, size} then size bytes of program, for every
//                      non-empty slot in slot order (kinds 1, 3, 2, 5, 4, 6)
//   resources:         resource count records of 92 bytes

#include "graphics/MVRShaderCache.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRShaderUtils.h"

namespace {

const uint32_t kCacheMagic = 0x4D565253;  // 'MVRS', the bytes "SRVM" in the file
const uint32_t kCacheVersion = 1;
const uint32_t kHeaderSize = 24;
const uint32_t kSectionHeaderSize = 8;
// Records are written and read as the struct's raw memory, so its field order, types and padding
// are part of the file format. A change to them makes existing files unreadable unless the version
// changes too.
const uint32_t kResourceSize = sizeof(MVRShaderResource);

// Section kind of each program slot (slot 0 is never stored).
const uint32_t kSlotKinds[] = {
    0,  // slot 0: never stored
    1,  // MVR_SHADER_PROGRAM_SLOT_VERTEX
    3,  // slot 2
    2,  // MVR_SHADER_PROGRAM_SLOT_FRAGMENT
    5,  // slot 4
    4,  // slot 5
    6,  // slot 6
};
// A slot added to the enumeration without a kind here stops the build, instead of letting the
// loops below read past the table.
static_assert(sizeof kSlotKinds / sizeof kSlotKinds[0] == MVR_SHADER_PROGRAM_SLOT_COUNT &&
                  MVR_SHADER_PROGRAM_SLOT_VERTEX < MVR_SHADER_PROGRAM_SLOT_COUNT &&
                  MVR_SHADER_PROGRAM_SLOT_FRAGMENT < MVR_SHADER_PROGRAM_SLOT_COUNT,
              "kSlotKinds has one entry per program slot");

// Program slot of a section kind, or -1 for a kind this library does not know.
int SlotOfKind(uint32_t uiKind) {
    // Starting at 1 keeps kind 0 in a file from matching the unused slot 0. Kinds and slots are
    // not the same numbers: kind 2 gives slot 3 and kind 3 gives slot 2.
    for (int iSlot = 1; iSlot < MVR_SHADER_PROGRAM_SLOT_COUNT; ++iSlot) {
        if (kSlotKinds[iSlot] == uiKind) {
            return iSlot;
        }
    }
    return -1;
}

void PutWord(uint8_t* pOut, uint32_t uiValue) {
    // Shifting out single bytes gives the same file on a host of either byte order; 24 is stored
    // as 18 00 00 00 in hexadecimal.
    pOut[0] = static_cast<uint8_t>(uiValue);
    pOut[1] = static_cast<uint8_t>(uiValue >> 8);
    pOut[2] = static_cast<uint8_t>(uiValue >> 16);
    pOut[3] = static_cast<uint8_t>(uiValue >> 24);
}

uint32_t GetWord(const uint8_t* pIn) {
    // Each byte is widened to unsigned before its shift, since a plain byte would become a signed
    // int and a top byte of 0x80 or more would reach the sign bit.
    return static_cast<uint32_t>(pIn[0]) | (static_cast<uint32_t>(pIn[1]) << 8) |
           (static_cast<uint32_t>(pIn[2]) << 16) | (static_cast<uint32_t>(pIn[3]) << 24);
}

// Sequential reads that never ask for more than the stream holds.
class BoundedReader {
public:
    // The whole stream size is taken as unread, so the stream must still be at its start. The
    // reader does not own it and must not be used once the stream is closed.
    explicit BoundedReader(MVRFileStream* pStream)
        : m_pStream(pStream), m_uiRemaining(pStream->GetSize()) {}

    uint32_t Remaining() const { return m_uiRemaining; }

    bool Read(void* pDestination, uint32_t uiBytes) {
        // Comparing with what is left, rather than adding to a position, cannot overflow for any
        // requested size. A refused request consumes nothing.
        if (uiBytes > m_uiRemaining) {
            return false;
        }
        if (uiBytes != 0) {
            m_pStream->Read(pDestination, 1, uiBytes);
        }
        m_uiRemaining -= uiBytes;
        return true;
    }

    bool Skip(uint32_t uiBytes) {
        if (uiBytes > m_uiRemaining) {
            return false;
        }
        if (uiBytes != 0) {
            m_pStream->Seek(uiBytes, 1);
        }
        m_uiRemaining -= uiBytes;
        return true;
    }

private:
    MVRFileStream* m_pStream;
    uint32_t m_uiRemaining;
};

}  // namespace

// Loading creates its records with these defaults through resize and then overwrites them with the
// bytes from the file.
MVRShaderResource::MVRShaderResource()
    : m_acName(),
      m_Type(0),
      m_uiSizeInBytes(0),
      m_uiOffset(0),
      m_uiStageUsageFlags(0),
      m_iBindSlot(-1),
      m_iRegisterSpace(0),
      m_iParentIndex(-1) {}

// The arrays start as null and zero, which AdoptProgram relies on when it deletes a slot's
// previous buffer.
MVRPreCompiledShader::MVRPreCompiledShader() : m_auiProgramSize(), m_apProgram(), m_bFlag(true) {}

MVRPreCompiledShader::~MVRPreCompiledShader() {
    ClearPrograms();
}

// Takes ownership of pData on every path, so it must come from new[] and the caller must not use
// or free it afterwards. Even a refused slot, slot 0 included, frees the buffer.
void MVRPreCompiledShader::AdoptProgram(int iSlot, uint8_t* pData, uint32_t uiSize) {
    if (iSlot < 1 || iSlot >= MVR_SHADER_PROGRAM_SLOT_COUNT) {
        delete[] pData;
        return;
    }
    // The old buffer goes first, so pData must not be the one this slot already holds.
    delete[] m_apProgram[iSlot];
    // A slot holds either a buffer with a non-zero size or null with 0. An empty section of a
    // cache file arrives here as null and so clears its slot.
    if (pData == nullptr || uiSize == 0) {
        delete[] pData;
        m_apProgram[iSlot] = nullptr;
        m_auiProgramSize[iSlot] = 0;
        return;
    }
    m_apProgram[iSlot] = pData;
    m_auiProgramSize[iSlot] = uiSize;
}

void MVRPreCompiledShader::SetProgram(int iSlot, const void* pData, uint32_t uiSize) {
    if (pData == nullptr || uiSize == 0) {
        AdoptProgram(iSlot, nullptr, 0);
        return;
    }
    // The extra byte holds a terminating 0 that the stored size does not count, so text programs
    // can be used as C strings. Widening to size_t first keeps the + 1 from wrapping in 32 bits.
    uint8_t* pCopy = new uint8_t[static_cast<size_t>(uiSize) + 1];
    std::memcpy(pCopy, pData, uiSize);
    pCopy[uiSize] = 0;
    // The copy is complete before the old buffer is deleted, so pData may even point into the
    // slot's present program.
    AdoptProgram(iSlot, pCopy, uiSize);
}

void MVRPreCompiledShader::ClearPrograms() {
    // Resources and the flag are not touched; only the programs go.
    for (int iSlot = 0; iSlot < MVR_SHADER_PROGRAM_SLOT_COUNT; ++iSlot) {
        delete[] m_apProgram[iSlot];
        m_apProgram[iSlot] = nullptr;
        m_auiProgramSize[iSlot] = 0;
    }
}

const uint8_t* MVRPreCompiledShader::GetProgram(int iSlot) const {
    if (iSlot < 0 || iSlot >= MVR_SHADER_PROGRAM_SLOT_COUNT) {
        return nullptr;
    }
    // The buffer still belongs to the shader, and the pointer is good only until the slot is set
    // again or cleared.
    return m_apProgram[iSlot];
}

uint32_t MVRPreCompiledShader::GetProgramSize(int iSlot) const {
    if (iSlot < 0 || iSlot >= MVR_SHADER_PROGRAM_SLOT_COUNT) {
        return 0;
    }
    return m_auiProgramSize[iSlot];
}

const char* MVRShaderUtils::FormulateSuffix(uint32_t uiFlags) {
    // Eight hexadecimal digits and the terminator: 0x1A gives "0000001A". The buffer is shared by
    // all calls, so a result must be used or copied before the next call, and threads must not
    // call this at the same time.
    static char s_acSuffix[9];
    std::snprintf(s_acSuffix, sizeof(s_acSuffix), "%08X", uiFlags);
    return s_acSuffix;
}

const char* MVRShaderUtils::GetRendererName(eMVRRendererType renderer) {
    // These names become part of cache file names, so changing one means that files written under
    // the old name are no longer found. Types without a case, such as MVR_RENDERER_TYPE_VULKAN,
    // give an empty name.
    switch (renderer) {
        case MVR_RENDERER_TYPE_D3D11: return "d3d11";
        case MVR_RENDERER_TYPE_D3D11_LEVEL10: return "d3d10";
        case MVR_RENDERER_TYPE_D3D9: return "d3d9";
        case MVR_RENDERER_TYPE_GL: return "gl";
        case MVR_RENDERER_TYPE_GLES2: return "gles2";
        case MVR_RENDERER_TYPE_GLES3: return "gles3";
        case MVR_RENDERER_TYPE_METAL: return "metal";
        case MVR_RENDERER_TYPE_D3D12: return "d3d12";
        default: return "";
    }
}

void MVRShaderUtils::FormulateShaderEffectName(std::string& rOutput, const char* pFile,
                                               const char* pSuffix, eMVRRendererType renderer) {
    // For the file "water", the suffix "0000001A" and the GLES2 renderer this builds
    // "cache/shaders/water0000001A.gles2.shader" before normalising. Nothing separates the file
    // name from the suffix.
    std::string strName = "cache/shaders/";
    strName += pFile;
    strName += pSuffix;
    strName += ".";
    strName += GetRendererName(renderer);
    strName += ".shader";
    rOutput = MVRFileSystem::NormalizeFileName(strName.c_str());
}

bool MVRShaderUtils::SavePrecompiledShaderEffect(MVRPreCompiledShader& rShader, const char* pFile,
                                                 eMVRRendererType renderer) {
    // A slot is stored exactly when it is counted.
    uint32_t uiSections = 0;
    for (int iSlot = 1; iSlot < MVR_SHADER_PROGRAM_SLOT_COUNT; ++iSlot) {
        if (rShader.m_auiProgramSize[iSlot] != 0 && rShader.m_apProgram[iSlot] != nullptr) {
            ++uiSections;
        }
    }
    uint8_t aucHeader[kHeaderSize];
    PutWord(aucHeader + 0, kCacheMagic);
    PutWord(aucHeader + 4, kCacheVersion);
    PutWord(aucHeader + 8, static_cast<uint32_t>(renderer));
    PutWord(aucHeader + 12, uiSections);
    PutWord(aucHeader + 16, static_cast<uint32_t>(rShader.m_Resources.size()));
    PutWord(aucHeader + 20, rShader.m_bFlag ? 1u : 0u);

    // This mode empties an existing file, so the previous cache is gone as soon as the open
    // succeeds.
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pFile, "w+b");
    if (pStream == nullptr) {
        return false;
    }
    pStream->Write(aucHeader, 1, kHeaderSize);
    for (int iSlot = 1; iSlot < MVR_SHADER_PROGRAM_SLOT_COUNT; ++iSlot) {
        const uint32_t uiSize = rShader.m_auiProgramSize[iSlot];
        // This test must mirror the counting loop above. If they differed, the section count in
        // the header would be wrong and a reader would take resource bytes for a section or the
        // reverse.
        if (uiSize == 0 || rShader.m_apProgram[iSlot] == nullptr) {
            continue;
        }
        uint8_t aucSection[kSectionHeaderSize];
        PutWord(aucSection + 0, kSlotKinds[iSlot]);
        PutWord(aucSection + 4, uiSize);
        pStream->Write(aucSection, 1, kSectionHeaderSize);
        // Only the counted bytes are written; the terminating 0 is added again on loading.
        pStream->Write(rShader.m_apProgram[iSlot], 1, uiSize);
    }
    if (!rShader.m_Resources.empty()) {
        pStream->Write(rShader.m_Resources.data(), kResourceSize,
                       static_cast<unsigned>(rShader.m_Resources.size()));
    }
    fclose(pStream);
    return true;
}

// The file is checked before anything of it is used: the header must carry
// the magic and version 1, every section and the resource table must lie
// inside the file, and sections of a kind this library does not know are
// skipped by their size. A file that fails leaves the shader as it was.
// Program buffers get a terminating 0 after their bytes.
bool MVRShaderUtils::LoadPrecompiledShaderEffect(MVRPreCompiledShader& rShader, const char* pFile) {
    // This mode does not create a file, so a cache that does not exist yet simply gives false,
    // without a log line.
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pFile, "r+b");
    if (pStream == nullptr) {
        return false;
    }
    BoundedReader reader(pStream);

    uint8_t aucHeader[kHeaderSize];
    if (!reader.Read(aucHeader, kHeaderSize)) {
        MVRPrintln("Shader cache %s: file too short for its header", pFile);
        fclose(pStream);
        return false;
    }
    const uint32_t uiMagic = GetWord(aucHeader + 0);
    const uint32_t uiVersion = GetWord(aucHeader + 4);
    const uint32_t uiSections = GetWord(aucHeader + 12);
    const uint32_t uiResources = GetWord(aucHeader + 16);
    if (uiMagic != kCacheMagic || uiVersion != kCacheVersion) {
        MVRPrintln("Shader cache %s: not a shader cache file (magic 0x%08X, version %u)", pFile,
                   uiMagic, uiVersion);
        fclose(pStream);
        return false;
    }

    // Programs read so far, taken over by the shader only when the whole
    // file checks out.
    std::unique_ptr<uint8_t[]> apProgram[MVR_SHADER_PROGRAM_SLOT_COUNT];
    uint32_t auiSize[MVR_SHADER_PROGRAM_SLOT_COUNT] = {};
    // Tells a slot the file does not mention, which keeps the shader's present program, from one
    // with an empty section, which is cleared.
    bool abSeen[MVR_SHADER_PROGRAM_SLOT_COUNT] = {};

    // The count comes from the file, but each pass uses up at least 8 bytes, so an absurd count
    // ends at the failed read below.
    for (uint32_t uiSection = 0; uiSection < uiSections; ++uiSection) {
        uint8_t aucSection[kSectionHeaderSize];
        if (!reader.Read(aucSection, kSectionHeaderSize)) {
            MVRPrintln("Shader cache %s: section %u of %u lies past the end of the file", pFile,
                       uiSection, uiSections);
            fclose(pStream);
            return false;
        }
        const uint32_t uiKind = GetWord(aucSection + 0);
        const uint32_t uiSize = GetWord(aucSection + 4);
        // Checked before allocating, so a damaged size cannot ask for a huge buffer. It also
        // guarantees that the Skip or Read of uiSize bytes below is within bounds.
        if (uiSize > reader.Remaining()) {
            MVRPrintln("Shader cache %s: section of kind %u and %u bytes runs past the end of the file",
                       pFile, uiKind, uiSize);
            fclose(pStream);
            return false;
        }
        const int iSlot = SlotOfKind(uiKind);
        if (iSlot < 0) {
            reader.Skip(uiSize);
            continue;
        }
        abSeen[iSlot] = true;
        auiSize[iSlot] = uiSize;
        // When a kind occurs twice the later section wins, and the buffer of the earlier one is
        // freed here.
        apProgram[iSlot].reset();
        if (uiSize != 0) {
            apProgram[iSlot].reset(new uint8_t[static_cast<size_t>(uiSize) + 1]);
            reader.Read(apProgram[iSlot].get(), uiSize);
            apProgram[iSlot][uiSize] = 0;
        }
    }

    std::vector<MVRShaderResource> resources;
    if (uiResources != 0) {
        // The product needs 64 bits: with 92-byte records, a count of 46684428 would wrap to 80 in
        // 32 bits and pass for a tiny table. Once this test has passed, the 32-bit product used
        // for the read cannot wrap.
        if (static_cast<uint64_t>(uiResources) * kResourceSize > reader.Remaining()) {
            MVRPrintln("Shader cache %s: %u resource records run past the end of the file", pFile,
                       uiResources);
            fclose(pStream);
            return false;
        }
        resources.resize(uiResources);
        reader.Read(resources.data(), uiResources * kResourceSize);
    }
    fclose(pStream);

    for (int iSlot = 1; iSlot < MVR_SHADER_PROGRAM_SLOT_COUNT; ++iSlot) {
        if (abSeen[iSlot]) {
            // release hands the buffer over without freeing it, since AdoptProgram becomes its
            // owner. No check that could reject the file remains after this point.
            rShader.AdoptProgram(iSlot, apProgram[iSlot].release(), auiSize[iSlot]);
        }
    }
    if (uiResources != 0) {
        // Swapping avoids copying the records; the shader's former ones are freed when the local
        // vector goes. A file without records leaves the present list in place.
        rShader.m_Resources.swap(resources);
    }
    return true;
}
