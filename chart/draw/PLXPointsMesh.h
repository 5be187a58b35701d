#pragma once

// Retained point markers of the scatter-type series, behind one interface:
//   PLXPointsNonInstancedMesh  camera-facing sprites (a quad the points
//                              effect expands from a corner index), or one
//                              pixel per point with a point size of 0 or less;
//   PLXPointsInstancesMesh     one instance of a 3D template mesh per point.
// Both are filled from a whole vertex array (SetVertices, which freezes) or
// vertex by vertex through the toolkit's global points batch or instances
// builder until Freeze; only one mesh of each kind can be filled vertex by
// vertex at a time. Once frozen, no vertex operation is accepted, and nothing
// draws before. Restart makes a mesh new again for the next data, keeping its
// GPU buffers; a sprite mesh of one vertex a point is then filled in place
// (BeginVertices, the caller writes, CommitVertices).

#include <memory>

#include "chart/draw/PLXMesh.h"
#include "chart/draw/PLXVertexTypes.h"
#include "foundation/MVRGeometry.h"

class MVRIndexedMesh;
class MVRMesh;
class MVRShaderConstant;
class MVRShaderEffect;
class MVRTexture;
class PLXInstancesMesh;

class PLXPointsMesh : public PLXMesh {
public:
    explicit PLXPointsMesh(float fPointSize);
    ~PLXPointsMesh() override {}

    // Colour words are Android colours 0xAARRGGBB.
    virtual void SetVertexColor(int iArgb) = 0;
    virtual void SetVertex3(float x, float y, float z) = 0;
    virtual void SetVertex4(float x, float y, float z, float w) = 0;
    // The vertices' m_uiColor is ARGB; the texture coordinate's y is the size.
    virtual void SetVertices(sIMVertex* pVertices, int iCount, bool bTransparent) = 0;
    // A = high 32 bits, B = low 32 bits.
    virtual void SetSelectionId(long long id) = 0;
    // The diffuse alpha.
    virtual void SetOpacity(float fOpacity);
    virtual float GetOpacity();
    virtual void Freeze() = 0;
    virtual void Draw() = 0;
    virtual void DrawForSelection() = 0;
    virtual void Draw(MVRShaderEffect* pEffect) = 0;
    // Index 0 to 5 (not range-tested).
    virtual void SetClipPlane(const MVRPlane& plane, int iIndex);

    float m_fPointSize;
    MVRPlane m_ClipPlanes[6];

protected:
    // What the constructor sets: the size, its material, clip planes 0.
    void RestartBase(float fPointSize);
    // The errors of the table every points mesh shares.
    [[noreturn]] static void ThrowFrozen();
    [[noreturn]] static void ThrowNotFrozen();
};

class PLXPointsInstancesMesh : public PLXPointsMesh {
public:
    // The template is borrowed. Empties the global instances builder.
    PLXPointsInstancesMesh(float fPointSize, MVRIndexedMesh* pTemplate);
    ~PLXPointsInstancesMesh() override;

    PLXPointsInstancesMesh(const PLXPointsInstancesMesh&) = delete;
    PLXPointsInstancesMesh& operator=(const PLXPointsInstancesMesh&) = delete;

    void SetVertexColor(int iArgb) override;
    // An instance of the mesh's point size.
    void SetVertex3(float x, float y, float z) override;
    // An instance of uniform scale w.
    void SetVertex4(float x, float y, float z, float fSize) override;
    // An instance of scale (scale x, 1, scale z).
    void SetVertex4(float x, float y, float z, float fScaleX, float fScaleZ) const;
    void SetVertices(sIMVertex* pVertices, int iCount, bool bTransparent) override;
    void SetSelectionId(long long id) override;
    void SetOpacity(float fOpacity) override;
    // Rebuilds the frozen instances from the global builder on every call.
    void Freeze() override;
    void Draw() override;
    void DrawForSelection() override;
    // Instanced with instancing, one draw per instance without it.
    void Draw(MVRShaderEffect* pEffect) override;
    void Draw(MVRShaderEffect* pEffect, bool bPerInstance);
    // As Draw, under the device's opaque blend state.
    void DrawOpaque(MVRShaderEffect* pEffect, bool bPerInstance);

    bool IsFrozen() const { return m_pInstances != nullptr; }
    // Back to what a new mesh of that size and template is (not frozen,
    // the constructor's material, no transparency, clip planes 0, the global
    // instances builder emptied), for a marker that is filled again.
    void Restart(float fPointSize, MVRIndexedMesh* pTemplate);

    // Borrowed; a toolkit template is given up at the toolkit's shut-down
    // and taken again at its next start-up (PLXImmediateDraw::FollowTemplateSlot).
    MVRIndexedMesh* m_pTemplate;
    bool m_bTransparent;
    PLXInstancesMesh* m_pInstances;   // owned; null until Freeze

private:
    void CheckNotFrozen() const;
    void Render(MVRShaderEffect* pEffect, bool bPerInstance, bool bOpaque);
};

class PLXPointsNonInstancedMesh : public PLXPointsMesh {
public:
    // The sprite texture is borrowed and may be null. Restarts the global
    // points batch with the point size.
    PLXPointsNonInstancedMesh(float fPointSize, MVRTexture* pTexture);
    ~PLXPointsNonInstancedMesh() override;

    PLXPointsNonInstancedMesh(const PLXPointsNonInstancedMesh&) = delete;
    PLXPointsNonInstancedMesh& operator=(const PLXPointsNonInstancedMesh&) = delete;

    void SetVertexColor(int iArgb) override;
    void SetVertex3(float x, float y, float z) override;
    // w is ignored: the batch's point size applies.
    void SetVertex4(float x, float y, float z, float w) override;
    // Converts the caller's colours from ARGB to the packed form in place,
    // then builds the frozen mesh: one vertex a point with instancing or a
    // size of 0 or less, else six (two triangles).
    void SetVertices(sIMVertex* pVertices, int iCount, bool bTransparent) override;
    // SetVertices for vertices whose colours are packed already (the array
    // is left as it is): what SetVertices leaves after converting them.
    void SetPackedVertices(const sIMVertex* pVertices, int iCount, bool bTransparent);
    void SetSelectionId(long long id) override;
    void SetOpacity(float fOpacity) override;
    // The frozen mesh holds what SetVertices would build for the points of
    // the batch; a second call keeps the first.
    void Freeze() override;
    void Draw() override;
    // Pixel points (size 0 or less) are not drawn: they are not pickable.
    void DrawForSelection() override;
    void Draw(MVRShaderEffect* pEffect) override;
    void SetClipPlane(const MVRPlane& plane, int iIndex) override;

    // True when any of the 24 plane numbers is non-zero (NaN included).
    bool CheckClipPlanesUsed() const;
    // Position, texture coordinate y, colours; texture coordinate x := corner.
    void CopyPointVertD3d9(const sIMVertex& source, sIMVertex& destination, int iCorner) const;

    bool IsFrozen() const { return m_pMesh != nullptr; }
    // Whether the frozen mesh holds one vertex a point (instancing, or a
    // point size of 0 or less) rather than six sprite corners.
    bool OneVertexPerPoint() const;

    // Back to what a new mesh of that size and texture is (not frozen, the
    // constructor's material, no transparency, clip planes 0, the global
    // points batch restarted with the size), keeping its GPU mesh for the
    // next freeze to be built in: a marker filled again allocates nothing
    // when the count stays.
    void Restart(float fPointSize, MVRTexture* pTexture);
    // For a mesh of one vertex a point: room for iCount packed vertices in
    // the CPU copy of the GPU mesh's own vertex buffer, for the caller to
    // write in place; CommitVertices then freezes them. When the room
    // cannot be made, a logged null, and the mesh freezes the GPU mesh it
    // kept as that holds it (the points of before; none for a new mesh).
    // The same refusal for a mesh of six corners a point, which is filled
    // through SetPackedVertices. A count of 0 may be answered with null too
    // (nothing to write). Refused (the frozen error) once frozen.
    sIMVertex* BeginVertices(int iCount);
    // Freezes the first iCount vertices written since BeginVertices
    // (uploaded as they are, nothing copied), drawn as a point list; the
    // transparent argument is ORed into the mark.
    void CommitVertices(int iCount, bool bTransparent);

    MVRTexture* m_pTexture;              // borrowed, may be null
    MVRMesh* m_pMesh;                    // owned; null until frozen
    bool m_bTransparent;
    std::unique_ptr<MVRShaderConstant> m_pClipPlanes;   // bound to "ClipPlanes"

private:
    // The frozen test and the byte limit; the count of points to read.
    int CheckedPointCount(const sIMVertex* pVertices, int iCount) const;
    // The GPU mesh a restart took from the frozen member, in which the next
    // freeze is built (its buffer and GL store reused); null otherwise.
    std::unique_ptr<MVRMesh> m_pKeptMesh;
    void CheckNotFrozen() const;
    // The GPU mesh the next freeze fills: the kept one, else a new one of
    // the default declaration.
    MVRMesh& UnfrozenMesh();
    // Freezes the GPU mesh as it holds its vertices after a write that could
    // not be had.
    void FreezeAsItIs();
    // Builds the frozen mesh from one packed vertex a point, written once
    // into its buffer's CPU copy (one vertex or six corners a point).
    void BuildFrozenMesh(const sIMVertex* pVertices, int iCount);
    // The same from the batch's records of uiStride bytes, uiPerPoint
    // records a point (six corners as they are, or the first record of each
    // point with its texture coordinate x cleared).
    void BuildFrozenMeshFromRecords(const unsigned char* pRecords, unsigned uiStride, unsigned uiPerPoint,
                                    unsigned uiPoints);
    // The sprite texture, or the white template for an untextured mesh.
    MVRTexture* SpriteTexture() const;
    void DrawFrozen();
    void DrawWith(MVRShaderEffect* pEffect, bool bSelection);
};
