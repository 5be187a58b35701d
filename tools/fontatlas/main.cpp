// mvr_fontatlas: rasterises a TrueType face into the engine's default bitmap
// font, an atlas image and its width table.
//
//   mvr_fontatlas <font.ttf> <atlas.pvr> <metrics.dat>
//
// The atlas is a PVR version 3 texture, one 8-bit alpha channel, 512 x 512
// texels, one mip level, no metadata. It holds 16 x 16 cells of 32 x 32
// texels: character code c is drawn into cell c - 32 (codes 32 to 287), at
// column (c - 32) mod 16 and row (c - 32) div 16 counted from the top of the
// image (rows are stored top row first). Each glyph is rendered by FreeType
// at 32 pixels, its baseline 8 texels above the bottom of its cell and its
// origin at the cell's left edge, clipped to the cell.
//
// The width table holds 512 bytes: byte 2i is FreeType's advance of the
// glyph in cell i in whole pixels (rounded, at most 255), byte 2i + 1 is 0.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

const int kCell = 32;
const int kCells = 16;
const int kSize = kCell * kCells;
const int kBaseline = 8;      // texels above the cell bottom
const int kFirstCode = 32;

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool WriteFile(const char* pPath, const std::vector<uint8_t>& bytes) {
    std::ofstream out(pPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mvr_fontatlas <font.ttf> <atlas.pvr> <metrics.dat>\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kCell) != 0) {
        std::fprintf(stderr, "mvr_fontatlas: cannot open %s at %d pixels\n", argv[1], kCell);
        return 1;
    }

    std::vector<uint8_t> atlas(static_cast<size_t>(kSize) * kSize, 0);
    std::vector<uint8_t> metrics(512, 0);
    for (int cell = 0; cell < kCells * kCells; ++cell) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(kFirstCode + cell), FT_LOAD_RENDER) != 0) {
            std::fprintf(stderr, "mvr_fontatlas: cannot render character %d\n", kFirstCode + cell);
            return 1;
        }
        const FT_GlyphSlot slot = face->glyph;
        const long advance = (slot->advance.x + 32) >> 6;
        metrics[2 * static_cast<size_t>(cell)] = static_cast<uint8_t>(advance < 0 ? 0 : advance > 255 ? 255 : advance);

        const FT_Bitmap& bitmap = slot->bitmap;
        const int cellLeft = (cell % kCells) * kCell;
        const int cellTop = (cell / kCells) * kCell;
        // Cell-relative place of the bitmap's top-left texel.
        const int left = slot->bitmap_left;
        const int top = (kCell - kBaseline) - slot->bitmap_top;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            const int y = top + static_cast<int>(r);
            if (y < 0 || y >= kCell) continue;
            const uint8_t* pRow = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
            for (unsigned c = 0; c < bitmap.width; ++c) {
                const int x = left + static_cast<int>(c);
                if (x < 0 || x >= kCell) continue;
                atlas[static_cast<size_t>(cellTop + y) * kSize + static_cast<size_t>(cellLeft + x)] = pRow[c];
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::vector<uint8_t> pvr;
    PutWord(pvr, 0x03525650);  // version 3
    PutWord(pvr, 0);           // flags
    PutWord(pvr, 'a');         // pixel format: channel names "a"...
    PutWord(pvr, 8);           // ... with 8 bits
    PutWord(pvr, 0);           // colour space: linear
    PutWord(pvr, 0);           // channel type: unsigned byte, normalised
    PutWord(pvr, kSize);       // height
    PutWord(pvr, kSize);       // width
    PutWord(pvr, 1);           // depth
    PutWord(pvr, 1);           // surfaces
    PutWord(pvr, 1);           // faces
    PutWord(pvr, 1);           // mip levels
    PutWord(pvr, 0);           // metadata bytes
    pvr.insert(pvr.end(), atlas.begin(), atlas.end());

    if (!WriteFile(argv[2], pvr) || !WriteFile(argv[3], metrics)) {
        std::fprintf(stderr, "mvr_fontatlas: cannot write %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    return 0;
}
