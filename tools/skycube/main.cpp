// Writes the default sky cube map as an uncompressed DDS file: six faces in
// the order +X, -X, +Y, -Y, +Z, -Z, each kFaceSize x kFaceSize texels of the
// bytes red, green, blue, alpha, one level. A texel's colour depends only on
// the height of its direction above the horizon, so the faces meet without
// seams. Usage: mvr_skycube <output.dds>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const int kFaceSize = 64;

struct Color {
    float r, g, b;
};

Color Mix(const Color& a, const Color& b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The sky at elevation e (-1 straight down .. 1 straight up).
Color SkyColor(float e) {
    const Color zenith{0.22f, 0.42f, 0.78f}, horizon{0.80f, 0.86f, 0.92f};
    const Color ground{0.55f, 0.50f, 0.44f}, nadir{0.28f, 0.25f, 0.21f};
    if (e >= 0.0f) return Mix(horizon, zenith, std::pow(e, 0.6f));
    return Mix(ground, nadir, std::pow(-e, 0.5f));
}

// The direction of face f at the face coordinates sc, tc (-1..1), as OpenGL
// ES samples cube maps (t grows with the rows of the face).
void Direction(int f, float sc, float tc, float& x, float& y, float& z) {
    switch (f) {
        case 0: x = 1; y = -tc; z = -sc; break;
        case 1: x = -1; y = -tc; z = sc; break;
        case 2: x = sc; y = 1; z = tc; break;
        case 3: x = sc; y = -1; z = -tc; break;
        case 4: x = sc; y = -tc; z = 1; break;
        default: x = -sc; y = -tc; z = -1; break;
    }
}

void PutWord(std::vector<uint8_t>& out, size_t uiOffset, uint32_t uiValue) {
    for (int i = 0; i < 4; ++i) out[uiOffset + i] = static_cast<uint8_t>(uiValue >> (8 * i));
}

uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mvr_skycube <output.dds>\n");
        return 2;
    }
    const uint32_t n = kFaceSize;
    std::vector<uint8_t> file(128, 0);
    PutWord(file, 0, 0x20534444u);                 // "DDS "
    PutWord(file, 4, 124);                         // header size
    PutWord(file, 8, 0x1u | 0x2u | 0x4u | 0x8u | 0x1000u | 0x20000u);   // caps, height, width, pitch, format, mips
    PutWord(file, 12, n);                          // height
    PutWord(file, 16, n);                          // width
    PutWord(file, 20, n * 4);                      // pitch
    PutWord(file, 28, 1);                          // one level
    PutWord(file, 76, 32);                         // pixel format size
    PutWord(file, 80, 0x1u | 0x40u);               // RGB with alpha
    PutWord(file, 84, 0);                          // no FourCC
    PutWord(file, 88, 32);                         // bits per pixel
    PutWord(file, 92, 0x000000FFu);                // red in byte 0
    PutWord(file, 96, 0x0000FF00u);
    PutWord(file, 100, 0x00FF0000u);
    PutWord(file, 104, 0xFF000000u);
    PutWord(file, 108, 0x8u | 0x1000u);            // complex texture
    PutWord(file, 112, 0x200u | 0xFC00u);          // cube map with all six faces

    for (int f = 0; f < 6; ++f) {
        for (uint32_t j = 0; j < n; ++j) {
            for (uint32_t i = 0; i < n; ++i) {
                const float sc = 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n) - 1.0f;
                const float tc = 2.0f * (static_cast<float>(j) + 0.5f) / static_cast<float>(n) - 1.0f;
                float x, y, z;
                Direction(f, sc, tc, x, y, z);
                const Color c = SkyColor(y / std::sqrt(x * x + y * y + z * z));
                file.push_back(Byte(c.r));
                file.push_back(Byte(c.g));
                file.push_back(Byte(c.b));
                file.push_back(255);
            }
        }
    }

    std::FILE* pFile = std::fopen(argv[1], "wb");
    if (!pFile) {
        std::fprintf(stderr, "mvr_skycube: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool bOk = std::fwrite(file.data(), 1, file.size(), pFile) == file.size();
    if (std::fclose(pFile) != 0 || !bOk) {
        std::fprintf(stderr, "mvr_skycube: writing %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
