/*
 * Turns a DDS or PVR container, or bare pixels, into a description and a table of level sizes,
 * then replays that table over the pixel memory to feed a backend. Initialize picks a parser by
 * the first word; the parsers and InitializeRaw set the container kind before calling
 * CalculateTextureDataSize, because the size rules for compressed formats depend on it. The two
 * parsers count faces by how many whole faces the data holds. ProcessTexture and
 * ProcessArrayTexture both rely on m_Info and m_aMips as the last initialisation left them, so an
 * initialisation must have succeeded first.
 */
#include "graphics/MVRTextureLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/MVRLog.h"

namespace {

const uint32_t kPVRVersion3 = 0x03525650;  // "PVR" and the byte 3
const uint32_t kDDSMagic = 0x20534444;     // "DDS "
const uint32_t kPVRHeaderSize = 52;
const uint32_t kDDSHeaderSize = 128;

// The first character lands in the lowest byte, the order GetWord reads, so a tag compares
// directly with a header word: 'D', 'X', 'T', '1' gives 0x31545844. The casts through uint8_t keep
// a negative char from spreading its sign over the higher bytes.
uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Assembles a little-endian word byte by byte, so neither the alignment of the data nor the host's
// byte order matters. There is no bounds check: the caller must know that uiOffset + 4 bytes
// exist.
uint32_t GetWord(const unsigned char* pData, uint32_t uiOffset) {
    const unsigned char* p = pData + uiOffset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A high word of 0 means that the low word is a format number; otherwise the pair describes
// channels and their bits, of which only the 8-bit alpha layout is known here. An unknown format
// is not refused at this point: it goes on to be sized at 4 bytes per pixel.
eMVRTextureFormat PVRFormat(uint32_t uiLow, uint32_t uiHigh) {
    if (uiHigh == 0) {
        switch (uiLow) {
            case 0: return MVR_TEXTURE_FORMAT_PVRTC2_RGB;
            case 1: return MVR_TEXTURE_FORMAT_PVRTC2_RGBA;
            case 2: return MVR_TEXTURE_FORMAT_PVRTC4_RGB;
            case 3: return MVR_TEXTURE_FORMAT_PVRTC4_RGBA;
            case 6: return MVR_TEXTURE_FORMAT_ETC1;
            default: return MVR_TEXTURE_FORMAT_UNKNOWN;
        }
    }
    if (uiHigh == 8 && uiLow == 0x61) {
        return MVR_TEXTURE_FORMAT_A8;
    }
    return MVR_TEXTURE_FORMAT_UNKNOWN;
}

eMVRTextureFormat DDSFormat(uint32_t uiFourCC, uint32_t uiBitCount, uint32_t uiRedMask,
                            uint32_t uiAlphaMask) {
    int iFormat = 0;
    // The four-character field may also hold a plain format number, as it does for these two float
    // formats. The chain below leaves iFormat alone when none of its cases match, so a value set
    // here survives it.
    if (uiFourCC == 114) {
        iFormat = MVR_TEXTURE_FORMAT_R32F;
    } else if (uiFourCC == 111) {
        iFormat = MVR_TEXTURE_FORMAT_R16F;
    }
    if (uiFourCC == FourCC('D', 'X', '1', '0') || (uiBitCount == 8 && uiAlphaMask == 0xFF)) {
        iFormat = MVR_TEXTURE_FORMAT_A8;
    } else if (uiFourCC == FourCC('D', 'X', 'T', '1')) {
        iFormat = MVR_TEXTURE_FORMAT_DXT1;
    } else if (uiFourCC == FourCC('D', 'X', 'T', '5')) {
        iFormat = MVR_TEXTURE_FORMAT_DXT5;
    } else if (uiFourCC == 0) {
        if (uiBitCount == 32) {
            iFormat = uiRedMask == 0xFF ? MVR_TEXTURE_FORMAT_ARGB32 : MVR_TEXTURE_FORMAT_RGBA8;
        } else if (uiBitCount == 24) {
            iFormat = MVR_TEXTURE_FORMAT_RGB8;
        }
    }
    return static_cast<eMVRTextureFormat>(iFormat);
}

// Six is tested first, so six faces are always taken for a cube map and never for an array of six
// layers. A count of 0 or 1 is a plain 2D texture.
eMVRTextureDimension DimensionOfFaceCount(int iFaces) {
    if (iFaces == 6) {
        return MVR_TEXTURE_DIMENSION_CUBE;
    }
    if (iFaces < 2) {
        return MVR_TEXTURE_DIMENSION_2D;
    }
    return MVR_TEXTURE_DIMENSION_ARRAY;
}

}  // namespace

// Until an initialisation succeeds ProcessTexture does nothing. The container kind 0 sizes
// compressed formats by the DDS block rule, since only CONTAINER_PVR selects the other one.
MVRTextureLoader::MVRTextureLoader()
    : m_pData(nullptr),
      m_pPixels(nullptr),
      m_iDataSize(0),
      m_iContainerKind(0),
      m_Info(),
      m_iFaceSize(0),
      m_bRecognised(false),
      m_aMips() {
    m_Info.m_iFaceCount = 1;
}

// Initialize calls none of the pure virtual operations, which is what allows it to run while the
// base is being constructed. Its result is dropped here; ask IsRecognised instead.
MVRTextureLoader::MVRTextureLoader(unsigned char* pData, int iSize) : MVRTextureLoader() {
    Initialize(pData, iSize);
}

// Only lets go of the caller's memory and frees nothing. m_Info, the face size and the mip table
// keep their values, so they mean something only while m_bRecognised is true.
void MVRTextureLoader::Forget() {
    m_pData = nullptr;
    m_pPixels = nullptr;
    m_iDataSize = 0;
}

bool MVRTextureLoader::Initialize(unsigned char* pData, int iSize) {
    // Cleared before any check, so a failed second use cannot leave the previous texture marked as
    // ready.
    m_bRecognised = false;
    if (iSize == 0) {
        return false;
    }
    // Four bytes are the least that the magic word needs. Negative sizes end here too, which lets
    // the parsers convert the size to unsigned.
    if (pData == nullptr || iSize < 4) {
        MVRPrintln("MVRTextureLoader: %d bytes are too few for a texture container", iSize);
        Forget();
        return false;
    }
    m_pData = pData;
    m_iDataSize = iSize;

    const uint32_t uiMagic = GetWord(pData, 0);
    bool bOk = false;
    if (uiMagic == kPVRVersion3) {
        bOk = InitializePVR(pData, iSize);
    } else if (uiMagic == kDDSMagic) {
        bOk = InitializeDDS(pData, iSize);
    }
    if (!bOk) {
        Forget();
        return false;
    }
    m_bRecognised = true;
    // The parsers describe a 2D texture; the dimension can be settled only now that the number of
    // faces is known.
    m_Info.m_Dimension = DimensionOfFaceCount(m_Info.m_iFaceCount);
    return true;
}

bool MVRTextureLoader::InitializePVR(unsigned char* pData, int iSize) {
    const uint32_t uiSize = static_cast<uint32_t>(iSize);
    // Covers every header read below, the last being the word at offset 48, which ends at byte 52.
    if (uiSize < kPVRHeaderSize) {
        MVRPrintln("MVRTextureLoader: PVR data of %u bytes is shorter than its %u-byte header", uiSize,
                   kPVRHeaderSize);
        return false;
    }
    const eMVRTextureFormat format = PVRFormat(GetWord(pData, 8), GetWord(pData, 12));
    const uint32_t uiHeight = GetWord(pData, 24);
    const uint32_t uiWidth = GetWord(pData, 28);
    const uint32_t uiMips = GetWord(pData, 44);
    const uint32_t uiMetadata = GetWord(pData, 48);
    // Summed in 64 bits: metadata of 0xFFFFFFFF bytes would wrap to 51 in 32 bits and pass the
    // test. Once this holds, the subtraction for uiPixelBytes cannot go below zero.
    if (static_cast<uint64_t>(kPVRHeaderSize) + uiMetadata > uiSize) {
        MVRPrintln("MVRTextureLoader: PVR metadata of %u bytes runs past the end of its %u bytes",
                   uiMetadata, uiSize);
        return false;
    }
    if (uiMips > MAX_MIP_LEVELS) {
        MVRPrintln("MVRTextureLoader: PVR header declares %u mip levels (at most %d)", uiMips,
                   static_cast<int>(MAX_MIP_LEVELS));
        return false;
    }
    if (uiWidth > INT32_MAX || uiHeight > INT32_MAX) {
        MVRPrintln("MVRTextureLoader: PVR size %ux%u is too large", uiWidth, uiHeight);
        return false;
    }
    // Must precede the size calculation, which reads the kind to choose between the PVR and the
    // DDS level sizes.
    m_iContainerKind = CONTAINER_PVR;
    const int iFaceSize = CalculateTextureDataSize(static_cast<int>(uiWidth), static_cast<int>(uiHeight),
                                                   static_cast<int>(uiMips), format);
    const uint32_t uiPixelBytes = uiSize - kPVRHeaderSize - uiMetadata;
    if (iFaceSize <= 0) {
        MVRPrintln("MVRTextureLoader: PVR texture %ux%u with %u levels has no usable face size",
                   uiWidth, uiHeight, uiMips);
        return false;
    }
    if (uiPixelBytes < static_cast<uint32_t>(iFaceSize)) {
        MVRPrintln("MVRTextureLoader: PVR data holds %u pixel bytes, one face needs %d", uiPixelBytes,
                   iFaceSize);
        return false;
    }
    m_pPixels = pData + kPVRHeaderSize + uiMetadata;
    m_iFaceSize = iFaceSize;
    m_Info = MVRTextureInfo::Make2D(static_cast<int32_t>(uiWidth), static_cast<int32_t>(uiHeight),
                                    static_cast<int32_t>(uiMips), format);
    // Faces are counted from the data, not read from the header. The division drops a remainder:
    // 200 pixel bytes with a face of 32 give 6 faces, and the last 8 bytes are ignored.
    m_Info.m_iFaceCount = static_cast<int32_t>(uiPixelBytes / static_cast<uint32_t>(iFaceSize));
    return true;
}

bool MVRTextureLoader::InitializeDDS(unsigned char* pData, int iSize) {
    const uint32_t uiSize = static_cast<uint32_t>(iSize);
    if (uiSize < kDDSHeaderSize) {
        MVRPrintln("MVRTextureLoader: DDS data of %u bytes is shorter than its %u-byte header", uiSize,
                   kDDSHeaderSize);
        return false;
    }
    const uint32_t uiHeight = GetWord(pData, 12);
    const uint32_t uiWidth = GetWord(pData, 16);
    const uint32_t uiMips = GetWord(pData, 28);
    const eMVRTextureFormat format =
        DDSFormat(GetWord(pData, 84), GetWord(pData, 88), GetWord(pData, 92), GetWord(pData, 104));
    if (uiMips > MAX_MIP_LEVELS) {
        MVRPrintln("MVRTextureLoader: DDS header declares %u mip levels (at most %d)", uiMips,
                   static_cast<int>(MAX_MIP_LEVELS));
        return false;
    }
    if (uiWidth > INT32_MAX || uiHeight > INT32_MAX) {
        MVRPrintln("MVRTextureLoader: DDS size %ux%u is too large", uiWidth, uiHeight);
        return false;
    }
    m_iContainerKind = CONTAINER_DDS;
    const int iFaceSize = CalculateTextureDataSize(static_cast<int>(uiWidth), static_cast<int>(uiHeight),
                                                   static_cast<int>(uiMips), format);
    const uint32_t uiPixelBytes = uiSize - kDDSHeaderSize;
    if (iFaceSize <= 0) {
        MVRPrintln("MVRTextureLoader: DDS texture %ux%u with %u levels has no usable face size",
                   uiWidth, uiHeight, uiMips);
        return false;
    }
    if (uiPixelBytes < static_cast<uint32_t>(iFaceSize)) {
        MVRPrintln("MVRTextureLoader: DDS data holds %u pixel bytes, one face needs %d", uiPixelBytes,
                   iFaceSize);
        return false;
    }
    m_pPixels = pData + kDDSHeaderSize;
    m_iFaceSize = iFaceSize;
    // A header count of 0 stands for a single level, the same reading CalculateTextureDataSize
    // applies. Storing 1 makes ProcessTexture deliver that level.
    m_Info = MVRTextureInfo::Make2D(static_cast<int32_t>(uiWidth), static_cast<int32_t>(uiHeight),
                                    uiMips == 0 ? 1 : static_cast<int32_t>(uiMips), format);
    m_Info.m_iFaceCount = static_cast<int32_t>(uiPixelBytes / static_cast<uint32_t>(iFaceSize));
    return true;
}

// No length is passed, so the caller must guarantee that pData holds the whole face, every level
// included. The face count is 1 whatever the dimension says.
bool MVRTextureLoader::InitializeRaw(unsigned char* pData, int iWidth, int iHeight,
                                     eMVRTextureFormat format, int iMipCount,
                                     eMVRTextureDimension dimension) {
    m_bRecognised = false;
    if (pData == nullptr) {
        return false;
    }
    if (iMipCount < 0 || iMipCount > MAX_MIP_LEVELS) {
        MVRPrintln("MVRTextureLoader: raw texture with %d mip levels (at most %d)", iMipCount,
                   static_cast<int>(MAX_MIP_LEVELS));
        return false;
    }
    // Raw pixels share the DDS rule, so compressed levels are counted in 4 x 4 blocks.
    m_iContainerKind = CONTAINER_DDS;
    const int iFaceSize = CalculateTextureDataSize(iWidth, iHeight, iMipCount, format);
    if (iFaceSize <= 0) {
        MVRPrintln("MVRTextureLoader: raw texture %dx%d with %d levels has no usable size", iWidth,
                   iHeight, iMipCount);
        return false;
    }
    m_pData = pData;
    m_pPixels = pData;
    m_iDataSize = iFaceSize;
    m_iFaceSize = iFaceSize;
    m_Info = MVRTextureInfo::Make2D(iWidth, iHeight, iMipCount, format);
    m_Info.m_Dimension = dimension;
    m_bRecognised = true;
    return true;
}

int MVRTextureLoader::CalculateTextureDataSize(int iWidth, int iHeight, int iMipCount,
                                               eMVRTextureFormat format) {
    // Cleared before the checks, so a refused size leaves zeros instead of the previous texture's
    // levels.
    std::memset(m_aMips, 0, sizeof(m_aMips));
    if (iWidth <= 0 || iHeight <= 0 || iMipCount < 0 || iMipCount > MAX_MIP_LEVELS) {
        return 0;
    }
    const int iLevels = iMipCount == 0 ? 1 : iMipCount;
    const uint64_t uiBytes = static_cast<uint64_t>(GetPixelSizeForFormat(format));
    uint64_t w = static_cast<uint64_t>(iWidth);
    uint64_t h = static_cast<uint64_t>(iHeight);
    uint64_t auiSize[MAX_MIP_LEVELS] = {};
    uint64_t auiPitch[MAX_MIP_LEVELS] = {};

    // Level i is max(1, w >> i) x max(1, h >> i): every level is as large as
    // GL reads it, also when the texture is not square.
    auto extent = [](uint64_t uiExtent, int iLevel) -> uint64_t {
        // A side that has shrunk to nothing stays at 1 while the other goes on halving: 8 x 2
        // gives 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        const uint64_t e = uiExtent >> iLevel;
        return e > 0 ? e : 1;
    };
    if (!IsCompressedFormat(format)) {
        // Rows are packed without padding. RGBA8 at 4 x 2 with three levels takes 32 + 8 + 4 = 44
        // bytes, with pitches 16, 8 and 4.
        for (int i = 0; i < iLevels; ++i) {
            auiSize[i] = extent(w, i) * extent(h, i) * uiBytes;
            auiPitch[i] = extent(w, i) * uiBytes;
        }
    } else if (m_iContainerKind == CONTAINER_PVR) {
        // ETC1 counts 4 x 4 blocks of 8 bytes; PVRTC levels are at least
        // 8 x 8 (4 bits a pixel) or 16 x 8 (2 bits) pixels, so 32 bytes.
        const uint64_t uiPitch = uiBytes * (w / 4 > 0 ? w / 4 : 1);
        for (int i = 0; i < iLevels; ++i) {
            const uint64_t wi = extent(w, i), hi = extent(h, i);
            if (format == MVR_TEXTURE_FORMAT_ETC1) {
                // Partial blocks count as whole ones: 10 x 6 pixels are 3 x 2 blocks, 48 bytes.
                auiSize[i] = ((wi + 3) / 4) * ((hi + 3) / 4) * 8;
            } else if (format == MVR_TEXTURE_FORMAT_PVRTC4_RGB || format == MVR_TEXTURE_FORMAT_PVRTC4_RGBA) {
                // 16 x 16 takes 128 bytes; 8 x 8 and every smaller level take 32.
                auiSize[i] = std::max<uint64_t>(wi, 8) * std::max<uint64_t>(hi, 8) / 2;
            } else if (format == MVR_TEXTURE_FORMAT_PVRTC2_RGB || format == MVR_TEXTURE_FORMAT_PVRTC2_RGBA) {
                auiSize[i] = std::max<uint64_t>(wi, 16) * std::max<uint64_t>(hi, 8) / 4;
            } else {
                auiSize[i] = std::max<uint64_t>(wi * hi * 4, uiBytes);
            }
            auiPitch[i] = uiPitch;
        }
    } else {
        // Sides are rounded up to whole blocks before they are halved. DXT1 at 8 x 8 with four
        // levels takes 32 + 8 + 8 + 8 = 56 bytes.
        for (int i = 0; i < iLevels; ++i) {
            auiSize[i] = uiBytes * ((w + 3) / 4) * ((h + 3) / 4);
            auiPitch[i] = uiBytes * (w / 4 > 0 ? w / 4 : 1);
            w = w / 2 > 0 ? w / 2 : 1;
            h = h / 2 > 0 ? h / 2 : 1;
        }
    }

    uint64_t uiTotal = 0;
    for (int i = 0; i < iLevels; ++i) {
        uiTotal += auiSize[i];
        // Sizes are kept in 64 bits until here, so a large texture is refused instead of wrapping:
        // 65536 x 65536 at 4 bytes is 2^34. The table is filled only after the whole chain has
        // passed.
        if (uiTotal > INT32_MAX || auiPitch[i] > INT32_MAX) {
            return 0;
        }
    }
    for (int i = 0; i < iLevels; ++i) {
        m_aMips[i].m_iSize = static_cast<int32_t>(auiSize[i]);
        m_aMips[i].m_iPitch = static_cast<int32_t>(auiPitch[i]);
    }
    return static_cast<int>(uiTotal);
}

void MVRTextureLoader::ProcessTexture() {
    if (!m_bRecognised) {
        return;
    }
    const int iLevels = m_Info.m_iMipCount < MAX_MIP_LEVELS ? m_Info.m_iMipCount : MAX_MIP_LEVELS;
    BeginTexture(m_Info);
    unsigned char* pPixels = m_pPixels;
    // Faces lie one after another, each with its complete chain of levels, so one pointer moves
    // through them all. Every face uses the same table.
    for (int iFace = 0; iFace < m_Info.m_iFaceCount; ++iFace) {
        for (int iLevel = 0; iLevel < iLevels; ++iLevel) {
            ProcessMipPixels(iFace, iLevel, m_aMips[iLevel].m_iSize, m_aMips[iLevel].m_iPitch, pPixels);
            pPixels += m_aMips[iLevel].m_iSize;
        }
    }
    EndTexture();
}

// The given size changes only the description; the level sizes, format and mip count stay those of
// the last initialisation, so each layer must match that texture. m_Info keeps the array
// description afterwards, so initialise again before calling ProcessTexture.
void MVRTextureLoader::ProcessArrayTexture(int iWidth, int iHeight, unsigned char** ppLayers,
                                           int iLayerCount) {
    m_Info.m_iWidth = iWidth;
    m_Info.m_iHeight = iHeight;
    m_Info.m_iFaceCount = iLayerCount;
    m_Info.m_Dimension = MVR_TEXTURE_DIMENSION_ARRAY;
    const int iLevels = m_Info.m_iMipCount < MAX_MIP_LEVELS ? m_Info.m_iMipCount : MAX_MIP_LEVELS;
    BeginTexture(m_Info);
    for (int iLayer = 0; iLayer < iLayerCount; ++iLayer) {
        // Each layer has its own memory, unlike the faces in ProcessTexture, so the pointer starts
        // afresh here.
        unsigned char* pPixels = ppLayers[iLayer];
        for (int iLevel = 0; iLevel < iLevels; ++iLevel) {
            ProcessMipPixels(iLayer, iLevel, m_aMips[iLevel].m_iSize, m_aMips[iLevel].m_iPitch, pPixels);
            pPixels += m_aMips[iLevel].m_iSize;
        }
    }
    EndTexture();
}

// The unit varies with the format: bytes per pixel when uncompressed, per block for DXT and ETC1,
// and the smallest level for PVRTC. Check IsCompressedFormat before multiplying by a pixel count.
int MVRTextureLoader::GetPixelSizeForFormat(eMVRTextureFormat format) {
    switch (static_cast<int>(format)) {
        case 1: return 3;
        case 6:
        case 11:
        case 13: return 8;
        case 9: return 2;
        case 10: return 1;
        case 12: return 16;
        case 14:
        case 15:
        case 16:
        case 32: return 32;
        default: return 4;
    }
}

// Decides which size rule applies, so a new compressed format needs an entry here as well as in
// GetPixelSizeForFormat. The value 32 lies apart from the run 11 to 16 and is tested by itself.
bool MVRTextureLoader::IsCompressedFormat(eMVRTextureFormat format) {
    const int iFormat = static_cast<int>(format);
    return (iFormat >= 11 && iFormat <= 16) || iFormat == 32;
}

void MVRTextureLoader::PrepareLayerData(unsigned char* /*pData*/, int /*iArg1*/, int /*iArg2*/) {}

void MVRTextureLoader::SaveArrayTexture(const char* /*pFileName*/, unsigned char** /*ppLayers*/,
                                        int /*iLayerCount*/) {}
