/*
 * Renders FreeType glyphs at one large face size and stores each as a small distance field, which
 * text drawing then scales to the requested size. LoadChar fills one block of a page and that
 * glyph's metrics, and CreateTextureFont wraps a page's texture in a font that adds the
 * distance-field bit to the shader features.
 */
#include "engine/MVRSignedDistanceFieldFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/MVRText.h"

MVRSignedDistanceFieldFreeTypeFont::MVRSignedDistanceFieldFreeTypeFont(const char* pFaceName, unsigned uiSize,
                                                                       eMVRFontStyle style)
    : MVRFreeTypeFont(pFaceName, kFaceSize, style, false, kFaceSize) {
    m_Generator.m_iSupersampling = 8;
    // A spread below one grid texel would leave nothing to represent.
    m_Generator.m_fSpread = uiSize >= 1 ? static_cast<float>(uiSize) : 1.0f;
    // A requested size of 32 gives 32 / 512 = 0.0625, which brings the face-size metrics down to
    // the drawn size.
    SetScale(static_cast<float>(uiSize) / static_cast<float>(kFaceSize));
}

bool MVRSignedDistanceFieldFreeTypeFont::LoadChar(unsigned char c, unsigned short usPageKey, unsigned uiTextureSize,
                                                  unsigned char* pPixels, MVRGlyphMetrics& metrics) {
    if (!m_Face || FT_Load_Char(m_Face, static_cast<FT_ULong>(usPageKey) + c, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = m_Face->glyph;
    // FreeType gives these metrics in 26.6 fixed point, so dividing by 64 yields whole pixels and
    // drops the fraction.
    metrics.m_iWidth = static_cast<int16_t>(slot->metrics.width / 64);
    metrics.m_iHeight = static_cast<int16_t>(slot->metrics.height / 64);
    metrics.m_iAdvance = static_cast<int16_t>(slot->metrics.horiAdvance / 64);
    metrics.m_iBearingX = static_cast<int16_t>(slot->metrics.horiBearingX / 64);
    metrics.m_iBearingY = static_cast<int16_t>(slot->metrics.horiBearingY / 64);
    if (c == 32) {
        metrics.m_iAdvance = static_cast<int16_t>(uiTextureSize / 128);
        metrics.m_iBearingX = 0;
        metrics.m_iBearingY = 0;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const int T = static_cast<int>(uiTextureSize);
    // Blocks lie 16 to a row and T is the atlas stride: 'A' (65) is column 1, row 4, so at T =
    // 1024 its block starts at byte 64 + 64 * 1024 * 4 = 262208.
    m_Generator.generateDistanceField(bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                                      bitmap.pitch, pPixels + 64 * (c % 16) + int64_t(64) * T * (c / 16), 64, 64, T);
    return true;
}

MVRTextureFont* MVRSignedDistanceFieldFreeTypeFont::CreateTextureFont(MVRTexture* pTexture, unsigned,
                                                                      const MVRGlyphMetrics* pMetrics) {
    return new MVRSignedDistanceFieldTextureFont(pTexture, pMetrics);
}

int MVRSignedDistanceFieldTextureFont::GetAsciiShaderFeatures() const {
    if (m_bBillboard) return MVR_ASCII_BILLBOARD | MVR_ASCII_DISTANCE_FIELD;
    return m_bScreen ? (MVR_ASCII_DISTANCE_FIELD | MVR_ASCII_SCREEN_SPACE) : MVR_ASCII_DISTANCE_FIELD;
}
