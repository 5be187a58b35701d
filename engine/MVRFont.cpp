/*
 * Puts one font object in front of two FreeType back ends: the constructor picks the back end from
 * the atlas flag, and the drawing, measuring and bracket calls then go straight to it. Text
 * arrives as 8-bit, wide or printf-style; the last is formatted into a buffer that the fonts
 * share. The two screen-space calls use no font: they switch the graphics device into and out of
 * 2D mode at the primary target's size, and belong in pairs around the drawing.
 */
#include "engine/MVRFont.h"

#include <cstdarg>
#include <cstdio>

#include "engine/MVRFreeTypeFont.h"
#include "engine/MVRSignedDistanceFieldFont.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"

// The back end gets the face name as given, null included, while m_strFaceName holds an empty
// string for null, since a std::string cannot be built from a null pointer.
MVRFont::MVRFont(const char* pFaceName, unsigned uiSize, eMVRFontStyle style, eMVRFontAtlasFlags flags)
    : m_AtlasFlags(flags), m_strFaceName(pFaceName ? pFaceName : ""), m_uiSize(uiSize) {
    if (flags == MVR_FONT_ATLAS_DISTANCE_FIELD)
        m_pPlatformFont = std::make_unique<MVRSignedDistanceFieldFreeTypeFont>(pFaceName, uiSize, style);
    else
        m_pPlatformFont = std::make_unique<MVRFreeTypeFont>(pFaceName, uiSize, style, flags == MVR_FONT_ATLAS_MIPMAPPED);
}

MVRFont::~MVRFont() = default;

void MVRFont::RenderText(const char* pText, unsigned uiColor, float fX, float fY, const MVRVector4& vVector) {
    m_pPlatformFont->RenderText(pText, uiColor, fX, fY, vVector);
}

void MVRFont::RenderTextEx(const char* pText, const char* pSuffix, unsigned uiColor, float fX, float fY,
                           const MVRVector4& vVector) {
    m_pPlatformFont->RenderTextEx(pText, pSuffix, uiColor, fX, fY, vVector);
}

void MVRFont::RenderText(const wchar_t* pText, unsigned uiColor, float fX, float fY, const MVRVector4& vVector) {
    m_pPlatformFont->RenderText(pText, uiColor, fX, fY, 0.0f, 0.0f, vVector);
}

void MVRFont::RenderTextEx(const wchar_t* pText, const wchar_t* pSuffix, unsigned uiColor, float fX, float fY,
                           const MVRVector4& vVector) {
    m_pPlatformFont->RenderTextEx(pText, pSuffix, uiColor, fX, fY, vVector);
}

void MVRFont::RenderText(unsigned uiColor, float fX, float fY, const char* pFormat, ...) {
    // One buffer serves every font and each formatted call overwrites it, so two threads must not
    // format at the same time.
    static char s_acBuffer[1024];
    if (!pFormat) return;
    va_list args;
    va_start(args, pFormat);
    // A negative result means the formatting failed and the buffer's content is not to be relied
    // on, so an empty string is drawn instead.
    if (std::vsnprintf(s_acBuffer, sizeof s_acBuffer, pFormat, args) < 0) s_acBuffer[0] = 0;
    va_end(args);
    m_pPlatformFont->RenderText(s_acBuffer, uiColor, fX, fY, MVRVector4::Zero);
}

void MVRFont::Begin(bool bUnused) { m_pPlatformFont->Begin(bUnused); }
void MVRFont::BeginBillboard(const MVRVector3& vSide, const MVRVector3& vUp) {
    m_pPlatformFont->BeginBillboard(vSide, vUp);
}
void MVRFont::End() { m_pPlatformFont->End(); }
float MVRFont::GetTextWidth(const char* pText) { return m_pPlatformFont->GetTextWidth(pText); }
float MVRFont::GetTextWidth(const wchar_t* pText) { return m_pPlatformFont->GetTextWidth(pText); }
float MVRFont::GetCharacterWidth(char c) { return m_pPlatformFont->GetCharacterWidth(c); }
float MVRFont::GetCharacterWidth(wchar_t c) { return m_pPlatformFont->GetCharacterWidth(c); }
float MVRFont::GetCharacterHeight(char c) { return m_pPlatformFont->GetCharacterHeight(c); }
float MVRFont::GetCharacterHeight(wchar_t c) { return m_pPlatformFont->GetCharacterHeight(c); }
MVRTexture* MVRFont::GetTexture(unsigned uiPageKey) { return m_pPlatformFont->GetTexture(uiPageKey); }
void MVRFont::SetPolygonSize(float fPixels) { m_pPlatformFont->SetPolygonSize(fPixels); }
float MVRFont::GetPolygonSize() { return m_pPlatformFont->GetPolygonSize(); }

void MVRFont::EnterScreenSpaceMode() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (!pDevice || !pDevice->GetPrimaryTarget()) return;
    const MVRPrimaryTarget& target = *pDevice->GetPrimaryTarget();
    pDevice->Begin2DMode(target.m_iWidth, target.m_iHeight, false);
}

// Tests for the same device and target as EnterScreenSpaceMode, so an enter that did nothing is
// matched by an exit that does nothing, as long as neither changes in between.
void MVRFont::ExitScreenSpaceMode() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (pDevice && pDevice->GetPrimaryTarget()) pDevice->End2DMode();
}
