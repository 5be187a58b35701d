#pragma once

// The chart's retained polyline: thick, optionally anti-aliased segments
// built once, kept as a GPU mesh and drawn every frame. It is filled either
// vertex by vertex through the toolkit's global lines builder (then Freeze),
// or from whole arrays (SetData, or ready segment records with SetVertices),
// which build the GPU mesh at once.
//
// Without instancing every segment is a quad of four corner records and six
// indices. With 16-bit indices one draw addresses 16,384 segments, so a
// longer mesh keeps its indices relative to pieces of that many segments
// and Draw draws the pieces in order; 32-bit indices are used instead when
// the device has them.

#include "chart/draw/PLXMesh.h"
#include "chart/draw/PLXVertexTypes.h"

class MVRMesh;
class MVRShaderEffect;
class MVRTexture;

class PLXLinesMesh : public PLXMesh {
public:
    // Restarts the global lines builder (strips or lists, with this
    // thickness): what another lines mesh was adding is discarded.
    PLXLinesMesh(float fThickness, bool bStrips, bool bAntiAliased);
    ~PLXLinesMesh() override;

    PLXLinesMesh(const PLXLinesMesh&) = delete;
    PLXLinesMesh& operator=(const PLXLinesMesh&) = delete;

    // Borrowed; null means none.
    void SetTexture(MVRTexture* pTexture) { m_pTexture = pTexture; }

    // Vertex by vertex (refused once frozen, std::invalid_argument).
    void SetVertexColor(int iArgb);
    void SetVertex3(float x, float y, float z);
    // w is ignored; a NaN x, y or z is refused.
    void SetVertex4(float x, float y, float z, float w);
    void SetSelectionId(long long id);
    // The builder's segments become the GPU mesh; nothing when frozen.
    void Freeze();

    // The diffuse alpha; below 1 marks the mesh transparent for good.
    void SetOpacity(float fOpacity);

    // Replaces the GPU mesh by these segment records (allowed when frozen).
    // Strips use every record, lists every second one. A negative count is
    // refused (std::invalid_argument); a count whose mesh cannot be
    // allocated is a logged refusal; either way nothing changes.
    void SetVertices(const sIMLineVertex* pRecords, int iCount, bool bTransparent);
    // Thickness of the segments that later SetData calls build.
    void SetStrokeThickness(float fThickness) { m_fThickness = fThickness; }

    // One segment per pair of neighbouring points (count >= 2), colours as
    // Android ARGB ints, selection colours (iSelection, k + 1).
    void SetData(int iSelection, const double* pX, const double* pY, const double* pZ, const int* pColors,
                 int iCount, bool bTransparent);
    void SetData(int iSelection, const double* pX, const double* pY, const double* pZ, int iColor, int iCount,
                 bool bTransparent);
    void SetData(int iSelection, const float* pX, const float* pY, const float* pZ, const int* pColors,
                 int iCount, bool bTransparent);

    // The frozen mesh with the lines effect under the coplanar-lines
    // rasterizer state, blended when transparent or anti-aliased.
    void Draw();
    // The same with the caller's effect and rasterizer state.
    void Draw(MVRShaderEffect* pEffect);

    bool IsFrozen() const { return m_pMesh != nullptr; }

    bool m_bTransparent;
    MVRMesh* m_pMesh;              // owned; the frozen GPU mesh
    MVRTexture* m_pTexture;        // borrowed
    float m_fThickness;
    bool m_bStrips;
    bool m_bAntiAliased;
    sIMLineVertex* m_pSegments;    // owned scratch records of SetData
    int m_iSegmentCount;

private:
    void ThrowIfFrozen() const;
    // The CPU copy of the GPU mesh, locked for writing, when the mesh can be
    // refilled in place with this many segments (same kind and counts);
    // null otherwise. Unlock uploads it.
    sIMLineVertex* LockForRefill(unsigned uiSegments);
    template <class Coord, class ColorOf>
    void FillSegments(int iSelection, const Coord* pX, const Coord* pY, const Coord* pZ, ColorOf colorOf, int iCount,
                      bool bTransparent);
    void DrawWith(MVRShaderEffect* pEffect, bool bOwnRasterizerState);
};
