#pragma once

#include <cstddef>
#include <cstdint>

// A plain CPU image: width x height pixels of 3 (red, green, blue) or 4 (red,
// green, blue, alpha) bytes, rows top first. The texture manager reads TGA
// files into it; the device's back-buffer copy fills it.
class MVRImage {
public:
    MVRImage() : m_uiWidth(0), m_uiHeight(0), m_uiBytesPerPixel(3), m_pPixels(nullptr) {}
    ~MVRImage() { delete[] m_pPixels; }

    // Copies own their pixels: a copy gets its own width x height x bytes
    // per pixel, so each image frees only what it holds. Assigning an image
    // to itself changes nothing; a failed allocation (std::bad_alloc) leaves
    // the target as it was.
    MVRImage(const MVRImage& other);
    MVRImage& operator=(const MVRImage& other);

    // Reads a true-colour TGA file through the file system: uncompressed or
    // run-length encoded with 24 or 32 bits per pixel, or uncompressed with
    // 16 bits per pixel (converted to 24). The rows are flipped once after
    // reading, whatever the file's origin bit says. Null when the file cannot
    // be opened, its depth is not supported, it is cut short, or its pixels
    // cannot be allocated (logged): nothing is allocated for pixels before
    // the file proves it holds them all. A run-length packet that runs past
    // the image is cut at its end.
    static MVRImage* LoadTGA(const char* pFileName);
    // The same, refusing (logged) an image wider or higher than uiMaxSide
    // pixels before anything is decoded (0: no limit). The texture manager
    // passes the device's largest texture.
    static MVRImage* LoadTGA(const char* pFileName, uint32_t uiMaxSide);

    // RGB to RGBA with alpha 255; a 4-byte or empty image stays as it is (so
    // does one whose new pixels cannot be allocated, logged).
    void MakeAlpha();
    // Swaps row i with row height - 1 - i, in place.
    void FlipUpDown();

    uint32_t m_uiWidth;
    uint32_t m_uiHeight;
    uint32_t m_uiBytesPerPixel;
    uint8_t* m_pPixels;  // owned, new[]; width x height x bytes per pixel

private:
    // The image of a whole TGA file in memory; null, logged, when the file is
    // cut short or the pixels cannot be allocated.
    static MVRImage* Decode(const char* pFileName, const uint8_t* pFile, size_t uiFileSize, uint32_t uiMaxSide);
};
