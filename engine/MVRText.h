#pragma once

#include <map>
#include <string>

#include "foundation/MVRColor.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderMacro.h"

class MVRIndexedMesh;
class MVRShaderEffect;
class MVRTextureFont;
class MVRVertexDeclaration;

// Feature bits of the text effect "ascii.fx"; their value is the variant's
// feature flags.
enum eMVRAsciiShaderFeatures : int {
    MVR_ASCII_BILLBOARD = 1,        // begun with BeginBillboard
    MVR_ASCII_SCREEN_SPACE = 2,     // begun with Begin
    MVR_ASCII_DISTANCE_FIELD = 4,   // a signed-distance-field page
    MVR_ASCII_INSTANCED = 8,        // the device draws glyphs as instances
};

// FreeType's library handle, as its header declares it (the graphics layer
// includes this header without FreeType's include path).
typedef struct FT_LibraryRec_* FT_Library;

// The current FreeType library: started by Initialize, null after Shutdown
// (or while no library could be started). A library is shared by the text
// system and every face opened through it, each holding one reference; it
// ends (FT_Done_FreeType) when the last of them lets go, so a font that
// outlives an engine keeps the library its face was opened with.
extern FT_Library g_MVRFreeTypelibrary;

// The engine's static text system: what every font shares (the FreeType
// library, the text effects' macro resolver, the "ascii.fx" variants, the
// three vertex declarations of text batches, the quad mesh of instanced
// glyphs, the billboard camera constants) and a default bitmap font with a
// small immediate text interface (Printf, SetSize, SetColor, ...). The
// Android engine initialises it at every start and shuts it down when it
// stops, while the graphics device still exists.
class MVRText {
public:
    // Builds everything, starting a new FreeType library; a second call
    // first releases what the first made.
    static void Initialize();
    // Lets the text system's FreeType library go (it ends now unless a face
    // still holds it), then releases the default font, the declarations,
    // the quad mesh and the effects. Safe to call twice.
    static void Shutdown();

    // A reference to the current FreeType library, one being started when
    // there is none; null when FreeType cannot start. Fonts hold one for
    // each face they open.
    static FT_Library AcquireFreeTypeLibrary();
    // Lets one reference go; the library ends with its last one.
    static void ReleaseFreeTypeLibrary(FT_Library library);
    // How many FreeType libraries have not ended yet.
    static unsigned GetFreeTypeLibraryCount();

    // The resolver, loaded from "AsciiMacros.smr" first when it holds no macro.
    static MVRShaderMacroResolver* GetShaderMacroResolver();
    // The variant for the features (plus instancing when the device has it),
    // loaded on first use.
    static MVRShaderEffect* GetAsciiShader(eMVRAsciiShaderFeatures features);
    static MVRIndexedMesh* GetQuadMesh() { return m_pQuadMesh; }
    // Counts the starts and stops of the text system: a font's GPU batch
    // made in another session is made anew before it is drawn.
    static unsigned GetSession() { return s_uiSession; }
    static MVRVertexDeclaration* GetVertexDeclaration() { return m_pVertexDeclaration; }
    static MVRVertexDeclaration* GetCompoundDeclaration() { return m_pCompoundDeclaration; }
    static void SetCameraDirections(const MVRVector3& vSide, const MVRVector3& vUp);
    static void SetTextRotation2DExtraFields(float, float, float, float) {}
    // The texels across the atlas a batch draws from (glyph samples stay
    // inside their cell); refreshed in the active effect.
    static void SetAtlasSize(float fTexels);

    // The default font's batch; nothing without a default font.
    static void Begin();
    static void BeginBillboard(const MVRVector3& vSide, const MVRVector3& vUp);
    static void End();
    // Formats (at most 1023 characters are kept) and prints with the default
    // font at (x, y); the second form stops after the glyph that crosses
    // the width limit.
    static void Printf(float fX, float fY, const char* pFormat, ...) MVR_PRINTF_FORMAT(3, 4);
    static void Printf(float fX, float fY, float fMaxWidth, const char* pFormat, ...) MVR_PRINTF_FORMAT(4, 5);
    // The default font's width of the formatted text.
    static float GetStringWidth(const char* pFormat, ...) MVR_PRINTF_FORMAT(1, 2);
    // Glyph size in pixels: scale = pixels / cell size (unchanged for a
    // font of cell size 0).
    static void SetSize(float fPixels);
    static float GetSize();
    // Components clamped to [0, 1] (NaN as 0), truncated to bytes R, G, B
    // with alpha 255.
    static void SetColor(const MVRColor3& color);
    static MVRColor3 GetColor();

    static MVRTextureFont* m_pDefaultFont;
    static std::map<int, MVRShaderEffect*> m_AsciiShadersMap;
    static MVRShaderConstant m_CameraSide;
    static MVRShaderConstant m_CameraUp;
    static MVRShaderConstant m_Text2DRotationDepthExtra;
    static MVRShaderConstant m_AtlasSize;   // "AsciiAtlasSize" (4 bytes)
    static MVRIndexedMesh* m_pQuadMesh;
    static MVRVertexDeclaration* m_pVertexDeclaration;
    static MVRVertexDeclaration* m_pQuadDeclaration;
    static MVRVertexDeclaration* m_pCompoundDeclaration;
    static MVRShaderMacroResolver s_AsciiSMResolver;
    static std::string m_strMacroResolverFileName;   // "AsciiMacros.smr"

private:
    static unsigned s_uiSession;
    static FT_Library s_TextLibrary;   // the library Initialize started, held until Shutdown
};
