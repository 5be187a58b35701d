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
// draws before.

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

    MVRIndexedMesh* m_pTemplate;      // borrowed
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

    // Takes the frozen GPU mesh of a mesh about to be deleted (which is left
    // unfrozen) to build this one's frozen mesh in, so that a data update of
    // the same size reuses the buffer's CPU copy instead of allocating and
    // clearing a new one. Nothing when this mesh is frozen or the other not.
    void RecycleStorage(PLXPointsNonInstancedMesh& previous);
    // The recycled mesh's CPU copy, when SetPackedVertices of iCount points
    // will build the frozen mesh in it with one vertex a point; null
    // otherwise. A caller may write the packed vertices there and hand that
    // storage itself to SetPackedVertices, which then uploads it without
    // copying it.
    sIMVertex* RecycledVertexStorage(int iCount);

    MVRTexture* m_pTexture;              // borrowed, may be null
    MVRMesh* m_pMesh;                    // owned; null until frozen
    bool m_bTransparent;
    MVRShaderConstant* m_pClipPlanes;    // owned, bound to "ClipPlanes"

private:
    // The frozen test and the byte limit; the count of points to read.
    int CheckedPointCount(const sIMVertex* pVertices, int iCount) const;
    MVRMesh* m_pSpareMesh;               // owned; a recycled mesh not yet filled
    // The recycled mesh's CPU copy, locked for writing, when the frozen mesh
    // of that many vertices will be built in it without growing it; null
    // otherwise.
    sIMVertex* SpareStorage(unsigned uiVertices);
    void CheckNotFrozen() const;
    // A GPU mesh of the default declaration holding the bytes: the recycled
    // one when there is one, else a new one.
    MVRMesh* MeshWithRawData(unsigned char* pBytes, int iBytes);
    // Builds the frozen mesh from one packed vertex a point.
    void BuildFrozenMesh(const sIMVertex* pVertices, int iCount);
    // The sprite texture, or the white template for an untextured mesh.
    MVRTexture* SpriteTexture() const;
    void DrawFrozen();
    void DrawWith(MVRShaderEffect* pEffect, bool bSelection);
};
