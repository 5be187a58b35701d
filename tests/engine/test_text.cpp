// The text system and the bitmap fonts on a started engine: the "ascii.fx"
// variants and declarations it makes, the default font's immediate
// interface, the batch a font builds (on the ES 2 path and with instancing),
// the bitmap-font edge cases, and "A" drawn in 2D mode read back by pixels.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <list>
#include <set>

#include "EngineTestSupport.h"
#include "engine/MVRText.h"
#include "engine/MVRTextureFont.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRVertexDeclaration.h"
#include "reflection/MVRRegistration.h"

using enginetest::TestRecordingCallbacks;

// Starts the engine on a small surface and checks text mainly through the batch a font builds on
// the CPU, before anything is drawn. Each TEST_P runs twice, on the ES 2 path with four vertices
// and six indices a glyph, and with instancing, where a glyph is one record without indices.
// Glyphs reduces both forms to one record a glyph, so most expectations are shared. The tests
// change the static default font directly, and Begin empties its batch before new text. The last
// test draws for real and compares the pixels with the atlas bytes.
MVR_DEFINE_NO_MEMBERS(TestRecordingCallbacks, TestRecordingCallbacks)
MVR_REGISTER_CORE_CLASS(TestRecordingCallbacks, MVR_INIT_ORDER_Unlisted)

namespace {

using Vertex = MVRTextureFont::TextVertex;

// The engine on a 64 x 64 surface, on the ES 2 path (no instancing) or with
// the driver's ES 3 instancing.
class Text : public enginetest::EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    // Used for the surface, the 2D mode and the pixel read, which must agree for one text unit to
    // be one pixel.
    static constexpr int kSize = 64;
    bool Instanced() const { return GetParam(); }

    // The override has to be set before Init, where the device is probed, and is withdrawn
    // afterwards because es2 is a local and later starts must see the real driver. Version 2 with
    // an empty extension list leaves no way to instancing; null lets the driver answer. The check
    // on m_bInstancingSupported makes sure that the path named by the parameter is the one really
    // under test.
    void SetUp() override {
        enginetest::EngineTest::SetUp();
        MVRGLES2ProbeOverride es2;
        es2.iMajorVersion = 2;
        es2.pExtensions = "";
        MVRGLES2GraphicsSubSystem::SetProbeOverride(Instanced() ? nullptr : &es2);
        {
            mvrtest::LogCapture quiet;
            ASSERT_EQ(m_Java.Init(kSize, kSize, "TestRecordingCallbacks"), "");
        }
        MVRGLES2GraphicsSubSystem::SetProbeOverride(nullptr);
        ASSERT_EQ(MVRGraphicsSubSystem::ms_Singleton->m_bInstancingSupported, Instanced());
        ASSERT_NE(MVRText::m_pDefaultFont, nullptr);
    }

    static MVRTextureFont& Font() { return *MVRText::m_pDefaultFont; }
    // Views the raw batch bytes as records. Take the pointer again after printing, since the batch
    // may have been rebuilt.
    static const Vertex* Vertices(const MVRTextureFont& font) {
        return reinterpret_cast<const Vertex*>(font.m_CPUMesh.m_pVertexData);
    }
    // Each glyph's first vertex (corner 0), in batch order.
    static std::vector<Vertex> Glyphs(const MVRTextureFont& font) {
        // Without instancing the corners run 0, 1, 2, 3, so one vertex in four is kept. An
        // instanced record has corner 0, so each one is kept.
        std::vector<Vertex> glyphs;
        for (unsigned i = 0; i < font.m_CPUMesh.m_uiVertexCount; ++i)
            if (Vertices(font)[i].m_fCorner == 0.0f) glyphs.push_back(Vertices(font)[i]);
        return glyphs;
    }
    static std::string TextOf(const std::vector<Vertex>& glyphs) {
        std::string s;
        // Glyph indices count from the space character, 32: index 23 is 55, the character 7.
        for (const Vertex& v : glyphs) s += static_cast<char>(static_cast<int>(v.m_fGlyphIndex) + 32);
        return s;
    }
    unsigned VerticesPerGlyph() const { return Instanced() ? 1u : 4u; }
};

INSTANTIATE_TEST_SUITE_P(Paths, Text, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Instanced") : std::string("ES2");
                         });

TEST_P(Text, InitializeLoadsEveryAsciiVariantAndBuildsTheDeclarations) {
    // Instancing is bit 8 of the variant key. The start loads features 0, 1, 2, 4, 5 and 6, so the
    // keys are those numbers on the ES 2 path and 8, 9, 10, 12, 13 and 14 with instancing. Callers
    // pass features without this bit.
    const int i = Instanced() ? 8 : 0;
    std::set<int> keys;
    for (const auto& entry : MVRText::m_AsciiShadersMap) {
        keys.insert(entry.first);
        ASSERT_NE(entry.second, nullptr);
        EXPECT_FALSE(entry.second->IsEmpty()) << entry.first;
    }
    EXPECT_EQ(keys, (std::set<int>{i + 0, i + 1, i + 2, i + 4, i + 5, i + 6}));
    // Asked by features, answered with instancing added when the device has it.
    EXPECT_EQ(MVRText::GetAsciiShader(MVR_ASCII_SCREEN_SPACE), MVRText::m_AsciiShadersMap.at(i + 2));
    // Another variant is loaded on first use and then kept.
    MVRShaderEffect* pThree = MVRText::GetAsciiShader(static_cast<eMVRAsciiShaderFeatures>(3));
    ASSERT_NE(pThree, nullptr);
    EXPECT_FALSE(pThree->IsEmpty());
    // Asking again must give the same pointer, which shows that the variant came from the map and
    // was not loaded a second time.
    EXPECT_EQ(MVRText::GetAsciiShader(static_cast<eMVRAsciiShaderFeatures>(3)), pThree);
    EXPECT_EQ(MVRText::m_AsciiShadersMap.count(i + 3), 1u);
    // Every variant of the path is in the package and builds.
    for (int f = 0; f < 8; ++f) {
        const MVRShaderEffect* pEffect = MVRText::GetAsciiShader(static_cast<eMVRAsciiShaderFeatures>(f));
        EXPECT_FALSE(pEffect->IsEmpty()) << f;
        EXPECT_EQ(pEffect, MVRText::m_AsciiShadersMap.at(i + f)) << f;
    }
    EXPECT_TRUE(MVRText::GetShaderMacroResolver()->IsInitialized());
    // The resolver's bit and the offset of 8 in the map keys must stay equal, or the key would
    // pick a variant built without the matching macros.
    EXPECT_EQ(MVRText::GetShaderMacroResolver()->ResolveFlag("INSTANCED"), 8u);

    const MVRVertexDeclaration& vertex = *MVRText::GetVertexDeclaration();
    EXPECT_EQ(vertex.m_uiVertexStride, 44u);
    ASSERT_EQ(vertex.m_Elements.size(), 4u);
    // The four elements take 16, 8, 16 and 4 bytes, which add up to the stride of 44. Tests read
    // the batch through TextVertex, so the struct and this declaration must change together.
    const int aiOffsets[] = {0, 16, 24, 40};
    for (int e = 0; e < 4; ++e) EXPECT_EQ(vertex.m_Elements[e].m_iOffset, aiOffsets[e]);
    EXPECT_EQ(vertex.m_Elements[3].m_DataType, MVR_DATA_TYPE_UBYTE);
    EXPECT_NE(vertex.m_pPlatformDeclaration, nullptr);
    // Four elements come from the glyph record and the fifth from the quad mesh, each with a
    // stride of its own. The per-instance mark is a bit within the usage index, hence the mask; it
    // is set just when the device has instancing, while the strides are the same on both paths.
    const MVRVertexDeclaration& compound = *MVRText::GetCompoundDeclaration();
    EXPECT_EQ(compound.m_uiInstanceStride, 44u);
    EXPECT_EQ(compound.m_uiVertexStride, 16u);
    ASSERT_EQ(compound.m_Elements.size(), 5u);
    EXPECT_EQ(compound.m_Elements[4].m_Usage, MVR_DATA_USAGE_TEXCOORD);
    EXPECT_EQ(compound.m_Elements[4].m_iUsageIndex, 2);
    EXPECT_EQ((compound.m_Elements[0].m_iUsageIndex & MVR_VERTEX_ELEMENT_PER_INSTANCE) != 0, Instanced());
    EXPECT_NE(compound.m_pPlatformDeclaration, nullptr);

    // The mesh repeated for each instance: four vertices as a strip give the two triangles of a
    // glyph.
    MVRIndexedMesh& quad = *MVRText::GetQuadMesh();
    EXPECT_EQ(quad.m_RenderMode, MVR_RENDER_MODE_TRIANGLE_STRIP);
    EXPECT_EQ(quad.GetIndexCount(), 4u);
    EXPECT_EQ(quad.GetVertexBuffer()->m_uiVertexCount, 4u);

    // The default font: the 512-texel atlas, cells of 32.
    EXPECT_EQ(Font().m_uiCellSize, 32u);
    EXPECT_EQ(Font().GetTexture()->GetWidth(), 512u);
    EXPECT_EQ(Font().m_fScale, 1.0f);

    // A second start replaces everything (LeakSanitizer sees what it drops).
    MVRText::Initialize();
    // The loop above had filled the map to eight variants, so six shows that a restart empties it
    // instead of adding to it.
    EXPECT_EQ(MVRText::m_AsciiShadersMap.size(), 6u);
    EXPECT_NE(MVRText::m_pDefaultFont, nullptr);
}

TEST_P(Text, SizeAndColourOfTheDefaultFont) {
    MVRText::SetSize(24.0f);
    // The size is kept as a scale of the cell: 24 / 32 = 0.75, and GetSize multiplies back.
    EXPECT_EQ(Font().m_fScale, 0.75f);
    EXPECT_EQ(MVRText::GetSize(), 24.0f);
    // A font without cells keeps its scale (no infinite or NaN glyph sizes).
    Font().m_uiCellSize = 0;
    MVRText::SetSize(12.0f);
    EXPECT_EQ(Font().m_fScale, 0.75f);
    // Restored because the size is derived from the cell.
    Font().m_uiCellSize = 32;
    // The word holds alpha, blue, green and red from the top byte down, with alpha always 255.
    // Channels are cut, not rounded: 0.5 x 255 = 127.5 gives 0x7F, and 0.999 x 255 = 254.7 gives
    // 0xFE.
    const struct {
        MVRColor3 in;
        uint32_t word;
    } colours[] = {
        {MVRColor3(1.0f, 0.5f, 0.0f), 0xFF007FFFu},
        {MVRColor3(0.0f, 0.0f, 1.0f), 0xFFFF0000u},
        {MVRColor3(2.0f, -1.0f, std::nanf("")), 0xFF0000FFu},   // clamped, NaN as 0
        {MVRColor3(INFINITY, -INFINITY, 0.999f), 0xFFFE00FFu},
    };
    for (const auto& c : colours) {
        MVRText::SetColor(c.in);
        EXPECT_EQ(Font().m_CurrentVertex.m_uiColor, c.word) << std::hex << c.word;
    }
    MVRText::SetColor(MVRColor3(1.0f, 0.5f, 0.0f));
    // Read as bytes, the order is red, green, blue, alpha on a little-endian host, as a four-byte
    // vertex element needs it.
    const uint8_t* pBytes = reinterpret_cast<const uint8_t*>(&Font().m_CurrentVertex.m_uiColor);
    EXPECT_EQ(pBytes[0], 255);
    EXPECT_EQ(pBytes[1], 127);
    EXPECT_EQ(pBytes[2], 0);
    EXPECT_EQ(pBytes[3], 255);
    const MVRColor3 back = MVRText::GetColor();
    EXPECT_EQ(back.r, 1.0f);
    // The cut to 127 is lasting: 0.5 comes back as about 0.498.
    EXPECT_FLOAT_EQ(back.g, 127.0f / 255.0f);
    EXPECT_EQ(back.b, 0.0f);
}

TEST_P(Text, PrintfBuildsOneRecordPerGlyphCornerOrPerGlyph) {
    MVRText::Begin();
    EXPECT_EQ(Font().GetAsciiShaderFeatures(), MVR_ASCII_SCREEN_SPACE);
    MVRText::Printf(10.0f, 20.0f, "x%dy", 7);
    const MVRCPUIndexedMesh& mesh = Font().m_CPUMesh;
    ASSERT_EQ(mesh.m_uiVertexCount, 3 * VerticesPerGlyph());
    // Three glyphs of two triangles make 18 indices.
    EXPECT_EQ(mesh.m_uiIndexCount, Instanced() ? 0u : 18u);
    if (!Instanced()) {
        // Each quad is the triangles 0, 1, 2 and 3, 0, 2 along a shared diagonal. The second glyph
        // repeats the pattern 4 higher.
        const unsigned expected[] = {0, 1, 2, 3, 0, 2, 4, 5, 6, 7, 4, 6};
        for (unsigned k = 0; k < 12; ++k) EXPECT_EQ(mesh.GetIndex(k), static_cast<int>(expected[k])) << k;
        for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(Vertices(Font())[c].m_fCorner, static_cast<float>(c));
    }
    const std::vector<Vertex> glyphs = Glyphs(Font());
    EXPECT_EQ(TextOf(glyphs), "x7y");
    // The metrics table starts at the space character, so the lookup takes 32 off.
    const float fAdvanceX = static_cast<float>(Font().m_Metrics['x' - 32].m_iAdvance);
    EXPECT_EQ(glyphs[0].m_fX, 10.0f);
    EXPECT_EQ(glyphs[1].m_fX, 10.0f + fAdvanceX);
    for (const Vertex& v : glyphs) {
        EXPECT_EQ(v.m_fY, 20.0f);
        EXPECT_EQ(v.m_fZ, 0.0f);
        EXPECT_EQ(v.m_fGlyphSize, 32.0f);
        EXPECT_EQ(v.m_uiColor, 0xFFFFFFFFu);
    }
    // The same format and arguments must measure what Printf lays out. The scale is 1 here, so the
    // width is the plain sum of the advances.
    EXPECT_EQ(MVRText::GetStringWidth("x%dy", 7),
              fAdvanceX + Font().m_Metrics['7' - 32].m_iAdvance + Font().m_Metrics['y' - 32].m_iAdvance);

    // Text past the 1023 characters of the buffers is cut, not overrun.
    const std::string strLong(3000, 'w');
    MVRText::Begin();
    MVRText::Printf(0.0f, 0.0f, "%s", strLong.c_str());
    EXPECT_EQ(mesh.m_uiVertexCount, 1023 * VerticesPerGlyph());
    EXPECT_EQ(MVRText::GetStringWidth("%s", strLong.c_str()), 1023.0f * Font().m_Metrics['w' - 32].m_iAdvance);
    MVRText::Begin();
    MVRText::Printf(0.0f, 0.0f, 50.0f, "%s", strLong.c_str());
    // A glyph is drawn when it starts within the width, even if it ends beyond it. With an advance
    // of 20, glyphs would start at 0, 20 and 40, and 50 / 20 + 1 = 3.
    EXPECT_EQ(Glyphs(Font()).size(), static_cast<size_t>(50 / Font().m_Metrics['w' - 32].m_iAdvance + 1));

    // Starting a billboard also drops the batch printed before and switches the shader variant.
    MVRText::BeginBillboard(MVRVector3(1, 0, 0), MVRVector3(0, 1, 0));
    EXPECT_EQ(Font().GetAsciiShaderFeatures(), MVR_ASCII_BILLBOARD);
    EXPECT_EQ(mesh.m_uiVertexCount, 0u);
}

// A bitmap font from bytes registered as files: an A8 PVR atlas of the width
// given (one texel high) and an optional width table.
class BitmapFontFiles {
public:
    const char* Atlas(const std::string& strName, unsigned uiWidth) {
        std::vector<uint8_t> bytes;
        // A PVR version 3 header of 13 words, 52 bytes. The pixel format takes two words, the
        // channel letter and its 8 bits, and the height comes before the width.
        const uint32_t aHeader[13] = {0x03525650u, 0, 'a', 8, 0, 0, 1, uiWidth, 1, 1, 1, 1, 0};
        // Written low byte first, so the file is the same whatever the host's byte order.
        for (uint32_t w : aHeader)
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(w >> (8 * b)));
        // One byte for each texel, as the format has a single 8-bit channel.
        bytes.resize(bytes.size() + uiWidth, 0x80);
        return Register(strName + ".pvr", bytes);
    }
    const char* Metrics(const std::string& strName, const std::vector<uint8_t>& bytes) {
        return Register(strName, bytes);
    }

private:
    // The file system is given a pointer to the bytes, so they are kept for the life of this
    // object, which has to outlive the fonts made from it. The names are in a list because a
    // growing vector would move short strings and leave earlier c_str pointers dangling.
    const char* Register(const std::string& strName, const std::vector<uint8_t>& bytes) {
        m_Kept.emplace_back(new std::vector<uint8_t>(bytes));
        m_Names.push_back(strName);
        MVRFileSystem::RegisterBufferFileStream(strName.c_str(), m_Kept.back()->data(),
                                                static_cast<unsigned>(bytes.size()));
        return m_Names.back().c_str();
    }
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_Kept;
    std::list<std::string> m_Names;
};

TEST_P(Text, BitmapFontEdgeCases) {
    BitmapFontFiles files;
    std::vector<uint8_t> hundred(100);
    // Two bytes a cell: the even one, 16, is the advance. The odd one, 99, must show up nowhere,
    // so a reader that mixes up the two is caught.
    for (size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<uint8_t>(i % 2 ? 99 : 16);
    files.Atlas("fonts/a512", 512);
    files.Atlas("fonts/a4096", 4096);
    files.Metrics("fonts/hundred.dat", hundred);

    // The cell is the atlas width divided by 16: 512 gives 32, and the single texel of a missing
    // atlas gives 0. Cells without metrics advance by the cell size, so with 100 bytes cell 49 has
    // 16 and cell 50 has 32. The atlases are asked for as .dds although they are registered as
    // .pvr, so the name mapping is exercised too.
    const struct {
        const char* what;
        const char* atlas;
        const char* metrics;
        unsigned cell;
        int advance0, advance49, advance50;
    } fonts[] = {
        {"512 texels: cell 32, advances from the cell", "fonts/a512.dds", nullptr, 32, 32, 32, 32},
        {"4096 texels: cell 256 cut to 0", "fonts/a4096.dds", "fonts/none.dat", 0, 0, 0, 0},
        {"100 metrics bytes: cells 0 to 49", "fonts/a512.dds", "fonts/hundred.dat", 32, 16, 16, 32},
        {"missing atlas: a white texel, cell 0", "fonts/none.dds", "fonts/hundred.dat", 0, 16, 16, 0},
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.what);
        mvrtest::LogCapture quiet;
        MVRTextureFont font(f.atlas, f.metrics);
        EXPECT_EQ(font.m_uiCellSize, f.cell);
        EXPECT_EQ(font.m_Metrics[0].m_iAdvance, f.advance0);
        EXPECT_EQ(font.m_Metrics[49].m_iAdvance, f.advance49);
        EXPECT_EQ(font.m_Metrics[50].m_iAdvance, f.advance50);
        // The last cell follows the same rule as cell 50: the whole rest of the table is filled
        // in.
        EXPECT_EQ(font.m_Metrics[255].m_iAdvance, f.advance50);
        EXPECT_EQ(font.m_Metrics[0].m_iWidth, 0);
        // The character width is read from m_iWidth, which stays 0, and not from the advance.
        EXPECT_EQ(font.GetCharacterWidth('A'), 0.0f);
        EXPECT_EQ(font.m_iFirstCharacter, 32);
        EXPECT_EQ(font.GetAsciiShaderFeatures(), 0);
    }

    // Layout with advances of 16 at scale 1.
    MVRGlyphMetrics metrics[256] = {};
    for (MVRGlyphMetrics& m : metrics) m.m_iAdvance = 16;
    MVRTexture* pTexture = new MVRTexture();
    // Cell 32 and advance 16 differ on purpose: the glyph size must follow the cell and the pen
    // the advance.
    MVRTextureFont font(pTexture, 32, metrics);
    const MVRVector4 v(1, 2, 3, 4);
    // Positions are x plus the pen. In the first row the pen stands at 0, 16 and 32, which x = 5
    // turns into 5, 21 and 37; at 48 it is past the width of 40 and printing stops. In the second
    // the pen starts at 10, giving 15, 31 and 47, and the y offset of 3 lifts 7 to 10.
    const struct {
        const char* what;
        const char* text;
        float maxWidth, penStart, yOffset;
        std::vector<float> xs;   // glyph positions drawn
        float y;
    } prints[] = {
        {"the glyph crossing the width is the last", "abcdef", 40.0f, 0.0f, 0.0f, {5, 21, 37}, 7},
        {"the pen starts late", "abc", FLT_MAX, 10.0f, 3.0f, {15, 31, 47}, 10},
        {"a pen start past the width draws nothing", "abc", 5.0f, 6.0f, 0.0f, {}, 7},
        {"empty text", "", FLT_MAX, 0.0f, 0.0f, {}, 7},
        {"characters below 32 draw and measure nothing", "a\tb\x01\x1f" "c", FLT_MAX, 0.0f, 0.0f, {5, 21, 37}, 7},
        {"characters from 128 draw", "\xe9\xff", FLT_MAX, 0.0f, 0.0f, {5, 21}, 7},
    };
    for (const auto& p : prints) {
        SCOPED_TRACE(p.what);
        font.Begin();
        font.Print(5.0f, 7.0f, p.text, p.maxWidth, p.penStart, p.yOffset, v);
        const std::vector<Vertex> glyphs = Glyphs(font);
        ASSERT_EQ(glyphs.size(), p.xs.size());
        EXPECT_EQ(font.m_CPUMesh.m_uiVertexCount, p.xs.size() * VerticesPerGlyph());
        for (size_t g = 0; g < glyphs.size(); ++g) {
            EXPECT_EQ(glyphs[g].m_fX, p.xs[g]);
            EXPECT_EQ(glyphs[g].m_fY, p.y);
            EXPECT_EQ(glyphs[g].m_fGlyphSize, 32.0f);
            EXPECT_EQ(glyphs[g].m_afVector[3], 4.0f);
        }
    }
    // Two drawn characters of 16 each. The literal is split because a hex escape swallows any hex
    // digits after it, so the b would become part of the escape.
    EXPECT_EQ(font.GetTextWidth("a\x01\x1f" "b"), 32.0f);
    EXPECT_EQ(font.GetTextWidth(""), 0.0f);
    // Still the batch of the last row above, as measuring leaves it alone. The character must be
    // read as unsigned: as a negative char it would count as below 32 and vanish.
    EXPECT_EQ(Glyphs(font)[0].m_fGlyphIndex, static_cast<float>(0xe9 - 32));

    // Lines: empty ones dropped, each one cell (times the scale) lower.
    font.m_fScale = 0.5f;
    font.Begin();
    font.PrintMultiLine(0.0f, 100.0f, "a\n\nb");
    const std::vector<Vertex> lines = Glyphs(font);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].m_fY, 100.0f);
    // One line is 32 x 0.5 = 16 lower, 100 - 16 = 84. Had the empty line counted, this would be
    // 68.
    EXPECT_EQ(lines[1].m_fY, 84.0f);
    EXPECT_EQ(lines[1].m_fGlyphSize, 16.0f);

    // Billboards: along -side and +up from the origin.
    font.m_fScale = 1.0f;
    font.BeginBillboard(MVRVector3(0, 0, 1), MVRVector3(0, 1, 0));
    font.Print(0.0f, 0.0f, "ab", FLT_MAX, 0.0f, 2.0f, v);
    const std::vector<Vertex> billboard = Glyphs(font);
    ASSERT_EQ(billboard.size(), 2u);
    // The side is +z, so an advance of 16 moves the second glyph to z = -16, and the y offset of 2
    // goes along up.
    EXPECT_EQ(billboard[1].m_fZ, -16.0f);
    EXPECT_EQ(billboard[1].m_fY, 2.0f);
}

// Four vertices a glyph and 16-bit indices allow 65536 / 4 = 16384 glyphs. Seventeen lines of 1000
// ask for 17000, so the last line gets 384 glyphs in and the other 616 are dropped with a single
// message. Instanced batches have no indices and so no such limit.
TEST_P(Text, ABatchWithoutInstancingStopsAt16384Glyphs) {
    const std::string strLine(1000, 'i');
    mvrtest::LogCapture log;
    Font().Begin();
    for (int i = 0; i < 17; ++i) Font().Print(0.0f, 0.0f, strLine.c_str(), FLT_MAX, 0.0f, 0.0f, MVRVector4::Zero);
    const unsigned uiGlyphs = Font().m_CPUMesh.m_uiVertexCount / VerticesPerGlyph();
    if (Instanced()) {
        EXPECT_EQ(uiGlyphs, 17000u);
        EXPECT_TRUE(log.Lines().empty());
    } else {
        EXPECT_EQ(uiGlyphs, 16384u);
        // The last glyph starts at vertex 65532 and its index pattern ends in 2, hence 65534.
        EXPECT_EQ(Font().m_CPUMesh.GetIndex(Font().m_CPUMesh.m_uiIndexCount - 1), 65534);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{
                                   "MVRTextureFont : a batch holds at most 16384 glyphs, the rest of this one is not drawn"});
    }
    // The next batch starts afresh.
    Font().Begin();
    Font().Print(0.0f, 0.0f, "ab", FLT_MAX, 0.0f, 0.0f, MVRVector4::Zero);
    EXPECT_EQ(Font().m_CPUMesh.m_uiVertexCount, 2 * VerticesPerGlyph());
}

// The atlas bytes of the default font's cell for a character (rows from the top).
std::vector<uint8_t> AtlasCell(char c) {
    // The function returns a value, so ASSERT cannot be used here; a missing file gives an empty
    // vector, which the caller checks by size.
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream("BitmapFonts/Segoe.pvr", "rb");
    EXPECT_NE(pStream, nullptr);
    if (!pStream) return {};
    // Skips the 52 bytes of the PVR header to reach the texels.
    const uint8_t* pTexels = static_cast<const uint8_t*>(pStream->GetRawData()) + 52;
    // The atlas has 16 cells a row. The letter A is 65 - 32 = 33, which is row 2, column 1, so its
    // cell starts at texel row 64 and column 32.
    const int g = c - 32;
    std::vector<uint8_t> cell(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) cell[y * 32 + x] = pTexels[(g / 16 * 32 + y) * 512 + g % 16 * 32 + x];
    fclose(pStream);
    return cell;
}

// The default font's atlas and metrics, drawn with the variant of other
// features (the distance-field pages of FreeType fonts choose theirs so).
class FeatureFont : public MVRTextureFont {
public:
    explicit FeatureFont(int iFeatures) : MVRTextureFont("BitmapFonts/Segoe"), m_iFeatures(iFeatures) {}
    // The variant is chosen through this virtual call, so the override changes the shader while
    // layout and atlas stay those of the base class.
    int GetAsciiShaderFeatures() const override { return m_iFeatures; }
    int m_iFeatures;
};

TEST_P(Text, GlyphsDrawTheirAtlasCellInUnscaled2DMode) {
    const std::vector<uint8_t> cell = AtlasCell('A');
    ASSERT_EQ(cell.size(), 1024u);
    // A blank cell would match a screen on which nothing was drawn, so the glyph must have bright
    // texels.
    ASSERT_GT(*std::max_element(cell.begin(), cell.end()), 200);

    const struct {
        const char* what;
        int kind;   // 0 Printf, 1 billboard along -side and +up, 2 distance field
    } cases[] = {{"Printf", 0}, {"billboard", 1}, {"distance field", 2}};
    MVRGraphicsSubSystem& device = *MVRGraphicsSubSystem::ms_Singleton;
    FeatureFont distanceField(MVR_ASCII_SCREEN_SPACE | MVR_ASCII_DISTANCE_FIELD);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Dithering could shift the channel values that are compared below.
        glDisable(GL_DITHER);
        device.m_ClearColor = MVRColor4(0.0f, 0.0f, 0.0f, 1.0f);
        device.Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH);
        device.SetBlendState(device.m_BlendStates[2], nullptr, -1);
        device.SetRasterizerState(device.m_RasterizerStates[2]);
        device.SetDepthStencilState(device.m_DepthStencilStates[6]);
        // 64 units over 64 pixels without scaling put one atlas texel on one pixel.
        device.Begin2DMode(kSize, kSize, false);
        if (c.kind == 0) {
            MVRText::Begin();
            MVRText::Printf(10.0f, 12.0f, "A");
            MVRText::End();
        } else if (c.kind == 1) {
            // -side is +x and up +y: the billboard lies as the flat text does.
            MVRText::BeginBillboard(MVRVector3(-1.0f, 0.0f, 0.0f), MVRVector3(0.0f, 1.0f, 0.0f));
            MVRText::Printf(10.0f, 12.0f, "A");
            MVRText::End();
        } else {
            // MVRText prints with the default font, so this font is driven directly through its
            // own Begin, Print and End.
            distanceField.Begin();
            distanceField.Print(10.0f, 12.0f, "A", FLT_MAX, 0.0f, 0.0f, MVRVector4::Zero);
            distanceField.End();
        }
        device.End2DMode();
        glFinish();

        std::vector<uint8_t> pixels(kSize * kSize * 4);
        // Rows arrive from the bottom up, the same direction as y in this 2D mode, so the text
        // position needs no flip.
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int iMismatches = 0, iOutside = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // White text over black leaves the glyph's coverage in each colour channel, so red
                // alone is enough.
                const int r = pixels[(y * kSize + x) * 4];
                // The 32-pixel cell placed at (10, 12) covers x 10 to 41 and y 12 to 43; elsewhere
                // the clear colour must remain.
                const bool bInside = x >= 10 && x < 42 && y >= 12 && y < 44;
                if (!bInside) {
                    iOutside += r != 0;
                    continue;
                }
                // Cell row 0 is the top of the glyph quad.
                const int texel = cell[(31 - (y - 12)) * 32 + (x - 10)];
                int expected = texel;
                if (c.kind == 2) {
                    // The distance-field variant turns coverage into fully on or off at the middle
                    // of the range. Texels of 127 and 128 may fall on either side by rounding, so
                    // they are left out.
                    if (texel == 127 || texel == 128) continue;   // at the threshold
                    expected = texel >= 128 ? 255 : 0;
                }
                // A difference of 2 is allowed for rounding. The counter goes up for each bad
                // pixel, but just the first four are reported one by one, which keeps a broken
                // glyph from filling the log.
                if (std::abs(r - expected) > 2 && ++iMismatches < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << r << " for " << expected;
            }
        }
        EXPECT_EQ(iMismatches, 0);
        EXPECT_EQ(iOutside, 0);
    }
    // Puts back the states numbered 0, since the loop left others set on the device.
    device.SetBlendState(device.m_BlendStates[0], nullptr, -1);
    device.SetRasterizerState(device.m_RasterizerStates[0]);
    device.SetDepthStencilState(device.m_DepthStencilStates[0]);
}

}  // namespace
