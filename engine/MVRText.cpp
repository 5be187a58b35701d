/*
 * Owns the state that text fonts share and forwards the simple printing calls to a default font.
 * Initialize first tears down the previous session, then builds the library, macros, effects,
 * declarations, default font and quad in an order where later steps use earlier ones. FreeType
 * libraries are counted in a map by handle, so several can be alive at once while only one is
 * current. Shutdown drops the text system's own reference and the graphics objects; the session
 * counter lets fonts notice that their GPU batch has become stale.
 */
#include "engine/MVRText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cfloat>

#include "engine/MVRTextureFont.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"

FT_Library g_MVRFreeTypelibrary = nullptr;

MVRTextureFont* MVRText::m_pDefaultFont = nullptr;
// Keyed by the full feature value, including the instancing bit. The map owns the effects, and
// Shutdown deletes them.
std::map<int, MVRShaderEffect*> MVRText::m_AsciiShadersMap;
MVRShaderConstant MVRText::m_CameraSide;
MVRShaderConstant MVRText::m_CameraUp;
MVRShaderConstant MVRText::m_Text2DRotationDepthExtra;
MVRShaderConstant MVRText::m_AtlasSize;
MVRIndexedMesh* MVRText::m_pQuadMesh = nullptr;
MVRVertexDeclaration* MVRText::m_pVertexDeclaration = nullptr;
MVRVertexDeclaration* MVRText::m_pQuadDeclaration = nullptr;
MVRVertexDeclaration* MVRText::m_pCompoundDeclaration = nullptr;
MVRShaderMacroResolver MVRText::s_AsciiSMResolver;
std::string MVRText::m_strMacroResolverFileName = "AsciiMacros.smr";
unsigned MVRText::s_uiSession = 0;
FT_Library MVRText::s_TextLibrary = nullptr;

namespace {

const char* const kAsciiEffect = "ascii.fx";

bool DeviceHasInstancing() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice && pDevice->m_bInstancingSupported;
}

// The caller owns the result. The resolver is fetched through its getter, so the macros are loaded
// even when an effect is requested before Initialize.
MVRShaderEffect* NewAsciiEffect(int iFlags) {
    MVRShaderEffect* pEffect = new MVRShaderEffect();
    pEffect->Load(kAsciiEffect, static_cast<uint32_t>(iFlags), MVRText::GetShaderMacroResolver(),
                  MVR_SHADER_COMPILE_OPTION);
    return pEffect;
}

// The text vertex's four elements, per vertex or per instance.
void AddTextVertexElements(MVRVertexDeclaration& d, bool bPerInstance) {
    // The cast names one exact AddElement signature, so both branches give the same member pointer
    // type. The four elements add up to 16 + 8 + 16 + 4 = 44 bytes and must match the vertex that
    // fonts write into their batches.
    auto add = bPerInstance ? &MVRVertexDeclaration::AddInstanceElement
                            : static_cast<void (MVRVertexDeclaration::*)(eMVRDataType, char, eMVRDataUsage, char)>(
                                  &MVRVertexDeclaration::AddElement);
    (d.*add)(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    (d.*add)(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    (d.*add)(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 1);
    (d.*add)(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
}

// A platform declaration of the elements compiled against the effect,
// replacing any previous one.
void CompileDeclaration(MVRVertexDeclaration& d, MVRShaderEffect* pEffect) {
    // Cleared first, so that without a graphics factory the declaration is left with a null
    // platform part and not a stale one.
    MVRDeleteAndClear(d.m_pPlatformDeclaration);
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        d.m_pPlatformDeclaration = pFactory->CreateDeclaration(d.m_Elements, pEffect);
    d.m_uiShaderFlags = d.CalculateShaderFlags();
}

// A float colour component as a byte: clamped to [0, 1] (NaN as 0), then
// times 255 truncated.
uint32_t ColorByte(float f) {
    // Written as a negated test because a comparison with NaN is false, which sends NaN here along
    // with zero and negatives. A value of 0.5 gives 127.5, cut to 127.
    if (!(f > 0.0f)) return 0;
    if (f >= 1.0f) return 255;
    return static_cast<uint32_t>(f * 255.0f);
}

// The references each library that has not ended is held by.
std::map<FT_Library, unsigned>& LibraryHolders() {
    // A function-local static is built on first use, so a font can take a reference before any
    // other text code has run.
    static std::map<FT_Library, unsigned> s_Holders;
    return s_Holders;
}

// A new library with one holder, made the current one; null (and logged)
// when FreeType cannot start.
FT_Library StartLibrary() {
    // Only the current handle is replaced. An older library keeps its entry in the holders map, so
    // faces opened through it can still release it.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0 || !library) {
        MVRPrintln("Error starting Free Type");
        g_MVRFreeTypelibrary = nullptr;
        return nullptr;
    }
    LibraryHolders()[library] = 1;
    g_MVRFreeTypelibrary = library;
    return library;
}

// Formats into the buffer (cut at its size, always terminated).
void Format(char (&acBuffer)[1024], const char* pFormat, va_list args) {
    const int iWritten = std::vsnprintf(acBuffer, sizeof acBuffer, pFormat, args);
    // A negative result is a formatting error and leaves an empty string. Text that is merely too
    // long returns its full length, so the cut version is kept.
    if (iWritten < 0) acBuffer[0] = 0;
}

}  // namespace

void MVRText::Initialize() {
    // A second start (a new engine session) replaces what the first made.
    Shutdown();
    // Shutdown has counted once already, so a start moves the number by two. Fonts compare it only
    // for equality.
    ++s_uiSession;

    // A library of its own for this session; one a surviving face still
    // holds stays with that face.
    s_TextLibrary = StartLibrary();
    // Loaded before the effects below, which are compiled with these macros.
    s_AsciiSMResolver.Load(m_strMacroResolverFileName);

    m_CameraSide.BindToName("CameraSide", 12);
    m_CameraUp.BindToName("CameraUp", 12);
    m_Text2DRotationDepthExtra.BindToName("Text2DRotationDepthData", 16);
    m_AtlasSize.BindToName("AsciiAtlasSize", 4);

    const int iInstanced = DeviceHasInstancing() ? MVR_ASCII_INSTANCED : 0;
    // The keys are 0, 1, 2, 4, 5, 6, or 8, 9, 10, 12, 13, 14 with instancing. Values 3 and 7 are
    // left out because a batch is either billboard or screen space, not both.
    for (int f : {0, 1, 2, 4, 5, 6}) m_AsciiShadersMap[iInstanced + f] = NewAsciiEffect(iInstanced + f);

    m_pQuadDeclaration = new MVRVertexDeclaration();
    m_pVertexDeclaration = new MVRVertexDeclaration();
    m_pCompoundDeclaration = new MVRVertexDeclaration();
    m_pQuadDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 1);
    AddTextVertexElements(*m_pVertexDeclaration, false);
    AddTextVertexElements(*m_pCompoundDeclaration, true);
    m_pCompoundDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 2);

    // The per-vertex declaration is compiled against the variant without instancing, which the map
    // does not hold when the device has instancing. The effect serves only this step and is
    // deleted at once.
    MVRShaderEffect* pScreenSpace = NewAsciiEffect(MVR_ASCII_SCREEN_SPACE);
    CompileDeclaration(*m_pVertexDeclaration, pScreenSpace);
    delete pScreenSpace;
    MVRShaderEffect*& rpCompoundEffect = m_AsciiShadersMap[iInstanced + MVR_ASCII_SCREEN_SPACE];
    if (!rpCompoundEffect) rpCompoundEffect = NewAsciiEffect(iInstanced + MVR_ASCII_SCREEN_SPACE);
    CompileDeclaration(*m_pCompoundDeclaration, rpCompoundEffect);

    // Must follow the declarations and the session count: the font's constructor takes its batch
    // layout from the vertex declaration and stamps its GPU batch with the session.
    m_pDefaultFont = new MVRTextureFont("BitmapFonts/Segoe");

    m_pQuadMesh = new MVRIndexedMesh(m_pQuadDeclaration, MVR_DATA_TYPE_UINT16);
    MVRCPUIndexedMesh quad(m_pQuadDeclaration, MVR_DATA_TYPE_UINT16);
    for (int i = 0; i < 4; ++i) {
        const float f = static_cast<float>(i);
        // Each quad vertex carries just its corner number, 0 to 3, in all four components. The
        // place and size of a glyph come from the instance data.
        const float afCorner[4] = {f, f, f, f};
        quad.AddVertex(afCorner);
    }
    // Strip order 0, 1, 3, 2 gives triangles 0-1-3 and 1-3-2, which together cover the quad.
    for (unsigned uiIndex : {0u, 1u, 3u, 2u}) quad.AddIndex(uiIndex);
    m_pQuadMesh->Fill(quad);
    m_pQuadMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_STRIP;
}

// Raises the session first, which marks the GPU batches of surviving fonts as stale; End rebuilds
// them before drawing.
void MVRText::Shutdown() {
    ++s_uiSession;
    if (FT_Library library = s_TextLibrary) {
        s_TextLibrary = nullptr;
        // Fonts made from now on start a library of their own.
        if (g_MVRFreeTypelibrary == library) g_MVRFreeTypelibrary = nullptr;
        ReleaseFreeTypeLibrary(library);
    }
    MVRDeleteAndClear(m_pDefaultFont);
    MVRDeleteDeclaration(m_pVertexDeclaration);
    MVRDeleteDeclaration(m_pQuadDeclaration);
    MVRDeleteDeclaration(m_pCompoundDeclaration);
    MVRDeleteAndClear(m_pQuadMesh);
    for (auto& entry : m_AsciiShadersMap) delete entry.second;
    m_AsciiShadersMap.clear();
    // The registry entries go with the graphics device.
    m_CameraSide = MVRShaderConstant();
    m_CameraUp = MVRShaderConstant();
    m_Text2DRotationDepthExtra = MVRShaderConstant();
    m_AtlasSize = MVRShaderConstant();
}

// A library started here already counts one holder, which is the caller's, so only the other path
// adds one. Callers must keep the returned handle and release that one, since the current library
// may change in between.
FT_Library MVRText::AcquireFreeTypeLibrary() {
    if (!g_MVRFreeTypelibrary) return StartLibrary();
    ++LibraryHolders()[g_MVRFreeTypelibrary];
    return g_MVRFreeTypelibrary;
}

void MVRText::ReleaseFreeTypeLibrary(FT_Library library) {
    auto it = LibraryHolders().find(library);
    // Null and handles that have already ended are ignored.
    if (!library || it == LibraryHolders().end()) return;
    if (--it->second != 0) return;
    LibraryHolders().erase(it);
    if (g_MVRFreeTypelibrary == library) g_MVRFreeTypelibrary = nullptr;
    // FT_Done_FreeType also destroys any face still open in the library, so a holder must close
    // its face before letting its reference go.
    if (FT_Done_FreeType(library) != 0) MVRPrintln("Error ending Free Type");
}

unsigned MVRText::GetFreeTypeLibraryCount() { return static_cast<unsigned>(LibraryHolders().size()); }

MVRShaderMacroResolver* MVRText::GetShaderMacroResolver() {
    if (!s_AsciiSMResolver.IsInitialized()) s_AsciiSMResolver.Load(m_strMacroResolverFileName);
    return &s_AsciiSMResolver;
}

MVRShaderEffect* MVRText::GetAsciiShader(eMVRAsciiShaderFeatures features) {
    const int iKey = DeviceHasInstancing() ? (features | MVR_ASCII_INSTANCED) : features;
    // The lookup inserts a null pointer for a new key, and the reference lets the next line fill
    // it in place. The map keeps ownership, so the result is valid until Shutdown.
    MVRShaderEffect*& rpEffect = m_AsciiShadersMap[iKey];
    if (!rpEffect) rpEffect = NewAsciiEffect(iKey);
    return rpEffect;
}

void MVRText::SetCameraDirections(const MVRVector3& vSide, const MVRVector3& vUp) {
    if (m_CameraSide.m_pEntry) {
        m_CameraSide.SetRaw(&vSide.x, 12);
        m_CameraSide.RefreshValueInActiveShader();
    }
    if (m_CameraUp.m_pEntry) {
        m_CameraUp.SetRaw(&vUp.x, 12);
        m_CameraUp.RefreshValueInActiveShader();
    }
}

void MVRText::SetAtlasSize(float fTexels) {
    if (m_AtlasSize.m_pEntry) m_AtlasSize.Set(fTexels);
}

void MVRText::Begin() {
    if (m_pDefaultFont) m_pDefaultFont->Begin();
}

void MVRText::BeginBillboard(const MVRVector3& vSide, const MVRVector3& vUp) {
    if (m_pDefaultFont) m_pDefaultFont->BeginBillboard(vSide, vUp);
}

void MVRText::End() {
    if (m_pDefaultFont) m_pDefaultFont->End();
}

void MVRText::Printf(float fX, float fY, const char* pFormat, ...) {
    // Reused by later calls of this overload, so the text holds only until the next one; Print
    // consumes it before returning.
    static char s_acBuffer[1024];
    va_list args;
    va_start(args, pFormat);
    Format(s_acBuffer, pFormat, args);
    va_end(args);
    // FLT_MAX as the limit means that the pen does not reach it and the whole text is printed.
    if (m_pDefaultFont) m_pDefaultFont->Print(fX, fY, s_acBuffer, FLT_MAX, 0.0f, 0.0f, MVRVector4::Zero);
}

void MVRText::Printf(float fX, float fY, float fMaxWidth, const char* pFormat, ...) {
    static char s_acBuffer[1024];
    va_list args;
    va_start(args, pFormat);
    Format(s_acBuffer, pFormat, args);
    va_end(args);
    if (m_pDefaultFont) m_pDefaultFont->Print(fX, fY, s_acBuffer, fMaxWidth, 0.0f, 0.0f, MVRVector4::Zero);
}

float MVRText::GetStringWidth(const char* pFormat, ...) {
    static char s_acBuffer[1024];
    va_list args;
    va_start(args, pFormat);
    Format(s_acBuffer, pFormat, args);
    va_end(args);
    return m_pDefaultFont ? m_pDefaultFont->GetTextWidth(s_acBuffer) : 0.0f;
}

void MVRText::SetSize(float fPixels) {
    // A font without cells (its atlas missing) has no size to scale: the
    // scale would be infinite or NaN and reach the GPU in every glyph.
    if (m_pDefaultFont && m_pDefaultFont->m_uiCellSize != 0)
        m_pDefaultFont->m_fScale = fPixels / static_cast<float>(m_pDefaultFont->m_uiCellSize);
}

float MVRText::GetSize() {
    return m_pDefaultFont ? static_cast<float>(m_pDefaultFont->m_uiCellSize) * m_pDefaultFont->m_fScale : 0.0f;
}

void MVRText::SetColor(const MVRColor3& color) {
    // Affects glyphs added from now on, because each glyph copies the current vertex. Red sits in
    // the lowest byte: (1, 0.5, 0) packs to 0xFF007FFF.
    if (!m_pDefaultFont) return;
    m_pDefaultFont->m_CurrentVertex.m_uiColor =
        0xFF000000u | ColorByte(color.b) << 16 | ColorByte(color.g) << 8 | ColorByte(color.r);
}

// The value has been through bytes, so a component set as 0.5 comes back as 127 / 255, about
// 0.498.
MVRColor3 MVRText::GetColor() {
    if (!m_pDefaultFont) return MVRColor3(0.0f, 0.0f, 0.0f);
    const uint32_t c = m_pDefaultFont->m_CurrentVertex.m_uiColor;
    return MVRColor3(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                     static_cast<float>((c >> 16) & 0xFF) / 255.0f);
}
