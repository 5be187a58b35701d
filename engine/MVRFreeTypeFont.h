#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/MVRFont.h"

struct MVRGlyphMetrics;
class MVRTextureFont;

// FreeType's face and library handles, as its header declares them.
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_LibraryRec_* FT_Library;

// A TrueType face rasterised by FreeType into glyph pages: each page holds
// the 256 characters that share bits 8 to 15 of their code, rendered on
// first use into a one-byte atlas of 16 x 16 cells of the face size and
// drawn by an MVRTextureFont. Within a cell the baseline lies a quarter
// cell above the cell's bottom edge.
//
// The face size is the power of two that the requested size (less one)
// rounds up to, at least 1, at least 128 when mipmapped and at most 256 (a
// page atlas of at most 4096 x 4096 bytes); larger sizes are drawn scaled
// from it. Pages made while no graphics factory exists (before the engine
// starts, after it stops) have no texture: they measure, and draw nothing.
//
// The pages' atlases are kept within a budget of bytes: before a page is
// made, the least recently used pages are freed until it fits, and a freed
// page is made again when it is needed. A freed page whose glyphs are queued
// in an open bracket is drawn first. (A text over every page block at a
// face of 256 would otherwise hold 256 atlases of 16 MiB.)
class MVRFreeTypeFont : public MVRPlatformFont {
public:
    static constexpr unsigned kMaxFaceSize = 256;
    static constexpr uint64_t kPageBudgetBytes = 64ull << 20;

    MVRFreeTypeFont(const char* pFaceName, unsigned uiSize, eMVRFontStyle style, bool bMipmapped);
    ~MVRFreeTypeFont() override;

    MVRFreeTypeFont(const MVRFreeTypeFont&) = delete;
    MVRFreeTypeFont& operator=(const MVRFreeTypeFont&) = delete;

    void RenderText(const char* pText, unsigned uiColor, float fX, float fY, const MVRVector4& vVector) override;
    void RenderTextEx(const char* pText, const char* pSuffix, unsigned uiColor, float fX, float fY,
                      const MVRVector4& vVector) override;
    // Each run of characters of one page is queued into that page at the
    // pen where the previous run ended.
    void RenderText(const wchar_t* pText, unsigned uiColor, float fX, float fY, float fPenStart, float fYOffset,
                    const MVRVector4& vVector) override;
    // The suffix follows the text, lifted a quarter cell, without bearings.
    void RenderTextEx(const wchar_t* pText, const wchar_t* pSuffix, unsigned uiColor, float fX, float fY,
                      const MVRVector4& vVector) override;
    // A bracket: every page (and every page made inside it) is begun in its
    // mode; End draws each page once, in key order.
    void Begin(bool bUnused) override;
    void BeginBillboard(const MVRVector3& vSide, const MVRVector3& vUp) override;
    void End() override;
    float GetTextWidth(const char* pText) override;
    float GetTextWidth(const wchar_t* pText) override;
    float GetCharacterWidth(char c) override;
    float GetCharacterWidth(wchar_t c) override;
    float GetCharacterHeight(char c) override;
    float GetCharacterHeight(wchar_t c) override;
    MVRTexture* GetTexture(unsigned uiPageKey) override;
    void SetPolygonSize(float fPixels) override;
    float GetPolygonSize() override;

    virtual unsigned GetFaceSize();
    virtual unsigned GetTextureSize();
    // Renders the glyph of code pageKey + c into its cell of the T x T
    // pixels and fills its metrics; false when FreeType cannot load it (the
    // metrics untouched) or when it reaches more than a quarter cell below
    // the baseline (metrics filled, no pixel written).
    virtual bool LoadChar(unsigned char c, unsigned short usPageKey, unsigned uiTextureSize, unsigned char* pPixels,
                          MVRGlyphMetrics& metrics);
    virtual MVRTextureFont* CreateTextureFont(MVRTexture* pTexture, unsigned uiCellSize,
                                              const MVRGlyphMetrics* pMetrics);

    // The page of the key, made on first use (and begun when a bracket is open).
    void GetTextureFontLazy(unsigned short usPageKey, MVRTextureFont*& rpOut);
    MVRTextureFont* CreateFontSheet(unsigned short usPageKey);

    float GetScale() const { return m_fScale; }
    void SetScale(float fScale);
    unsigned GetFaceSizeInPixels() const { return m_uiFaceSize; }
    // The atlas bytes of the pages held now.
    uint64_t GetPageBytes() const { return m_uiPageBytes; }
    bool HasFace() const { return m_Face != nullptr; }

    static unsigned CalculateMipmapChainSize(unsigned n);
    static void GenerateMipmapChain(unsigned char* pData, unsigned n);
    static void GenerateMipmapData(unsigned char* pSource, unsigned char* pDestination, unsigned n);

    std::string m_strFaceName;
    uint32_t m_uiFaceSize;
    float m_fScale;
    FT_Face m_Face;
    unsigned char* m_pFontFileBuffer;   // owned; kept while the face is open
    std::map<unsigned short, MVRTextureFont*> m_Pages;   // owned
    bool m_bBillboard;
    MVRVector3 m_vCameraSide;
    MVRVector3 m_vCameraUp;
    // The budget of the pages' atlas bytes (kPageBudgetBytes; tests lower it).
    uint64_t m_uiPageBudgetBytes;

protected:
    // The face size is capped at uiMaxFaceSize (the distance-field font
    // renders at 512).
    MVRFreeTypeFont(const char* pFaceName, unsigned uiSize, eMVRFontStyle style, bool bMipmapped,
                    unsigned uiMaxFaceSize);
private:
    void Construct(const char* pFaceName, unsigned uiSize, bool bMipmapped, unsigned uiMaxFaceSize);
    MVRTextureFont* Page(unsigned short usPageKey);
    // Frees the least recently used pages until uiBytes more fit the budget.
    void MakeRoomForPage(uint64_t uiBytes);
    // Deletes the page of that key (its glyphs queued in an open bracket
    // drawn first).
    void DropPage(unsigned short usPageKey);
    bool m_bInBracket;
    uint64_t m_uiPageBytes;
    uint64_t m_uiUseTick;
    std::map<unsigned short, uint64_t> m_PageLastUse;   // the tick of each page's last use
    // The library the face was opened with, held while the face is open.
    FT_Library m_Library;
};

// The face size of a requested size: the next power of two of size - 1, at
// least 1, at least 128 when mipmapped, at most uiMaxFaceSize.
unsigned MVRFreeTypeFaceSize(unsigned uiSize, bool bMipmapped, unsigned uiMaxFaceSize);
