/*
 * Lays text out as glyph vertices in a CPU batch and draws that batch in one call. Begin or
 * BeginBillboard empties the batch and picks its mode, the print methods append glyphs through
 * AddGlyph, and End uploads and draws them. The current vertex carries colour and the extra vector
 * from glyph to glyph, while metrics and scale move the pen. With instancing a glyph is one vertex
 * expanded by a shared quad; without it, four vertices and six indices. Measuring needs neither a
 * graphics device nor a batch.
 */
#include "engine/MVRTextureFont.h"

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "engine/MVRText.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRString.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {

// Without instancing every glyph takes four vertices under 16-bit indices.
const unsigned kMaxVerticesPerBatch = 65536;

// AddGlyph chooses the batch layout by this flag and End chooses the draw call by the same flag,
// so it must not change between the two.
bool DeviceHasInstancing() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice && pDevice->m_bInstancingSupported;
}

// The layout of the CPU batch: the text system's declaration, or, while the
// text system has none (no engine), the same elements without a platform
// declaration, so that a font made then still lays text out and measures.
MVRVertexDeclaration* TextLayout() {
    if (MVRVertexDeclaration* pDeclaration = MVRText::GetVertexDeclaration()) return pDeclaration;
    // Built once, shared by the fonts made without a text system, and kept for the life of the
    // process. Its elements must stay equal to those of the text system's vertex declaration.
    static MVRVertexDeclaration* s_pLayout = [] {
        MVRVertexDeclaration* p = new MVRVertexDeclaration();
        p->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
        p->AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
        p->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 1);
        p->AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
        return p;
    }();
    return s_pLayout;
}

// The world-matrix stack: pushed (the new top a copy) or popped.
void PushWorld(MVRGlobalShaderConstants& g) {
    MVRMatrixStack& s = g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    if (s.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return;
    s.m_Matrices[s.m_iTop + 1] = s.m_Matrices[s.m_iTop];
    ++s.m_iTop;
}

// origin + up * row - side * x: a billboard glyph's place in world space.
MVRVector3 OnBillboard(const MVRVector3& o, const MVRVector3& up, float fRow, const MVRVector3& side, float fX) {
    // The pen runs against the side vector: with side (1, 0, 0) and up (0, 1, 0), x = 10 and row =
    // 2 place the glyph at origin + (-10, 2, 0).
    return MVRVector3(o.x + up.x * fRow - side.x * fX, o.y + up.y * fRow - side.y * fX,
                      o.z + up.z * fRow - side.z * fX);
}

}  // namespace

// Common start of the public constructors. It leaves the font empty but valid, with no texture, no
// cells and zero metrics, before Initialize fills it in.
MVRTextureFont::MVRTextureFont(Empty)
    : m_uiCellSize(0),
      m_fScale(1.0f),
      m_Metrics(),
      m_CurrentVertex(),
      m_CPUMesh(TextLayout(), MVR_DATA_TYPE_UINT16),
      m_iFirstCharacter(32),
      m_bBillboard(false),
      m_bScreen(false),
      m_vCameraSide(0.0f, 0.0f, 0.0f),
      m_vCameraUp(0.0f, 0.0f, 0.0f),
      m_bBatchFull(false),
      m_uiGPUSession(0) {}

MVRTextureFont::MVRTextureFont(const char* pName) : MVRTextureFont(Empty{}) {
    const std::string strName(pName ? pName : "");
    // "BitmapFonts/Segoe" becomes "BitmapFonts/Segoe.dds" and "BitmapFonts/SegoeMetrics.dat".
    Initialize((strName + ".dds").c_str(), (strName + "Metrics.dat").c_str());
}

MVRTextureFont::MVRTextureFont(const char* pTextureFile, const char* pMetricsFile) : MVRTextureFont(Empty{}) {
    Initialize(pTextureFile, pMetricsFile);
}

MVRTextureFont::MVRTextureFont(MVRTexture* pTexture, unsigned uiCellSize, const MVRGlyphMetrics* pMetrics)
    : MVRTextureFont(Empty{}) {
    Initialize(pTexture, uiCellSize, pMetrics);
}

// The GPU batch, then the texture.
MVRTextureFont::~MVRTextureFont() { m_pGPUMesh.reset(); }

void MVRTextureFont::Initialize(const char* pTextureFile, const char* pMetricsFile) {
    MVRTexture* pTexture = new MVRTexture();
    if (MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton)
        pTexture->m_pPointer = pTextures->CreateInternalTexture(pTextureFile);
    pTexture->m_bLoaded = true;
    // The atlas is 16 cells across, so a 1024-texel texture has cells of 64. Without a texture the
    // cell size is 0, which MVRText::SetSize checks for.
    const unsigned uiCell = pTexture->m_pPointer ? pTexture->GetWidth() / 16 : 0;

    uint8_t aTable[512];
    // Fills in the default before reading: glyphs without data in the file, or all of them when it
    // is missing, advance by one full cell.
    std::memset(aTable, static_cast<int>(uiCell & 0xFF), sizeof aTable);
    if (pMetricsFile) {
        if (MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pMetricsFile, "rb")) {
            pStream->Read(aTable, 1, sizeof aTable);
            fclose(pStream);
        }
    }
    MVRGlyphMetrics metrics[256];
    std::memset(metrics, 0, sizeof metrics);
    // The table has two bytes per glyph and the first is the advance: 'A' is glyph 33 and reads
    // byte 66. Width, height and bearings stay 0, so the character size queries return 0 for fonts
    // loaded this way.
    for (int i = 0; i < 256; ++i) metrics[i].m_iAdvance = aTable[2 * i];
    Initialize(pTexture, uiCell & 0xFF, metrics);
}

// Drops the old batch before testing whether a new one can be made, so after a false return there
// is none. The session is recorded so that End can tell when the declaration behind the batch has
// been replaced.
bool MVRTextureFont::MakeGPUMesh() {
    m_pGPUMesh.reset();
    MVRVertexDeclaration* pDeclaration = MVRText::GetVertexDeclaration();
    if (!MVRGraphicsFactory::ms_Singleton || !pDeclaration) return false;
    m_pGPUMesh = std::make_unique<MVRIndexedMesh>(pDeclaration, MVR_DATA_TYPE_UINT16);
    m_pGPUMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
    m_uiGPUSession = MVRText::GetSession();
    return true;
}

void MVRTextureFont::Initialize(MVRTexture* pTexture, unsigned uiCellSize, const MVRGlyphMetrics* pMetrics) {
    // Without a graphics factory (no engine) the font has no GPU batch: it
    // lays text out and measures, and draws nothing.
    MakeGPUMesh();
    m_bBillboard = false;
    m_iFirstCharacter = 32;
    // Resetting to the pointer already held could free the texture that is about to be used.
    if (m_pTexture.get() != pTexture) m_pTexture.reset(pTexture);
    m_uiCellSize = uiCellSize;
    m_CurrentVertex.m_uiColor = 0xFFFFFFFFu;
    m_CurrentVertex.m_fZ = 0.0f;
    // Room for 256 glyphs of four vertices, which need 1536 indices. This is a starting size and
    // not the limit of a batch.
    m_CPUMesh.Reserve(1024);
    m_CPUMesh.ReserveIndices(2048);
    // The source must supply as many entries as m_Metrics holds, because the whole array is
    // copied.
    if (pMetrics)
        std::memcpy(m_Metrics, pMetrics, sizeof m_Metrics);
    else
        std::memset(m_Metrics, 0, sizeof m_Metrics);
}

// --- batch -------------------------------------------------------------------

void MVRTextureFont::Begin(bool) {
    // The mode flags are set as a pair, here and in BeginBillboard, so that at most one is true.
    // Colour and scale carry over from the previous batch.
    m_bBillboard = false;
    m_bScreen = true;
    m_bBatchFull = false;
    m_CPUMesh.Clear();
}

void MVRTextureFont::BeginBillboard(const MVRVector3& vSide, const MVRVector3& vUp) {
    m_bBillboard = true;
    m_bScreen = false;
    m_bBatchFull = false;
    m_vCameraSide = vSide;
    m_vCameraUp = vUp;
    // The font keeps its own copy of the directions to place glyphs, while these shader constants
    // are shared by all fonts. A second billboard batch begun before this one ends would replace
    // them.
    MVRText::SetCameraDirections(vSide, vUp);
    m_CPUMesh.Clear();
}

// Maps a byte to its cell: 'A' (65) is glyph 33 when the first character is 32, and control
// characters such as a newline give -1.
int MVRTextureFont::GlyphIndex(unsigned char c) const {
    const int g = static_cast<int>(c) - m_iFirstCharacter;
    return (g >= 0 && g < 256) ? g : -1;
}

void MVRTextureFont::AddTextVertexToMesh(const TextVertex& vertex, MVRCPUIndexedMesh& mesh) {
    // The vertex is passed as raw floats although its colour is a packed integer. The field order
    // and size must therefore match the declaration exactly.
    mesh.AddVertex(reinterpret_cast<const float*>(&vertex));
}

// Appends one glyph in the current colour, or returns false when the batch is full, which tells
// the print methods to stop.
bool MVRTextureFont::AddGlyph(const MVRVector3& vPosition, int iGlyph) {
    const bool bInstanced = DeviceHasInstancing();
    // 65536 / 4 = 16384 glyphs fit, and the last vertex number, 65535, is the highest a 16-bit
    // index can hold. Instanced batches use no indices and skip this limit.
    if (!bInstanced && m_CPUMesh.m_uiVertexCount + 4 > kMaxVerticesPerBatch) {
        // Logged once per batch, since the flag is cleared only when a new batch begins.
        if (!m_bBatchFull)
            MVRPrintln("MVRTextureFont : a batch holds at most %u glyphs, the rest of this one is not drawn",
                       kMaxVerticesPerBatch / 4);
        m_bBatchFull = true;
        return false;
    }
    TextVertex& v = m_CurrentVertex;
    v.m_fX = vPosition.x;
    v.m_fY = vPosition.y;
    v.m_fZ = vPosition.z;
    v.m_fGlyphSize = static_cast<float>(m_uiCellSize) * m_fScale;
    v.m_fGlyphIndex = static_cast<float>(iGlyph);
    v.m_fCorner = 0.0f;
    AddTextVertexToMesh(v, m_CPUMesh);
    if (!bInstanced) {
        for (int iCorner = 1; iCorner < 4; ++iCorner) {
            v.m_fCorner = static_cast<float>(iCorner);
            AddTextVertexToMesh(v, m_CPUMesh);
        }
        const unsigned n = m_CPUMesh.m_uiVertexCount;
        // For the first glyph n is 4, giving triangles 0-1-2 and 3-0-2, which share the diagonal
        // 0-2 and have the same winding.
        for (unsigned uiIndex : {n - 4, n - 3, n - 2, n - 1, n - 4, n - 2}) m_CPUMesh.AddIndex(uiIndex);
    }
    return true;
}

void MVRTextureFont::Print(float fX, float fY, const char* pText, float fMaxWidth, float fPenStart, float fYOffset,
                           const MVRVector4& vVector) {
    // Used for billboards only. Their glyphs are moved to world space here, because End draws them
    // under an identity world matrix; screen text is left to the matrix active at End.
    const MVRVector3 vOrigin =
        MVRGlobalShaderConstants::ms_Singleton
            ? MVRVector3(MVRGlobalShaderConstants::ms_Singleton->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top().TransformPoint(
                  MVRVector3(fX, fY, 0.0f)))
            : MVRVector3(fX, fY, 0.0f);
    // Stored before the early return, so the vector is replaced even when no glyph is printed.
    std::memcpy(m_CurrentVertex.m_afVector, &vVector.x, sizeof m_CurrentVertex.m_afVector);
    if (!pText || !*pText || fMaxWidth < fPenStart) return;
    // A billboard's x is already part of the origin, so adding it again would shift the text
    // twice.
    const float fBase = m_bBillboard ? 0.0f : fX;
    const float fRow = m_bBillboard ? fYOffset : fY + fYOffset;
    float fPen = fPenStart;
    for (const char* p = pText; *p; ++p) {
        const int g = GlyphIndex(static_cast<unsigned char>(*p));
        if (g < 0) continue;  // no cell: drawn and measured as nothing
        const float fPx = fBase + fPen;
        const MVRVector3 vPosition = m_bBillboard ? OnBillboard(vOrigin, m_vCameraUp, fRow, m_vCameraSide, fPx)
                                                  : MVRVector3(fPx, fRow, 0.0f);
        if (!AddGlyph(vPosition, g)) return;
        fPen += static_cast<float>(m_Metrics[g].m_iAdvance) * m_fScale;
        // Tested after the glyph is added, so the one that crosses the limit is still drawn: with
        // advances of 10 and a limit of 25, three glyphs appear.
        if (fMaxWidth < fPen) return;
    }
}

// Prints the text and then a suffix raised by half a glyph. The suffix is dropped when the text
// ran past the limit, but an empty or null text still lets it print at the start.
void MVRTextureFont::PrintEx(float fX, float fY, const char* pText, const char* pSuffix, float fMaxWidth,
                             const MVRVector4& vVector) {
    const MVRVector3 vOrigin =
        MVRGlobalShaderConstants::ms_Singleton
            ? MVRVector3(MVRGlobalShaderConstants::ms_Singleton->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top().TransformPoint(
                  MVRVector3(fX, fY, 0.0f)))
            : MVRVector3(fX, fY, 0.0f);
    std::memcpy(m_CurrentVertex.m_afVector, &vVector.x, sizeof m_CurrentVertex.m_afVector);
    const float fBase = m_bBillboard ? 0.0f : fX;
    const float fRow = m_bBillboard ? 0.0f : fY;
    const float fSize = static_cast<float>(m_uiCellSize) * m_fScale;
    float fPen = 0.0f;
    if (!(fMaxWidth < 0.0f) && pText && *pText) {
        for (const char* p = pText; *p; ++p) {
            const int g = GlyphIndex(static_cast<unsigned char>(*p));
            if (g < 0) continue;
            const float fPx = fBase + fPen;
            const MVRVector3 vPosition = m_bBillboard ? OnBillboard(vOrigin, m_vCameraUp, fRow, m_vCameraSide, fPx)
                                                      : MVRVector3(fPx, fRow, 0.0f);
            if (!AddGlyph(vPosition, g)) return;
            fPen += static_cast<float>(m_Metrics[g].m_iAdvance) * m_fScale;
            // Leaves only the loop; the test after it then sees the pen beyond the limit and skips
            // the suffix.
            if (fMaxWidth < fPen) break;
        }
    }
    // Also stops a negative limit, since the pen is still 0, and a NaN limit, which fails the
    // comparison.
    if (!(fPen <= fMaxWidth) || !pSuffix || !*pSuffix) return;
    // At a glyph size of 32 the suffix sits 16 higher. Larger y is up here, as PrintMultiLine
    // steps downwards by subtracting.
    const float fSuffixRow = fRow + fSize * 0.5f;
    for (const char* p = pSuffix; *p; ++p) {
        const int g = GlyphIndex(static_cast<unsigned char>(*p));
        if (g < 0) continue;
        const MVRGlyphMetrics& m = m_Metrics[g];
        // On screen the suffix glyphs are shifted by their scaled bearings, unlike the main text.
        // Billboard suffixes use the pen position alone.
        const MVRVector3 vPosition =
            m_bBillboard ? OnBillboard(vOrigin, m_vCameraUp, fSuffixRow, m_vCameraSide, fBase + fPen)
                         : MVRVector3(fBase + fPen + static_cast<float>(m.m_iBearingX) * m_fScale,
                                      fSuffixRow + static_cast<float>(m.m_iBearingY) * m_fScale, 0.0f);
        if (!AddGlyph(vPosition, g)) return;
        fPen += static_cast<float>(m.m_iAdvance) * m_fScale;
        if (fMaxWidth < fPen) return;
    }
}

void MVRTextureFont::PrintMultiLine(float fX, float fY, const char* pText) {
    // Kept between calls to reuse its storage, so calls must not overlap.
    static std::vector<std::string> s_Lines;
    s_Lines.clear();
    if (!pText) return;
    MVRStringTools::SplitIntoLinesWithTabs(pText, s_Lines);
    for (const std::string& strLine : s_Lines) {
        Print(fX, fY, strLine.c_str(), FLT_MAX, 0.0f, 0.0f, MVRVector4::Zero);
        // An empty line prints nothing but still moves down one row: cells of 64 at scale 0.5 put
        // lines at y = 100, 68 and 36.
        fY -= static_cast<float>(m_uiCellSize) * m_fScale;
    }
}

// Draws what was added since the batch began. Without a device, shader constants or a texture it
// returns before touching any graphics state.
void MVRTextureFont::End() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    if (!pDevice || !pGlobals || !m_pTexture || !m_pTexture->m_pPointer) return;
    // A batch made in an earlier engine session was laid out by a vertex
    // declaration that has gone with it.
    if (!m_pGPUMesh || m_uiGPUSession != MVRText::GetSession())
        if (!MakeGPUMesh()) return;
    m_pGPUMesh->LockFill(m_CPUMesh);
    // This is the glyph count with instancing and four times that without. Only the instanced draw
    // below passes it on.
    const unsigned uiCount = m_pGPUMesh->GetVertexBuffer()->m_uiVertexCount;
    if (uiCount == 0) return;

    pGlobals->m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(m_pTexture.get());
    MVRText::SetAtlasSize(static_cast<float>(m_pTexture->GetWidth()));
    if (m_bBillboard) {
        // Billboard positions are in world space already.
        PushWorld(*pGlobals);
        pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = MVRMatrix4::Identity;
        pGlobals->RefreshCommonShaderConstants();
    }
    // The feature query is virtual, which is how a distance-field page selects its own variant
    // through this same End.
    MVRShaderEffect* pEffect = MVRText::GetAsciiShader(static_cast<eMVRAsciiShaderFeatures>(GetAsciiShaderFeatures()));
    if (pEffect != pDevice->m_pActiveEffect) pEffect->Activate();
    pGlobals->SetMaterial(MVRMaterial{MVRVector4(1.0f, 1.0f, 1.0f, 1.0f), MVRVector4(0.24f, 0.2f, 0.22f, 1.0f),
                                      MVRVector2(1024.0f, 1.0f)});
    if (pDevice->m_bInstancingSupported) {
        MVRIndexedMesh* pQuad = MVRText::GetQuadMesh();
        MVRVertexDeclaration* pCompound = MVRText::GetCompoundDeclaration();
        if (pQuad && pCompound)
            pQuad->RenderInstances(*m_pGPUMesh, *pCompound, static_cast<int>(uiCount));
    } else {
        m_pGPUMesh->Render();
    }
    // Takes the identity matrix off again and refreshes the constants, so that later draws see the
    // caller's world matrix.
    if (m_bBillboard) {
        MVRMatrixStack& s = pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
        if (s.m_iTop > 0) --s.m_iTop;
        pGlobals->RefreshCommonShaderConstants();
    }
}

// --- queries -----------------------------------------------------------------

float MVRTextureFont::GetTextWidth(const char* pText) const {
    // Adds advances just as Print does, but with no limit and no line handling: a newline has no
    // cell and adds nothing. Advances of 10 and 12 at scale 0.5 give 11, and null text gives 0.
    float fWidth = 0.0f;
    for (const char* p = pText ? pText : ""; *p; ++p) {
        const int g = GlyphIndex(static_cast<unsigned char>(*p));
        if (g >= 0) fWidth += static_cast<float>(m_Metrics[g].m_iAdvance) * m_fScale;
    }
    return fWidth;
}

// This is the width of the glyph itself, not the distance the pen moves; GetTextWidth uses the
// advance.
float MVRTextureFont::GetCharacterWidth(char c) const {
    const int g = GlyphIndex(static_cast<unsigned char>(c));
    return g < 0 ? 0.0f : static_cast<float>(m_Metrics[g].m_iWidth) * m_fScale;
}

float MVRTextureFont::GetCharacterHeight(char c) const {
    const int g = GlyphIndex(static_cast<unsigned char>(c));
    return g < 0 ? 0.0f : static_cast<float>(m_Metrics[g].m_iHeight) * m_fScale;
}

// Returns 0 before the first Begin, which selects the variant with no feature bits. The instancing
// bit is not included, because GetAsciiShader adds it.
int MVRTextureFont::GetAsciiShaderFeatures() const {
    if (m_bBillboard) return MVR_ASCII_BILLBOARD;
    if (m_bScreen) return MVR_ASCII_SCREEN_SPACE;
    return 0;
}
