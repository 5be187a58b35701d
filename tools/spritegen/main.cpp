// mvr_spritegen: draws the chart's template sprites and writes them as DDS
// files (32-bit, one level), for the chart package.
//
//   mvr_spritegen <output folder>
//
// writes CircleSprite.dds, SquareSprite.dds and TriangleSprite.dds: 64 x 64
// texels, white, the shape in alpha (255 inside, 0 outside; a texel is inside
// when its centre is). Rows are stored bottom row first, the way the GL reads
// them (v grows upwards on screen), so the triangle's apex points up.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;

void PutWord(std::vector<uint8_t>& out, size_t uiOffset, uint32_t uiValue) {
    for (int i = 0; i < 4; ++i) out[uiOffset + static_cast<size_t>(i)] = static_cast<uint8_t>(uiValue >> (8 * i));
}

// inside(x, y): x and y from -1 to 1 at the texel centre, y up.
bool WriteSprite(const std::string& strPath, const std::function<bool(double, double)>& inside) {
    std::vector<uint8_t> data(128 + static_cast<size_t>(kSize) * kSize * 4, 0);
    PutWord(data, 0, 0x20534444);               // "DDS "
    PutWord(data, 4, 124);                      // header size
    PutWord(data, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x8);  // caps, height, width, pixel format, pitch
    PutWord(data, 12, kSize);                   // height
    PutWord(data, 16, kSize);                   // width
    PutWord(data, 20, kSize * 4);               // pitch
    PutWord(data, 28, 1);                       // mip levels
    PutWord(data, 76, 32);                      // pixel format size
    PutWord(data, 80, 0x40 | 0x1);              // RGB with alpha
    PutWord(data, 84, 0);                       // no FourCC
    PutWord(data, 88, 32);                      // bits per texel
    PutWord(data, 92, 0x00FF0000);              // red
    PutWord(data, 96, 0x0000FF00);              // green
    PutWord(data, 100, 0x000000FF);             // blue
    PutWord(data, 104, 0xFF000000);             // alpha
    PutWord(data, 108, 0x1000);                 // texture
    for (int iRow = 0; iRow < kSize; ++iRow) {
        for (int iColumn = 0; iColumn < kSize; ++iColumn) {
            const double x = (iColumn + 0.5) / kSize * 2.0 - 1.0;
            const double y = (iRow + 0.5) / kSize * 2.0 - 1.0;
            uint8_t* pTexel = &data[128 + (static_cast<size_t>(iRow) * kSize + iColumn) * 4];
            pTexel[0] = pTexel[1] = pTexel[2] = 255;
            pTexel[3] = inside(x, y) ? 255 : 0;
        }
    }
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile) return false;
    const bool bOk = std::fwrite(data.data(), 1, data.size(), pFile) == data.size();
    return std::fclose(pFile) == 0 && bOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mvr_spritegen <output folder>\n");
        return 2;
    }
    const std::string strFolder = argv[1];
    const bool bOk =
        WriteSprite(strFolder + "/CircleSprite.dds", [](double x, double y) { return x * x + y * y <= 1.0; }) &&
        WriteSprite(strFolder + "/SquareSprite.dds", [](double, double) { return true; }) &&
        // Apex (0, 1), base from (-1, -1) to (1, -1).
        WriteSprite(strFolder + "/TriangleSprite.dds",
                    [](double x, double y) { return std::fabs(x) <= (1.0 - y) * 0.5; });
    if (!bOk) {
        std::fprintf(stderr, "mvr_spritegen: cannot write into %s\n", strFolder.c_str());
        return 1;
    }
    return 0;
}
