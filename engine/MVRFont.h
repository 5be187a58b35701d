#pragma once

#include <memory>
#include <string>

#include "foundation/MVRVector.h"

class MVRTexture;

// How a font's glyph pages are made.
enum eMVRFontAtlasFlags : int {
    MVR_FONT_ATLAS_PLAIN = 0,            // coverage bitmaps at a power-of-two face size
    MVR_FONT_ATLAS_MIPMAPPED = 1,        // the same with a face of at least 128 pixels
    MVR_FONT_ATLAS_DISTANCE_FIELD = 2,   // signed distance fields of a 512-pixel face
};

// Passed through to the platform font; nothing reads it.
enum eMVRFontStyle : int {
    MVR_FONT_STYLE_REGULAR = 0,
};

// The back end of a font. Colours are 0xAARRGGBB words; texts may be null
// (they draw and measure nothing).
class MVRPlatformFont {
public:
    virtual ~MVRPlatformFont() {}
    virtual void RenderText(const char* pText, unsigned uiColor, float fX, float fY, const MVRVector4& vVector) = 0;
    virtual void RenderTextEx(const char* pText, const char* pSuffix, unsigned uiColor, float fX, float fY,
                              const MVRVector4& vVector) = 0;
    virtual void RenderText(const wchar_t* pText, unsigned uiColor, float fX, float fY, float fPenStart,
                            float fYOffset, const MVRVector4& vVector) = 0;
    virtual void RenderTextEx(const wchar_t* pText, const wchar_t* pSuffix, unsigned uiColor, float fX, float fY,
                              const MVRVector4& vVector) = 0;
    virtual void Begin(bool bUnused) = 0;
    virtual void BeginBillboard(const MVRVector3& vSide, const MVRVector3& vUp) = 0;
    virtual void End() = 0;
    virtual float GetTextWidth(const char* pText) = 0;
    virtual float GetTextWidth(const wchar_t* pText) = 0;
    virtual float GetCharacterWidth(char c) = 0;
    virtual float GetCharacterWidth(wchar_t c) = 0;
    virtual float GetCharacterHeight(char c) = 0;
    virtual float GetCharacterHeight(wchar_t c) = 0;
    virtual MVRTexture* GetTexture(unsigned uiPageKey) = 0;
    virtual void SetPolygonSize(float fPixels) = 0;
    virtual float GetPolygonSize() = 0;
};

// The font object of the chart layer and of Java: a face name, a requested
// pixel size and an atlas choice, with every operation forwarded to its
// FreeType platform font. The face is "<name>.ttf", or "arial.ttf" when that
// file does not exist (or the name is null).
class MVRFont {
public:
    MVRFont(const char* pFaceName, unsigned uiSize, eMVRFontStyle style = MVR_FONT_STYLE_REGULAR,
            eMVRFontAtlasFlags flags = MVR_FONT_ATLAS_PLAIN);
    virtual ~MVRFont();

    MVRFont(const MVRFont&) = delete;
    MVRFont& operator=(const MVRFont&) = delete;

    unsigned GetSize() const { return m_uiSize; }
    std::string GetFaceName() const { return m_strFaceName; }
    MVRPlatformFont* GetPlatformFont() const { return m_pPlatformFont.get(); }

    void RenderText(const char* pText, unsigned uiColor, float fX, float fY, const MVRVector4& vVector);
    void RenderTextEx(const char* pText, const char* pSuffix, unsigned uiColor, float fX, float fY,
                      const MVRVector4& vVector);
    // Wide text, pen start 0 and y offset 0.
    void RenderText(const wchar_t* pText, unsigned uiColor, float fX, float fY, const MVRVector4& vVector);
    void RenderTextEx(const wchar_t* pText, const wchar_t* pSuffix, unsigned uiColor, float fX, float fY,
                      const MVRVector4& vVector);
    // Formats (at most 1023 characters are kept) and draws with the 8-bit form.
    void RenderText(unsigned uiColor, float fX, float fY, const char* pFormat, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 5, 6)))
#endif
        ;
    void Begin(bool bUnused = false);
    void BeginBillboard(const MVRVector3& vSide, const MVRVector3& vUp);
    void End();
    float GetTextWidth(const char* pText);
    float GetTextWidth(const wchar_t* pText);
    float GetCharacterWidth(char c);
    float GetCharacterWidth(wchar_t c);
    float GetCharacterHeight(char c);
    float GetCharacterHeight(wchar_t c);
    MVRTexture* GetTexture(unsigned uiPageKey);
    void SetPolygonSize(float fPixels);
    float GetPolygonSize();

    // 2D mode over the whole primary target (no virtual-screen scaling);
    // nothing without a device or a primary target.
    static void EnterScreenSpaceMode();
    static void ExitScreenSpaceMode();

    std::unique_ptr<MVRPlatformFont> m_pPlatformFont;
    eMVRFontAtlasFlags m_AtlasFlags;
    std::string m_strFaceName;
    uint32_t m_uiSize;
};
