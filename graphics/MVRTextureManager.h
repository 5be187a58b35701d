#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MVRResourceManager.h"
#include "foundation/MVRThread.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRTexture.h"

// Kind of default texture asked for with Aquire; not read.
enum eDefaultTextureType : int {};

// One colour stop of a gradient: colour (red, green, blue, alpha as 0-1
// floats) and its position along the gradient (0-1).
struct MVRGradientStop {
    MVRVector4 m_vColor;
    float m_fOffset;
};

// One layer of an array texture.
struct MVRTextureLayer {
    std::string m_strFileName;
    unsigned char* m_pucBitmapData;
    uint32_t m_uiWidth;
    uint32_t m_uiHeight;
};

// A request to load a file into an existing texture.
struct MVRTextureLoadRequest {
    std::string m_strFileName;
    MVRTexture* m_pTexture;   // borrowed
};

// Carries out one load request: under g_TextureSection the target texture
// gets the platform texture of the file.
class MVRTextureLoadJob : public MVRThread {
public:
    explicit MVRTextureLoadJob(const MVRTextureLoadRequest& request);
    ~MVRTextureLoadJob() override;

    MVRTextureLoadJob(const MVRTextureLoadJob&) = delete;
    MVRTextureLoadJob& operator=(const MVRTextureLoadJob&) = delete;

    // The load, then one request less in g_uiTextureQueueLength.
    void Run() override;
    // The load alone.
    void Load();

    std::unique_ptr<MVRTextureLoadRequest> m_pRequest;   // a copy of the queued request
};

// Oldest request first. Nothing in the library queues requests.
extern std::deque<MVRTextureLoadRequest> g_TextureLoadRequests;
// Taken around every queued load (a load may log, so the logging lock is
// taken inside it, never the reverse).
extern MVRCriticalSection g_TextureSection;
extern unsigned g_uiTextureQueueLength;

// The reference-counted cache of textures loaded by file name, the keeper of
// the three 1 x 1 default textures, and the factory of textures built from
// data (height maps, height offsets, gradients). Created by the graphics
// start-up before the effect manager; needs the graphics factory.
class MVRTextureManager : public MVRResourceManager<MVRTexture, MVRTextureManager> {
public:
    MVRTextureManager();
    ~MVRTextureManager() override;

    MVRTextureManager(const MVRTextureManager&) = delete;
    MVRTextureManager& operator=(const MVRTextureManager&) = delete;

    // The registered manager (null before the graphics start-up and after
    // the registered manager is destroyed).
    static MVRTextureManager* GetInstance() { return ms_Singleton; }

    MVRTexture* GetWhite() { return m_pWhite.get(); }
    MVRTexture* GetBlack() { return m_pBlack.get(); }
    MVRTexture* GetDefaultNormal() { return m_pDefaultNormal.get(); }

    // The shared texture of exactly that name (case-sensitive), loaded on
    // first use and counted one more reference otherwise. A file that is
    // missing or not recognised still gives a cached texture marked loaded.
    MVRTexture* Aquire(const char* pName, eDefaultTextureType type = eDefaultTextureType(), bool bFlag = false);

    // A new, uncached platform texture of that file: names ending in "tga"
    // through the TGA reader, every other name with its extension replaced
    // by "pvr" through the backend's DDS and PVR loader. A missing file logs
    // "Texture Not Found : <name>" and gives a 1 x 1 white texture; data that
    // is no container gives null.
    MVRPlatformTexture* CreateInternalTexture(const char* pName);
    // A platform texture of a DDS or PVR container in memory; null when the
    // data is no recognised container.
    MVRPlatformTexture* CreateInternalTexture(unsigned char* pData, int iSize);

    // A new texture (owned by the caller) of width x height values: one float
    // channel on devices with float textures, else each value packed into an
    // RGBA8 word (EncodeFloatsIntoRGBA). params = (min, max - min, max, 0),
    // the maximum raised by 1/65025 for the packed form.
    MVRTexture* CreateHeightmapTexture(unsigned uiWidth, unsigned uiHeight, float* pValues, MVRVector4& rParams);
    void CalculatePackedFloatParams(unsigned uiWidth, unsigned uiHeight, float* pValues, MVRVector4& rParams);
    void EncodeFloatsIntoRGBA(unsigned uiWidth, unsigned uiHeight, float* pValues, int* pWords,
                              const MVRVector4& rParams);
    // Refills a height-map texture at its own size; params rewritten.
    bool UpdateHeightmapTexture(MVRTexture* pTexture, float* pValues, MVRVector4& rParams);
    // Two floats per texel; throws std::logic_error without float textures.
    MVRTexture* CreateHeightmapOffsetsTexture(unsigned uiWidth, unsigned uiHeight, float* pValues);
    bool UpdateHeightmapOffsetTexture(MVRTexture* pTexture, float* pValues);

    // A new size x 1 texture (1 x size when vertical) blending linearly
    // between consecutive stops. Each texel word holds red in its low byte,
    // then green, blue and alpha; uploaded as format 3, so the texture's red
    // channel carries the stops' blue and its blue channel their red. Offsets
    // are clamped to [0, 1]; texels no pair of stops covers are 0.
    MVRTexture* CreateGradientTexture(unsigned uiSize, bool bVertical, const std::vector<MVRGradientStop>& stops);

    // Array textures are not built: null.
    MVRTexture* CreateArrayTexture(std::vector<MVRTextureLayer>& layers, int iArg0, int iArg1, bool bFlag);

    // Holders' pointers to the registered manager's textures (a series'
    // marker sprite, a mesh's texture, a palette): a followed pointer to one
    // of them (a default texture, or one loaded by name) is set to null when
    // the manager goes at a shut-down, and RefillFollowedSlots of the next
    // manager sets it to the same default, or the texture of the same name,
    // again; so no holder keeps a pointer into a freed texture, and a chart
    // draws after a restart as it did before. A holder calls FollowSlot
    // whenever it sets the pointer (a texture that is not the manager's is
    // not followed) and ForgetSlot when it goes. The engine's thread only.
    static void FollowSlot(MVRTexture** ppSlot);
    static void ForgetSlot(MVRTexture** ppSlot);
    void RefillFollowedSlots();

    // Loads at most one queued request on the calling thread.
    void Update();
    unsigned GetQueueLength() const { return g_uiTextureQueueLength; }

private:
    MVRTexture* MakeDefaultTexture(uint32_t uiWord);
    // The followed holders' pointers emptied, before the textures go.
    void LetGoOfFollowedSlots();

    std::unique_ptr<MVRTexture> m_pWhite;
    std::unique_ptr<MVRTexture> m_pBlack;
    std::unique_ptr<MVRTexture> m_pDefaultNormal;
    std::vector<uint32_t> m_PackingScratch;   // 1024 words at construction, grown on demand
    std::vector<uint8_t> m_FileBuffer;        // 16 MiB reserved, grown on demand
};
