#pragma once

#include <memory>

#include "chart/scene/PLXSceneEntity.h"
#include "foundation/MVRMatrix.h"
#include "graphics/MVRMaterial.h"

class MVRIndexedMesh;
class MVRMesh;
struct PLXAxisDescriptor;

// One wall of the axis box: border strips along its edges, an optional
// background, the bands between major ticks, major and minor gridlines of
// both axes and their ticks. The geometry is built once into fourteen meshes
// and kept until DestroyMeshes; a frame only sets materials, matrices and
// states. Its plane entity fills the descriptor pointers, size, signs, edge
// flags, wall matrix and draw flag every frame.
class PLXAxisPlaneLineRenderer : public PLXSceneEntity {
public:
    enum {
        SLOT_BORDER_FIRST = 0,
        SLOT_BORDER_SECOND,
        SLOT_BACKGROUND_FIRST,
        SLOT_BACKGROUND_SECOND,
        SLOT_BANDS_FIRST,
        SLOT_BANDS_SECOND,
        SLOT_MAJOR_LINES_FIRST,
        SLOT_MAJOR_LINES_SECOND,
        SLOT_MINOR_LINES_FIRST,
        SLOT_MINOR_LINES_SECOND,
        SLOT_MAJOR_TICKS_FIRST,
        SLOT_MAJOR_TICKS_SECOND,
        SLOT_MINOR_TICKS_FIRST,
        SLOT_MINOR_TICKS_SECOND,
        SLOT_COUNT
    };

    PLXAxisPlaneLineRenderer();
    ~PLXAxisPlaneLineRenderer() override;

    // Refreshes the materials and builds every empty slot whose condition holds.
    void Update(float fDeltaTime) override;
    void Render() override;
    void OnEngineRestart() override;

    // Drops the fourteen meshes; the next Update builds them from the
    // descriptors of that moment.
    void DestroyMeshes();
    // A lines mesh from the toolkit's lines builder: instanced over the lines
    // quad where the device instances, else the indexed mesh itself.
    static void DrawLinesMesh(MVRIndexedMesh* pMesh);

    MVRMaterial m_FirstBorderMaterial;
    MVRMaterial m_SecondBorderMaterial;
    MVRMaterial m_LinesMaterial;
    std::unique_ptr<MVRMesh> m_apMeshes[SLOT_COUNT];
    MVRMatrix4 m_FirstTickMatrix;
    MVRMatrix4 m_SecondTickMatrix;
    bool m_bNeedsUpdate;
    MVRMaterial m_BandMaterial;
    MVRMaterial m_BackgroundMaterial;
    const PLXAxisDescriptor* m_pFirstAxisDesc;
    const PLXAxisDescriptor* m_pSecondAxisDesc;
    float m_fWidth;
    float m_fHeight;
    float m_fSignA;
    float m_fSignB;
    bool m_bFirstAxisEdge;
    bool m_bSecondAxisEdge;
    MVRMatrix4 m_WallMatrix;
    bool m_bDraw;

private:
    void BuildMeshes();
};
