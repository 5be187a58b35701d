#pragma once

// The scatter series: one marker per data point, drawn as sprites or as
// instanced 3D models through a point marker. Java hands it whole arrays
// (x, y, z, colours, sizes) in one call; the entity turns them into 36-byte
// vertices centred on the chart world, gives every point a selection id and
// freezes the marker's mesh. It draws in the forward pass and, for picking,
// in the selection pass.

#include <memory>
#include <vector>

#include "chart/draw/PLXVertexTypes.h"
#include "chart/scene/PLXPointMarker.h"
#include "chart/scene/PLXSceneEntity.h"

class MVRIndexedMesh;
class MVRTexture;
class PLXMesh;
class PLXPointsNonInstancedMesh;

// Turns a data value into a coordinate; implemented by the application (the
// library only calls it). The series calls ToCoordinate with a pointer to the
// value as a double, a pointer to the float that receives the coordinate
// (written before the call returns) and the integers 1, 1, 0, 0, 0.
class CoordinateCalculator {
public:
    virtual ~CoordinateCalculator() {}
    virtual void ToCoordinate(const double* pValue, float* pCoordinate, int iA, int iB, int iC, int iD,
                              int iE) = 0;
};

// Options of the vector form of the data update.
struct PLXPoint3DSceneEntityParams {
    bool useDefaultColors = false;   // ignore the colour vector: every point takes the point colour
    bool useDefaultScale = false;    // ignore the size vector: every point takes the point size
    CoordinateCalculator* m_xCoordinateCalculator = nullptr;
    CoordinateCalculator* m_yCoordinateCalculator = nullptr;
    CoordinateCalculator* m_zCoordinateCalculator = nullptr;

    void SetCoordinateCalculators(CoordinateCalculator* pX, CoordinateCalculator* pY, CoordinateCalculator* pZ) {
        m_xCoordinateCalculator = pX;
        m_yCoordinateCalculator = pY;
        m_zCoordinateCalculator = pZ;
    }
};

class PLXPoint3DSceneEntity : public PLXSceneEntity {
public:
    PLXPoint3DSceneEntity();
    // Deletes the marker and the vertices; texture and mesh are borrowed.
    ~PLXPoint3DSceneEntity() override;

    PLXPoint3DSceneEntity(const PLXPoint3DSceneEntity&) = delete;
    PLXPoint3DSceneEntity& operator=(const PLXPoint3DSceneEntity&) = delete;

    // Rebuilds the marker from float arrays of count values; colours (ARGB)
    // and sizes may be null. A graphics device must exist and the entity
    // must be in a world (std::logic_error otherwise); a negative count, a null coordinate array for a positive
    // count or more vertex bytes than one buffer takes are std::invalid_argument.
    // Each failure leaves the entity as it was, except an invalid marker type
    // (std::logic_error "Unexpected point marker type!"), which leaves no
    // marker. When the room for the vertices cannot be had, a logged line,
    // and the series keeps the points it had. The marker is kept across
    // updates of its type (restarted as a new one would be, its buffers
    // reused) and made anew when the type changes.
    void UpdateMeshes(float* pX, float* pY, float* pZ, int* pColors, float* pSizes, int iCount);
    // The same from double vectors; the count is the size of x, and y, z
    // (and colours and sizes when used) shorter than x are
    // std::invalid_argument. Converts through the params' calculators when
    // all three are set.
    void UpdateMeshesVec(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z,
                         const std::vector<unsigned int>& colors, const std::vector<float>& sizes,
                         PLXPoint3DSceneEntityParams& params);

    // A marker made for an earlier graphics device (the engine shut down and
    // started again) is neither drawn nor touched: Update makes it again.
    void Render() override;
    // Only in the selection pass: the marker's selection colours.
    void RenderRaw() override;
    // Makes a marker of an earlier device again from the kept vertices (with
    // ids of a helper registered anew), hands the world's six clip planes to
    // the marker, then updates the children.
    void Update(float fDeltaTime) override;
    int GetKind() override { return m_bSupportTransparency ? 1 : 0; }
    PLXMesh* GetMesh() override;
    // Forwarded to the current marker; nothing without one.
    void SetMaterial(const MVRMaterial& material) override;
    void SetOpacity(float fOpacity);

    // Kind 1 and z-order 1 when on, kind 0 and z-order 0 when off.
    void SetSupportTransparency(bool bSupport);
    bool GetSupportTransparency() const { return m_bSupportTransparency; }

    // Taking effect at the next data update.
    float GetPointSize() const { return m_fPointSize; }
    void SetPointSize(float fSize) { m_fPointSize = fSize; }
    int GetPointColor() const { return m_iPointColor; }
    void SetPointColor(int iArgb) { m_iPointColor = iArgb; }
    ePLX_POINT_MARKER_TYPE GetPointMarkerType() const { return m_MarkerType; }
    void SetPointMarkerType(ePLX_POINT_MARKER_TYPE type) { m_MarkerType = type; }
    MVRTexture* GetPointMarkerTexture() const { return m_pMarkerTexture; }
    // A texture of the texture manager is given up at its shut-down and
    // taken again at the next start-up (MVRTextureManager::FollowSlot).
    void SetPointMarkerTexture(MVRTexture* pTexture);
    MVRIndexedMesh* GetPointMarkerMesh() const { return m_pMarkerMesh; }
    // A toolkit template is given up at the toolkit's shut-down and taken
    // again at its next start-up (PLXImmediateDraw::FollowTemplateSlot).
    void SetPointMarkerMesh(MVRIndexedMesh* pMesh);

    // The marker while it was made for the graphics device that exists now.
    PLXPointMarker* GetPointMarker() const { return CurrentMarker(); }
    // The marker texture and mesh set for the next update, and those the
    // current marker was built with.
    bool Borrows(const void* pObject) const override;
    const sIMVertex* GetVertices() const { return m_pVertices; }
    int GetVertexCount() const { return m_iVertexCount; }

    PLXPointMarker* m_pMarker;            // owned; restarted (or, for another type, replaced) by every data update
    float m_fPointSize;
    int m_iPointColor;                    // ARGB
    ePLX_POINT_MARKER_TYPE m_MarkerType;
    MVRTexture* m_pMarkerTexture;         // borrowed
    MVRIndexedMesh* m_pMarkerMesh;        // borrowed
    bool m_bSupportTransparency;
    // The vertices of the last update, kept between updates: a view of the
    // CPU copy of the sprite mesh's vertex buffer when that holds one vertex
    // a point (they are written there once, in place), else of
    // m_pVertexStore. Null before the first update and for 0 points.
    sIMVertex* m_pVertices;
    int m_iVertexCount;
    unsigned m_uiMarkerGeneration;        // the graphics device the marker was made for

private:
    PLXPointMarker* CurrentMarker() const;
    void RebuildStaleMarker();
    // Before the marker goes: the vertices viewed in its buffer are copied
    // into the series' own store (dropped when that cannot be had).
    void KeepOwnVertices();
    // Hands the vertices of the own store to the marker's mesh (which does
    // not hold them one a point in its buffer) and freezes it.
    void FreezeFromStore(int iCount);
    // Freezes the iCount vertices written into the sprite mesh's own buffer
    // (from BeginVertices), which the series then views instead of a store.
    void CommitInPlace(PLXPointsNonInstancedMesh& sprites, sIMVertex* pWritten, int iCount);
    template <class T>
    void UpdateMeshesInternal(const T* pX, const T* pY, const T* pZ, const int* pColors, const float* pSizes,
                              int iCount, CoordinateCalculator* const apCalculators[3]);
    // The refusals that must come before anything changes.
    void CheckUpdate(int iCount) const;
    // Whether the sprite mesh of the current settings holds one vertex a
    // point in its buffer (instancing, or a point size of 0 or less).
    bool SpritesInPlace() const;

    // The series' own vertices when the marker's mesh does not hold them one
    // a point (six sprite corners without instancing, model instances).
    std::unique_ptr<sIMVertex[]> m_pVertexStore;
    int m_iStoreCount = 0;
};
