#pragma once

#include "engine/MVRDistanceFieldGenerator.h"
#include "engine/MVRFreeTypeFont.h"
#include "engine/MVRTextureFont.h"

// A FreeType font whose pages hold, per glyph, a 64 x 64 signed distance
// field of the glyph rendered at a 512-pixel face (supersampling 8, spread
// = the requested size, at least 1) in a 1024 x 1024 one-byte atlas; the
// glyph bitmap is centred in its block and bearings are not applied. Every
// page draws its 512-pixel metrics scaled to the requested size.
class MVRSignedDistanceFieldFreeTypeFont : public MVRFreeTypeFont {
public:
    static constexpr unsigned kFaceSize = 512;

    MVRSignedDistanceFieldFreeTypeFont(const char* pFaceName, unsigned uiSize, eMVRFontStyle style);
    ~MVRSignedDistanceFieldFreeTypeFont() override {}

    unsigned GetTextureSize() override { return 1024; }
    // True whenever FreeType loads the glyph; the blank advances T / 128.
    bool LoadChar(unsigned char c, unsigned short usPageKey, unsigned uiTextureSize, unsigned char* pPixels,
                  MVRGlyphMetrics& metrics) override;
    MVRTextureFont* CreateTextureFont(MVRTexture* pTexture, unsigned uiCellSize,
                                      const MVRGlyphMetrics* pMetrics) override;

    MVRDistanceFieldGenerator m_Generator;
};

// A page of distance fields: glyph quads of 512 x scale pixels drawn with the
// distance-field variant of the text effect.
class MVRSignedDistanceFieldTextureFont : public MVRTextureFont {
public:
    MVRSignedDistanceFieldTextureFont(MVRTexture* pTexture, const MVRGlyphMetrics* pMetrics)
        : MVRTextureFont(pTexture, MVRSignedDistanceFieldFreeTypeFont::kFaceSize, pMetrics) {}
    // 5 for a billboard batch, else 6 after Begin (4 before any).
    int GetAsciiShaderFeatures() const override;
};
