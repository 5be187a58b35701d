#pragma once

// The 3D line series: a polyline through the data points, drawn by a
// retained lines mesh with its stroke width, strip mode and anti-aliasing.
// It keeps its own copies of the centred coordinates and the colours. It is
// drawn in the forward pass only: it takes no part in the depth or selection
// passes.

#include <memory>

#include "chart/scene/PLXSceneEntity.h"

class PLXLinesMesh;

class PLXLine3DSceneEntity : public PLXSceneEntity {
public:
    PLXLine3DSceneEntity();
    ~PLXLine3DSceneEntity() override;

    PLXLine3DSceneEntity(const PLXLine3DSceneEntity&) = delete;
    PLXLine3DSceneEntity& operator=(const PLXLine3DSceneEntity&) = delete;

    // Rebuilds the lines mesh from count points (colours ARGB, may be null:
    // every point takes the line colour). Fewer than two points draw
    // nothing. A graphics device must exist and the series must be in a
    // world (std::logic_error); a negative count is std::invalid_argument;
    // each changes nothing.
    void UpdateMeshes(float* pX, float* pY, float* pZ, int* pColors, int iCount);

    // A lines mesh made for an earlier graphics device (the engine shut down
    // and started again) is neither drawn nor touched: Update makes it again
    // from the kept points.
    void Render() override;
    void Update(float fDeltaTime) override;
    PLXMesh* GetMesh() override;
    // Copied into the current lines mesh; nothing without one.
    void SetMaterial(const MVRMaterial& material) override;
    void SetOpacity(float fOpacity);

    float GetStrokeThickness() const { return m_fStrokeThickness; }
    // Drops the lines mesh, even for the current value.
    void SetStrokeThickness(float fThickness);
    bool GetIsLineStrips() const { return m_bLineStrips; }
    // Drop the lines mesh when the value changes.
    void SetIsLineStrips(bool bStrips);
    bool GetIsAntialiased() const { return m_bAntiAliased; }
    void SetIsAntialiased(bool bAntiAliased);
    int GetLineColor() const { return m_iLineColor; }
    void SetLineColor(int iArgb) { m_iLineColor = iArgb; }

    std::unique_ptr<PLXLinesMesh> m_pLinesMesh;
    float m_fStrokeThickness;
    bool m_bLineStrips;
    bool m_bAntiAliased;
    int m_iPointCount;
    std::unique_ptr<float[]> m_pX;   // centred coordinates of the last update
    std::unique_ptr<float[]> m_pY;
    std::unique_ptr<float[]> m_pZ;
    std::unique_ptr<int[]> m_pColors;   // ARGB
    int m_iLineColor;             // ARGB; opaque white until set
    unsigned m_uiMeshGeneration;  // the graphics device the lines mesh was made for

private:
    void DropMesh();
    // The lines mesh of the kept points, for the device of now.
    void BuildMesh();
    PLXLinesMesh* CurrentMesh() const;
};
