#pragma once

// The wedges of a 3D pie or donut chart. Each section is an extruded annular
// sector (top, bottom, inner and outer wall, two end caps) built once on the
// CPU in the lit vertex layout and kept as its own indexed GPU mesh with its
// colour. The pie series entity embeds one and forwards to it.

#include <vector>

#include "chart/draw/PLXMesh.h"
#include "foundation/MVRColor.h"

class MVRCPUIndexedMesh;
class MVRIndexedMesh;
class MVRSelectionHelper;

class PLXPieMesh : public PLXMesh {
public:
    // What a section is built from, kept so that it can be built again for
    // a new device.
    struct PLXPieSectionShape {
        float m_fInnerRadiusX, m_fOuterRadiusX, m_fInnerRadiusZ, m_fOuterRadiusZ, m_fSweep, m_fHeight;
    };
    struct PLXPieSection {
        MVRIndexedMesh* m_pMesh;   // owned by the pie mesh
        MVRColor4 m_Color;         // only r, g and b are used
        float m_fStartAngle;
        PLXPieSectionShape m_Shape;
    };

    // Diffuse (1, 1, 1, 1), specular (0.4, 0.4, 0.4, 1), power 64, bumpiness
    // 0.5; the diffuse alpha is the opacity of every section.
    PLXPieMesh();
    ~PLXPieMesh() override;

    // A copy takes the material only: the sections stay with the original,
    // so that each section mesh is deleted once.
    PLXPieMesh(const PLXPieMesh& other);
    PLXPieMesh& operator=(const PLXPieMesh&) = delete;

    // One section of sweep × a full turn from the start angle (radians,
    // angle 0 along +x, growing toward +z), centred on y = 0, in segments of
    // 2π/255. A NaN or negative sweep gives no segment; a sweep above 1 goes
    // round more than once, up to the segments 16-bit indices reach (then
    // capped, with a log line); the section is appended even without segments.
    // Without a graphics device (no engine running) std::logic_error, nothing
    // changed.
    void CreateSection(float fInnerRadiusX, float fOuterRadiusX, float fInnerRadiusZ, float fOuterRadiusZ,
                       float fSweep, float fStartAngle, float fHeight, const MVRColor4& color);
    void ClearSections();
    int GetSectionsCount() const { return static_cast<int>(m_Sections.size()); }
    // Sections made for an earlier graphics device (before a shut-down and
    // a new start) are made again for the one that exists now; nothing
    // without a device. Render, RenderForSelection and CreateSection call it.
    void RebuildStaleSections();

    // Lit, with the white texture, back faces culled, the wall blend; each
    // section in its colour (its alpha unused), the material restored after.
    void Render();
    // Section i with the id (helper's first id + i) in "SelectionIndex";
    // sections past the helper's range draw id 0 (they hide what is behind
    // them and report nothing). Nothing without a helper.
    void RenderForSelection(MVRSelectionHelper* pHelper);

    // The section's lit vertices and triangles appended to a CPU mesh over
    // the lit declaration with 16-bit indices (what CreateSection uploads).
    static void BuildSection(MVRCPUIndexedMesh& cpu, float fInnerRadiusX, float fOuterRadiusX, float fInnerRadiusZ,
                             float fOuterRadiusZ, float fSweep, float fStartAngle, float fHeight);
    // The segments a sweep gives: trunc(sweep / (1/255)), at most
    // MaxSegments for a section with those walls.
    static int SegmentCount(float fSweep, bool bInnerWall = true, bool bOuterWall = true);
    // The most segments whose vertices 16-bit indices reach (4095 with both
    // walls, 5460 with one).
    static int MaxSegments(bool bInnerWall, bool bOuterWall);

    std::vector<PLXPieSection> m_Sections;
    unsigned m_uiDeviceGeneration = 0;   // the graphics device the sections were made for

private:
    static MVRIndexedMesh* MakeSectionMesh(const PLXPieSectionShape& shape, float fStartAngle);
};
