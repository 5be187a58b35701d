#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MVRVector.h"
#include "graphics/MVRCPUIndexedMesh.h"

class MVRIndexedMesh;
class MVRTexture;

// One glyph's measures in atlas pixels.
struct MVRGlyphMetrics {
    int16_t m_iWidth;
    int16_t m_iHeight;
    int16_t m_iAdvance;
    int16_t m_iBearingX;
    int16_t m_iBearingY;
};

// Text drawn from one glyph atlas: a square texture of 16 x 16 equal cells,
// one per character (the cell of glyph g = code - first character is column
// g mod 16, row g div 16 from the top), with 256 glyph metrics. Glyphs are
// collected between Begin (flat text) or BeginBillboard (text along camera
// vectors in 3D) and End, which uploads the batch and draws it in one call
// with an "ascii.fx" variant of the text system.
//
// A bitmap font is loaded from an atlas image (the font name + ".dds",
// looked up as ".pvr") and a width table (the font name + "Metrics.dat": byte
// 2i is the advance of cell i); the FreeType fonts wrap their pages in it.
class MVRTextureFont {
public:
    // The 44-byte record appended per glyph corner (or, with instancing, per
    // glyph): position and glyph size, glyph index and corner, a caller
    // vector passed to the shader, colour bytes R, G, B, A.
    struct TextVertex {
        float m_fX, m_fY, m_fZ, m_fGlyphSize;
        float m_fGlyphIndex, m_fCorner;
        float m_afVector[4];
        uint32_t m_uiColor;
    };
    static_assert(sizeof(TextVertex) == 44, "the text vertex is 44 bytes");

    explicit MVRTextureFont(const char* pName);
    MVRTextureFont(const char* pTextureFile, const char* pMetricsFile);
    // Takes ownership of the texture.
    MVRTextureFont(MVRTexture* pTexture, unsigned uiCellSize, const MVRGlyphMetrics* pMetrics);
    virtual ~MVRTextureFont();

    MVRTextureFont(const MVRTextureFont&) = delete;
    MVRTextureFont& operator=(const MVRTextureFont&) = delete;

    void Initialize(const char* pTextureFile, const char* pMetricsFile);
    void Initialize(MVRTexture* pTexture, unsigned uiCellSize, const MVRGlyphMetrics* pMetrics);

    // Batch.
    void Begin(bool bUnused = false);
    void BeginBillboard(const MVRVector3& vSide, const MVRVector3& vUp);
    void End();
    void Print(float fX, float fY, const char* pText, float fMaxWidth, float fPenStart, float fYOffset,
               const MVRVector4& vVector);
    void PrintEx(float fX, float fY, const char* pText, const char* pSuffix, float fMaxWidth,
                 const MVRVector4& vVector);
    void PrintMultiLine(float fX, float fY, const char* pText);
    static void AddTextVertexToMesh(const TextVertex& vertex, MVRCPUIndexedMesh& mesh);

    // Queries; characters below the first character measure nothing.
    float GetTextWidth(const char* pText) const;
    float GetCharacterWidth(char c) const;
    float GetCharacterHeight(char c) const;
    MVRTexture* GetTexture() const { return m_pTexture.get(); }
    // MVR_ASCII_BILLBOARD after BeginBillboard, MVR_ASCII_SCREEN_SPACE after Begin.
    virtual int GetAsciiShaderFeatures() const;

    uint32_t m_uiCellSize;
    float m_fScale;
    std::unique_ptr<MVRIndexedMesh> m_pGPUMesh;   // null while no graphics factory exists
    std::unique_ptr<MVRTexture> m_pTexture;       // null for a page made without a device
    MVRGlyphMetrics m_Metrics[256];
    TextVertex m_CurrentVertex;   // m_uiColor: bytes R, G, B, A
    MVRCPUIndexedMesh m_CPUMesh;
    int32_t m_iFirstCharacter;
    bool m_bBillboard;
    bool m_bScreen;
    MVRVector3 m_vCameraSide;
    MVRVector3 m_vCameraUp;

private:
    // The empty font every constructor starts from (no texture, no cells).
    struct Empty {};
    explicit MVRTextureFont(Empty);

    // The glyph index of a character, or -1 for one this font has no cell for.
    int GlyphIndex(unsigned char c) const;
    // Appends one glyph at the position; false (logged once per batch) when
    // the batch cannot take another one.
    bool AddGlyph(const MVRVector3& vPosition, int iGlyph);
    // A new GPU batch over the text system's declaration; false (and none)
    // without a graphics factory or text system.
    bool MakeGPUMesh();
    bool m_bBatchFull;
    unsigned m_uiGPUSession;   // the text system's session of the GPU batch
};
