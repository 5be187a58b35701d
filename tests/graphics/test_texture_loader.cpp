// The texture loader: DDS (files written by ImageMagick) and PVR version 3
// (headers built here) parsed into texture descriptions and mip levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "graphics/MVRTextureLoader.h"

namespace {

// Records what a backend receives, with a copy of every level's bytes.
class RecordingLoader : public MVRTextureLoader {
public:
    // Keeps both the pointer the loader passed and a copy of what it pointed at: the pointer lets
    // a test check the offset inside its own buffer, the copy lets it compare or decode the
    // content later.
    struct Level {
        int iFace, iLevel, iSize, iPitch;
        const unsigned char* pPixels;
        std::vector<unsigned char> bytes;
    };

    // Stores the description as the backend gets it, so a test can check what ProcessArrayTexture
    // announces and, from an empty list, that a refused file starts no texture.
    void BeginTexture(const MVRTextureInfo& info) override {
        m_Begun.push_back(info);
    }
    // Copying iSize bytes reads the level's complete range. When the input sits in an ExactBuffer,
    // a size or offset that runs past the data is therefore caught by the address sanitizer here,
    // even if the test never looks at the bytes.
    void ProcessMipPixels(int iFace, int iLevel, int iSize, int iPitch, unsigned char* pPixels) override {
        m_Levels.push_back({iFace, iLevel, iSize, iPitch, pPixels,
                            std::vector<unsigned char>(pPixels, pPixels + iSize)});
    }
    void EndTexture() override { ++m_iEnded; }
    // Nothing is uploaded in these tests, so there is no platform object to hand back.
    MVRPlatformTexture* GetPlatformTexture() override { return nullptr; }

    // These lists and the counter grow with every call and are never reset by the class. A test
    // that runs a second texture through the same loader has to clear the lists itself before it
    // counts entries.
    std::vector<MVRTextureInfo> m_Begun;
    std::vector<Level> m_Levels;
    int m_iEnded = 0;
};

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns one. An absent file is reported by name and gives an empty vector, and the caller's
// own assertion on Initialize then stops the test.
std::vector<unsigned char> ReadFixture(const char* pName) {
    std::ifstream file(std::string(MVR_TEST_DATA_DIR) + "/textures/" + pName, std::ios::binary);
    EXPECT_TRUE(file.good()) << pName;
    std::stringstream text;
    text << file.rdbuf();
    const std::string s = text.str();
    return std::vector<unsigned char>(s.begin(), s.end());
}

// Plain ints hold the channels so that the weighted sums of the decoders, such as 2 * 255 + 255,
// and the differences in the comparisons do not wrap at 8 bits.
struct RGBA {
    int r, g, b, a;
};

// Reference decoders for the block formats, to check that each level the
// loader hands out really is the image ImageMagick wrote.
RGBA Expand565(uint16_t c) {
    // Widens to 8 bits by repeating the top bits in the low ones, so both ends of the range are
    // reached: 31 becomes 248 | 7 = 255 and 0 stays 0. A plain shift would stop at 248, and the
    // zero-tolerance comparison of the DXT1 test would fail.
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255};
}

// Decodes one 8-byte colour block into 16 texels (row-major).
void DecodeColourBlock(const unsigned char* p, bool bFourColours, RGBA out[16]) {
    const uint16_t c0 = static_cast<uint16_t>(p[0] | (p[1] << 8));
    const uint16_t c1 = static_cast<uint16_t>(p[2] | (p[3] << 8));
    RGBA pal[4] = {Expand565(c0), Expand565(c1), {}, {}};
    // In DXT1 the order of the two end colours selects the mode: c0 > c1 gives two blends at
    // thirds, otherwise one midpoint and a transparent black. The colour half of a DXT5 block has
    // four colours whatever the order, which is why the caller can force this branch. With red and
    // blue as ends, pal[2] is (170, 0, 85).
    if (c0 > c1 || bFourColours) {
        pal[2] = {(2 * pal[0].r + pal[1].r) / 3, (2 * pal[0].g + pal[1].g) / 3, (2 * pal[0].b + pal[1].b) / 3, 255};
        pal[3] = {(pal[0].r + 2 * pal[1].r) / 3, (pal[0].g + 2 * pal[1].g) / 3, (pal[0].b + 2 * pal[1].b) / 3, 255};
    } else {
        pal[2] = {(pal[0].r + pal[1].r) / 2, (pal[0].g + pal[1].g) / 2, (pal[0].b + pal[1].b) / 2, 255};
        pal[3] = {0, 0, 0, 0};
    }
    // Two bits per texel, with texel 0 in the lowest pair. The last byte is cast before its shift
    // because a value of 128 or more moved up by 24 would reach the sign bit of an int.
    const uint32_t bits = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24);
    for (int i = 0; i < 16; ++i) {
        out[i] = pal[(bits >> (2 * i)) & 3];
    }
}

// Texel (x, y) of a DXT1 or DXT5 level of the given width.
RGBA DecodeTexel(const std::vector<unsigned char>& level, int iWidth, bool bDXT5, int x, int y) {
    const int iBlockBytes = bDXT5 ? 16 : 8;
    // Rounds up, since a level narrower than 4 texels still occupies a full block. For a DXT1
    // level 8 wide there are 2 blocks per row, so texel (5, 6) lies in block 1 * 2 + 1 = 3, at
    // byte 24, and is entry 2 * 4 + 1 = 9 of that block.
    const int iBlocksPerRow = (iWidth + 3) / 4;
    const unsigned char* pBlock = level.data() + ((y / 4) * iBlocksPerRow + (x / 4)) * iBlockBytes;
    RGBA texels[16];
    // A DXT5 block holds 8 bytes of alpha followed by 8 bytes of colour, so the colour decoder
    // starts at the second half.
    DecodeColourBlock(pBlock + (bDXT5 ? 8 : 0), bDXT5, texels);
    RGBA t = texels[(y % 4) * 4 + (x % 4)];
    if (bDXT5) {
        const int a0 = pBlock[0], a1 = pBlock[1];
        uint64_t bits = 0;
        // Gathers the six index bytes into one 48-bit number, last byte first, so that byte 2 of
        // the block ends up lowest. The 3-bit indices can then be shifted out directly although
        // some of them straddle two bytes.
        for (int i = 5; i >= 0; --i) {
            bits = (bits << 8) | pBlock[2 + i];
        }
        const int idx = static_cast<int>((bits >> (3 * ((y % 4) * 4 + (x % 4)))) & 7);
        int a = 0;
        if (idx == 0) {
            a = a0;
        } else if (idx == 1) {
            a = a1;
        } else if (a0 > a1) {
            // With a0 > a1, indices 2 to 7 are six steps between the ends: for 255 and 128, index
            // 2 gives (6 * 255 + 128) / 7 = 236.
            a = ((8 - idx) * a0 + (idx - 1) * a1) / 7;
        } else if (idx < 6) {
            // In the other order there are four steps, and indices 6 and 7 are left for the fixed
            // values 0 and 255. For 128 and 255, index 2 gives (4 * 128 + 255) / 5 = 153.
            a = ((6 - idx) * a0 + (idx - 1) * a1) / 5;
        } else {
            a = idx == 6 ? 0 : 255;
        }
        t.a = a;
    }
    return t;
}

// Compares the channels separately and without stopping, so one failing texel reports each channel
// that is off, together with its position.
void ExpectColour(const RGBA& got, const RGBA& want, int iTolerance, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, iTolerance) << where;
    EXPECT_NEAR(got.g, want.g, iTolerance) << where;
    EXPECT_NEAR(got.b, want.b, iTolerance) << where;
    EXPECT_NEAR(got.a, want.a, iTolerance) << where;
}

const RGBA kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
           kWhite = {255, 255, 255, 255};

// The quadrant colour of texel (x, y) of a square image of the given size.
RGBA Quadrant(int x, int y, int iSize) {
    // Needs a size of at least 2. At size 1 the half is 0, no texel counts as left or top, and the
    // answer would be white, so the 1 x 1 level has to be compared with a mean colour instead.
    const bool bLeft = x < iSize / 2, bTop = y < iSize / 2;
    return bTop ? (bLeft ? kRed : kGreen) : (bLeft ? kBlue : kWhite);
}

// Little-endian byte builder for hand-made containers.
struct Bytes {
    std::vector<unsigned char> v;
    // Appends the low byte first, whatever the byte order of the host, and returns the builder so
    // that a header can be written as one chain.
    Bytes& Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            v.push_back(static_cast<unsigned char>(w >> (8 * i)));
        }
        return *this;
    }
    Bytes& Fill(size_t n, unsigned char c) {
        v.insert(v.end(), n, c);
        return *this;
    }
    // Overwrites four bytes that must already exist; it does not grow the vector. DDS() therefore
    // fills its whole header with zeros before it sets single fields.
    void SetWord(size_t uiOffset, uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            v[uiOffset + i] = static_cast<unsigned char>(w >> (8 * i));
        }
    }
};

// Puts the first character in the lowest byte, so that Word and SetWord write the letters to the
// file in reading order. "DXT1" becomes 0x31545844.
uint32_t FourCC(const char* p) {
    return static_cast<uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A DDS header (128 bytes with the magic) followed by pixel bytes.
Bytes DDS(uint32_t w, uint32_t h, uint32_t mips, uint32_t fourCC, uint32_t bits = 0, uint32_t red = 0,
          uint32_t alpha = 0) {
    Bytes b;
    // The first word spells "DDS " in file order; with the 124 zero bytes it makes the 128-byte
    // header. Fields that are not set below, among them the flags and the green and blue masks,
    // stay 0, so the tests built on this header describe their format by code, bit count, red mask
    // and alpha mask alone.
    b.Word(0x20534444).Fill(124, 0);
    b.SetWord(4, 124);
    // Height comes before width in the file, the reverse of this function's parameters. The PVR
    // header has the same order.
    b.SetWord(12, h);
    b.SetWord(16, w);
    b.SetWord(28, mips);
    b.SetWord(84, fourCC);
    b.SetWord(88, bits);
    b.SetWord(92, red);
    b.SetWord(104, alpha);
    return b;
}

// A PVR version 3 header (52 bytes), then the metadata bytes.
Bytes PVR(uint32_t w, uint32_t h, uint32_t mips, uint32_t formatLow, uint32_t formatHigh, uint32_t metadata) {
    Bytes b;
    // Six words here and seven on the next line make the 13 words, or 52 bytes, of the header. The
    // last one, at offset 48, is the metadata size, which a rejection test patches by that offset.
    b.Word(0x03525650).Word(0).Word(formatLow).Word(formatHigh).Word(0).Word(0);
    b.Word(h).Word(w).Word(1).Word(1).Word(1).Word(mips).Word(metadata);
    // The metadata is filled with a non-zero byte, so a loader that took it for pixels would show
    // up in a comparison of level bytes.
    b.Fill(metadata, 0xEE);
    return b;
}

// Copies the bytes into an allocation of exactly their size, so that any
// read past the end is seen by the address sanitizer.
struct ExactBuffer {
    // Owns the copy, and size keeps the true length even for empty input, where one byte is
    // allocated so that p still points at something. Loaders record pointers into this memory, so
    // it has to outlive their ProcessTexture call.
    explicit ExactBuffer(const std::vector<unsigned char>& bytes)
        : p(new unsigned char[bytes.empty() ? 1 : bytes.size()]), size(static_cast<int>(bytes.size())) {
        if (!bytes.empty()) {
            std::memcpy(p.get(), bytes.data(), bytes.size());
        }
    }
    std::unique_ptr<unsigned char[]> p;
    int size;
};

TEST(TextureLoaderDDS, DXT1WithMipsFromImageMagick) {
    std::vector<unsigned char> file = ReadFixture("quad_dxt1_mips.dds");
    RecordingLoader loader;
    ASSERT_TRUE(loader.Initialize(file.data(), static_cast<int>(file.size())));
    const MVRTextureInfo& info = loader.GetInfo();
    EXPECT_EQ(info.m_iWidth, 8);
    EXPECT_EQ(info.m_iHeight, 8);
    EXPECT_EQ(info.m_iDepth, 0);
    EXPECT_EQ(info.m_iMipCount, 4);
    EXPECT_EQ(info.m_iFaceCount, 1);
    EXPECT_EQ(info.m_Dimension, MVR_TEXTURE_DIMENSION_2D);
    EXPECT_EQ(info.m_Format, MVR_TEXTURE_FORMAT_DXT1);
    EXPECT_EQ(info.m_bFlag, 0);
    // The sum of the four levels below: 32 + 8 + 8 + 8.
    EXPECT_EQ(loader.GetFaceSize(), 56);

    loader.ProcessTexture();
    ASSERT_EQ(loader.m_Begun.size(), 1u);
    EXPECT_EQ(loader.m_iEnded, 1);
    ASSERT_EQ(loader.m_Levels.size(), 4u);
    // Levels of 8, 4, 2 and 1 texels take 4, 1, 1 and 1 blocks of 8 bytes. The pitch is one row of
    // blocks, 2 * 8 = 16 at the top and a single block below, and the offsets add the sizes up
    // from the end of the 128-byte header.
    const int kSizes[] = {32, 8, 8, 8}, kPitches[] = {16, 8, 8, 8}, kOffsets[] = {128, 160, 168, 176};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loader.m_Levels[i].iFace, 0);
        EXPECT_EQ(loader.m_Levels[i].iLevel, i);
        EXPECT_EQ(loader.m_Levels[i].iSize, kSizes[i]);
        EXPECT_EQ(loader.m_Levels[i].iPitch, kPitches[i]);
        EXPECT_EQ(loader.m_Levels[i].pPixels - file.data(), kOffsets[i]);
    }
    // Level 0 decodes to the four quadrants exactly.
    for (int y = 0; y < 8; ++y) {
        // Zero tolerance works because the quadrant colours use just 0 and 255, which 5 and 6 bits
        // can hold exactly, and because each 4 x 4 block lies inside one quadrant.
        for (int x = 0; x < 8; ++x) {
            ExpectColour(DecodeTexel(loader.m_Levels[0].bytes, 8, false, x, y), Quadrant(x, y, 8), 0,
                         "level 0 texel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
    // The last level is the mean of the four colours.
    ExpectColour(DecodeTexel(loader.m_Levels[3].bytes, 1, false, 0, 0), {128, 128, 128, 255}, 24, "level 3");
}

TEST(TextureLoaderDDS, DXT5WithAlphaFromImageMagick) {
    std::vector<unsigned char> file = ReadFixture("quad_dxt5.dds");
    RecordingLoader loader;
    ASSERT_TRUE(loader.Initialize(file.data(), static_cast<int>(file.size())));
    EXPECT_EQ(loader.GetInfo().m_Format, MVR_TEXTURE_FORMAT_DXT5);
    EXPECT_EQ(loader.GetInfo().m_iMipCount, 1);
    loader.ProcessTexture();
    ASSERT_EQ(loader.m_Levels.size(), 1u);
    // 2 x 2 blocks of 16 bytes, with a pitch of 2 * 16.
    EXPECT_EQ(loader.m_Levels[0].iSize, 64);
    EXPECT_EQ(loader.m_Levels[0].iPitch, 32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            RGBA want = Quadrant(x, y, 8);
            // The fixture's top-left quadrant is half transparent, which shows that the alpha half
            // of the block is delivered too. The other quadrants keep 255.
            if (x < 4 && y < 4) {
                want.a = 128;
            }
            ExpectColour(DecodeTexel(loader.m_Levels[0].bytes, 8, true, x, y), want, 1,
                         "texel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

TEST(TextureLoaderDDS, UncompressedMipsKeepTheirStoredByteOrder) {
    std::vector<unsigned char> file = ReadFixture("quad_rgba_mips.dds");
    RecordingLoader loader;
    ASSERT_TRUE(loader.Initialize(file.data(), static_cast<int>(file.size())));
    // 32 bits with red mask 0x00FF0000: format 2, bytes handed on unconverted.
    EXPECT_EQ(loader.GetInfo().m_Format, MVR_TEXTURE_FORMAT_RGBA8);
    EXPECT_EQ(loader.GetInfo().m_iMipCount, 3);
    loader.ProcessTexture();
    ASSERT_EQ(loader.m_Levels.size(), 3u);
    // 4 bytes per texel without padding: 4 x 4, 2 x 2 and 1 x 1 texels, with a pitch of width * 4.
    // The texel helper below relies on rows being packed this tightly.
    const int kSizes[] = {64, 16, 4}, kPitches[] = {16, 8, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loader.m_Levels[i].iSize, kSizes[i]);
        EXPECT_EQ(loader.m_Levels[i].iPitch, kPitches[i]);
    }
    // Stored as blue, green, red, alpha.
    auto texel = [&](int iLevel, int iWidth, int x, int y) {
        const unsigned char* p = loader.m_Levels[iLevel].bytes.data() + (y * iWidth + x) * 4;
        return RGBA{p[2], p[1], p[0], p[3]};
    };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            RGBA want = Quadrant(x, y, 4);
            if (x < 2 && y < 2) {
                want.a = 128;
            }
            ExpectColour(texel(0, 4, x, y), want, 1, "level 0");
        }
    }
    // ImageMagick filters its smaller levels, so their texels only lean to
    // their quadrant's colour.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const RGBA got = texel(1, 2, x, y);
            const RGBA want = Quadrant(x, y, 2);
            const std::string where = "level 1 texel " + std::to_string(x) + "," + std::to_string(y);
            // White has no weak channel to compare with, so its darkest channel must stay bright.
            // The other quadrants are judged by how far their own channel stands above the
            // stronger of the other two.
            if (want.r == 255 && want.g == 255) {
                EXPECT_GT(std::min({got.r, got.g, got.b}), 180) << where;
                continue;
            }
            const int iStrong = want.r == 255 ? got.r : want.g == 255 ? got.g : got.b;
            const int iWeak = want.r == 255 ? std::max(got.g, got.b)
                              : want.g == 255 ? std::max(got.r, got.b)
                                              : std::max(got.r, got.g);
            EXPECT_GT(iStrong - iWeak, 80) << where;
        }
    }
}

TEST(TextureLoaderDDS, FormatRules) {
    // A code in the header decides first; with code 0 the bit count does, and at 32 bits the red
    // mask separates the two byte orders. Codes can be four letters or a small plain number such
    // as 114.
    const struct {
        uint32_t fourCC, bits, red, alpha;
        eMVRTextureFormat expected;
    } kCases[] = {
        {114, 0, 0, 0, MVR_TEXTURE_FORMAT_R32F},
        {111, 0, 0, 0, MVR_TEXTURE_FORMAT_R16F},
        {FourCC("DX10"), 0, 0, 0, MVR_TEXTURE_FORMAT_A8},
        {0, 8, 0, 0xFF, MVR_TEXTURE_FORMAT_A8},
        {FourCC("DXT1"), 0, 0, 0, MVR_TEXTURE_FORMAT_DXT1},
        {FourCC("DXT5"), 0, 0, 0, MVR_TEXTURE_FORMAT_DXT5},
        {FourCC("DXT3"), 0, 0, 0, MVR_TEXTURE_FORMAT_UNKNOWN},
        {0, 32, 0xFF, 0, MVR_TEXTURE_FORMAT_ARGB32},
        {0, 32, 0xFF0000, 0, MVR_TEXTURE_FORMAT_RGBA8},
        {0, 24, 0xFF0000, 0, MVR_TEXTURE_FORMAT_RGB8},
        {0, 16, 0xF800, 0, MVR_TEXTURE_FORMAT_UNKNOWN},
        {114, 32, 0xFF, 0, MVR_TEXTURE_FORMAT_R32F},  // the code decides before the bit count
    };
    for (const auto& c : kCases) {
        Bytes b = DDS(4, 4, 1, c.fourCC, c.bits, c.red, c.alpha);
        // 4 x 4 texels at 4 bytes need 64 bytes, so 256 keep the size check from refusing a case.
        // The surplus may count as more faces, which is not examined here.
        b.Fill(256, 0);
        RecordingLoader loader;
        // A format the loader cannot name is still accepted: Initialize returns true and the
        // description says UNKNOWN, so callers have to look at the format as well.
        ASSERT_TRUE(loader.Initialize(b.v.data(), static_cast<int>(b.v.size())));
        EXPECT_EQ(loader.GetInfo().m_Format, c.expected) << c.fourCC << " " << c.bits;
    }
}

TEST(TextureLoaderDDS, FacesFollowFromTheDataSize) {
    // 4 x 4 RGB (48 bytes a face), mip count 0 counting as one level.
    const struct {
        int iFaces;
        eMVRTextureDimension dimension;
    } kCases[] = {{1, MVR_TEXTURE_DIMENSION_2D}, {2, MVR_TEXTURE_DIMENSION_ARRAY},
                  {6, MVR_TEXTURE_DIMENSION_CUBE}, {7, MVR_TEXTURE_DIMENSION_ARRAY}};
    for (const auto& c : kCases) {
        Bytes b = DDS(4, 4, 0, 0, 24);
        for (int f = 0; f < c.iFaces; ++f) {
            // Each face gets its own byte value, so swapped or overlapping faces would be noticed
            // in the comparison below.
            b.Fill(48, static_cast<unsigned char>(f + 1));
        }
        b.Fill(20, 0xAA);  // less than one more face: ignored
        ExactBuffer data(b.v);
        RecordingLoader loader;
        ASSERT_TRUE(loader.Initialize(data.p.get(), data.size));
        EXPECT_EQ(loader.GetInfo().m_iMipCount, 1);
        // The face count is the data size divided by the face size, rounded down: six faces give
        // (288 + 20) / 48 = 6. Exactly six make a cube, one a plain 2D texture, and the other
        // counts tried, 2 and 7, an array.
        EXPECT_EQ(loader.GetInfo().m_iFaceCount, c.iFaces);
        EXPECT_EQ(loader.GetInfo().m_Dimension, c.dimension);
        loader.ProcessTexture();
        ASSERT_EQ(loader.m_Levels.size(), static_cast<size_t>(c.iFaces));
        for (int f = 0; f < c.iFaces; ++f) {
            EXPECT_EQ(loader.m_Levels[f].iFace, f);
            EXPECT_EQ(loader.m_Levels[f].pPixels - data.p.get(), 128 + 48 * f);
            EXPECT_EQ(loader.m_Levels[f].bytes, std::vector<unsigned char>(48, static_cast<unsigned char>(f + 1)));
        }
    }
}

TEST(TextureLoaderPVR, AlphaTextureWithMetadata) {
    // 4 x 2, one 8-bit channel "a", two levels, 15 bytes of metadata.
    Bytes b = PVR(4, 2, 2, 0x61, 8, 15);
    // Level 0 is 4 x 2 = 8 bytes, 10 to 80; the two bytes pushed afterwards are level 1, which is
    // 2 x 1.
    for (int i = 0; i < 8; ++i) {
        b.v.push_back(static_cast<unsigned char>(10 * (i + 1)));
    }
    b.v.push_back(200);
    b.v.push_back(201);
    ExactBuffer data(b.v);
    RecordingLoader loader;
    ASSERT_TRUE(loader.Initialize(data.p.get(), data.size));
    EXPECT_EQ(loader.GetContainerKind(), MVRTextureLoader::CONTAINER_PVR);
    // 52 bytes of header plus 15 of metadata. The pixels start directly behind, with no rounding
    // up to an aligned offset.
    EXPECT_EQ(loader.GetPixels() - data.p.get(), 67);
    const MVRTextureInfo& info = loader.GetInfo();
    EXPECT_EQ(info.m_iWidth, 4);
    EXPECT_EQ(info.m_iHeight, 2);
    EXPECT_EQ(info.m_iMipCount, 2);
    EXPECT_EQ(info.m_iFaceCount, 1);
    EXPECT_EQ(info.m_Format, MVR_TEXTURE_FORMAT_A8);
    loader.ProcessTexture();
    ASSERT_EQ(loader.m_Levels.size(), 2u);
    EXPECT_EQ(loader.m_Levels[0].iSize, 8);
    EXPECT_EQ(loader.m_Levels[0].iPitch, 4);
    EXPECT_EQ(loader.m_Levels[0].bytes, (std::vector<unsigned char>{10, 20, 30, 40, 50, 60, 70, 80}));
    EXPECT_EQ(loader.m_Levels[1].iSize, 2);
    EXPECT_EQ(loader.m_Levels[1].iPitch, 2);
    EXPECT_EQ(loader.m_Levels[1].bytes, (std::vector<unsigned char>{200, 201}));
}

TEST(TextureLoaderPVR, FormatTable) {
    // With a high word of 0 the low word is a format number. Otherwise the low word names the
    // channel by its letter and the high word gives its bits, and both must match: "a" with 0 bits
    // and "b" with 8 bits are unknown.
    const struct {
        uint32_t low, high;
        eMVRTextureFormat expected;
    } kCases[] = {
        {0, 0, MVR_TEXTURE_FORMAT_PVRTC2_RGB},  {1, 0, MVR_TEXTURE_FORMAT_PVRTC2_RGBA},
        {2, 0, MVR_TEXTURE_FORMAT_PVRTC4_RGB},  {3, 0, MVR_TEXTURE_FORMAT_PVRTC4_RGBA},
        {6, 0, MVR_TEXTURE_FORMAT_ETC1},        {4, 0, MVR_TEXTURE_FORMAT_UNKNOWN},
        {5, 0, MVR_TEXTURE_FORMAT_UNKNOWN},     {0x61, 8, MVR_TEXTURE_FORMAT_A8},
        {0x61, 0, MVR_TEXTURE_FORMAT_UNKNOWN},  {0x62, 8, MVR_TEXTURE_FORMAT_UNKNOWN},
    };
    for (const auto& c : kCases) {
        Bytes b = PVR(8, 8, 1, c.low, c.high, 0);
        b.Fill(256, 0);
        RecordingLoader loader;
        ASSERT_TRUE(loader.Initialize(b.v.data(), static_cast<int>(b.v.size())));
        EXPECT_EQ(loader.GetInfo().m_Format, c.expected) << c.low << "/" << c.high;
    }
}

TEST(TextureLoaderPVR, CompressedLevelsStopAtTheSmallestBlock) {
    // 64 x 64 PVRTC 4 bpp RGBA with 7 levels.
    Bytes b = PVR(64, 64, 7, 3, 0, 0);
    // At 4 bits a pixel, 64, 32 and 16 squared take 2048, 512 and 128 bytes. The 8 x 8 level takes
    // 32, and the 4, 2 and 1 levels below it are held at that same minimum, which makes four times
    // 32 and 2816 in total.
    const size_t uiFace = 2048 + 512 + 128 + 4 * 32;
    for (size_t i = 0; i < uiFace; ++i) {
        b.v.push_back(static_cast<unsigned char>(i * 7));
    }
    ExactBuffer data(b.v);
    RecordingLoader loader;
    ASSERT_TRUE(loader.Initialize(data.p.get(), data.size));
    EXPECT_EQ(loader.GetFaceSize(), static_cast<int>(uiFace));
    loader.ProcessTexture();
    const int kSizes[] = {2048, 512, 128, 32, 32, 32, 32};
    ASSERT_EQ(loader.m_Levels.size(), 7u);
    size_t uiOffset = 52;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(loader.m_Levels[i].iSize, kSizes[i]);
        EXPECT_EQ(loader.m_Levels[i].iPitch, 32 * 16);  // every level keeps level 0's pitch
        EXPECT_EQ(loader.m_Levels[i].pPixels - data.p.get(), static_cast<ptrdiff_t>(uiOffset));
        // The pattern repeats after 256 bytes, so levels 0 to 2 all begin with 0 and the pointer
        // check above is what tells them apart. From level 3, at offset 2688, the first byte
        // differs: 128, then 96.
        EXPECT_EQ(loader.m_Levels[i].bytes[0], static_cast<unsigned char>((uiOffset - 52) * 7));
        uiOffset += kSizes[i];
    }
}

// Levels that are not square have their own real sizes: ETC1 counts the
// 4 x 4 blocks of max(1, w >> i) x max(1, h >> i), PVRTC levels are at least
// 8 x 8 (4 bits a pixel) or 16 x 8 (2 bits) pixels.
TEST(TextureLoaderPVR, LevelsThatAreNotSquareHaveTheirRealSizes) {
    // For ETC1 the level sizes are blocks times 8: 16 x 4 blocks give 512 and the 8 x 2 level, 2 x
    // 1 blocks, gives 16. For PVRTC at 4 bits the 16 x 4 level counts as 16 x 8, so 64 bytes; at 2
    // bits the same level takes 32, the minimum.
    const struct {
        const char* what;
        uint32_t formatLow;
        std::vector<int> sizes;
    } cases[] = {
        {"ETC1 64 x 16", 6, {512, 128, 32, 16, 8, 8, 8}},
        {"PVRTC 4 bpp RGBA 64 x 16", 3, {512, 128, 64, 32, 32, 32, 32}},
        {"PVRTC 2 bpp RGB 64 x 16", 0, {256, 64, 32, 32, 32, 32, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = PVR(64, 16, 7, c.formatLow, 0, 0);
        int iFace = 0;
        // The sum sets both the amount of data and the expected face size. Because the data ends
        // exactly there, a loader that computed levels too large would refuse the file, and one
        // that computed them much too small could find a second face.
        for (int iSize : c.sizes) iFace += iSize;
        b.Fill(static_cast<size_t>(iFace), 0x11);
        ExactBuffer data(b.v);
        RecordingLoader loader;
        ASSERT_TRUE(loader.Initialize(data.p.get(), data.size));
        EXPECT_EQ(loader.GetFaceSize(), iFace);
        EXPECT_EQ(loader.GetInfo().m_iFaceCount, 1);
        loader.ProcessTexture();
        ASSERT_EQ(loader.m_Levels.size(), c.sizes.size());
        for (size_t i = 0; i < c.sizes.size(); ++i) EXPECT_EQ(loader.m_Levels[i].iSize, c.sizes[i]) << i;
    }
}

TEST(TextureLoaderSizes, WorkedExamplesAndPixelSizes) {
    RecordingLoader loader;
    // The calculation needs no pixel data, and it leaves its level table in the loader, where
    // GetMipLevel reads it until the next call replaces it. Here 64 x 32 blocks of 8 bytes give
    // 16384, then 4096 and 1024.
    EXPECT_EQ(loader.CalculateTextureDataSize(256, 128, 3, MVR_TEXTURE_FORMAT_DXT1), 21504);
    const int kDXT1[][2] = {{16384, 512}, {4096, 256}, {1024, 128}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loader.GetMipLevel(i).m_iSize, kDXT1[i][0]);
        EXPECT_EQ(loader.GetMipLevel(i).m_iPitch, kDXT1[i][1]);
    }
    EXPECT_EQ(loader.CalculateTextureDataSize(4, 2, 2, MVR_TEXTURE_FORMAT_RGBA8), 40);
    EXPECT_EQ(loader.GetMipLevel(0).m_iSize, 32);
    EXPECT_EQ(loader.GetMipLevel(0).m_iPitch, 16);
    EXPECT_EQ(loader.GetMipLevel(1).m_iSize, 8);
    EXPECT_EQ(loader.GetMipLevel(1).m_iPitch, 8);
    EXPECT_EQ(loader.CalculateTextureDataSize(4, 4, 0, MVR_TEXTURE_FORMAT_RGB8), 48);  // 0 levels count as 1

    // For compressed formats the number is the bytes of a block, not of a pixel, so it must not be
    // multiplied by width and height. The formats are given as numbers, which pins the enum's
    // values as well.
    const struct {
        int iFormat, iBytes;
        bool bCompressed;
    } kFormats[] = {{0, 4, false},  {1, 3, false},  {2, 4, false},  {3, 4, false},  {6, 8, false},
                    {7, 4, false},  {8, 4, false},  {9, 2, false},  {10, 1, false}, {11, 8, true},
                    {12, 16, true}, {13, 8, true},  {14, 32, true}, {15, 32, true}, {16, 32, true},
                    {17, 4, false}, {32, 32, true}, {33, 4, false}};
    for (const auto& f : kFormats) {
        const eMVRTextureFormat format = static_cast<eMVRTextureFormat>(f.iFormat);
        EXPECT_EQ(MVRTextureLoader::GetPixelSizeForFormat(format), f.iBytes) << f.iFormat;
        EXPECT_EQ(MVRTextureLoader::IsCompressedFormat(format), f.bCompressed) << f.iFormat;
    }
}

TEST(TextureLoaderRaw, DescribesUncontaineredPixels) {
    // Two RGBA8 levels: 4 x 2 texels take 32 bytes and 2 x 1 take 8.
    std::vector<unsigned char> pixels(40);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<unsigned char>(i);
    }
    RecordingLoader loader;
    EXPECT_FALSE(loader.InitializeRaw(nullptr, 4, 2, MVR_TEXTURE_FORMAT_RGBA8, 2, MVR_TEXTURE_DIMENSION_2D));
    ASSERT_TRUE(loader.InitializeRaw(pixels.data(), 4, 2, MVR_TEXTURE_FORMAT_RGBA8, 2, MVR_TEXTURE_DIMENSION_2D));
    EXPECT_EQ(loader.GetFaceSize(), 40);
    EXPECT_EQ(loader.GetInfo().m_iFaceCount, 1);
    loader.ProcessTexture();
    ASSERT_EQ(loader.m_Levels.size(), 2u);
    // The loader hands out pointers into the caller's own memory and makes no copy, so the pixels
    // have to stay alive until ProcessTexture has run.
    EXPECT_EQ(loader.m_Levels[0].pPixels, pixels.data());
    EXPECT_EQ(loader.m_Levels[1].pPixels, pixels.data() + 32);
    EXPECT_EQ(loader.m_Levels[1].bytes, std::vector<unsigned char>(pixels.begin() + 32, pixels.end()));

    // Array layers walk their own pointers with the levels of the last set-up.
    std::vector<unsigned char> second(40, 9);
    unsigned char* apLayers[] = {pixels.data(), second.data()};
    // The recorder still holds the two levels of the first run; without clearing, the counts and
    // indices below would be off.
    loader.m_Levels.clear();
    loader.m_Begun.clear();
    // No level count or format is passed: both come from the InitializeRaw call above, so that
    // call must come first. Levels arrive layer by layer, which puts level 0 of the second layer
    // at index 2.
    loader.ProcessArrayTexture(4, 2, apLayers, 2);
    ASSERT_EQ(loader.m_Begun.size(), 1u);
    EXPECT_EQ(loader.m_Begun[0].m_iFaceCount, 2);
    EXPECT_EQ(loader.m_Begun[0].m_Dimension, MVR_TEXTURE_DIMENSION_ARRAY);
    ASSERT_EQ(loader.m_Levels.size(), 4u);
    EXPECT_EQ(loader.m_Levels[2].iFace, 1);
    EXPECT_EQ(loader.m_Levels[2].pPixels, second.data());
    EXPECT_EQ(loader.m_Levels[3].pPixels, second.data() + 32);
}

// Containers that do not hold what their header promises are refused with a
// log line; the data is placed at the very end of its allocation, so a read
// past it would be caught.
TEST(TextureLoaderRejects, MalformedContainers) {
    auto ddsWithData = [](uint32_t w, uint32_t h, uint32_t mips, uint32_t fourCC, uint32_t bits, size_t uiData) {
        Bytes b = DDS(w, h, mips, fourCC, bits);
        b.Fill(uiData, 0x55);
        return b.v;
    };
    auto pvrWithData = [](uint32_t w, uint32_t h, uint32_t mips, uint32_t low, uint32_t meta, size_t uiData) {
        Bytes b = PVR(w, h, mips, low, 0, meta);
        b.Fill(uiData, 0x55);
        return b.v;
    };
    std::vector<unsigned char> shortPVR = pvrWithData(8, 8, 1, 3, 0, 32);
    // The cut leaves 40 of 84 bytes, less than the 52-byte header itself.
    shortPVR.resize(40);
    std::vector<unsigned char> shortDDS = DDS(4, 4, 1, 0, 32).v;
    shortDDS.resize(100);
    std::vector<unsigned char> metaPastEnd = pvrWithData(8, 8, 1, 3, 0, 32);
    metaPastEnd[48] = 200;  // metadata size 200 in a file of 84 bytes
    // Several cases miss by the smallest step: 31 bytes where one DXT1 face needs 32, 55 where
    // four levels need 56, 2047 where 2048 are needed. In the DDS case with both sides 0x7FFFFFFF,
    // width * height * 4 wraps to 4 in 32 bits, which would seem to fit the 64 bytes present, so
    // the size has to be worked out in a wider type or bounded beforehand.
    const struct {
        const char* pWhat;
        std::vector<unsigned char> bytes;
    } kCases[] = {
        {"three bytes", {'D', 'D', 'S'}},
        {"DDS shorter than its header", shortDDS},
        {"DDS with 17 mips", ddsWithData(4, 4, 17, FourCC("DXT1"), 0, 4096)},
        {"DDS width 0", ddsWithData(0, 4, 1, 0, 32, 64)},
        {"DDS height 0", ddsWithData(4, 0, 1, FourCC("DXT5"), 0, 64)},
        {"DDS one byte short of a face", ddsWithData(8, 8, 1, FourCC("DXT1"), 0, 31)},
        {"DDS mips one byte short", ddsWithData(8, 8, 4, FourCC("DXT1"), 0, 55)},
        {"DDS no pixels", ddsWithData(4, 4, 1, 0, 24, 0)},
        {"DDS size past 32 bits", ddsWithData(0x7FFFFFFF, 0x7FFFFFFF, 1, 0, 32, 64)},
        {"DDS width past 31 bits", ddsWithData(0x80000000u, 1, 1, 0, 32, 64)},
        {"PVR shorter than its header", shortPVR},
        {"PVR metadata past the end", metaPastEnd},
        {"PVR with 17 mips", pvrWithData(8, 8, 17, 3, 0, 4096)},
        {"PVR width 0", pvrWithData(0, 8, 1, 0x61, 0, 64)},
        {"PVR fewer bytes than a face", pvrWithData(64, 64, 1, 3, 4, 2047)},
        {"PVR size past 32 bits", pvrWithData(0xFFFFFFF, 0xFFFFFFF, 1, 7, 0, 64)},
    };
    for (const auto& c : kCases) {
        ExactBuffer data(c.bytes);
        RecordingLoader loader;
        // A new capture for each case, opened before Initialize, so that the log line found below
        // belongs to this file and not to an earlier one.
        mvrtest::LogCapture log;
        EXPECT_FALSE(loader.Initialize(data.p.get(), data.size)) << c.pWhat;
        EXPECT_FALSE(loader.IsRecognised()) << c.pWhat;
        EXPECT_TRUE(log.Contains("MVRTextureLoader: ")) << c.pWhat;
        // Calling this after a refusal is allowed and must reach no backend method that starts a
        // texture or delivers a level.
        loader.ProcessTexture();
        EXPECT_TRUE(loader.m_Begun.empty()) << c.pWhat;
        EXPECT_TRUE(loader.m_Levels.empty()) << c.pWhat;
    }
}

TEST(TextureLoaderRejects, UnknownDataAndEmptySizes) {
    std::vector<unsigned char> bytes = ReadFixture("quad_dxt1_mips.dds");
    RecordingLoader loader;
    // Starts with a successful set-up on purpose: the refusals that follow must also drop what
    // this one left behind, so that ProcessTexture cannot hand out levels of the earlier file.
    ASSERT_TRUE(loader.Initialize(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_FALSE(loader.Initialize(bytes.data(), 0));
    EXPECT_FALSE(loader.IsRecognised());
    // Spoils the first letter of the magic word, so the otherwise intact file matches neither
    // container.
    bytes[0] = 'X';
    EXPECT_FALSE(loader.Initialize(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(loader.GetPixels(), nullptr);
    loader.ProcessTexture();
    EXPECT_TRUE(loader.m_Levels.empty());
    // Raw pixels obey the same limits as containers: 17 levels are too many, and a width of 0 is
    // refused.
    EXPECT_FALSE(loader.InitializeRaw(bytes.data(), 4, 4, MVR_TEXTURE_FORMAT_RGBA8, 17, MVR_TEXTURE_DIMENSION_2D));
    EXPECT_FALSE(loader.InitializeRaw(bytes.data(), 0, 4, MVR_TEXTURE_FORMAT_RGBA8, 1, MVR_TEXTURE_DIMENSION_2D));
}

}  // namespace
