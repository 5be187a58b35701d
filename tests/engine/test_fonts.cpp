// TrueType fonts on a started engine: face sizes and scales, the glyph
// pages and metrics against FreeType's own rendering of the packed
// "arial.ttf", colours, wide text across pages, null texts, the
// distance-field font and its generator against the brute-force search, and
// text read back by pixels on both drawing paths.
#include <GLES2/gl2.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "../graphics/GLCallRecorder.h"
#include "DistanceFieldOracle.h"
#include "EngineTestSupport.h"
#include "foundation/AllocationWatch.h"
#include "engine/MVRDistanceFieldGenerator.h"
#include "engine/MVRFont.h"
#include "engine/MVRFreeTypeFont.h"
#include "engine/MVRSignedDistanceFieldFont.h"
#include "engine/MVRText.h"
#include "engine/MVRTextureFont.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "reflection/MVRRegistration.h"

using enginetest::TestRecordingCallbacks;

MVR_DEFINE_NO_MEMBERS(TestRecordingCallbacks, TestRecordingCallbacks)
MVR_REGISTER_CORE_CLASS(TestRecordingCallbacks, MVR_INIT_ORDER_Unlisted)

namespace {

using Vertex = MVRTextureFont::TextVertex;
constexpr int kSize = 64;

// Each glyph's first record (corner 0) of a page's batch.
std::vector<Vertex> Glyphs(const MVRTextureFont& page) {
    std::vector<Vertex> glyphs;
    const Vertex* p = reinterpret_cast<const Vertex*>(page.m_CPUMesh.m_pVertexData);
    for (unsigned i = 0; i < page.m_CPUMesh.m_uiVertexCount; ++i)
        if (p[i].m_fCorner == 0.0f) glyphs.push_back(p[i]);
    return glyphs;
}

MVRFreeTypeFont& FreeType(MVRFont& font) { return *static_cast<MVRFreeTypeFont*>(font.GetPlatformFont()); }
MVRTextureFont& Page(MVRFont& font, unsigned short usKey) {
    MVRTextureFont* p = nullptr;
    FreeType(font).GetTextureFontLazy(usKey, p);
    return *p;
}

// FreeType's own face over the bytes of the packed "arial.ttf".
class ReferenceFace {
public:
    explicit ReferenceFace(unsigned uiPixels) {
        MVRFileStream* pStream = MVRFileSystem::OpenFileStream("arial.ttf", "rb");
        if (!pStream) return;
        m_Bytes.resize(pStream->GetSize());
        pStream->Read(m_Bytes.data(), 1, static_cast<unsigned>(m_Bytes.size()));
        fclose(pStream);
        if (FT_Init_FreeType(&m_Library) != 0) return;
        if (FT_New_Memory_Face(m_Library, m_Bytes.data(), static_cast<FT_Long>(m_Bytes.size()), 0, &m_Face) != 0)
            m_Face = nullptr;
        if (m_Face) FT_Set_Pixel_Sizes(m_Face, 0, uiPixels);
    }
    ~ReferenceFace() {
        if (m_Face) FT_Done_Face(m_Face);
        if (m_Library) FT_Done_FreeType(m_Library);
    }
    bool Ok() const { return m_Face != nullptr; }
    // The rendered glyph slot, or null when FreeType cannot load the code.
    FT_GlyphSlot Load(unsigned long ulCode) {
        return FT_Load_Char(m_Face, ulCode, FT_LOAD_RENDER) == 0 ? m_Face->glyph : nullptr;
    }
    // The glyph bitmap as rows of width bytes.
    std::vector<unsigned char> Bitmap(unsigned long ulCode, int& iWidth, int& iRows) {
        FT_GlyphSlot slot = Load(ulCode);
        iWidth = slot ? static_cast<int>(slot->bitmap.width) : 0;
        iRows = slot ? static_cast<int>(slot->bitmap.rows) : 0;
        std::vector<unsigned char> bytes(static_cast<size_t>(iWidth) * iRows);
        for (int r = 0; r < iRows; ++r)
            std::memcpy(bytes.data() + r * iWidth, slot->bitmap.buffer + r * slot->bitmap.pitch, iWidth);
        return bytes;
    }

private:
    std::vector<unsigned char> m_Bytes;
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

class Fonts : public enginetest::EngineTest {
protected:
    void SetUp() override { StartEngine(true); }
    void StartEngine(bool bInstanced) {
        enginetest::EngineTest::SetUp();
        MVRGLES2ProbeOverride es2;
        es2.iMajorVersion = 2;
        es2.pExtensions = "";
        MVRGLES2GraphicsSubSystem::SetProbeOverride(bInstanced ? nullptr : &es2);
        {
            mvrtest::LogCapture quiet;
            ASSERT_EQ(m_Java.Init(kSize, kSize, "TestRecordingCallbacks"), "");
        }
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        ASSERT_EQ(MVRGraphicsSubSystem::ms_Singleton->m_bInstancingSupported, bInstanced);
    }
};

TEST_F(Fonts, FaceSizesAndScales) {
    const struct {
        unsigned size;
        eMVRFontAtlasFlags flags;
        unsigned face;
        float scale;
    } cases[] = {
        {12, MVR_FONT_ATLAS_PLAIN, 16, 0.75f},
        {16, MVR_FONT_ATLAS_PLAIN, 16, 1.0f},
        {17, MVR_FONT_ATLAS_PLAIN, 16, 1.0625f},
        {32, MVR_FONT_ATLAS_PLAIN, 32, 1.0f},
        {33, MVR_FONT_ATLAS_PLAIN, 32, 1.03125f},
        {200, MVR_FONT_ATLAS_PLAIN, 256, 0.78125f},
        {20, MVR_FONT_ATLAS_MIPMAPPED, 128, 0.15625f},
        {7, static_cast<eMVRFontAtlasFlags>(5), 8, 0.875f},   // unknown flags: plain
        // Sizes from Java are bounded: the face stays at 256 (a 4096 x 4096
        // page), larger sizes are drawn scaled; 0 and 1 get a face of 1.
        {100000, MVR_FONT_ATLAS_PLAIN, 256, 390.625f},
        {0xFFFFFFFFu, MVR_FONT_ATLAS_PLAIN, 256, 4294967295.0f / 256.0f},
        {0, MVR_FONT_ATLAS_PLAIN, 1, 0.0f},
        {1, MVR_FONT_ATLAS_PLAIN, 1, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        MVRFont font("arial", c.size, MVR_FONT_STYLE_REGULAR, c.flags);
        EXPECT_EQ(font.GetSize(), c.size);
        EXPECT_EQ(font.GetFaceName(), "arial");
        MVRFreeTypeFont& ft = FreeType(font);
        EXPECT_TRUE(ft.HasFace());
        EXPECT_EQ(ft.GetFaceSizeInPixels(), c.face);
        EXPECT_FLOAT_EQ(ft.GetScale(), c.scale);
        EXPECT_EQ(ft.GetTextureSize(), c.face * 16);
        EXPECT_FLOAT_EQ(font.GetPolygonSize(), c.face * c.scale);
    }
    // The pages of the bounded and the mipmapped sizes: atlases of 4096 and 2048.
    for (const auto& c : {std::make_pair(100000u, 4096u), std::make_pair(20u, 2048u)}) {
        MVRFont font("arial", c.first, MVR_FONT_STYLE_REGULAR,
                     c.first == 20 ? MVR_FONT_ATLAS_MIPMAPPED : MVR_FONT_ATLAS_PLAIN);
        ASSERT_NE(font.GetTexture(0), nullptr);
        EXPECT_EQ(font.GetTexture(0)->GetWidth(), c.second);
        EXPECT_EQ(font.GetTexture(0)->GetHeight(), c.second);
        EXPECT_GT(font.GetTextWidth("Hello"), 0.0f);
    }

    MVRFont font("arial", 32);
    MVRTextureFont& page0 = Page(font, 0);
    font.SetPolygonSize(24.0f);
    EXPECT_EQ(font.GetPolygonSize(), 24.0f);
    EXPECT_EQ(page0.m_fScale, 0.75f);
    EXPECT_EQ(Page(font, 0x0400).m_fScale, 0.75f);   // made after: takes the font's scale
    EXPECT_EQ(FreeType(font).GetFaceSize(), 24u);

    // An unknown face and a null name fall back to "arial.ttf".
    MVRFont unknown("no such face", 32), null(nullptr, 32);
    EXPECT_TRUE(FreeType(unknown).HasFace());
    EXPECT_TRUE(FreeType(null).HasFace());
    EXPECT_EQ(null.GetFaceName(), "");
    MVRFont arial("arial", 32);
    for (MVRFont* p : {&unknown, &null}) {
        EXPECT_EQ(p->GetTextWidth("Fallback"), arial.GetTextWidth("Fallback"));
        EXPECT_GT(p->GetTextWidth("Fallback"), 0.0f);
    }
}

TEST_F(Fonts, WithoutAnyFaceFileThePagesAreEmpty) {
    // Stop the engine: its file system (and the packed "arial.ttf") goes.
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    mvrtest::LogCapture log;
    MVRFont font("arial", 32);
    EXPECT_TRUE(log.Contains("Error setting font pixels size"));
    EXPECT_FALSE(FreeType(font).HasFace());
    MVRTextureFont& page = Page(font, 0);
    for (const MVRGlyphMetrics& m : page.m_Metrics) EXPECT_EQ(m.m_iAdvance, 0);
    EXPECT_EQ(font.GetTextWidth("abc"), 0.0f);
    EXPECT_EQ(font.GetTexture(0), nullptr);   // no device: no texture
    font.Begin();
    font.RenderText("abc", 0xFFFFFFFFu, 0.0f, 0.0f, MVRVector4::Zero);
    font.End();
}

// Every glyph of a page against FreeType at the face size: the five metrics
// (26.6 values / 64, truncated), the blank's advance T / 32 without
// bearings, and the bitmap at its place in the cell (baseline T / 64 above
// the cell's bottom, bearing y rows above it, bearing x right of the left
// edge); glyphs reaching more than a quarter cell below the baseline keep
// their metrics and leave no pixel.
TEST_F(Fonts, PagesHoldFreeTypesGlyphsAndMetrics) {
    MVRFont font("arial", 32);
    MVRFreeTypeFont& ft = FreeType(font);
    const unsigned T = ft.GetTextureSize();
    ASSERT_EQ(T, 512u);
    ReferenceFace reference(32);
    ASSERT_TRUE(reference.Ok());
    int iDeep = 0, iLoaded = 0;
    for (unsigned short usKey : {0x0000, 0x0400}) {
        SCOPED_TRACE(usKey);
        std::vector<unsigned char> expected(T * T, 0), actual(T * T, 0);
        MVRTextureFont& page = Page(font, usKey);
        EXPECT_EQ(page.m_iFirstCharacter, 0);
        EXPECT_EQ(page.m_uiCellSize, 32u);
        ASSERT_NE(page.GetTexture(), nullptr);
        EXPECT_EQ(page.GetTexture()->GetFormat(), MVR_TEXTURE_FORMAT_A8);
        for (unsigned c = 0; c < 256; ++c) {
            SCOPED_TRACE(c);
            MVRGlyphMetrics m = {};
            const bool bCopied = ft.LoadChar(static_cast<unsigned char>(c), usKey, T, actual.data(), m);
            const MVRGlyphMetrics& stored = page.m_Metrics[c];
            FT_GlyphSlot slot = reference.Load(usKey + c);
            if (!slot) {
                EXPECT_FALSE(bCopied);
                EXPECT_EQ(stored.m_iAdvance, 0);
                EXPECT_EQ(stored.m_iWidth, 0);
                continue;
            }
            ++iLoaded;
            const bool bBlank = c == 32;
            const int w = static_cast<int>(slot->metrics.width / 64), h = static_cast<int>(slot->metrics.height / 64);
            const int adv = bBlank ? static_cast<int>(T / 32) : static_cast<int>(slot->metrics.horiAdvance / 64);
            const int bx = bBlank ? 0 : static_cast<int>(slot->metrics.horiBearingX / 64);
            const int by = bBlank ? 0 : static_cast<int>(slot->metrics.horiBearingY / 64);
            for (const MVRGlyphMetrics* p : {static_cast<const MVRGlyphMetrics*>(&m), &stored}) {
                EXPECT_EQ(p->m_iWidth, w);
                EXPECT_EQ(p->m_iHeight, h);
                EXPECT_EQ(p->m_iAdvance, adv);
                EXPECT_EQ(p->m_iBearingX, bx);
                EXPECT_EQ(p->m_iBearingY, by);
            }
            const int rows = static_cast<int>(slot->bitmap.rows), cols = static_cast<int>(slot->bitmap.width);
            const int cell = static_cast<int>(T / 16), q = static_cast<int>(T / 64);
            const bool bDeep = rows - by > q;
            iDeep += bDeep;
            EXPECT_EQ(bCopied, !bDeep);
            if (bDeep) continue;
            const int left = static_cast<int>(c % 16) * cell + bx;
            const int top = static_cast<int>(c / 16 + 1) * cell - q - by;   // baseline - bearing y
            for (int r = 0; r < rows; ++r)
                for (int j = 0; j < cols; ++j) {
                    const long index = static_cast<long>(top + r) * T + left + j;
                    if (index >= 0 && index < static_cast<long>(T * T))
                        expected[index] = slot->bitmap.buffer[r * slot->bitmap.pitch + j];
                }
        }
        int iDifferent = 0;
        for (size_t i = 0; i < expected.size(); ++i) iDifferent += expected[i] != actual[i];
        EXPECT_EQ(iDifferent, 0);
        EXPECT_GT(std::count_if(actual.begin(), actual.end(), [](unsigned char b) { return b > 0; }), 1000);
    }
    EXPECT_GT(iLoaded, 300);
    // The packed face has glyphs that reach that far down (found, not named).
    EXPECT_GT(iDeep, 0);
    RecordProperty("GlyphsBelowAQuarterCell", iDeep);

    // U+0416 is measured from page 0x0400, glyph 0x16.
    const MVRTextureFont& cyrillic = Page(font, 0x0400);
    EXPECT_EQ(font.GetCharacterWidth(L'\u0416'), cyrillic.m_Metrics[0x16].m_iWidth * 1.0f);
    EXPECT_EQ(font.GetCharacterHeight(L'\u0416'), cyrillic.m_Metrics[0x16].m_iHeight * 1.0f);
    EXPECT_GT(font.GetCharacterWidth(L'\u0416'), 0.0f);
    EXPECT_EQ(font.GetCharacterWidth('A'), Page(font, 0).m_Metrics[static_cast<unsigned char>('A')].m_iWidth * 1.0f);
}

TEST_F(Fonts, ColoursPagesAndPensOfDrawnText) {
    MVRFont font("arial", 32);
    MVRTextureFont& page0 = Page(font, 0);
    font.Begin();
    font.RenderText("ab", 0xFF0000FFu, 3.0f, 4.0f, MVRVector4::Zero);   // opaque blue
    const std::vector<Vertex> blue = Glyphs(page0);
    ASSERT_EQ(blue.size(), 2u);
    const uint8_t* pBytes = reinterpret_cast<const uint8_t*>(&blue[1].m_uiColor);
    EXPECT_EQ(std::vector<int>(pBytes, pBytes + 4), (std::vector<int>{0, 0, 255, 255}));

    // Two wide labels "aЖ" in one bracket: each run goes into its page at the
    // pen after the previous run, and nothing queued earlier is dropped.
    font.Begin();
    font.RenderText(L"a\u0416", 0xFFFFFFFFu, 10.0f, 5.0f, MVRVector4::Zero);
    font.RenderText(L"a\u0416", 0xFFFFFFFFu, 10.0f, 40.0f, MVRVector4::Zero);
    MVRTextureFont& page4 = Page(font, 0x0400);
    const std::vector<Vertex> latin = Glyphs(page0), cyrillic = Glyphs(page4);
    ASSERT_EQ(latin.size(), 2u);
    ASSERT_EQ(cyrillic.size(), 2u);
    const float fA = font.GetTextWidth("a");
    EXPECT_GT(fA, 0.0f);
    EXPECT_EQ(font.GetTextWidth(L"a\u0416"), fA + page4.m_Metrics[0x16].m_iAdvance);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(latin[i].m_fX, 10.0f);
        EXPECT_EQ(cyrillic[i].m_fX, 10.0f + fA);
        EXPECT_EQ(cyrillic[i].m_fGlyphIndex, 0x16);
        EXPECT_EQ(cyrillic[i].m_fY, i == 0 ? 5.0f : 40.0f);
    }
    EXPECT_EQ(page4.GetAsciiShaderFeatures(), MVR_ASCII_SCREEN_SPACE);   // made inside the bracket
    font.End();

    // The suffix of wide text: after the text, a quarter cell up, no
    // bearings; of 8-bit text: half a cell up, with bearings.
    font.Begin();
    font.RenderTextEx(L"a", L"b", 0xFFFFFFFFu, 10.0f, 5.0f, MVRVector4::Zero);
    std::vector<Vertex> wide = Glyphs(page0);
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[1].m_fX, 10.0f + fA);
    EXPECT_EQ(wide[1].m_fY, 5.0f + 8.0f);
    font.Begin();
    font.RenderTextEx("a", "b", 0xFFFFFFFFu, 10.0f, 5.0f, MVRVector4::Zero);
    std::vector<Vertex> narrow = Glyphs(page0);
    ASSERT_EQ(narrow.size(), 2u);
    const MVRGlyphMetrics& b = page0.m_Metrics[static_cast<unsigned char>('b')];
    EXPECT_EQ(narrow[1].m_fX, 10.0f + fA + b.m_iBearingX);
    EXPECT_EQ(narrow[1].m_fY, 5.0f + 16.0f + b.m_iBearingY);

    // Null texts draw and measure nothing.
    font.Begin();
    font.RenderText(static_cast<const char*>(nullptr), 0xFFFFFFFFu, 0.0f, 0.0f, MVRVector4::Zero);
    font.RenderText(static_cast<const wchar_t*>(nullptr), 0xFFFFFFFFu, 0.0f, 0.0f, MVRVector4::Zero);
    font.RenderTextEx(static_cast<const char*>(nullptr), nullptr, 0xFFFFFFFFu, 0.0f, 0.0f, MVRVector4::Zero);
    font.RenderTextEx(static_cast<const wchar_t*>(nullptr), nullptr, 0xFFFFFFFFu, 0.0f, 0.0f, MVRVector4::Zero);
    font.RenderText(0xFFFFFFFFu, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(page0.m_CPUMesh.m_uiVertexCount, 0u);
    EXPECT_EQ(font.GetTextWidth(static_cast<const char*>(nullptr)), 0.0f);
    EXPECT_EQ(font.GetTextWidth(static_cast<const wchar_t*>(nullptr)), 0.0f);
    // A null text before a suffix: the suffix alone.
    font.RenderTextEx(static_cast<const char*>(nullptr), "b", 0xFFFFFFFFu, 0.0f, 0.0f, MVRVector4::Zero);
    EXPECT_EQ(Glyphs(page0).size(), 1u);

    // The formatted form keeps 1023 characters of a longer text.
    font.Begin();
    const std::string strLong(3000, 'w');
    font.RenderText(0xFFFFFFFFu, 0.0f, 0.0f, "%s!", strLong.c_str());
    EXPECT_EQ(Glyphs(page0).size(), 1023u);
    font.End();
}

// The text system and every open face share FreeType's library: it ends
// with its last holder, a new engine session starts a library of its own,
// and a face that outlives its session keeps measuring with the library it
// was opened with (one that had ended would be read after its end).
TEST_F(Fonts, TheFreeTypeLibraryEndsWithItsLastHolder) {
    ASSERT_NE(g_MVRFreeTypelibrary, nullptr);
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 1u);
    auto pFont = std::make_unique<MVRFont>("arial", 32);
    ASSERT_TRUE(FreeType(*pFont).HasFace());
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 1u);   // the session's library
    const float fWidth = pFont->GetCharacterWidth(L'\u0416');
    EXPECT_GT(fWidth, 0.0f);

    // A second start of the text system makes a new library; the old one
    // stays with the face.
    MVRText::Initialize();
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 2u);
    pFont.reset();
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 1u);
    pFont = std::make_unique<MVRFont>("arial", 32);

    {
        mvrtest::LogCapture log;
        ASSERT_EQ(m_Java.Shutdown(), "");
        EXPECT_FALSE(log.Contains("Error ending Free Type"));
    }
    EXPECT_EQ(g_MVRFreeTypelibrary, nullptr);
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 1u);   // held by the face
    // The face still renders pages (made now without a device).
    EXPECT_EQ(pFont->GetCharacterWidth(L'\u0416'), fWidth);
    EXPECT_GT(pFont->GetCharacterWidth(L'\u0101'), 0.0f);

    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Init(kSize, kSize, "TestRecordingCallbacks"), "");
    }
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 2u);
    auto pNew = std::make_unique<MVRFont>("arial", 16);
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 2u);
    pFont.reset();   // the last face of the old session's library
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 1u);
    pNew.reset();
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 0u);
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Init(kSize, kSize, "TestRecordingCallbacks"), "");
    }
    EXPECT_EQ(MVRText::GetFreeTypeLibraryCount(), 1u);
}

// The process's resident bytes.
size_t ResidentBytes() {
    size_t uiPages = 0, uiResident = 0;
    if (FILE* pFile = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(pFile, "%zu %zu", &uiPages, &uiResident) != 2) uiResident = 0;
        std::fclose(pFile);
    }
    return uiResident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// One wide text with a character in each of the 256 page blocks at size 200
// (a face of 256: 4096 x 4096 atlases, 4 GiB for all of them): the pages
// held stay within the budget, no single request is larger than one page's
// pixels, and the width is FreeType's advances, each page made again when
// it is measured again.
TEST_F(Fonts, GlyphPagesStayWithinTheirBudget) {
    MVRFont font("arial", 200);
    MVRFreeTypeFont& ft = FreeType(font);
    ASSERT_EQ(ft.GetTextureSize(), 4096u);
    std::wstring text;
    for (unsigned k = 0; k < 256; ++k) text += static_cast<wchar_t>(k << 8 | 0x41);
    ReferenceFace reference(256);
    ASSERT_TRUE(reference.Ok());
    float fExpected = 0.0f;
    for (wchar_t ch : text) {
        FT_GlyphSlot slot = reference.Load(static_cast<unsigned long>(ch));
        const int16_t iAdvance = slot ? static_cast<int16_t>(slot->metrics.horiAdvance / 64) : 0;
        fExpected += static_cast<float>(iAdvance) * ft.GetScale();
    }

    const size_t uiResident = ResidentBytes();
    float fWidth = 0.0f;
    {
        mvrtest::AllocationWatch watch(32u << 20);
        fWidth = font.GetTextWidth(text.c_str());
        EXPECT_LT(watch.LargestRequest(), size_t(32u << 20));
    }
    EXPECT_EQ(fWidth, fExpected);
    EXPECT_LE(ft.GetPageBytes(), MVRFreeTypeFont::kPageBudgetBytes);
    EXPECT_EQ(ft.GetPageBytes(), ft.m_Pages.size() * 4096u * 4096u);
    EXPECT_GE(ft.m_Pages.size(), 3u);
    // The drivers' copies of freed atlases went with them (the slack covers
    // the sanitizer's quarantine of the freed pixel buffers).
    EXPECT_LT(ResidentBytes(), uiResident + MVRFreeTypeFont::kPageBudgetBytes + (512u << 20));
    // The last pages measured are held; the first was freed and is made again.
    EXPECT_EQ(ft.m_Pages.count(0xFF00), 1u);
    EXPECT_EQ(ft.m_Pages.count(0x0000), 0u);
    EXPECT_EQ(font.GetTextWidth(L"A"), static_cast<float>(Page(font, 0).m_Metrics[0x41].m_iAdvance) * ft.GetScale());
    EXPECT_EQ(ft.m_Pages.count(0x0000), 1u);
    EXPECT_LE(ft.GetPageBytes(), MVRFreeTypeFont::kPageBudgetBytes);
}

class FontsOnES2 : public Fonts {
protected:
    void SetUp() override { StartEngine(false); }
};

TEST_F(FontsOnES2, AFontOutlivesTheEngine) {
    auto pFont = std::make_unique<MVRFont>("arial", 32);
    auto pField = std::make_unique<MVRFont>("arial", 32, MVR_FONT_STYLE_REGULAR, MVR_FONT_ATLAS_DISTANCE_FIELD);
    for (MVRFont* p : {pFont.get(), pField.get()}) {
        p->Begin();
        p->RenderText(L"a\u0416", 0xFFFFFFFFu, 0.0f, 0.0f, MVRVector4::Zero);
        p->End();
    }
    const float fWidth = pFont->GetCharacterWidth(L'\u0416');
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    // Without a device: a new page measures and has no texture; drawing
    // draws nothing.
    EXPECT_EQ(pFont->GetCharacterWidth(L'\u0416'), fWidth);
    EXPECT_GT(pFont->GetCharacterWidth(L'\u0101'), 0.0f);
    EXPECT_EQ(pFont->GetTexture(0x0100), nullptr);
    EXPECT_NE(pFont->GetTexture(0x0400), nullptr);
    pFont->Begin();
    pFont->RenderText(L"a\u0101\u0416", 0xFFFFFFFFu, 0.0f, 0.0f, MVRVector4::Zero);
    pFont->End();
    pField.reset();

    // In the next engine session the pages made before draw again (their
    // batches are made anew over the new session's declarations; the ES 2
    // path draws through the batch's own declaration).
    {
        MVRGLES2ProbeOverride es2;
        es2.iMajorVersion = 2;
        es2.pExtensions = "";
        MVRGLES2GraphicsSubSystem::SetProbeOverride(&es2);
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Init(kSize, kSize, "TestRecordingCallbacks"), "");
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
    }
    MVRGraphicsSubSystem& device = *MVRGraphicsSubSystem::ms_Singleton;
    glDisable(GL_DITHER);
    device.m_ClearColor = MVRColor4(0.0f, 0.0f, 0.0f, 1.0f);
    device.Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
    device.SetBlendState(device.m_BlendStates[2], nullptr, -1);
    device.SetRasterizerState(device.m_RasterizerStates[2]);
    device.SetDepthStencilState(device.m_DepthStencilStates[6]);
    MVRFont::EnterScreenSpaceMode();
    pFont->Begin();
    pFont->RenderText(L"\u0416\u0416", 0xFFFFFFFFu, 0.0f, 10.0f, MVRVector4::Zero);
    pFont->End();
    MVRFont::ExitScreenSpaceMode();
    glFinish();
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int iLit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) iLit += pixels[i] > 128;
    EXPECT_GT(iLit, 50);
    device.SetBlendState(device.m_BlendStates[0], nullptr, -1);
    device.SetRasterizerState(device.m_RasterizerStates[0]);
    device.SetDepthStencilState(device.m_DepthStencilStates[0]);
    pFont.reset();
}

// --- distance fields -----------------------------------------------------------

TEST_F(Fonts, DistanceFieldFont) {
    MVRFont font("arial", 32, MVR_FONT_STYLE_REGULAR, MVR_FONT_ATLAS_DISTANCE_FIELD);
    auto& field = *static_cast<MVRSignedDistanceFieldFreeTypeFont*>(font.GetPlatformFont());
    EXPECT_EQ(field.GetFaceSizeInPixels(), 512u);
    EXPECT_EQ(field.GetTextureSize(), 1024u);
    EXPECT_EQ(field.m_Generator.m_iSupersampling, 8);
    EXPECT_EQ(field.m_Generator.m_fSpread, 32.0f);
    EXPECT_EQ(field.GetScale(), 0.0625f);
    MVRTextureFont& page = Page(font, 0);
    EXPECT_EQ(page.m_uiCellSize, 512u);
    EXPECT_EQ(page.GetTexture()->GetWidth(), 1024u);
    EXPECT_EQ(font.GetTextWidth(" "), 0.5f);   // the blank advances T / 128 face pixels

    font.Begin();
    font.RenderText("O", 0xFFFFFFFFu, 0.0f, 0.0f, MVRVector4::Zero);
    ASSERT_EQ(Glyphs(page).size(), 1u);
    EXPECT_EQ(Glyphs(page)[0].m_fGlyphSize, 32.0f);
    const bool bInstanced = MVRGraphicsSubSystem::ms_Singleton->m_bInstancingSupported;
    EXPECT_EQ(page.GetAsciiShaderFeatures(), 6);
    EXPECT_EQ(MVRText::GetAsciiShader(static_cast<eMVRAsciiShaderFeatures>(page.GetAsciiShaderFeatures())),
              MVRText::m_AsciiShadersMap.at(bInstanced ? 14 : 6));
    font.End();
    font.BeginBillboard(MVRVector3(1, 0, 0), MVRVector3(0, 1, 0));
    EXPECT_EQ(page.GetAsciiShaderFeatures(), 5);
    EXPECT_EQ(MVRText::GetAsciiShader(static_cast<eMVRAsciiShaderFeatures>(5)),
              MVRText::m_AsciiShadersMap.at(bInstanced ? 13 : 5));
    font.End();

    // The blank's block is all zero; "O" has inside and outside texels.
    std::vector<unsigned char> atlas(1024 * 1024, 7);
    MVRGlyphMetrics m = {};
    EXPECT_TRUE(field.LoadChar(' ', 0, 1024, atlas.data(), m));
    EXPECT_EQ(m.m_iAdvance, 8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(atlas[(2 * 64 + y) * 1024 + x], 0) << x << "," << y;
    EXPECT_TRUE(field.LoadChar('O', 0, 1024, atlas.data(), m));
    const unsigned char* pO = atlas.data() + 4 * 64 * 1024 + 15 * 64;
    EXPECT_LT(pO[32 * 1024 + 32], 128);   // the centre of the ring
    EXPECT_GT(*std::max_element(pO, pO + 63 * 1024 + 64), 200);   // on the stroke
    EXPECT_EQ(pO[0], 0);   // the block's corner: farther out than the spread

    // Bytes of distances with spread 16, and spreads of no size.
    MVRDistanceFieldGenerator g;
    g.m_fSpread = 16.0f;
    EXPECT_EQ(g.distanceToUChar(1.0f), 135);
    EXPECT_EQ(g.distanceToUChar(16.0f), 255);
    EXPECT_EQ(g.distanceToUChar(100.0f), 255);
    EXPECT_EQ(g.distanceToUChar(-16.0f), 0);
    EXPECT_EQ(g.distanceToUChar(0.0f), 127);
    MVRFont zero("arial", 0, MVR_FONT_STYLE_REGULAR, MVR_FONT_ATLAS_DISTANCE_FIELD);
    auto& zeroField = *static_cast<MVRSignedDistanceFieldFreeTypeFont*>(zero.GetPlatformFont());
    EXPECT_EQ(zeroField.m_Generator.m_fSpread, 1.0f);
    EXPECT_EQ(zeroField.GetScale(), 0.0f);
    EXPECT_EQ(zero.GetTextWidth("O"), 0.0f);
}

// The generator's bytes against the brute-force search.
void ExpectSameField(const std::vector<unsigned char>& source, int iWidth, int iRows, int iPitch, int iOut,
                     int iFactor, float fSpread) {
    MVRDistanceFieldGenerator g;
    g.m_iSupersampling = iFactor;
    g.m_fSpread = fSpread;
    const int iStride = iOut + 3;
    std::vector<unsigned char> fast(static_cast<size_t>(iStride) * iOut, 0xAB), slow(fast);
    g.generateDistanceField(source.empty() ? nullptr : source.data(), iWidth, iRows, iPitch, fast.data(), iOut, iOut,
                            iStride);
    oracle::BruteForceDistanceField(source.data(), iWidth, iRows, iPitch, slow.data(), iOut, iOut, iStride, iFactor,
                                    fSpread);
    int iDifferent = 0;
    for (size_t i = 0; i < fast.size(); ++i)
        if (fast[i] != slow[i] && ++iDifferent <= 3)
            ADD_FAILURE() << "texel " << i % iStride << "," << i / iStride << ": " << int(fast[i]) << " for "
                          << int(slow[i]);
    EXPECT_EQ(iDifferent, 0);
    // The gap between rows stays untouched.
    for (int r = 0; r < iOut; ++r) EXPECT_EQ(fast[static_cast<size_t>(r) * iStride + iOut], 0xAB);
}

TEST_F(Fonts, TheGeneratorGivesTheBruteForceBytesOnEveryGlyph) {
    ReferenceFace reference(512);
    ASSERT_TRUE(reference.Ok());
    std::vector<std::vector<unsigned char>> bitmaps(256);
    std::vector<int> widths(256), rows(256);
    for (unsigned c = 0; c < 256; ++c) bitmaps[c] = reference.Bitmap(c, widths[c], rows[c]);
    for (float fSpread : {6.0f, 16.0f}) {
        for (unsigned c = 0; c < 256; ++c) {
            SCOPED_TRACE(testing::Message() << "spread " << fSpread << ", glyph " << c);
            ExpectSameField(bitmaps[c], widths[c], rows[c], widths[c], 64, 8, fSpread);
        }
    }
    for (float fSpread : {32.0f, 64.0f}) {
        for (unsigned c : {unsigned('O'), unsigned('g'), unsigned('%'), 0xE6u}) {
            SCOPED_TRACE(testing::Message() << "spread " << fSpread << ", glyph " << c);
            ExpectSameField(bitmaps[c], widths[c], rows[c], widths[c], 64, 8, fSpread);
        }
    }
}

TEST_F(Fonts, TheGeneratorGivesTheBruteForceBytesOnSyntheticBitmaps) {
    std::mt19937 random(7);
    const auto noise = [&](int w, int h, int iPercent) {
        std::vector<unsigned char> b(static_cast<size_t>(w) * h);
        for (unsigned char& v : b) v = static_cast<int>(random() % 100) < iPercent ? 200 : 40;
        return b;
    };
    const auto dot = [](int w, int h, int x, int y) {
        std::vector<unsigned char> b(static_cast<size_t>(w) * h, 0);
        b[static_cast<size_t>(y) * w + x] = 128;
        return b;
    };
    const struct {
        const char* what;
        std::vector<unsigned char> bitmap;
        int w, h, pitch, out, factor;
        float spread;
    } cases[] = {
        {"empty", {}, 0, 0, 0, 64, 8, 16.0f},
        {"full grid", std::vector<unsigned char>(512 * 512, 255), 512, 512, 512, 64, 8, 16.0f},
        {"one texel", dot(1, 1, 0, 0), 1, 1, 1, 64, 8, 16.0f},
        {"one texel at the grid's corner", dot(512, 512, 0, 0), 512, 512, 512, 64, 8, 16.0f},
        {"one texel at the far corner", dot(512, 512, 511, 511), 512, 512, 512, 64, 8, 6.0f},
        {"border column of a wider pitch", dot(70, 64, 63, 10), 64, 64, 70, 16, 4, 7.0f},
        {"larger than the grid", noise(517, 530, 50), 517, 530, 517, 64, 8, 6.0f},
        {"larger than the grid, odd", noise(71, 9, 50), 70, 9, 71, 8, 8, 20.0f},
        {"sparse noise", noise(60, 50, 3), 60, 50, 60, 16, 4, 12.0f},
        {"dense noise", noise(64, 64, 90), 64, 64, 64, 16, 4, 9.5f},
        {"half noise, fractional spread", noise(40, 40, 50), 40, 40, 40, 20, 3, 2.5f},
        {"spread below one", noise(32, 32, 50), 32, 32, 32, 32, 1, 0.5f},
        {"spread beyond the grid", noise(30, 20, 10), 30, 20, 30, 8, 4, 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSameField(c.bitmap, c.w, c.h, c.pitch, c.out, c.factor, c.spread);
    }

    // One texel inside at spread 16 stores 135, as one texel of distance.
    MVRDistanceFieldGenerator g;
    g.m_iSupersampling = 8;
    g.m_fSpread = 16.0f;
    std::vector<unsigned char> block(64 * 64);
    std::vector<unsigned char> square(512 * 512, 0);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) square[y * 512 + x] = (x >= 4 && y >= 4 && x < 508 && y < 508) ? 255 : 0;
    g.generateDistanceField(square.data(), 512, 512, 512, block.data(), 64, 64, 64);
    // Sample (4, 4) of texel (0, 0) is the first inside point: its nearest
    // outside point is one texel away.
    EXPECT_EQ(block[0], 135);
    EXPECT_EQ(block[32 * 64 + 32], 255);   // deep inside
    std::vector<bool> grid(16 * 16, false);
    grid[5 * 16 + 5] = true;
    std::unique_ptr<bool[]> flags(new bool[256]);
    for (int i = 0; i < 256; ++i) flags[i] = grid[i];
    EXPECT_EQ(g.findSignedDistance(5, 5, flags.get(), 16, 16), 1.0f);
    EXPECT_FLOAT_EQ(g.findSignedDistance(8, 9, flags.get(), 16, 16), -5.0f);
    EXPECT_EQ(g.findSignedDistance(15, 15, flags.get(), 16, 16), -14.142136f);
}

// --- pixels --------------------------------------------------------------------

class FontPixels : public Fonts, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { StartEngine(GetParam()); }

    // Draws inside one 2D frame on a cleared black target and reads it back.
    template <typename F>
    std::vector<uint8_t> Frame(F draw) {
        MVRGraphicsSubSystem& device = *MVRGraphicsSubSystem::ms_Singleton;
        glDisable(GL_DITHER);
        device.m_ClearColor = MVRColor4(0.0f, 0.0f, 0.0f, 1.0f);
        device.Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        device.SetBlendState(device.m_BlendStates[2], nullptr, -1);
        device.SetRasterizerState(device.m_RasterizerStates[2]);
        device.SetDepthStencilState(device.m_DepthStencilStates[6]);
        MVRFont::EnterScreenSpaceMode();
        draw();
        MVRFont::ExitScreenSpaceMode();
        glFinish();
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        device.SetBlendState(device.m_BlendStates[0], nullptr, -1);
        device.SetRasterizerState(device.m_RasterizerStates[0]);
        device.SetDepthStencilState(device.m_DepthStencilStates[0]);
        return pixels;
    }
    static int Red(const std::vector<uint8_t>& p, int x, int y) { return p[(y * kSize + x) * 4]; }
    static int Lit(const std::vector<uint8_t>& p, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Red(p, x, y) > 128;
        return n;
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, FontPixels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Instanced") : std::string("ES2");
                         });

TEST_P(FontPixels, PlainTextLightsItsGlyphsOnly) {
    MVRFont font("arial", 32);
    const MVRGlyphMetrics l = Page(font, 0).m_Metrics[static_cast<unsigned char>('l')];
    ASSERT_GT(l.m_iWidth, 1);
    ASSERT_GT(l.m_iHeight, 16);
    const std::vector<uint8_t> pixels = Frame([&] {
        font.Begin();
        font.RenderText("l", 0xFFFFFFFFu, 10.0f, 12.0f, MVRVector4::Zero);
        font.End();
    });
    // The stem: bearing x right of the quad's left edge, from the baseline a
    // quarter cell above the quad's bottom up to the glyph's height.
    const int x0 = 10 + l.m_iBearingX, y0 = 12 + 8;
    EXPECT_EQ(Lit(pixels, x0, y0 + 1, x0 + l.m_iWidth, y0 + l.m_iHeight - 1), (l.m_iWidth) * (l.m_iHeight - 2) - 0)
        << "the stem";
    EXPECT_EQ(Lit(pixels, 0, 0, kSize, kSize), Lit(pixels, x0 - 1, y0 - 1, x0 + l.m_iWidth + 1, y0 + l.m_iHeight + 1))
        << "nothing lit outside the stem";

    // Two labels "lЖ" in one bracket: both Ж drawn, each page once.
    const std::vector<uint8_t> two = Frame([&] {
        mvrtest::GLCallRecorder::Start();
        font.Begin();
        font.RenderText(L"l\u0416", 0xFFFFFFFFu, 2.0f, 0.0f, MVRVector4::Zero);
        font.RenderText(L"l\u0416", 0xFFFFFFFFu, 2.0f, 30.0f, MVRVector4::Zero);
        font.End();
        mvrtest::GLCallRecorder::Stop();
    });
    if (!GetParam()) {
        EXPECT_EQ(mvrtest::GLCallRecorder::Calls("glDrawElements"), 2) << "one draw per page";
    }
    const int xZhe = 2 + static_cast<int>(font.GetTextWidth("l"));
    EXPECT_GT(Lit(two, xZhe, 0, kSize, 30), 40) << "the first Ж";
    EXPECT_GT(Lit(two, xZhe, 30, kSize, kSize), 40) << "the second Ж";
    EXPECT_GT(Lit(two, 0, 0, xZhe, 30), 10) << "the first l";
}

// Texts without descenders drawn larger than their face (16 pixels): below
// the baseline and above the glyphs nothing is lit. Neither a blank nor a
// letter's quad takes in the border texels of the cells next to its own
// (the "0" under the blank's cell reaches the top of its cell, as does the
// box of the missing character under "o"; the "_" above "o" reaches its
// cell's bottom).
TEST_P(FontPixels, BlanksAndQuadEdgesOfATitleLightNothingAroundTheGlyphs) {
    const struct {
        const wchar_t* pText;
        float fPolygonSize;
        float fY;
    } cases[] = {{L"o  e", 40.0f, 10.3f}, {L"of the", 20.0f, 20.6f}};
    MVRFont font("arial", 16);
    ASSERT_EQ(FreeType(font).GetFaceSizeInPixels(), 16u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fPolygonSize);
        font.SetPolygonSize(c.fPolygonSize);
        const float fScale = c.fPolygonSize / 16.0f;
        const std::vector<uint8_t> pixels = Frame([&] {
            font.Begin();
            font.RenderText(c.pText, 0xFFFFFFFFu, 2.0f, c.fY, MVRVector4::Zero);
            font.End();
        });
        int iTallest = 0;
        for (const wchar_t* p = c.pText; *p; ++p)
            iTallest = std::max<int>(iTallest, Page(font, 0).m_Metrics[static_cast<unsigned>(*p)].m_iBearingY);
        // The baseline lies a quarter cell above the quads' bottom.
        const float fBaseline = c.fY + 4.0f * fScale;
        const int iGlyphTop = static_cast<int>(fBaseline + (iTallest + 1) * fScale) + 1;
        const int iQuadTop = static_cast<int>(c.fY + c.fPolygonSize) + 1;
        auto anyLight = [&](int y0, int y1) {
            int n = 0;
            for (int y = std::max(y0, 0); y < std::min(y1, kSize); ++y)
                for (int x = 0; x < kSize; ++x) n += Red(pixels, x, y) != 0;
            return n;
        };
        EXPECT_EQ(anyLight(static_cast<int>(c.fY) - 1, static_cast<int>(fBaseline) - 1), 0) << "below the baseline";
        EXPECT_EQ(anyLight(iGlyphTop, iQuadTop + 1), 0) << "above the glyphs";
        EXPECT_GT(Lit(pixels, 0, static_cast<int>(fBaseline), kSize, iGlyphTop), 30) << "the glyphs";
    }
}

// A budget of two pages: a text over three pages in one bracket frees the
// least recently used page (its queued glyph drawn first), and a page freed
// is made again; the frame and the widths are those of an unbounded font.
TEST_P(FontPixels, PagesFreedForTheBudgetDrawAndMeasureTheSame) {
    MVRFont bounded("arial", 32), unbounded("arial", 32);
    FreeType(bounded).m_uiPageBudgetBytes = 2 * 512 * 512;
    const wchar_t* const pText = L"A\u0416\u0101";
    auto draw = [&](MVRFont& font) {
        return Frame([&] {
            font.Begin();
            font.RenderText(pText, 0xFFFFFFFFu, 2.0f, 20.0f, MVRVector4::Zero);
            font.RenderText(L"\u0416", 0xFFFFFFFFu, 40.0f, 0.0f, MVRVector4::Zero);
            font.End();
        });
    };
    const std::vector<uint8_t> want = draw(unbounded);
    const std::vector<uint8_t> got = draw(bounded);
    EXPECT_GT(Lit(want, 0, 0, kSize, kSize), 100);
    EXPECT_EQ(got, want);
    // Each wide text starts on page 0: the last two pages used are 0 and 0x0400.
    EXPECT_EQ(FreeType(bounded).m_Pages.size(), 2u);
    EXPECT_EQ(FreeType(bounded).m_Pages.count(0x0100), 0u);
    EXPECT_EQ(FreeType(bounded).GetPageBytes(), 2u * 512 * 512);
    // Measuring over all three pages again, page 0x0100 made again.
    EXPECT_EQ(bounded.GetTextWidth(pText), unbounded.GetTextWidth(pText));
    EXPECT_EQ(FreeType(bounded).m_Pages.count(0x0100), 1u);
    EXPECT_EQ(bounded.GetCharacterWidth(L'\u0101'), unbounded.GetCharacterWidth(L'\u0101'));
    // And drawn again, twice, the same.
    EXPECT_EQ(draw(bounded), want);
    EXPECT_EQ(draw(bounded), want);
}

TEST_P(FontPixels, DistanceFieldRingOfO) {
    MVRFont font("arial", 48, MVR_FONT_STYLE_REGULAR, MVR_FONT_ATLAS_DISTANCE_FIELD);
    for (bool bBillboard : {false, true}) {
        SCOPED_TRACE(bBillboard ? "billboard" : "flat");
        const std::vector<uint8_t> pixels = Frame([&] {
            if (bBillboard)   // -side is +x and up is +y: laid out as flat text
                font.BeginBillboard(MVRVector3(-1.0f, 0.0f, 0.0f), MVRVector3(0.0f, 1.0f, 0.0f));
            else
                font.Begin();
            font.RenderText("O", 0xFFFFFFFFu, 8.0f, 8.0f, MVRVector4::Zero);
            font.End();
        });
        // The glyph is centred in its 48-pixel quad: dark at the centre, lit
        // on the ring left and right of it, dark outside.
        const int cx = 8 + 24, cy = 8 + 24;
        EXPECT_EQ(Lit(pixels, cx - 3, cy - 3, cx + 3, cy + 3), 0) << "the centre";
        EXPECT_GT(Lit(pixels, 8, cy - 1, cx - 4, cy + 1), 2) << "the ring's left";
        EXPECT_GT(Lit(pixels, cx + 4, cy - 1, 8 + 48, cy + 1), 2) << "the ring's right";
        EXPECT_GT(Lit(pixels, cx - 1, cy + 4, cx + 1, 8 + 48), 2) << "the ring's top";
        EXPECT_EQ(Lit(pixels, 0, 0, 8, kSize) + Lit(pixels, 0, 0, kSize, 8), 0) << "outside the quad";
        EXPECT_EQ(Lit(pixels, 8, 8, 12, 12), 0) << "the quad's corner";
    }
}

}  // namespace
