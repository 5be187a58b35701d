// The default bitmap font the build rasterises (tools/fontatlas): the atlas
// and the width table in the engine package, checked against FreeType
// rendering DejaVu Sans at 32 pixels.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MVRFileSystem.h"
#include "support/LogCapture.h"
#include "support/Packages.h"

namespace {

// Reads the atlas and the width table out of the mounted packages and compares them with glyphs
// FreeType renders on the spot. The fixture loads both files and opens the face at 32 pixels for
// the tests to share. One test checks header words and sizes; the other walks the 256 cells,
// asserting the sizes again first because it indexes straight into the bytes.
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> PackageFile(const char* pName) {
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pName, "rb");
    EXPECT_NE(pStream, nullptr) << pName;
    if (!pStream) return {};
    std::vector<uint8_t> bytes(pStream->GetSize());
    pStream->Read(bytes.data(), 1, static_cast<unsigned>(bytes.size()));
    fclose(pStream);
    return bytes;
}

// Little-endian; the top byte is cast before its shift because 128 or more shifted by 24 does not
// fit an int.
uint32_t Word(const std::vector<uint8_t>& b, size_t uiOffset) {
    return b[uiOffset] | b[uiOffset + 1] << 8 | b[uiOffset + 2] << 16 | static_cast<uint32_t>(b[uiOffset + 3]) << 24;
}

class DefaultFont : public ::testing::Test {
protected:
    void SetUp() override {
        MVRFileSystem::InitFileSystem();
        ASSERT_TRUE(mvrtest::MountBuiltPackages());
        m_Atlas = PackageFile("BitmapFonts/Segoe.pvr");
        m_Metrics = PackageFile("BitmapFonts/SegoeMetrics.dat");
        ASSERT_EQ(FT_Init_FreeType(&m_Library), 0);
        ASSERT_EQ(FT_New_Face(m_Library, kFace, 0, &m_Face), 0) << kFace;
        ASSERT_EQ(FT_Set_Pixel_Sizes(m_Face, 0, 32), 0);
    }
    void TearDown() override {
        // Both handles start null, so a SetUp stopped by a failed assertion is still undone; the
        // face must go before the library that owns it.
        if (m_Face) FT_Done_Face(m_Face);
        if (m_Library) FT_Done_FreeType(m_Library);
        MVRFileSystem::ShutdownFileSystem();
    }
    std::vector<uint8_t> m_Atlas, m_Metrics;
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

TEST_F(DefaultFont, AtlasIsAnA8PVRWithOneMipOf512Texels) {
    ASSERT_EQ(m_Atlas.size(), 52u + 512u * 512u);
    const uint32_t aExpected[13] = {0x03525650u, 0, 'a', 8, 0, 0, 512, 512, 1, 1, 1, 1, 0};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(Word(m_Atlas, 4 * static_cast<size_t>(i)), aExpected[i]) << "word " << i;
    ASSERT_EQ(m_Metrics.size(), 512u);
}

TEST_F(DefaultFont, EveryCellHoldsFreeTypesGlyphOnTheBaselineAndItsAdvance) {
    ASSERT_EQ(m_Atlas.size(), 52u + 512u * 512u);
    ASSERT_EQ(m_Metrics.size(), 512u);
    const uint8_t* pTexels = m_Atlas.data() + 52;
    int iBadCells = 0;
    for (int cell = 0; cell < 256; ++cell) {
        ASSERT_EQ(FT_Load_Char(m_Face, static_cast<FT_ULong>(32 + cell), FT_LOAD_RENDER), 0);
        const FT_GlyphSlot slot = m_Face->glyph;
        // The cell as it should be: the bitmap with its origin at the cell's
        // left edge and the baseline 8 texels above the bottom, clipped.
        std::vector<uint8_t> expected(32 * 32, 0);
        for (int r = 0; r < static_cast<int>(slot->bitmap.rows); ++r)
            for (int c = 0; c < static_cast<int>(slot->bitmap.width); ++c) {
                // bitmap_top is the height of the first row above the baseline: at 23, row 0 lands
                // on y = 24 - 23 = 1. Texels outside the cell are dropped, not spilled into a
                // neighbour.
                const int y = 24 - slot->bitmap_top + r, x = slot->bitmap_left + c;
                if (x >= 0 && x < 32 && y >= 0 && y < 32)
                    expected[y * 32 + x] = slot->bitmap.buffer[r * slot->bitmap.pitch + c];
            }
        bool bSame = true;
        // Sixteen cells to a row: 'A' is cell 33, so its texels start at row 33 / 16 * 32 = 64,
        // column 33 % 16 * 32 = 32.
        for (int y = 0; y < 32 && bSame; ++y)
            for (int x = 0; x < 32 && bSame; ++x)
                bSame = pTexels[(cell / 16 * 32 + y) * 512 + cell % 16 * 32 + x] == expected[y * 32 + x];
        if (!bSame && ++iBadCells < 5) ADD_FAILURE() << "cell " << cell << " differs from FreeType's glyph";
        // Advances come in 64ths of a pixel and are rounded to nearest: 680 gives 712 >> 6 = 11.
        // The table holds one byte, so wider ones saturate at 255.
        const long advance = (slot->advance.x + 32) >> 6;
        EXPECT_EQ(m_Metrics[2 * static_cast<size_t>(cell)], advance > 255 ? 255 : advance) << "cell " << cell;
        EXPECT_EQ(m_Metrics[2 * static_cast<size_t>(cell) + 1], 0) << "cell " << cell;
    }
    EXPECT_EQ(iBadCells, 0);
    // A few known facts of the face: a blank space, an inked "A" of some width.
    EXPECT_GT(m_Metrics[2 * ('A' - 32)], 15);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pTexels[y * 512 + x], 0) << "space cell";
}

}  // namespace
