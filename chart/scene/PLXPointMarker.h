#pragma once

// The marker of one set of chart points: owns the retained points mesh that
// draws them, camera-facing sprites (untextured or textured) or instances of
// a 3D model, and forwards data, drawing, opacity, material and clip planes
// to it.

#include "chart/draw/PLXVertexTypes.h"
#include "foundation/MVRGeometry.h"

class MVRIndexedMesh;
class MVRTexture;
class PLXPointsInstancesMesh;
class PLXPointsMesh;
class PLXPointsNonInstancedMesh;
struct MVRMaterial;

enum ePLX_POINT_MARKER_TYPE : int {
    PLX_POINT_MARKER_TYPE_SPRITE = 0,           // untextured sprites
    PLX_POINT_MARKER_TYPE_TEXTURED_SPRITE = 1,  // sprites shaped by the texture
    PLX_POINT_MARKER_TYPE_MESH = 2,             // instances of the indexed mesh
};

class PLXPointMarker {
public:
    // The texture is used by type 1 only, the mesh by type 2 only; neither is
    // owned. Any other type throws std::logic_error "Unexpected point marker
    // type!" and creates nothing.
    PLXPointMarker(ePLX_POINT_MARKER_TYPE type, MVRTexture* pTexture, MVRIndexedMesh* pMesh, float fSize);
    ~PLXPointMarker();

    PLXPointMarker(const PLXPointMarker&) = delete;
    PLXPointMarker& operator=(const PLXPointMarker&) = delete;

    void SetVertices(sIMVertex* pVertices, int iCount, bool bTransparent);
    void Draw();
    void DrawForSelection();
    void SetOpacity(float fOpacity);
    // Diffuse and specular colour, specular power and bumpiness.
    void SetMaterial(const MVRMaterial& material);
    // Index 0 to 5, trusted.
    void SetClipPlane(const MVRPlane& plane, int iIndex);
    PLXPointsMesh* GetMesh() { return m_pMesh; }
    ePLX_POINT_MARKER_TYPE GetType() const { return m_Type; }
    // The points mesh as the kind the type made: the sprite mesh of types 0
    // and 1, the instanced mesh of type 2; null for the other kind.
    PLXPointsNonInstancedMesh* GetSprites();
    PLXPointsInstancesMesh* GetInstances();
    // Whether the marker draws with the object: its sprite texture or its
    // instances' template mesh.
    bool Borrows(const void* pObject);
    // Makes the marker what a new marker of its type with these arguments
    // is (its mesh not frozen, with the constructor's material, no
    // transparency and clip planes 0), keeping the mesh's GPU buffers for
    // the next data to be written in.
    void Restart(MVRTexture* pTexture, MVRIndexedMesh* pMesh, float fSize);

private:
    PLXPointsMesh* m_pMesh;   // owned
    ePLX_POINT_MARKER_TYPE m_Type;
};
