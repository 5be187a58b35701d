// mvr_watermarkgen: draws the rendering pipeline's overlay mark and writes it
// as a DDS file (32-bit, one level), for the chart package.
//
//   mvr_watermarkgen <output file>
//
// The mark is 64 x 32 texels: a frame 4 texels wide in blue (0x20, 0x60,
// 0xC0), a red block in the top-left quarter of the inside, and the rest of
// the inside transparent (alpha 0), so that what lies under the mark shows
// through. Rows are stored top row first, as DDS files keep them; the
// pipeline's quad puts texture row 0 at the top edge.

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr int kFrame = 4;

void PutWord(std::vector<uint8_t>& out, size_t uiOffset, uint32_t uiValue) {
    for (int i = 0; i < 4; ++i) out[uiOffset + static_cast<size_t>(i)] = static_cast<uint8_t>(uiValue >> (8 * i));
}

// The texel at column x, row y (row 0 at the top), as R, G, B, A.
void Texel(int x, int y, uint8_t* pOut) {
    const bool bFrame = x < kFrame || y < kFrame || x >= kWidth - kFrame || y >= kHeight - kFrame;
    const bool bBlock = !bFrame && x < kWidth / 2 && y < kHeight / 2;
    const uint8_t blue[4] = {0x20, 0x60, 0xC0, 0xFF};
    const uint8_t red[4] = {0xFF, 0x00, 0x00, 0xFF};
    const uint8_t clear[4] = {0x00, 0x00, 0x00, 0x00};
    const uint8_t* pColour = bFrame ? blue : bBlock ? red : clear;
    for (int i = 0; i < 4; ++i) pOut[i] = pColour[i];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mvr_watermarkgen <output file>\n");
        return 2;
    }
    std::vector<uint8_t> data(128 + static_cast<size_t>(kWidth) * kHeight * 4, 0);
    PutWord(data, 0, 0x20534444);                       // "DDS "
    PutWord(data, 4, 124);                              // header size
    PutWord(data, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x8);   // caps, height, width, pixel format, pitch
    PutWord(data, 12, kHeight);
    PutWord(data, 16, kWidth);
    PutWord(data, 20, kWidth * 4);                      // pitch
    PutWord(data, 28, 1);                               // mip levels
    PutWord(data, 76, 32);                              // pixel format size
    PutWord(data, 80, 0x40 | 0x1);                      // RGB with alpha
    PutWord(data, 88, 32);                              // bits per texel
    PutWord(data, 92, 0x00FF0000);                      // red
    PutWord(data, 96, 0x0000FF00);                      // green
    PutWord(data, 100, 0x000000FF);                     // blue
    PutWord(data, 104, 0xFF000000);                     // alpha
    PutWord(data, 108, 0x1000);                         // texture
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t rgba[4];
            Texel(x, y, rgba);
            // Bytes R, G, B, A: how the engine's loader reads 32-bit texels
            // under these masks (the chart sprites are stored the same way).
            uint8_t* p = &data[128 + (static_cast<size_t>(y) * kWidth + x) * 4];
            for (int i = 0; i < 4; ++i) p[i] = rgba[i];
        }
    }
    FILE* pFile = std::fopen(argv[1], "wb");
    bool bOk = pFile != nullptr;
    if (pFile) {
        bOk = std::fwrite(data.data(), 1, data.size(), pFile) == data.size();
        bOk = std::fclose(pFile) == 0 && bOk;
    }
    if (!bOk) {
        std::fprintf(stderr, "mvr_watermarkgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
