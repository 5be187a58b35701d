// TGA reader: the true-colour variants only.
//
// Header fields used (little-endian): byte 0 the length of the image
// identification field, byte 2 the image type (10 run-length encoded, every
// other value read as uncompressed), bytes 12-13 width, 14-15 height, byte 16
// bits per pixel. Pixels start at 18 + identification length; the colour map
// fields and the descriptor byte are not used.

#include "graphics/MVRTGAImage.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"

namespace {

const uint32_t kHeaderSize = 18;
const uint8_t kTypeRunLength = 10;

// Reads from the file's bytes without ever passing their end.
struct Cursor {
    const uint8_t* m_pData;
    size_t m_uiSize;
    size_t m_uiPosition;

    size_t Remaining() const { return m_uiSize - m_uiPosition; }
    bool Has(uint64_t uiBytes) const { return uiBytes <= Remaining(); }
    const uint8_t* Take(size_t uiBytes) {
        const uint8_t* p = m_pData + m_uiPosition;
        m_uiPosition += uiBytes;
        return p;
    }
};

// File pixels are blue, green, red[, alpha]; image pixels red, green, blue[, alpha].
inline void StorePixel(uint8_t* pOut, const uint8_t* pIn, uint32_t uiBytes) {
    pOut[0] = pIn[2];
    pOut[1] = pIn[1];
    pOut[2] = pIn[0];
    if (uiBytes == 4) {
        pOut[3] = pIn[3];
    }
}

// Walks the run-length packets from the cursor without decoding them: true
// when they yield all uiPixels pixels (the last packet cut at the image's
// end) with every byte they need inside the file.
bool PacketsFillImage(Cursor in, uint64_t uiPixels, uint32_t uiInBytes) {
    uint64_t uiDone = 0;
    while (uiDone < uiPixels) {
        if (!in.Has(1)) return false;
        const uint8_t ucPacket = *in.Take(1);
        const bool bRun = ucPacket >= 128;
        uint64_t uiCount = bRun ? ucPacket - 127u : ucPacket + 1u;
        if (uiCount > uiPixels - uiDone) uiCount = uiPixels - uiDone;
        const uint64_t uiBytes = bRun ? uiInBytes : uiCount * uiInBytes;
        if (!in.Has(uiBytes)) return false;
        in.Take(static_cast<size_t>(uiBytes));
        uiDone += uiCount;
    }
    return true;
}

void DecodeRunLength(Cursor in, uint64_t uiPixels, uint32_t uiInBytes, uint32_t uiOutBytes, uint8_t* pOut) {
    uint64_t uiDone = 0;
    while (uiDone < uiPixels) {
        const uint8_t ucPacket = *in.Take(1);
        const bool bRun = ucPacket >= 128;
        uint64_t uiCount = bRun ? ucPacket - 127u : ucPacket + 1u;
        // A packet that runs past the image is cut at its end.
        if (uiCount > uiPixels - uiDone) uiCount = uiPixels - uiDone;
        if (bRun) {
            const uint8_t* pPixel = in.Take(uiInBytes);
            for (uint64_t i = 0; i < uiCount; ++i, pOut += uiOutBytes) StorePixel(pOut, pPixel, uiOutBytes);
        } else {
            for (uint64_t i = 0; i < uiCount; ++i, pOut += uiOutBytes)
                StorePixel(pOut, in.Take(uiInBytes), uiOutBytes);
        }
        uiDone += uiCount;
    }
}

}  // namespace

namespace {

// The bytes of an image's pixels (0 without pixels).
size_t PixelBytes(const MVRImage& image) {
    if (!image.m_pPixels) return 0;
    return static_cast<size_t>(image.m_uiWidth) * image.m_uiHeight * image.m_uiBytesPerPixel;
}

// A new[] copy of the image's pixels; null for an image without pixels.
uint8_t* CopyPixels(const MVRImage& image) {
    const size_t uiBytes = PixelBytes(image);
    if (uiBytes == 0) return nullptr;
    uint8_t* pPixels = new uint8_t[uiBytes];
    std::memcpy(pPixels, image.m_pPixels, uiBytes);
    return pPixels;
}

}  // namespace

MVRImage::MVRImage(const MVRImage& other)
    : m_uiWidth(other.m_uiWidth),
      m_uiHeight(other.m_uiHeight),
      m_uiBytesPerPixel(other.m_uiBytesPerPixel),
      m_pPixels(CopyPixels(other)) {}

MVRImage& MVRImage::operator=(const MVRImage& other) {
    if (this == &other) return *this;
    uint8_t* pPixels = CopyPixels(other);
    delete[] m_pPixels;
    m_pPixels = pPixels;
    m_uiWidth = other.m_uiWidth;
    m_uiHeight = other.m_uiHeight;
    m_uiBytesPerPixel = other.m_uiBytesPerPixel;
    return *this;
}

MVRImage* MVRImage::LoadTGA(const char* pFileName) { return LoadTGA(pFileName, 0); }

MVRImage* MVRImage::LoadTGA(const char* pFileName, uint32_t uiMaxSide) {
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pFileName, "rb");
    if (pStream == nullptr) {
        return nullptr;
    }
    // A buffer stream (every stream the file system makes) is read in place;
    // any other is copied first.
    std::vector<uint8_t> copy;
    const uint8_t* pFile = nullptr;
    const size_t uiFileSize = pStream->GetSize();
    if (pStream->IsBuffer()) {
        pFile = static_cast<const uint8_t*>(pStream->GetRawData());
    } else {
        try {
            copy.resize(uiFileSize);
        } catch (const std::bad_alloc&) {
            MVRPrintln("LoadTGA: %s needs %u bytes: out of memory", pFileName, static_cast<unsigned>(uiFileSize));
            fclose(pStream);
            return nullptr;
        }
        if (!copy.empty()) pStream->Read(copy.data(), 1, static_cast<unsigned>(copy.size()));
        pFile = copy.data();
    }
    MVRImage* pImage = Decode(pFileName, pFile, pFile ? uiFileSize : 0, uiMaxSide);
    fclose(pStream);
    return pImage;
}

MVRImage* MVRImage::Decode(const char* pFileName, const uint8_t* pFile, size_t uiFileSize, uint32_t uiMaxSide) {
    if (uiFileSize < kHeaderSize) {
        MVRPrintln("LoadTGA: %s has %u bytes, fewer than a TGA header", pFileName,
                   static_cast<unsigned>(uiFileSize));
        return nullptr;
    }
    const uint32_t uiIdLength = pFile[0];
    const uint8_t ucType = pFile[2];
    const uint32_t uiWidth = static_cast<uint32_t>(pFile[12]) | (static_cast<uint32_t>(pFile[13]) << 8);
    const uint32_t uiHeight = static_cast<uint32_t>(pFile[14]) | (static_cast<uint32_t>(pFile[15]) << 8);
    const uint32_t uiBits = pFile[16];

    uint32_t uiOutBytes = 0;
    if (ucType == kTypeRunLength) {
        if (uiBits != 24 && uiBits != 32) {
            return nullptr;
        }
        uiOutBytes = uiBits / 8;
    } else if (uiBits == 16) {
        uiOutBytes = 3;
    } else if (uiBits == 24 || uiBits == 32) {
        uiOutBytes = uiBits / 8;
    } else {
        return nullptr;
    }

    if (uiMaxSide != 0 && (uiWidth > uiMaxSide || uiHeight > uiMaxSide)) {
        MVRPrintln("LoadTGA: %s is %ux%u, larger than the largest texture (%u)", pFileName, uiWidth, uiHeight,
                   uiMaxSide);
        return nullptr;
    }
    const uint64_t uiPixels = static_cast<uint64_t>(uiWidth) * uiHeight;
    const uint64_t uiImageBytes = uiPixels * uiOutBytes;
    if (uiImageBytes > UINT32_MAX) {
        MVRPrintln("LoadTGA: %s is %ux%u, too large", pFileName, uiWidth, uiHeight);
        return nullptr;
    }

    Cursor in = {pFile, uiFileSize, kHeaderSize};
    if (!in.Has(uiIdLength)) {
        MVRPrintln("LoadTGA: %s is cut short", pFileName);
        return nullptr;
    }
    in.Take(uiIdLength);

    // Before allocating, make sure the file holds every pixel: stored pixels
    // one by one, or packets that really yield the whole image (one packet
    // fills at most 128 pixels, so a file can claim 128 times its size).
    const uint32_t uiInBytes = uiBits / 8;
    const bool bFilled = ucType == kTypeRunLength ? PacketsFillImage(in, uiPixels, uiInBytes)
                                                  : in.Has(uiPixels * uiInBytes);
    if (!bFilled) {
        MVRPrintln("LoadTGA: %s is cut short", pFileName);
        return nullptr;
    }

    std::unique_ptr<uint8_t[]> pixels;
    if (uiImageBytes != 0) {
        pixels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(uiImageBytes)]);
        if (!pixels) {
            MVRPrintln("LoadTGA: %s (%ux%u) needs %llu bytes: out of memory", pFileName, uiWidth, uiHeight,
                       static_cast<unsigned long long>(uiImageBytes));
            return nullptr;
        }
    }
    uint8_t* pOut = pixels.get();
    if (ucType == kTypeRunLength) {
        DecodeRunLength(in, uiPixels, uiInBytes, uiOutBytes, pOut);
    } else if (uiBits == 16) {
        for (uint64_t i = 0; i < uiPixels; ++i, pOut += 3) {
            const uint8_t* p = in.Take(2);
            const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
            pOut[0] = static_cast<uint8_t>((v >> 7) & 0xF8);
            pOut[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
            pOut[2] = static_cast<uint8_t>((v << 3) & 0xFF);
        }
    } else {
        for (uint64_t i = 0; i < uiPixels; ++i, pOut += uiOutBytes) {
            StorePixel(pOut, in.Take(uiInBytes), uiOutBytes);
        }
    }

    MVRImage* pImage = new MVRImage();
    pImage->m_uiWidth = uiWidth;
    pImage->m_uiHeight = uiHeight;
    pImage->m_uiBytesPerPixel = uiOutBytes;
    pImage->m_pPixels = pixels.release();
    pImage->FlipUpDown();
    return pImage;
}

void MVRImage::MakeAlpha() {
    if (m_uiBytesPerPixel == 4 || m_pPixels == nullptr) {
        return;
    }
    const size_t uiPixels = static_cast<size_t>(m_uiWidth) * m_uiHeight;
    uint8_t* pRGBA = new (std::nothrow) uint8_t[uiPixels * 4];
    if (pRGBA == nullptr) {
        MVRPrintln("MakeAlpha: %ux%u needs %llu bytes: out of memory, left RGB", m_uiWidth, m_uiHeight,
                   static_cast<unsigned long long>(uiPixels) * 4);
        return;
    }
    for (size_t i = 0; i < uiPixels; ++i) {
        pRGBA[i * 4 + 0] = m_pPixels[i * 3 + 0];
        pRGBA[i * 4 + 1] = m_pPixels[i * 3 + 1];
        pRGBA[i * 4 + 2] = m_pPixels[i * 3 + 2];
        pRGBA[i * 4 + 3] = 255;
    }
    delete[] m_pPixels;
    m_pPixels = pRGBA;
    m_uiBytesPerPixel = 4;
}

void MVRImage::FlipUpDown() {
    if (m_pPixels == nullptr || m_uiHeight < 2) {
        return;
    }
    const size_t uiRow = static_cast<size_t>(m_uiWidth) * m_uiBytesPerPixel;
    std::vector<uint8_t> temp(uiRow);
    for (uint32_t i = 0; i < m_uiHeight / 2; ++i) {
        uint8_t* pTop = m_pPixels + static_cast<size_t>(i) * uiRow;
        uint8_t* pBottom = m_pPixels + static_cast<size_t>(m_uiHeight - 1 - i) * uiRow;
        std::memcpy(temp.data(), pTop, uiRow);
        std::memcpy(pTop, pBottom, uiRow);
        std::memcpy(pBottom, temp.data(), uiRow);
    }
}
