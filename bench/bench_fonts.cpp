// TrueType fonts. One glyph's distance field (the "@" of the packed
// "arial.ttf" at the distance-field font's 512-pixel face, 64 x 64 texels,
// supersampling 8) from the generator the fonts use against the brute-force
// window search, at spreads 16, 32 and 64; and a plain glyph page at size 32
// (256 glyphs rendered, laid into the atlas and uploaded, with glFinish)
// against FreeType rendering the same 256 glyphs alone.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

#include "../tests/engine/DistanceFieldOracle.h"
#include "BenchRatio.h"
#include "engine/MVRDistanceFieldGenerator.h"
#include "engine/MVRFreeTypeFont.h"
#include "engine/MVRText.h"
#include "engine/MVRTextureFont.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "BenchDevice.h"
#include "support/EGLContext.h"
#include "support/Packages.h"

namespace {

// The bytes of the packed "arial.ttf" and a FreeType face over them.
class Face {
public:
    // Each failure leaves m_Face null, which is what callers test through Get(). The packages are
    // mounted first because the font is opened by its bare name.
    explicit Face(unsigned uiPixels) {
        if (!mvrtest::MountBuiltPackages()) return;
        MVRFileStream* pStream = MVRFileSystem::OpenFileStream("arial.ttf", "rb");
        if (!pStream) return;
        m_Bytes.resize(pStream->GetSize());
        pStream->Read(m_Bytes.data(), 1, static_cast<unsigned>(m_Bytes.size()));
        fclose(pStream);
        // The face is opened only once the library is up. FreeType does not copy the memory it is
        // given, so m_Bytes must keep its size and place while the face lives. The width of 0
        // makes FreeType use the height for both.
        if (FT_Init_FreeType(&m_Library) == 0 &&
            FT_New_Memory_Face(m_Library, m_Bytes.data(), static_cast<FT_Long>(m_Bytes.size()), 0, &m_Face) == 0)
            FT_Set_Pixel_Sizes(m_Face, 0, uiPixels);
        else
            m_Face = nullptr;
    }
    // The face goes before the library, since FT_Done_FreeType also frees the faces it still owns.
    // m_Bytes is destroyed after this body, so it outlasts both.
    ~Face() {
        if (m_Face) FT_Done_Face(m_Face);
        if (m_Library) FT_Done_FreeType(m_Library);
    }
    FT_Face Get() const { return m_Face; }

private:
    std::vector<unsigned char> m_Bytes;
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

// Coverage bytes without row padding: row r starts at r * width. Empty bytes mean that the glyph
// could not be loaded.
struct Glyph {
    std::vector<unsigned char> bytes;
    int width = 0, rows = 0;
};

// Rendered on the first call and then shared, so both sides of a ratio read the same source. A
// failed load is kept too and is not retried.
const Glyph& AtSign() {
    static Glyph s_Glyph = [] {
        Glyph g;
        Face face(512);
        if (face.Get() && FT_Load_Char(face.Get(), '@', FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& b = face.Get()->glyph->bitmap;
            g.width = static_cast<int>(b.width);
            g.rows = static_cast<int>(b.rows);
            g.bytes.resize(static_cast<size_t>(g.width) * g.rows);
            // FreeType's rows are pitch bytes apart, which can exceed the width. With width 5 and
            // pitch 8, row 2 is read at offset 16 and stored at offset 10. The copy is needed
            // because the bitmap dies with the local face.
            for (int r = 0; r < g.rows; ++r) std::memcpy(&g.bytes[static_cast<size_t>(r) * g.width], b.buffer + r * b.pitch, g.width);
        }
        return g;
    }();
    return s_Glyph;
}

template <int kSpread>
void BM_Generator(benchmark::State& state) {
    const Glyph& g = AtSign();
    if (g.bytes.empty()) {
        state.SkipWithError("no arial.ttf");
        return;
    }
    MVRDistanceFieldGenerator generator;
    generator.m_iSupersampling = 8;
    generator.m_fSpread = static_cast<float>(kSpread);
    std::vector<unsigned char> out(64 * 64);
    for (auto _ : state) {
        generator.generateDistanceField(g.bytes.data(), g.width, g.rows, g.width, out.data(), 64, 64, 64);
        benchmark::DoNotOptimize(out.data());
    }
}

// Glyph, output size, supersampling and spread must match BM_Generator's, or the ratios would
// compare different work.
template <int kSpread>
void BM_Oracle(benchmark::State& state) {
    const Glyph& g = AtSign();
    if (g.bytes.empty()) {
        state.SkipWithError("no arial.ttf");
        return;
    }
    std::vector<unsigned char> out(64 * 64);
    for (auto _ : state) {
        oracle::BruteForceDistanceField(g.bytes.data(), g.width, g.rows, g.width, out.data(), 64, 64, 64, 8,
                                        static_cast<float>(kSpread));
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK_TEMPLATE(BM_Generator, 16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Generator, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Generator, 64)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Oracle, 16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Oracle, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Oracle, 64)->Unit(benchmark::kMillisecond);

MVR_BENCH_RATIO(BM_Generator<16>, BM_Oracle<16>, 0, "");
MVR_BENCH_RATIO(BM_Generator<32>, BM_Oracle<32>, 0.1, "at least 10x faster at spread 32");
MVR_BENCH_RATIO(BM_Generator<64>, BM_Oracle<64>, 0, "");
// Going from spread 16 to 64 makes a search window 16 times larger in area, so 1.25 holds only if
// the generator's cost hardly depends on the spread.
MVR_BENCH_RATIO(BM_Generator<64>, BM_Generator<16>, 1.25, "flat across spreads");

// The graphics device and the text system on the packages the build made.
struct Graphics : mvrbench::Graphics {
    Graphics() : mvrbench::Graphics(64, 64) {
        if (Device()) MVRText::Initialize();
    }
    // Runs before the base destructor, so the text system shuts down ahead of the base's own
    // teardown.
    ~Graphics() override {
        if (Device()) MVRText::Shutdown();
    }
    bool Ready() const { return Device() != nullptr; }
};

void BM_PlainPageAtSize32(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.Ready()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    // Declared after graphics, so the font is destroyed while the device still exists.
    MVRFreeTypeFont font("arial", 32, MVR_FONT_STYLE_REGULAR, false);
    for (auto _ : state) {
        MVRTextureFont* pPage = font.CreateFontSheet(0);
        // Waits for the upload, so that its cost falls inside the iteration. Deleting the page is
        // timed as well.
        glFinish();
        delete pPage;
    }
}
BENCHMARK(BM_PlainPageAtSize32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreeTypeRendersThe256Glyphs(benchmark::State& state) {
    Face face(32);
    if (!face.Get()) {
        state.SkipWithError("no arial.ttf");
        return;
    }
    // One iteration is all 256 loads. Each load reuses the face's glyph slot, and a code without a
    // glyph renders the font's missing-glyph shape.
    for (auto _ : state)
        for (unsigned long c = 0; c < 256; ++c) benchmark::DoNotOptimize(FT_Load_Char(face.Get(), c, FT_LOAD_RENDER));
}
BENCHMARK(BM_FreeTypeRendersThe256Glyphs)->Unit(benchmark::kMillisecond)->UseRealTime();

MVR_BENCH_RATIO(BM_PlainPageAtSize32, BM_FreeTypeRendersThe256Glyphs, 1.5, "the page against FreeType alone");

}  // namespace

MVR_BENCHMARK_MAIN()
