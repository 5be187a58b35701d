#include "graphics/MVRTextureManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "foundation/MVRFileSystem.h"
#include "foundation/MVRFollowedSlots.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRString.h"
#include "graphics/MVRFloatRange.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRTGAImage.h"
#include "graphics/MVRTextureLoader.h"

std::deque<MVRTextureLoadRequest> g_TextureLoadRequests;
MVRCriticalSection g_TextureSection;
unsigned g_uiTextureQueueLength = 0;

namespace {

const char* const s_pHeightmapOffsetsError =
    "Heightmap offsets feature is not implemented for hardware that doesn't support 32-bit texture formats!";

// What the packing adds to the largest value, so that no normalised value
// reaches 1.0 (which the packing would turn into 0): 1/65025.
const float s_fPackingBias = 1.53787e-05f;

bool DeviceHasFloatTextures() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice && pDevice->m_bFloatTexturesSupported;
}

// The device's largest texture side, 0 when not known: a larger image is not
// decoded at all.
uint32_t DeviceMaxTextureSize() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice && pDevice->m_iMaxTextureSize > 0 ? static_cast<uint32_t>(pDevice->m_iMaxTextureSize) : 0u;
}

MVRPlatformTexture* FactoryTexture(int iWidth, int iHeight, eMVRTextureFormat format, void* pData) {
    MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton;
    return pFactory ? pFactory->CreateInternalTexture(iWidth, iHeight, 1, format, pData, false) : nullptr;
}

MVRTexture* NewLoadedTexture(MVRPlatformTexture* pPlatformTexture) {
    MVRTexture* pTexture = new MVRTexture();
    pTexture->m_pPointer = pPlatformTexture;
    pTexture->m_bLoaded = true;
    return pTexture;
}

size_t TexelCount(unsigned uiWidth, unsigned uiHeight) { return static_cast<size_t>(uiWidth) * uiHeight; }

// Runs the backend's loader over a DDS or PVR container in memory.
MVRPlatformTexture* LoadContainer(unsigned char* pData, int iSize) {
    MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton;
    MVRTextureLoader* pLoader = pFactory ? pFactory->GetTextureLoader() : nullptr;
    if (!pLoader || !pLoader->Initialize(pData, iSize)) return nullptr;
    pLoader->ProcessTexture();
    return pLoader->GetPlatformTexture();
}

// Offsets of gradient stops come from outside: anything but a number in
// [0, 1] (NaN included) is brought into it.
float ClampOffset(float fOffset) {
    if (!(fOffset > 0.0f)) return 0.0f;
    return fOffset > 1.0f ? 1.0f : fOffset;
}

// Red in the low byte, then green, blue and alpha; components are expected
// in 0-1 and are not masked. Each is truncated as the immediate drawing
// packs its colours, saturating beyond the range of an int (and for NaN)
// instead of an undefined conversion.
uint32_t GradientWord(const MVRVector4& c) {
    auto component = [](float f) { return static_cast<uint32_t>(MVRPackColorComponent(f)); };
    return component(c.x) | component(c.y) << 8 | component(c.z) << 16 | component(c.w) << 24;
}

}  // namespace

// ---------------------------------------------------------------------------
// Queued loads

MVRTextureLoadJob::MVRTextureLoadJob(const MVRTextureLoadRequest& request)
    : m_pRequest(std::make_unique<MVRTextureLoadRequest>(request)) {}

MVRTextureLoadJob::~MVRTextureLoadJob() = default;

void MVRTextureLoadJob::Load() {
    g_TextureSection.m_pPointer->Begin();
    if (MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton) pDevice->AcquireThreadOwnership();
    if (MVRTexture* pTarget = m_pRequest->m_pTexture) pTarget->Create(m_pRequest->m_strFileName.c_str());
    g_TextureSection.m_pPointer->End();
}

void MVRTextureLoadJob::Run() {
    Load();
    if (g_uiTextureQueueLength > 0) --g_uiTextureQueueLength;
}

// ---------------------------------------------------------------------------
// Manager

MVRTextureManager::MVRTextureManager()
    : m_pWhite(MakeDefaultTexture(0xFFFFFFFFu)),
      m_pBlack(MakeDefaultTexture(0x00000000u)),
      m_pDefaultNormal(MakeDefaultTexture(0xFFFF8080u)),
      m_PackingScratch(1024, 0u) {
    m_FileBuffer.reserve(16777216);
}

namespace {

// What a followed holder's pointer holds: a default texture of the manager,
// or the one loaded under the name.
struct FollowedTexture {
    enum Kind { kNamed, kWhite, kBlack, kDefaultNormal } eKind;
    std::string strName;
};

// Never destroyed: holders may go while the program ends.
MVRFollowedSlots<MVRTexture, FollowedTexture>& FollowedSlots() {
    static auto* s_pSlots = new MVRFollowedSlots<MVRTexture, FollowedTexture>();
    return *s_pSlots;
}

}  // namespace

void MVRTextureManager::FollowSlot(MVRTexture** ppSlot) {
    if (!ppSlot) return;
    auto& slots = FollowedSlots();
    slots.Forget(ppSlot);
    MVRTextureManager* pManager = ms_Singleton;
    MVRTexture* pTexture = *ppSlot;
    if (!pTexture || !pManager) return;
    if (pTexture == pManager->m_pWhite.get()) {
        slots.Follow(ppSlot, FollowedTexture{FollowedTexture::kWhite, std::string()});
    } else if (pTexture == pManager->m_pBlack.get()) {
        slots.Follow(ppSlot, FollowedTexture{FollowedTexture::kBlack, std::string()});
    } else if (pTexture == pManager->m_pDefaultNormal.get()) {
        slots.Follow(ppSlot, FollowedTexture{FollowedTexture::kDefaultNormal, std::string()});
    } else {
        for (const auto& entry : pManager->m_Resources)
            if (entry.second.m_pResource == pTexture) {
                slots.Follow(ppSlot, FollowedTexture{FollowedTexture::kNamed, entry.first});
                return;
            }
    }
}

void MVRTextureManager::ForgetSlot(MVRTexture** ppSlot) { FollowedSlots().Forget(ppSlot); }

void MVRTextureManager::LetGoOfFollowedSlots() { FollowedSlots().LetGo(); }

void MVRTextureManager::RefillFollowedSlots() {
    FollowedSlots().Refill([this](const FollowedTexture& texture) {
        switch (texture.eKind) {
            case FollowedTexture::kWhite: return GetWhite();
            case FollowedTexture::kBlack: return GetBlack();
            case FollowedTexture::kDefaultNormal: return GetDefaultNormal();
            case FollowedTexture::kNamed: break;
        }
        return Aquire(texture.strName.c_str());
    });
}

MVRTextureManager::~MVRTextureManager() {
    // The holders of the registered manager's textures let go of them first.
    if (ms_Singleton == this) LetGoOfFollowedSlots();
    // The three default textures in the order they were made.
    m_pWhite.reset();
    m_pBlack.reset();
    m_pDefaultNormal.reset();
    std::vector<uint32_t>().swap(m_PackingScratch);
    std::vector<uint8_t>().swap(m_FileBuffer);
}

MVRTexture* MVRTextureManager::MakeDefaultTexture(uint32_t uiWord) {
    return NewLoadedTexture(FactoryTexture(1, 1, MVR_TEXTURE_FORMAT_ARGB32, &uiWord));
}

MVRTexture* MVRTextureManager::Aquire(const char* pName, eDefaultTextureType, bool) {
    auto it = m_Resources.find(pName);
    if (it != m_Resources.end()) {
        ++it->second.m_iReferenceCount;
        return it->second.m_pResource;
    }
    MVRTexture* pTexture = NewLoadedTexture(CreateInternalTexture(pName));
    m_Resources[pName] = sResourceEntry{pTexture, 1};
    return pTexture;
}

MVRPlatformTexture* MVRTextureManager::CreateInternalTexture(const char* pName) {
    const size_t uiLength = std::strlen(pName);
    if (uiLength >= 3 && std::strcmp(pName + uiLength - 3, "tga") == 0) {
        if (MVRImage* pImage = MVRImage::LoadTGA(pName, DeviceMaxTextureSize())) {
            MVRPlatformTexture* pTexture = FactoryTexture(
                static_cast<int>(pImage->m_uiWidth), static_cast<int>(pImage->m_uiHeight),
                pImage->m_uiBytesPerPixel == 4 ? MVR_TEXTURE_FORMAT_RGBA8 : MVR_TEXTURE_FORMAT_RGB8,
                pImage->m_pPixels);
            delete pImage;
            return pTexture;
        }
    } else {
        std::string strFile(pName);
        MVRStringTools::ChangeFilenameExtension(strFile, "pvr");
        if (MVRFileStream* pStream = MVRFileSystem::OpenFileStream(strFile.c_str(), "rb")) {
            unsigned char* pData = nullptr;
            const unsigned uiSize = pStream->GetSize();
            if (pStream->IsBuffer()) {
                pData = static_cast<unsigned char*>(pStream->GetRawData());
            } else {
                if (m_FileBuffer.size() < uiSize) m_FileBuffer.resize(uiSize);
                pStream->Read(m_FileBuffer.data(), 1, uiSize);
                pData = m_FileBuffer.data();
            }
            MVRPlatformTexture* pTexture = LoadContainer(pData, static_cast<int>(uiSize));
            fclose(pStream);
            return pTexture;
        }
    }
    MVRPrintln("Texture Not Found : %s", pName);
    uint32_t uiWhite = 0xFFFFFFFFu;
    return FactoryTexture(1, 1, MVR_TEXTURE_FORMAT_ARGB32, &uiWhite);
}

MVRPlatformTexture* MVRTextureManager::CreateInternalTexture(unsigned char* pData, int iSize) {
    return LoadContainer(pData, iSize);
}

// ---------------------------------------------------------------------------
// Height maps

void MVRTextureManager::CalculatePackedFloatParams(unsigned uiWidth, unsigned uiHeight, float* pValues,
                                                   MVRVector4& rParams) {
    const float fBias = DeviceHasFloatTextures() ? 0.0f : s_fPackingBias;
    // high = max (high, value + bias) from -FLT_MAX and low = min (low, value)
    // from FLT_MAX over the values in order, found in vector lanes.
    const MVRFloatRange range = MVRFindFloatRange(pValues, TexelCount(uiWidth, uiHeight), fBias);
    rParams = MVRVector4(range.m_fLow, range.m_fHigh - range.m_fLow, range.m_fHigh, 0.0f);
}

void MVRTextureManager::EncodeFloatsIntoRGBA(unsigned uiWidth, unsigned uiHeight, float* pValues, int* pWords,
                                             const MVRVector4& rParams) {
    const size_t uiCount = TexelCount(uiWidth, uiHeight);
    if (rParams.y == 0.0f) {
        std::fill(pWords, pWords + uiCount, 0);
        return;
    }
    for (size_t i = 0; i < uiCount; ++i) {
        // The bytes are the first four base-255 digits of the fraction of the
        // normalised value, most significant in bits 24-31: a shader reads the
        // value back as a/255 + r/255^2 + g/255^3 + b/255^4. The digits are
        // taken one after another in double precision; the float form
        // trunc((frac(v) - frac(255 v) / 255) * 255) and so on loses a whole
        // unit of a digit whenever the difference rounds below an integer
        // (1 of 0..3 came back as 83/255 of the range instead of 84/255).
        double d = (static_cast<double>(pValues[i]) - rParams.x) / rParams.y;
        if (!std::isfinite(d)) d = 0.0;
        d -= std::trunc(d);   // a normalised 1.0 packs to 0, as the fraction makes it
        uint32_t uiWord = 0;
        for (int iShift = 24; iShift >= 0; iShift -= 8) {
            d *= 255.0;
            const double fDigit = std::floor(d);
            d -= fDigit;
            uiWord |= (static_cast<uint32_t>(static_cast<int32_t>(fDigit)) & 0xFFu) << iShift;
        }
        pWords[i] = static_cast<int>(uiWord);
    }
}

MVRTexture* MVRTextureManager::CreateHeightmapTexture(unsigned uiWidth, unsigned uiHeight, float* pValues,
                                                      MVRVector4& rParams) {
    rParams = MVRVector4(0.0f, 0.0f, 0.0f, 0.0f);
    CalculatePackedFloatParams(uiWidth, uiHeight, pValues, rParams);
    const int iWidth = static_cast<int>(uiWidth), iHeight = static_cast<int>(uiHeight);
    if (DeviceHasFloatTextures())
        return NewLoadedTexture(FactoryTexture(iWidth, iHeight, MVR_TEXTURE_FORMAT_R32F, pValues));
    const size_t uiCount = TexelCount(uiWidth, uiHeight);
    if (m_PackingScratch.size() < uiCount) m_PackingScratch.resize(uiCount);
    EncodeFloatsIntoRGBA(uiWidth, uiHeight, pValues, reinterpret_cast<int*>(m_PackingScratch.data()), rParams);
    return NewLoadedTexture(FactoryTexture(iWidth, iHeight, MVR_TEXTURE_FORMAT_ARGB32, m_PackingScratch.data()));
}

bool MVRTextureManager::UpdateHeightmapTexture(MVRTexture* pTexture, float* pValues, MVRVector4& rParams) {
    const unsigned uiWidth = pTexture->GetWidth(), uiHeight = pTexture->GetHeight();
    CalculatePackedFloatParams(uiWidth, uiHeight, pValues, rParams);
    if (DeviceHasFloatTextures()) {
        pTexture->FillPixelData(uiWidth, uiHeight, MVR_TEXTURE_FORMAT_R32F, pValues);
        return true;
    }
    const size_t uiCount = TexelCount(uiWidth, uiHeight);
    if (m_PackingScratch.size() < uiCount) m_PackingScratch.resize(uiCount);
    EncodeFloatsIntoRGBA(uiWidth, uiHeight, pValues, reinterpret_cast<int*>(m_PackingScratch.data()), rParams);
    pTexture->FillPixelData(uiWidth, uiHeight, MVR_TEXTURE_FORMAT_ARGB32, m_PackingScratch.data());
    return true;
}

MVRTexture* MVRTextureManager::CreateHeightmapOffsetsTexture(unsigned uiWidth, unsigned uiHeight, float* pValues) {
    if (!DeviceHasFloatTextures()) throw std::logic_error(s_pHeightmapOffsetsError);
    return NewLoadedTexture(FactoryTexture(static_cast<int>(uiWidth), static_cast<int>(uiHeight),
                                           MVR_TEXTURE_FORMAT_RG32F, pValues));
}

bool MVRTextureManager::UpdateHeightmapOffsetTexture(MVRTexture* pTexture, float* pValues) {
    if (!DeviceHasFloatTextures()) throw std::logic_error(s_pHeightmapOffsetsError);
    pTexture->FillPixelData(pTexture->GetWidth(), pTexture->GetHeight(), MVR_TEXTURE_FORMAT_RG32F, pValues);
    return true;
}

// ---------------------------------------------------------------------------
// Gradients

MVRTexture* MVRTextureManager::CreateGradientTexture(unsigned uiSize, bool bVertical,
                                                     const std::vector<MVRGradientStop>& stops) {
    // Texels that no pair of stops reaches (all of them with fewer than two
    // stops) stay 0 rather than whatever the buffer held.
    std::vector<uint32_t> texels(uiSize, 0u);
    if (uiSize > 0) {
        const unsigned uiLast = uiSize - 1;
        auto texelOf = [uiLast](float fOffset) {
            const float fPosition = std::trunc(ClampOffset(fOffset) * static_cast<float>(uiLast));
            return std::min(static_cast<unsigned>(fPosition), uiLast);
        };
        for (size_t i = 0; i + 1 < stops.size(); ++i) {
            const MVRVector4& c0 = stops[i].m_vColor;
            const MVRVector4& c1 = stops[i + 1].m_vColor;
            const unsigned a = texelOf(stops[i].m_fOffset), b = texelOf(stops[i + 1].m_fOffset);
            if (a == b) {
                // Two stops at one texel: a hard step, the texel takes the
                // second stop's colour.
                texels[a] = GradientWord(c1);
                continue;
            }
            const unsigned uiSpan = b > a ? b - a : a - b;
            for (unsigned k = 0; k <= uiSpan; ++k) {
                const unsigned j = b > a ? a + k : a - k;
                const float t = static_cast<float>(k) / static_cast<float>(uiSpan);
                const MVRVector4 c((1.0f - t) * c0.x + t * c1.x, (1.0f - t) * c0.y + t * c1.y,
                                   (1.0f - t) * c0.z + t * c1.z, (1.0f - t) * c0.w + t * c1.w);
                texels[j] = GradientWord(c);
            }
        }
    }
    const int iSize = static_cast<int>(uiSize);
    return NewLoadedTexture(FactoryTexture(bVertical ? 1 : iSize, bVertical ? iSize : 1, MVR_TEXTURE_FORMAT_ARGB32,
                                           texels.data()));
}

MVRTexture* MVRTextureManager::CreateArrayTexture(std::vector<MVRTextureLayer>&, int, int, bool) { return nullptr; }

void MVRTextureManager::Update() {
    if (g_TextureLoadRequests.empty()) return;
    MVRTextureLoadJob* pJob = new MVRTextureLoadJob(g_TextureLoadRequests.front());
    g_TextureLoadRequests.pop_front();
    pJob->Load();
    delete pJob;
}
