// TGA images: files written by ImageMagick, and hand-made ones for the 16-bit
// pixels, run-length packets and malformed files.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/AllocationWatch.h"
#include "support/LogCapture.h"
#include "support/MemoryFileSystem.h"
#include "graphics/MVRTGAImage.h"

namespace {

using Pixels = std::vector<std::vector<int>>;

// Each list holds red, green, blue in the order the loaded image keeps its bytes, so it compares
// directly with an entry from PixelsOf for a 3-byte image.
const std::vector<int> kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255}, kWhite = {255, 255, 255};

// Copies the pixels out in memory order, one inner list per pixel. Each list is as long as the
// image's pixel size, so comparing with expected lists catches a wrong m_uiBytesPerPixel as well
// as wrong colours. With a width or height of 0 the loop never runs and m_pPixels is not read.
Pixels PixelsOf(const MVRImage& image) {
    Pixels pixels;
    for (uint32_t i = 0; i < image.m_uiWidth * image.m_uiHeight; ++i) {
        const uint8_t* p = image.m_pPixels + i * image.m_uiBytesPerPixel;
        pixels.emplace_back(p, p + image.m_uiBytesPerPixel);
    }
    return pixels;
}

// The colour is taken by value, so the shared constants stay three values long.
std::vector<int> WithAlpha(std::vector<int> rgb, int iAlpha) {
    rgb.push_back(iAlpha);
    return rgb;
}

// An 18-byte TGA header followed by the given bytes.
std::string TGA(uint8_t ucType, uint16_t w, uint16_t h, uint8_t ucBits, const std::string& data,
                uint8_t ucIdLength = 0) {
    // The header starts as all zeros, and bytes not set below stay 0, among them the last one,
    // which holds the origin bit. Width and height are stored low byte first: 4000 is 0x0FA0, so
    // byte 12 becomes 0xA0 and byte 13 becomes 0x0F.
    std::string s(18, '\0');
    // Only the length of the identification field is written here; a caller passing a length puts
    // that many bytes at the front of data.
    s[0] = static_cast<char>(ucIdLength);
    s[2] = static_cast<char>(ucType);
    s[12] = static_cast<char>(w & 0xFF);
    s[13] = static_cast<char>(w >> 8);
    s[14] = static_cast<char>(h & 0xFF);
    s[15] = static_cast<char>(h >> 8);
    s[16] = static_cast<char>(ucBits);
    return s + data;
}

// TGA stores blue first, so BGR(1, 2, 3) gives the bytes 3, 2, 1 and the loaded pixel reads {1, 2,
// 3}.
std::string BGR(int r, int g, int b) {
    return {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
}

// Tests put file contents into the in-memory file system under a name and then load by that name,
// so a malformed file needs nothing on disk. A name has to be added before it is loaded.
class TGATest : public ::testing::Test {
protected:
    void AddFixture(const char* pName) {
        std::ifstream file(std::string(MVR_TEST_DATA_DIR) + "/textures/" + pName, std::ios::binary);
        // A failed assertion leaves only this helper, not the calling test; the test's own check
        // for a null image then stops it.
        ASSERT_TRUE(file.good()) << pName;
        std::stringstream text;
        text << file.rdbuf();
        m_Scope.Files().m_Files[pName] = text.str();
    }
    std::unique_ptr<MVRImage> Load(const std::string& strName) {
        // LoadTGA returns a raw pointer that the caller has to delete, or null when it gives no
        // image; the unique_ptr takes over that duty.
        return std::unique_ptr<MVRImage>(MVRImage::LoadTGA(strName.c_str()));
    }
    // Each call overwrites the same entry, which is why the log checks below look for the name
    // made.tga.
    std::unique_ptr<MVRImage> LoadBytes(const std::string& strBytes) {
        m_Scope.Files().m_Files["made.tga"] = strBytes;
        return Load("made.tga");
    }

    mvrtest::ScopedMemoryFileSystem m_Scope;
};

TEST_F(TGATest, BottomUpFileGivesTopRowFirst) {
    AddFixture("rgb24_bottomup.tga");
    auto image = Load("rgb24_bottomup.tga");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_uiWidth, 2u);
    EXPECT_EQ(image->m_uiHeight, 2u);
    EXPECT_EQ(image->m_uiBytesPerPixel, 3u);
    // The file stores its bottom row, blue and green, first; the flip while loading brings red and
    // white to the front.
    EXPECT_EQ(PixelsOf(*image), (Pixels{kRed, kWhite, kBlue, kGreen}));
    // The list of opens must match exactly: one open, in binary mode.
    EXPECT_EQ(m_Scope.Files().m_Opens, (std::vector<std::string>{"rgb24_bottomup.tga rb"}));
}

TEST_F(TGATest, RowsAreFlippedWhateverTheOriginBitSays) {
    AddFixture("rgb24_topdown.tga");
    auto image = Load("rgb24_topdown.tga");
    ASSERT_NE(image, nullptr);
    // Here the top row, red and white, is stored first, and the loader flips it all the same, so
    // it comes out second. Code that obeyed the origin bit would return red and white first and
    // fail here.
    EXPECT_EQ(PixelsOf(*image), (Pixels{kBlue, kGreen, kRed, kWhite}));
}

TEST_F(TGATest, UncompressedAndRunLengthFilesDecodeAlike) {
    // The green pixel has alpha 128 so that alpha read from the file can be told from a constant
    // 255. kRGB below is the same picture without alpha.
    const Pixels kRGBA = {WithAlpha(kRed, 255),      WithAlpha(kRed, 255),          WithAlpha(kRed, 255),
                          WithAlpha(kBlue, 255),     WithAlpha(kGreen, 128),        {10, 20, 30, 255},
                          WithAlpha(kRed, 255),      WithAlpha(kRed, 255)};
    const Pixels kRGB = {kRed, kRed, kRed, kBlue, kGreen, {10, 20, 30}, kRed, kRed};
    const struct {
        const char* pName;
        uint32_t uiBytes;
        const Pixels* pExpected;
    } kCases[] = {{"rgba32.tga", 4, &kRGBA}, {"rgba32_rle.tga", 4, &kRGBA}, {"rgb24_rle.tga", 3, &kRGB}};
    for (const auto& c : kCases) {
        AddFixture(c.pName);
        auto image = Load(c.pName);
        ASSERT_NE(image, nullptr) << c.pName;
        EXPECT_EQ(image->m_uiWidth, 4u) << c.pName;
        EXPECT_EQ(image->m_uiHeight, 2u) << c.pName;
        EXPECT_EQ(image->m_uiBytesPerPixel, c.uiBytes) << c.pName;
        EXPECT_EQ(PixelsOf(*image), *c.pExpected) << c.pName;
    }
}

// The explicit length of 6 is needed because the pixel data contains zero bytes, and a string
// built from the literal alone would end at the first one.
TEST_F(TGATest, SixteenBitPixelsBecomeTwentyFourBits) {
    // 3 x 1: 0x7FFF, 0x001F, 0x7C00; the identification field is skipped.
    auto image = LoadBytes(TGA(2, 3, 1, 16, std::string("ID!") + std::string("\xFF\x7F\x1F\x00\x00\x7C", 6), 3));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_uiBytesPerPixel, 3u);
    // Each channel has five bits, moved up by three with the low bits left at 0: 31 << 3 is 0xF8,
    // so full white becomes 0xF8 and not 0xFF.
    EXPECT_EQ(PixelsOf(*image), (Pixels{{0xF8, 0xF8, 0xF8}, {0, 0, 0xF8}, {0xF8, 0, 0}}));
}

// The top bit of a packet byte marks a run, and the low seven bits hold the pixel count less one:
// 0x83 gives 3 + 1 = 4 repeats, 0x02 gives 2 + 1 = 3 raw pixels, together the 7 of the width.
TEST_F(TGATest, RunAndRawPackets) {
    // 7 x 1: a run of 4 (0x83) and three raw pixels (0x02).
    auto image = LoadBytes(TGA(10, 7, 1, 24,
                               "\x83" + BGR(1, 2, 3) + "\x02" + BGR(4, 5, 6) + BGR(7, 8, 9) + BGR(10, 11, 12)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image),
              (Pixels{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}));
    // Other image types read as uncompressed.
    image = LoadBytes(TGA(3, 1, 1, 24, BGR(40, 50, 60)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{{40, 50, 60}}));
}

TEST_F(TGATest, PacketsRunningPastTheImageAreCut) {
    // 2 x 1 with a run of 128 pixels, and with a raw packet of 128 of which
    // the file holds only the two the image needs.
    auto image = LoadBytes(TGA(10, 2, 1, 32, "\xFF" + BGR(9, 8, 7) + "\x01"));
    ASSERT_NE(image, nullptr);
    // The fifth byte after the packet byte's colour is alpha, so both pixels end in 1; the other
    // 126 repeats are dropped.
    EXPECT_EQ(PixelsOf(*image), (Pixels{{9, 8, 7, 1}, {9, 8, 7, 1}}));
    // The packet announces 128 pixels, or 384 bytes, while only 6 follow. That is enough, since
    // only the pixels the image still needs have to be present.
    image = LoadBytes(TGA(10, 1, 2, 24, "\x7F" + BGR(1, 1, 1) + BGR(2, 2, 2)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{{2, 2, 2}, {1, 1, 1}}));  // flipped
}

TEST_F(TGATest, ShortAndOversizedFilesAreRefused) {
    // Most cases miss by a little: 17 of 18 header bytes, 11 of 12 pixel bytes, 7 of 8 at 16 bits,
    // a run of 4 for 8 pixels. The large ones check the arithmetic: 65535 x 65535 x 4 is
    // 17,179,344,900, beyond what 32 bits hold, so a product kept in 32 bits would wrap.
    const struct {
        const char* pWhat;
        std::string strBytes;
    } kCases[] = {
        {"header cut", TGA(2, 2, 2, 24, "").substr(0, 17)},
        {"identification past the end", TGA(2, 1, 1, 24, BGR(1, 2, 3), 200)},
        {"pixels cut", TGA(2, 2, 2, 24, std::string(11, 'x'))},
        {"16-bit pixels cut", TGA(2, 2, 2, 16, std::string(7, 'x'))},
        {"run-length data cut in a packet", TGA(10, 4, 1, 24, "\x03" + BGR(1, 2, 3) + BGR(4, 5, 6) + "xy")},
        {"run-length data ends early", TGA(10, 8, 1, 24, "\x83" + BGR(1, 2, 3))},
        {"run-length image far larger than its file", TGA(10, 4000, 4000, 32, "\xFF" + BGR(1, 2, 3) + "a")},
        {"65535 x 65535 x 4 overflows 32 bits", TGA(2, 65535, 65535, 32, std::string(64, 'x'))},
        {"run-length 65535 x 65535 x 4", TGA(10, 65535, 65535, 32, std::string(64, '\xFF'))},
    };
    for (const auto& c : kCases) {
        // A capture of its own for each case: the file name is the same throughout, so a message
        // from an earlier case would otherwise satisfy the check.
        mvrtest::LogCapture log;
        EXPECT_EQ(LoadBytes(c.strBytes), nullptr) << c.pWhat;
        EXPECT_TRUE(log.Contains("LoadTGA: made.tga")) << c.pWhat;
    }
}

// Packets are walked before the pixels are allocated: a file with enough
// bytes for the image at 128 pixels a packet, whose packets yield far fewer
// (one pixel each), is refused without asking for the image's 256 KiB.
TEST_F(TGATest, RunLengthPixelsAreAllocatedOnlyOncePacketsFillTheImage) {
    // This makes 512 packets of 5 bytes, 2560 in all, exactly what 65536 pixels need at 128 a run,
    // so a check on file size alone would let it through. Packet byte 0 means one raw pixel, so
    // only 512 pixels come out.
    std::string packets;
    for (int i = 0; i < 256 * 256 / 128; ++i) packets += std::string(1, '\0') + BGR(1, 2, 3) + "a";
    m_Scope.Files().m_Files["made.tga"] = TGA(10, 256, 256, 32, packets);
    mvrtest::LogCapture log;
    // The watch starts after the file has been built, so the strings made above do not count.
    mvrtest::AllocationWatch watch;
    EXPECT_EQ(Load("made.tga"), nullptr);
    EXPECT_TRUE(log.Contains("LoadTGA: made.tga is cut short"));
    // The limit of 65536 bytes is a quarter of the 262144 the pixels would take, yet leaves ample
    // room for reading the 2578-byte file.
    EXPECT_LT(watch.LargestRequest(), 256u * 256);
}

TEST_F(TGATest, AFailedPixelAllocationIsALoggedRefusal) {
    // 32 x 32 RGBA from eight runs: 40 bytes of file, 4096 of pixels.
    std::string runs;
    // Eight runs of 128 give exactly the 1024 pixels of the image, so the file is valid and only
    // memory can make the load fail.
    for (int i = 0; i < 8; ++i) runs += "\xFF" + BGR(10, 20, 30) + "\x40";
    m_Scope.Files().m_Files["made.tga"] = TGA(10, 32, 32, 32, runs);
    {
        mvrtest::LogCapture log;
        // The limit of 1000 lies between the 58-byte file and the 4096 pixel bytes, so the pixel
        // request is the one that fails. The block ends the watch before the same file is loaded
        // again with success.
        mvrtest::AllocationWatch watch(1000);
        EXPECT_EQ(Load("made.tga"), nullptr);
        EXPECT_TRUE(log.Contains("LoadTGA: made.tga (32x32) needs 4096 bytes: out of memory"));
    }
    auto image = Load("made.tga");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image)[1023], (std::vector<int>{10, 20, 30, 0x40}));
    // MakeAlpha without memory leaves the image as it was.
    image = LoadBytes(TGA(2, 32, 32, 24, std::string(32 * 32 * 3, '\x05')));
    // This image is loaded before the next watch begins, because its own 3072 pixel bytes would
    // exceed the limit too.
    ASSERT_NE(image, nullptr);
    {
        mvrtest::LogCapture log;
        mvrtest::AllocationWatch watch(1000);
        image->MakeAlpha();
        EXPECT_TRUE(log.Contains("MakeAlpha: 32x32 needs 4096 bytes: out of memory, left RGB"));
    }
    // Pixel size and buffer have to change together: with 4 bytes a pixel recorded over the old
    // 3072-byte buffer, readers would run past its end.
    EXPECT_EQ(image->m_uiBytesPerPixel, 3u);
    EXPECT_EQ(PixelsOf(*image)[0], (std::vector<int>{5, 5, 5}));
}

// These cases return null without a LoadTGA message, unlike the damaged files above. Sixteen bits
// are accepted uncompressed but not in run-length form.
TEST_F(TGATest, UnsupportedDepthsAndMissingFilesGiveNull) {
    mvrtest::LogCapture log;
    EXPECT_EQ(LoadBytes(TGA(3, 1, 1, 8, "x")), nullptr);
    EXPECT_EQ(LoadBytes(TGA(10, 1, 1, 16, "\x80xx")), nullptr);
    EXPECT_EQ(LoadBytes(TGA(10, 1, 1, 8, "\x80x")), nullptr);
    EXPECT_EQ(Load("missing.tga"), nullptr);
    EXPECT_FALSE(log.Contains("LoadTGA"));
}

// A zero dimension is no failure: the image object exists but its m_pPixels is null, so a caller
// has to check both. MakeAlpha then leaves the pixel size at 3.
TEST_F(TGATest, EmptyImageHasNoPixels) {
    auto image = LoadBytes(TGA(2, 0, 5, 24, ""));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_uiWidth, 0u);
    EXPECT_EQ(image->m_pPixels, nullptr);
    image->MakeAlpha();
    EXPECT_EQ(image->m_uiBytesPerPixel, 3u);
}

TEST(MVRImageTest, MakeAlphaAndFlip) {
    MVRImage image;
    EXPECT_EQ(image.m_uiBytesPerPixel, 3u);
    image.m_uiWidth = 1;
    image.m_uiHeight = 1;
    // The image takes ownership of this array, and its 3 bytes match the default pixel size for 1
    // x 1.
    image.m_pPixels = new uint8_t[3]{10, 20, 30};
    image.MakeAlpha();
    EXPECT_EQ(image.m_uiBytesPerPixel, 4u);
    EXPECT_EQ(PixelsOf(image), (Pixels{{10, 20, 30, 255}}));
    const uint8_t* pBefore = image.m_pPixels;
    image.MakeAlpha();  // already RGBA: unchanged
    EXPECT_EQ(image.m_pPixels, pBefore);

    MVRImage tall;
    tall.m_uiWidth = 2;
    tall.m_uiHeight = 3;
    tall.m_pPixels = new uint8_t[18];
    for (int i = 0; i < 18; ++i) {
        // A row is 2 pixels of 3 bytes, so i / 6 gives 0, 1 or 2. With three rows the flip swaps
        // the outer two and leaves the middle one in place.
        tall.m_pPixels[i] = static_cast<uint8_t>(i / 6);  // row number
    }
    tall.FlipUpDown();
    EXPECT_EQ(PixelsOf(tall), (Pixels{{2, 2, 2}, {2, 2, 2}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}}));
}

}  // namespace

// Copies own their pixels: each image frees only its own, and changing one
// leaves the other as it was.
TEST(MVRImageCopy, CopiesHoldPixelsOfTheirOwn) {
    MVRImage source;
    source.m_uiWidth = 2;
    source.m_uiHeight = 3;
    source.m_uiBytesPerPixel = 4;
    source.m_pPixels = new uint8_t[24];
    // Every byte holds its own index, so a short or shifted copy shows up.
    for (uint8_t i = 0; i < 24; ++i) source.m_pPixels[i] = i;

    MVRImage copy(source);
    ASSERT_NE(copy.m_pPixels, nullptr);
    EXPECT_NE(copy.m_pPixels, source.m_pPixels);
    EXPECT_EQ(copy.m_uiWidth, 2u);
    EXPECT_EQ(copy.m_uiHeight, 3u);
    EXPECT_EQ(copy.m_uiBytesPerPixel, 4u);
    EXPECT_EQ(std::vector<uint8_t>(copy.m_pPixels, copy.m_pPixels + 24),
              std::vector<uint8_t>(source.m_pPixels, source.m_pPixels + 24));
    copy.m_pPixels[5] = 200;
    EXPECT_EQ(source.m_pPixels[5], 5);

    // Assignment replaces the pixels held (another size included); to itself it changes nothing.
    MVRImage other;
    other.m_uiWidth = other.m_uiHeight = 1;
    other.m_pPixels = new uint8_t[3]{7, 8, 9};
    other = source;
    EXPECT_NE(other.m_pPixels, source.m_pPixels);
    EXPECT_EQ(other.m_uiWidth, 2u);
    EXPECT_EQ(other.m_pPixels[23], 23);
    uint8_t* pBefore = other.m_pPixels;
    MVRImage& same = other;
    other = same;
    // Self-assignment has to keep the buffer; freeing it first would destroy the very pixels to be
    // copied.
    EXPECT_EQ(other.m_pPixels, pBefore);

    // An image without pixels copies as one without pixels.
    MVRImage empty;
    MVRImage emptyCopy(empty);
    EXPECT_EQ(emptyCopy.m_pPixels, nullptr);
    EXPECT_EQ(emptyCopy.m_uiBytesPerPixel, 3u);
    // Assigning from an empty image also drops the pixels held before and resets the size.
    other = empty;
    EXPECT_EQ(other.m_pPixels, nullptr);
    EXPECT_EQ(other.m_uiWidth, 0u);
}
