#pragma once

#include <cstdint>

// Pixel formats of textures. Compressed formats (11 to 16 and 32) count their
// size per 4 x 4 block (PVRTC: per smallest level); every other value, listed
// or not, is stored as given in the comment.
enum eMVRTextureFormat : int {
    MVR_TEXTURE_FORMAT_UNKNOWN = 0,      // not recognised; 4 bytes per pixel
    MVR_TEXTURE_FORMAT_RGB8 = 1,         // 3 bytes per pixel
    MVR_TEXTURE_FORMAT_RGBA8 = 2,        // bytes red, green, blue, alpha
    MVR_TEXTURE_FORMAT_ARGB32 = 3,       // 0xAARRGGBB words
    MVR_TEXTURE_FORMAT_RG32F = 6,        // two 32-bit floats
    MVR_TEXTURE_FORMAT_R32F = 8,         // one 32-bit float
    MVR_TEXTURE_FORMAT_R16F = 9,         // one 16-bit float
    MVR_TEXTURE_FORMAT_A8 = 10,          // alpha only
    MVR_TEXTURE_FORMAT_DXT1 = 11,        // 8 bytes per block
    MVR_TEXTURE_FORMAT_DXT5 = 12,        // 16 bytes per block
    MVR_TEXTURE_FORMAT_ETC1 = 13,        // 8 bytes per block
    MVR_TEXTURE_FORMAT_PVRTC4_RGB = 14,
    MVR_TEXTURE_FORMAT_PVRTC4_RGBA = 15,
    MVR_TEXTURE_FORMAT_PVRTC2_RGB = 16,
    MVR_TEXTURE_FORMAT_PVRTC2_RGBA = 32,
};

enum eMVRTextureDimension : int {
    MVR_TEXTURE_DIMENSION_2D = 2,
    MVR_TEXTURE_DIMENSION_CUBE = 4,
    MVR_TEXTURE_DIMENSION_ARRAY = 5,
};

// The description of a texture handed to a backend.
struct MVRTextureInfo {
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iDepth = 0;
    int32_t m_iMipCount = 0;
    int32_t m_iFaceCount = 0;        // 6 for a cube map, the layer count for an array
    eMVRTextureDimension m_Dimension = static_cast<eMVRTextureDimension>(0);
    eMVRTextureFormat m_Format = MVR_TEXTURE_FORMAT_UNKNOWN;
    int32_t m_bFlag = 0;             // a 32-bit flag word; the container loader leaves it 0

    // The description of a two-dimensional texture of one face.
    static MVRTextureInfo Make2D(int32_t iWidth, int32_t iHeight, int32_t iMipCount, eMVRTextureFormat format,
                                 int32_t iDepth = 0) {
        MVRTextureInfo info;
        info.m_iWidth = iWidth;
        info.m_iHeight = iHeight;
        info.m_iDepth = iDepth;
        info.m_iMipCount = iMipCount;
        info.m_iFaceCount = 1;
        info.m_Dimension = MVR_TEXTURE_DIMENSION_2D;
        info.m_Format = format;
        return info;
    }
};
static_assert(sizeof(MVRTextureInfo) == 32, "MVRTextureInfo is eight 32-bit words");
