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
//
// The GPU mesh's vertex buffer owns the one CPU copy of what is drawn:
// SetData and SetVertices write records (or corners) into it in place and
// commit them, which uploads them; the GL buffer's store is the only other
// copy. With instancing, strips are drawn from SetData's records as they
// are, so those are written once, straight into the copy, and m_pSegments
// shows them there. Corners and lists are made from the records, which
// SetData keeps in scratch records of its own.

#include <memory>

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
    // A texture of the texture manager is given up at its shut-down and
    // taken again at the next start-up (MVRTextureManager::FollowSlot).
    void SetTexture(MVRTexture* pTexture);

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

    // Replaces the GPU mesh's records by these segment records (allowed when
    // frozen). Strips use every record, lists every second one. A mesh of the
    // kind this device draws is refilled in place (at any count), any other
    // is replaced. A negative count is refused (std::invalid_argument); a
    // count whose mesh cannot be allocated is a logged refusal; either way
    // nothing changes.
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
    std::unique_ptr<MVRMesh> m_pMesh;   // the frozen GPU mesh
    MVRTexture* m_pTexture;             // borrowed
    float m_fThickness;
    bool m_bStrips;
    bool m_bAntiAliased;
    // The m_iSegmentCount records of the last SetData: m_pScratch, or a view
    // of the GPU mesh's copy when that holds them as they are (instanced
    // strips; a later SetVertices or a new mesh ends the view, leaving null
    // and 0).
    sIMLineVertex* m_pSegments;
    int m_iSegmentCount;
    std::unique_ptr<sIMLineVertex[]> m_pScratch;   // SetData's records for corners and lists

private:
    void ThrowIfFrozen() const;
    // True when the records lie in the present GPU mesh's own copy: they go
    // to a new mesh then, so that nothing writes them while they are read.
    bool IsOwnCopy(const sIMLineVertex* pRecords) const;
    // Writes uiSegments instance records through write(span) into the GPU
    // mesh's copy (the present mesh when it is an instance stream and bFresh
    // is false, else a new one that replaces it) and commits them; pOut gets
    // the span. False (logged, nothing changed) when there is no room.
    // The records of SetVertices into the GPU mesh; false on a refusal.
    bool ReplaceRecords(const sIMLineVertex* pRecords, unsigned uiCount);
    template <class Write>
    bool WriteInstances(unsigned uiSegments, bool bFresh, Write write, sIMLineVertex*& pOut);
    // The same for the corners of uiSegments segments (four records each,
    // write(span) writes them) and their six indices each.
    template <class Write>
    bool WriteCornerMesh(unsigned uiSegments, bool bFresh, Write write);
    template <class Coord, class ColorOf>
    void FillSegments(int iSelection, const Coord* pX, const Coord* pY, const Coord* pZ, ColorOf colorOf, int iCount,
                      bool bTransparent);
    void DrawWith(MVRShaderEffect* pEffect, bool bOwnRasterizerState);
};
