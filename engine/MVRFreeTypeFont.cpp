/*
 * Turns a TrueType file into glyph pages and draws and measures text with them. A page covers the
 * 256 characters that share a high byte and is rasterised when first asked for, as a 16 by 16 grid
 * of cells in one texture. Drawing and measuring go through Page, which finds or makes the page,
 * marks it as used and may evict others to stay within a byte budget. Begin or BeginBillboard
 * opens a bracket that pages made later join, and End closes it. Without a usable face the font
 * still works, with blank pages and zero metrics.
 */
#include "engine/MVRFreeTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/MVRText.h"
#include "engine/MVRTextureFont.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRTexture.h"

namespace {

const char* const kFallbackFace = "arial.ttf";

// 0xAARRGGBB to the page's word, whose bytes in memory read R, G, B, A.
uint32_t PageColor(unsigned uiColor) {
    // Alpha and green stay in place while red and blue change places: 0xFF112233 becomes
    // 0xFF332211, stored on a little-endian machine as the bytes 11 22 33 FF.
    return (uiColor & 0xFF00FF00u) | ((uiColor & 0xFFu) << 16) | ((uiColor >> 16) & 0xFFu);
}

// A wide text's length, 0 for null.
size_t WideLength(const wchar_t* p) {
    size_t n = 0;
    if (p)
        while (p[n]) ++n;
    return n;
}

// 26.6 to whole pixels, truncated toward zero.
int16_t Pixels(FT_Pos v) { return static_cast<int16_t>(v / 64); }

}  // namespace

// Picks the smallest power of two not below uiSize - 1, within the maximum. Subtracting one first
// lets a size just above a power of two keep the smaller face: 33 gives 32, 34 gives 64. Sizes 0
// and 1 give 1.
unsigned MVRFreeTypeFaceSize(unsigned uiSize, bool bMipmapped, unsigned uiMaxFaceSize) {
    unsigned uiFace = 1;
    if (uiSize > 1) {
        const unsigned uiWanted = uiSize - 1;
        if (uiWanted > uiMaxFaceSize) {
            uiFace = uiMaxFaceSize;
        } else {
            // Copies the highest set bit into all the bits below it, then adds one. Starting from
            // one less keeps an exact power of two as it is: wanted 32 starts at 31 and ends at
            // 32, wanted 33 starts at 32, fills to 63 and ends at 64.
            unsigned v = uiWanted - 1;
            v |= v >> 1;
            v |= v >> 2;
            v |= v >> 4;
            v |= v >> 8;
            v |= v >> 16;
            uiFace = v + 1;
        }
    }
    if (bMipmapped && uiFace < 128) uiFace = 128;
    // Needed after both steps above: rounding up, or the minimum of 128, can pass a maximum that
    // is smaller or not a power of two. With a maximum of 100, a wanted 79 rounds to 128 and comes
    // back to 100.
    if (uiFace > uiMaxFaceSize) uiFace = uiMaxFaceSize;
    return uiFace;
}

MVRFreeTypeFont::MVRFreeTypeFont(const char* pFaceName, unsigned uiSize, eMVRFontStyle, bool bMipmapped)
    : MVRFreeTypeFont(pFaceName, uiSize, MVR_FONT_STYLE_REGULAR, bMipmapped, kMaxFaceSize) {}

MVRFreeTypeFont::MVRFreeTypeFont(const char* pFaceName, unsigned uiSize, eMVRFontStyle, bool bMipmapped,
                                 unsigned uiMaxFaceSize)
    : m_uiFaceSize(1),
      m_fScale(1.0f),
      m_Face(nullptr),
      m_pFontFileBuffer(nullptr),
      m_bBillboard(false),
      m_vCameraSide(0.0f, 0.0f, 0.0f),
      m_vCameraUp(0.0f, 0.0f, 0.0f),
      m_uiPageBudgetBytes(kPageBudgetBytes),
      m_bInBracket(false),
      m_uiPageBytes(0),
      m_uiUseTick(0),
      m_Library(nullptr) {
    Construct(pFaceName, uiSize, bMipmapped, uiMaxFaceSize);
}

void MVRFreeTypeFont::Construct(const char* pFaceName, unsigned uiSize, bool bMipmapped, unsigned uiMaxFaceSize) {
    m_uiFaceSize = MVRFreeTypeFaceSize(uiSize, bMipmapped, uiMaxFaceSize);
    // Glyphs are rasterised at the face size and scaled to the requested size when drawn: size 20
    // uses a 32-pixel face at scale 0.625.
    m_fScale = static_cast<float>(uiSize) / static_cast<float>(m_uiFaceSize);

    // No file system (before the engine starts, after it stops): no file.
    const bool bFiles = MVRFileSystem::GetFileSystemInterface() != nullptr;
    std::string strPath = pFaceName ? std::string(pFaceName) + ".ttf" : std::string(kFallbackFace);
    if (bFiles && !MVRFileSystem::FileExists(strPath.c_str())) strPath = kFallbackFace;
    if (bFiles && MVRFileSystem::FileExists(strPath.c_str())) {
        if (MVRFileStream* pStream = MVRFileSystem::OpenFileStream(strPath.c_str(), "r+b")) {
            const unsigned uiBytes = pStream->GetSize();
            m_pFontFileBuffer = uiBytes ? new (std::nothrow) unsigned char[uiBytes] : nullptr;
            if (uiBytes && !m_pFontFileBuffer)
                MVRPrintln("MVRFreeTypeFont : no memory for the %u bytes of %s", uiBytes, strPath.c_str());
            if (m_pFontFileBuffer) {
                // A read that comes up short leaves zeros at the end of the buffer instead of
                // indeterminate bytes.
                std::memset(m_pFontFileBuffer, 0, uiBytes);
                pStream->Read(m_pFontFileBuffer, 1, uiBytes);
                // The face holds the library it is opened with until it closes.
                m_Library = MVRText::AcquireFreeTypeLibrary();
                // FreeType does not copy the memory it opens a face from, so m_pFontFileBuffer has
                // to stay allocated until the face is closed in the destructor.
                if (!m_Library || FT_New_Memory_Face(m_Library, m_pFontFileBuffer, static_cast<FT_Long>(uiBytes), 0,
                                                     &m_Face) != 0) {
                    m_Face = nullptr;
                    MVRText::ReleaseFreeTypeLibrary(m_Library);
                    m_Library = nullptr;
                    MVRPrintln("Error creating font face");
                }
            }
            fclose(pStream);
        }
    }
    // Keeps the name that was asked for, even when the fallback face was opened in its place.
    m_strFaceName = pFaceName ? pFaceName : "";
    // A width of 0 tells FreeType to use the height for both. The message is logged for a missing
    // face too, and construction still completes.
    if (!m_Face || FT_Set_Pixel_Sizes(m_Face, 0, m_uiFaceSize) != 0) MVRPrintln("Error setting font pixels size");
}

// The order matters: the face reads from the file buffer and belongs to the library, so it closes
// before the library is released and the buffer freed.
MVRFreeTypeFont::~MVRFreeTypeFont() {
    for (auto& page : m_Pages) delete page.second;
    m_Pages.clear();
    m_PageLastUse.clear();
    m_uiPageBytes = 0;
    if (m_Face) FT_Done_Face(m_Face);
    m_Face = nullptr;
    MVRText::ReleaseFreeTypeLibrary(m_Library);
    m_Library = nullptr;
    delete[] m_pFontFileBuffer;
    m_pFontFileBuffer = nullptr;
}

// --- pages -------------------------------------------------------------------

unsigned MVRFreeTypeFont::GetFaceSize() { return static_cast<unsigned>(static_cast<float>(m_uiFaceSize) * m_fScale); }

// Sixteen cells a side, each as wide as the face size: a 32-pixel face gives a 512 by 512 page.
unsigned MVRFreeTypeFont::GetTextureSize() { return m_uiFaceSize * 16; }

// Rasterises character usPageKey + c (key 0x0400 and c 0x11 give U+0411) into cell c of the page
// and fills in its metrics. A failed load leaves the metrics as the caller set them; a glyph
// refused for its depth below the baseline has its metrics filled in but no pixels copied.
bool MVRFreeTypeFont::LoadChar(unsigned char c, unsigned short usPageKey, unsigned uiTextureSize,
                               unsigned char* pPixels, MVRGlyphMetrics& metrics) {
    if (!m_Face || FT_Load_Char(m_Face, static_cast<FT_ULong>(usPageKey) + c, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = m_Face->glyph;
    metrics.m_iWidth = Pixels(slot->metrics.width);
    metrics.m_iHeight = Pixels(slot->metrics.height);
    metrics.m_iAdvance = Pixels(slot->metrics.horiAdvance);
    metrics.m_iBearingX = Pixels(slot->metrics.horiBearingX);
    metrics.m_iBearingY = Pixels(slot->metrics.horiBearingY);
    const int64_t T = uiTextureSize;
    // The space takes a fixed advance of half a cell, 16 pixels on a 512-pixel page, in place of
    // the face's own.
    if (c == 32) {
        metrics.m_iAdvance = static_cast<int16_t>(T / 32);
        metrics.m_iBearingX = 0;
        metrics.m_iBearingY = 0;
    }
    // The baseline lies a quarter cell (q) above the bottom of the cell. The types are signed and
    // 64-bit because bearings can be negative and the offsets below may fall before the page's
    // start.
    const int64_t cell = T / 16, q = T / 64;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int64_t rows = bitmap.rows, width = bitmap.width;
    // A glyph reaching more than q below the baseline would run into the cell underneath.
    if (rows - metrics.m_iBearingY > q) return false;
    const int64_t start =
        (c % 16) * cell + metrics.m_iBearingX + ((c / 16 + 1) * cell - q - metrics.m_iBearingY) * T;
    const int64_t size = T * T;
    // Each row's pixels that land inside the page, copied at once.
    for (int64_t r = 0; r < rows; ++r) {
        // Rows are stepped by the pitch, which can differ from the width because of padding.
        const unsigned char* pRow = bitmap.buffer + r * bitmap.pitch;
        const int64_t base = start + r * T;
        // Clips against the page's memory, not the cell: a 10-pixel row starting at offset -3
        // copies its pixels 3 to 9, and a row wholly outside has first >= end and is skipped.
        const int64_t first = std::max<int64_t>(0, -base), end = std::min<int64_t>(width, size - base);
        if (first < end)
            std::memcpy(pPixels + base + first, pRow + first, static_cast<size_t>(end - first));
    }
    return true;
}

MVRTextureFont* MVRFreeTypeFont::CreateTextureFont(MVRTexture* pTexture, unsigned uiCellSize,
                                                   const MVRGlyphMetrics* pMetrics) {
    return new MVRTextureFont(pTexture, uiCellSize, pMetrics);
}

// Builds a page in every case, so callers need no null check. Without a graphics factory the page
// has no texture but keeps its metrics, so text can still be measured; without memory for the
// pixels the metrics stay zero as well.
MVRTextureFont* MVRFreeTypeFont::CreateFontSheet(unsigned short usPageKey) {
    const unsigned T = GetTextureSize();
    std::vector<unsigned char> pixels;
    try {
        // Zero is no coverage, which leaves the space around the glyphs blank. LoadChar writes
        // only within the first T * T bytes of the chain.
        pixels.assign(CalculateMipmapChainSize(T), 0);
    } catch (const std::bad_alloc&) {
        MVRPrintln("MVRFreeTypeFont : no memory for a %u x %u glyph page", T, T);
        pixels.clear();
    }
    MVRGlyphMetrics metrics[256];
    // Characters that LoadChar cannot load keep these zeros as their metrics.
    std::memset(metrics, 0, sizeof metrics);
    if (!pixels.empty())
        for (unsigned c = 0; c < 256; ++c)
            LoadChar(static_cast<unsigned char>(c), usPageKey, T, pixels.data(), metrics[c]);

    MVRTexture* pTexture = nullptr;
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton) {
        if (!pixels.empty()) {
            pTexture = new MVRTexture();
            // The pixels are freed when this method returns, so the factory must be done with them
            // by the end of this call.
            pTexture->m_pPointer = pFactory->CreateInternalTexture(static_cast<int>(T), static_cast<int>(T), 1,
                                                                  MVR_TEXTURE_FORMAT_A8, pixels.data(), false);
            pTexture->m_bLoaded = true;
        }
    }
    MVRTextureFont* pPage = CreateTextureFont(pTexture, m_uiFaceSize, metrics);
    // Cells are indexed by the character's low byte, so the page starts at 0 whatever its key.
    pPage->m_iFirstCharacter = 0;
    // Takes the scale in force now, so a page made after SetScale matches the older ones.
    pPage->m_fScale = m_fScale;
    return pPage;
}

// Evicts the least recently used pages until the new one fits. It stops when no page is left, so a
// single page larger than the whole budget is still made.
void MVRFreeTypeFont::MakeRoomForPage(uint64_t uiBytes) {
    while (!m_Pages.empty() && m_uiPageBytes + uiBytes > m_uiPageBudgetBytes) {
        // Relies on each page having an entry in m_PageLastUse: GetTextureFontLazy writes it and
        // DropPage removes both together. The smallest tick is the page unused for longest.
        auto oldest = m_PageLastUse.begin();
        for (auto it = m_PageLastUse.begin(); it != m_PageLastUse.end(); ++it)
            if (it->second < oldest->second) oldest = it;
        DropPage(oldest->first);
    }
}

void MVRFreeTypeFont::DropPage(unsigned short usPageKey) {
    m_PageLastUse.erase(usPageKey);
    auto page = m_Pages.find(usPageKey);
    if (page == m_Pages.end()) return;
    // Glyphs queued in the open bracket are drawn before their page goes.
    if (m_bInBracket && page->second->m_CPUMesh.m_uiVertexCount != 0) page->second->End();
    delete page->second;
    m_Pages.erase(page);
    // Must equal what GetTextureFontLazy added for the page, which holds because the face size is
    // fixed after construction. The cast comes before the multiplication so the square is worked
    // out in 64 bits.
    const uint64_t uiPage = static_cast<uint64_t>(GetTextureSize()) * GetTextureSize();
    m_uiPageBytes = m_uiPageBytes > uiPage ? m_uiPageBytes - uiPage : 0;
}

// Finds or makes the page for a key. Old pages are evicted before the new one is rasterised, so
// their memory is given up first, and the new page is counted once it is in the map.
void MVRFreeTypeFont::GetTextureFontLazy(unsigned short usPageKey, MVRTextureFont*& rpOut) {
    auto it = m_Pages.find(usPageKey);
    // A page whose atlas was made on a GL context that is gone (the font
    // outlived a shut-down and the context) is rasterised again.
    const MVRTexture* pAtlas = it != m_Pages.end() ? it->second->GetTexture() : nullptr;
    if (pAtlas && pAtlas->IsOfLostContext()) {
        DropPage(usPageKey);
        it = m_Pages.end();
    }
    if (it == m_Pages.end()) {
        const uint64_t uiBytes = static_cast<uint64_t>(GetTextureSize()) * GetTextureSize();
        MakeRoomForPage(uiBytes);
        MVRTextureFont* pPage = CreateFontSheet(usPageKey);
        it = m_Pages.emplace(usPageKey, pPage).first;
        m_uiPageBytes += uiBytes;
        // A page made inside a bracket joins it in its mode.
        if (m_bInBracket) {
            if (m_bBillboard)
                pPage->BeginBillboard(m_vCameraSide, m_vCameraUp);
            else
                pPage->Begin();
        }
    }
    // Each request counts as a use, for a page just made as well as for one found, so the page
    // handed out is the last in line for eviction.
    m_PageLastUse[usPageKey] = ++m_uiUseTick;
    rpOut = it->second;
}

// Never null. The pointer holds only until another page is requested, since making that page may
// evict this one.
MVRTextureFont* MVRFreeTypeFont::Page(unsigned short usPageKey) {
    MVRTextureFont* pPage = nullptr;
    GetTextureFontLazy(usPageKey, pPage);
    return pPage;
}

// Changes only the size at which glyphs are drawn and measured; the rasterised pages are kept.
void MVRFreeTypeFont::SetScale(float fScale) {
    m_fScale = fScale;
    for (auto& page : m_Pages) page.second->m_fScale = fScale;
}

// With a 32-pixel face, 48 sets the scale to 1.5, and GetPolygonSize then returns 48.
void MVRFreeTypeFont::SetPolygonSize(float fPixels) { SetScale(fPixels / static_cast<float>(m_uiFaceSize)); }

float MVRFreeTypeFont::GetPolygonSize() { return static_cast<float>(m_uiFaceSize) * m_fScale; }

// --- drawing -----------------------------------------------------------------

void MVRFreeTypeFont::RenderText(const char* pText, unsigned uiColor, float fX, float fY, const MVRVector4& vVector) {
    if (!pText) return;
    MVRTextureFont* pPage = Page(0);
    pPage->m_CurrentVertex.m_uiColor = PageColor(uiColor);
    pPage->Print(fX, fY, pText, FLT_MAX, 0.0f, 0.0f, vVector);
}

void MVRFreeTypeFont::RenderTextEx(const char* pText, const char* pSuffix, unsigned uiColor, float fX, float fY,
                                   const MVRVector4& vVector) {
    MVRTextureFont* pPage = Page(0);
    pPage->m_CurrentVertex.m_uiColor = PageColor(uiColor);
    pPage->PrintEx(fX, fY, pText ? pText : "", pSuffix ? pSuffix : "", FLT_MAX, vVector);
}

// Cuts the text into runs that share a high byte and prints each from its own page, moving the pen
// on by the run's width. U+0041 U+0411 U+0412 prints one character from page 0, then the bytes 11
// 12 from page 0x0400, starting where the first run ended.
void MVRFreeTypeFont::RenderText(const wchar_t* pText, unsigned uiColor, float fX, float fY, float fPenStart,
                                 float fYOffset, const MVRVector4& vVector) {
    if (!pText) return;
    std::string strRun;
    MVRTextureFont* pPage = Page(0);
    unsigned short usKey = 0;
    float fPen = fPenStart;
    const size_t n = WideLength(pText);
    for (size_t i = 0; i < n; ++i) {
        const unsigned short usCharKey = static_cast<unsigned short>(static_cast<uint32_t>(pText[i]) & 0xFF00u);
        if (usCharKey != usKey) {
            if (!strRun.empty()) {
                // Each page has its own current vertex, so the colour is set again for each run.
                // The run is printed and measured before the next page is requested, because that
                // request may evict this page.
                pPage->m_CurrentVertex.m_uiColor = PageColor(uiColor);
                pPage->Print(fX, fY, strRun.c_str(), FLT_MAX, fPen, fYOffset, vVector);
                fPen += pPage->GetTextWidth(strRun.c_str());
                strRun.clear();
            }
            pPage = Page(usCharKey);
            usKey = usCharKey;
        }
        strRun += static_cast<char>(static_cast<uint32_t>(pText[i]) & 0xFFu);
    }
    // The loop prints a run only when the page changes, so the last one is printed here.
    pPage->m_CurrentVertex.m_uiColor = PageColor(uiColor);
    pPage->Print(fX, fY, strRun.c_str(), FLT_MAX, fPen, fYOffset, vVector);
}

// Draws the suffix right after the text, raised by a quarter of the scaled cell: 12 pixels for a
// 32-pixel face at scale 1.5. The lift is worked out before drawing, as drawing may evict page 0.
void MVRFreeTypeFont::RenderTextEx(const wchar_t* pText, const wchar_t* pSuffix, unsigned uiColor, float fX,
                                   float fY, const MVRVector4& vVector) {
    const float fWidth = GetTextWidth(pText);
    MVRTextureFont* pPage = Page(0);
    const float fLift = static_cast<float>(pPage->m_uiCellSize) * pPage->m_fScale * 0.25f;
    RenderText(pText, uiColor, fX, fY, 0.0f, 0.0f, vVector);
    RenderText(pSuffix, uiColor, fX, fY, fWidth, fLift, vVector);
}

// Page 0 is requested before the bracket opens. Made inside the bracket, it would be begun by
// GetTextureFontLazy and then a second time by the loop.
void MVRFreeTypeFont::Begin(bool bUnused) {
    m_bBillboard = false;
    Page(0);
    m_bInBracket = true;
    for (auto& page : m_Pages) page.second->Begin(bUnused);
}

void MVRFreeTypeFont::BeginBillboard(const MVRVector3& vSide, const MVRVector3& vUp) {
    Page(0);
    m_bBillboard = true;
    // Kept for pages first needed later in the bracket, which begin with the same axes.
    m_vCameraSide = vSide;
    m_vCameraUp = vUp;
    m_bInBracket = true;
    for (auto& page : m_Pages) page.second->BeginBillboard(vSide, vUp);
}

void MVRFreeTypeFont::End() {
    // From here on, new pages are not begun and evicted ones are not ended, as they belong to no
    // bracket.
    m_bInBracket = false;
    for (auto& page : m_Pages) page.second->End();
}

// --- measuring ---------------------------------------------------------------

float MVRFreeTypeFont::GetTextWidth(const char* pText) { return pText ? Page(0)->GetTextWidth(pText) : 0.0f; }

// Splits the text as the wide RenderText does, so the result matches how far its pen moves.
// Measuring may rasterise a page and evict others; null or empty text gives 0 without requesting a
// page.
float MVRFreeTypeFont::GetTextWidth(const wchar_t* pText) {
    float fWidth = 0.0f;
    std::string strRun;
    unsigned short usKey = 0;
    const size_t n = WideLength(pText);
    for (size_t i = 0; i < n; ++i) {
        const unsigned short usCharKey = static_cast<unsigned short>(static_cast<uint32_t>(pText[i]) & 0xFF00u);
        if (usCharKey != usKey) {
            if (!strRun.empty()) fWidth += Page(usKey)->GetTextWidth(strRun.c_str());
            strRun.clear();
            usKey = usCharKey;
        }
        strRun += static_cast<char>(static_cast<uint32_t>(pText[i]) & 0xFFu);
    }
    if (!strRun.empty()) fWidth += Page(usKey)->GetTextWidth(strRun.c_str());
    return fWidth;
}

float MVRFreeTypeFont::GetCharacterWidth(char c) { return Page(0)->GetCharacterWidth(c); }

float MVRFreeTypeFont::GetCharacterWidth(wchar_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return Page(static_cast<unsigned short>(u & 0xFF00u))->GetCharacterWidth(static_cast<char>(u & 0xFFu));
}

float MVRFreeTypeFont::GetCharacterHeight(char c) { return Page(0)->GetCharacterHeight(c); }

float MVRFreeTypeFont::GetCharacterHeight(wchar_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return Page(static_cast<unsigned short>(u & 0xFF00u))->GetCharacterHeight(static_cast<char>(u & 0xFFu));
}

// Only the high byte of the 16-bit code selects the page, so a character code works as a key:
// 0x0411 gives page 0x0400.
MVRTexture* MVRFreeTypeFont::GetTexture(unsigned uiPageKey) {
    return Page(static_cast<unsigned short>(uiPageKey & 0xFF00u))->GetTexture();
}

// --- mip chains ----------------------------------------------------------------

unsigned MVRFreeTypeFont::CalculateMipmapChainSize(unsigned n) {
    unsigned uiTotal = 0;
    for (unsigned b = n; b > 1; b /= 2) uiTotal += b * b;
    return uiTotal;
}

// Halves an n by n image, n being even: each output pixel is the average of a 2 by 2 block,
// rounded down, so 255, 255, 255 and 0 give 191.
void MVRFreeTypeFont::GenerateMipmapData(unsigned char* pSource, unsigned char* pDestination, unsigned n) {
    const unsigned h = n / 2;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < h; ++x) {
            const unsigned char* p = pSource + 2 * y * n + 2 * x;
            pDestination[y * h + x] = static_cast<unsigned char>((p[0] + p[1] + p[n] + p[n + 1]) / 4);
        }
}

// Expects the first level in place and writes each smaller one directly behind its source. For n =
// 8 the 4 by 4 level lands at offset 64 and the 2 by 2 level at 80, filling exactly the 84 bytes
// CalculateMipmapChainSize counts.
void MVRFreeTypeFont::GenerateMipmapChain(unsigned char* pData, unsigned n) {
    for (unsigned b = n; b > 2; b /= 2) {
        GenerateMipmapData(pData, pData + b * b, b);
        pData += b * b;
    }
}
