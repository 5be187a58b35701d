#pragma once

#include <cstdint>

#include "graphics/MVRTextureInfo.h"

class MVRPlatformTexture;

// Parses texture containers held in memory (DDS and PVR version 3), works out
// the texture's description and the byte size and row pitch of every mip
// level, and feeds the levels to a backend through the four pure virtual
// operations. Pixels are never copied or converted: the loader walks the
// caller's memory, which must stay valid until processing ends.
//
// A container is refused (with a log line) when its header is cut short,
// declares more than 16 mip levels, gives a face size of 0 (a width or height
// of 0) or one that does not fit 32 bits, or when the data holds fewer bytes
// than one face needs; nothing is ever read past the data.
class MVRTextureLoader {
public:
    enum {
        MAX_MIP_LEVELS = 16,
        CONTAINER_DDS = 1,  // also raw data
        CONTAINER_PVR = 2,
    };

    struct sMipLevel {
        int32_t m_iSize;   // bytes of the level
        int32_t m_iPitch;  // bytes of one row (of blocks, for compressed formats)
    };

    MVRTextureLoader();
    MVRTextureLoader(unsigned char* pData, int iSize);

    virtual void BeginTexture(const MVRTextureInfo& info) = 0;
    virtual void ProcessMipPixels(int iFace, int iLevel, int iSize, int iPitch,
                                  unsigned char* pPixels) = 0;
    virtual void EndTexture() = 0;
    virtual MVRPlatformTexture* GetPlatformTexture() = 0;

    // Parses a DDS or PVR container; false for anything else or a container
    // that does not hold what its header promises.
    bool Initialize(unsigned char* pData, int iSize);
    // Describes pixels without a container, laid out level after level.
    bool InitializeRaw(unsigned char* pData, int iWidth, int iHeight, eMVRTextureFormat format,
                       int iMipCount, eMVRTextureDimension dimension);
    // Fills the mip table and returns the face size (the sum of the level
    // sizes), after the rules of the current container kind. Uncompressed
    // levels and the compressed levels of a PVR container have the real
    // sizes of their max(1, w >> i) x max(1, h >> i) pixels (also when the
    // texture is not square), so that the backend gets what GL reads; DDS
    // compressed levels count their 4 x 4 blocks. 0 when the
    // size is 0, does not fit 32 bits or the mip count exceeds 16.
    int CalculateTextureDataSize(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format);

    // BeginTexture, every level of every face in order, EndTexture. Does
    // nothing when no container is recognised.
    void ProcessTexture();
    // The layers of an array texture, each with the levels of the mip table
    // as the last initialisation left it.
    void ProcessArrayTexture(int iWidth, int iHeight, unsigned char** ppLayers, int iLayerCount);

    static int GetPixelSizeForFormat(eMVRTextureFormat format);
    static bool IsCompressedFormat(eMVRTextureFormat format);

    void PrepareLayerData(unsigned char* pData, int iArg1, int iArg2);
    void SaveArrayTexture(const char* pFileName, unsigned char** ppLayers, int iLayerCount);

    const MVRTextureInfo& GetInfo() const { return m_Info; }
    const sMipLevel& GetMipLevel(int iLevel) const { return m_aMips[iLevel]; }
    bool IsRecognised() const { return m_bRecognised; }
    unsigned char* GetPixels() const { return m_pPixels; }
    int GetFaceSize() const { return m_iFaceSize; }
    int GetContainerKind() const { return m_iContainerKind; }

protected:
    // Backends are deleted as their own type; the base has no virtual destructor.
    ~MVRTextureLoader() {}

    unsigned char* m_pData;
    unsigned char* m_pPixels;
    int32_t m_iDataSize;
    int32_t m_iContainerKind;
    MVRTextureInfo m_Info;
    int32_t m_iFaceSize;
    bool m_bRecognised;
    sMipLevel m_aMips[MAX_MIP_LEVELS];

private:
    bool InitializePVR(unsigned char* pData, int iSize);
    bool InitializeDDS(unsigned char* pData, int iSize);
    void Forget();
};
