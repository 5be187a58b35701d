#pragma once

// The scatter series: one marker per data point, drawn as sprites or as
// instanced 3D models through a point marker. Java hands it whole arrays
// (x, y, z, colours, sizes) in one call; the entity turns them into 36-byte
// vertices centred on the chart world, gives every point a selection id and
// freezes the marker's mesh. It draws in the forward pass and, for picking,
// in the selection pass.

#include <vector>

#include "chart/draw/PLXVertexTypes.h"
#include "chart/scene/PLXPointMarker.h"
#include "chart/scene/PLXSceneEntity.h"

class MVRIndexedMesh;
class MVRTexture;
class PLXMesh;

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
    // marker.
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
    void SetPointMarkerTexture(MVRTexture* pTexture) { m_pMarkerTexture = pTexture; }
    MVRIndexedMesh* GetPointMarkerMesh() const { return m_pMarkerMesh; }
    void SetPointMarkerMesh(MVRIndexedMesh* pMesh) { m_pMarkerMesh = pMesh; }

    // The marker while it was made for the graphics device that exists now.
    PLXPointMarker* GetPointMarker() const { return CurrentMarker(); }
    const sIMVertex* GetVertices() const { return m_pVertices; }
    int GetVertexCount() const { return m_iVertexCount; }

    PLXPointMarker* m_pMarker;            // owned; replaced on every data update
    float m_fPointSize;
    int m_iPointColor;                    // ARGB
    ePLX_POINT_MARKER_TYPE m_MarkerType;
    MVRTexture* m_pMarkerTexture;         // borrowed
    MVRIndexedMesh* m_pMarkerMesh;        // borrowed
    bool m_bSupportTransparency;
    sIMVertex* m_pVertices;               // owned; kept while the count stays
    int m_iVertexCount;
    unsigned m_uiMarkerGeneration;        // the graphics device the marker was made for

private:
    PLXPointMarker* CurrentMarker() const;
    void RebuildStaleMarker();
    // Hands the vertices to the new marker and freezes its mesh.
    void FillMarker(sIMVertex* pVertices, sIMVertex* pStorage, int iCount);
    template <class T>
    void UpdateMeshesInternal(const T* pX, const T* pY, const T* pZ, const int* pColors, const float* pSizes,
                              int iCount, CoordinateCalculator* const apCalculators[3]);
    // The refusals that must come before anything changes.
    void CheckUpdate(int iCount) const;
};
