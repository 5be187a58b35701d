#pragma once

// Reads a binary STL file into a mesh of independent triangles with flat
// normals (the effect manager's declaration for 0x10000: position and
// normal, 24 bytes a vertex). Coordinates and corner order stay as the file
// has them; the stored facet normals are not used: each facet's normal
// follows its corner order, and a facet of zero area gets (0, 0, 1).
//
// A facet count that the file's bytes cannot hold (a text STL file, read as
// binary, announces one from its first words) gives empty meshes and a log
// line.

#include <cstdint>
#include <vector>

#include "foundation/MVRGeometry.h"
#include "foundation/MVRVector.h"

class MVRCPUIndexedMesh;
class MVRIndexedMesh;

// One triangle for smoothing: three vertex indices and the face normal.
struct MVRSTLFace {
    uint32_t m_auiVertices[3];
    MVRVector3 m_vNormal;
};

class MVRStlLoader {
public:
    // The GPU mesh of the file (the caller owns it): its vertices, drawn
    // without indices; empty when the file cannot be opened (the box stays
    // unchanged). The box grows to enclose every corner. With pCpuMesh the
    // CPU mesh (32-bit indices 0, 1, 2, ...) is handed over, else deleted.
    static MVRIndexedMesh* CreateMeshFromFile(const char* pPath, MVRBBox& box, MVRCPUIndexedMesh** ppCpuMesh);
};

// The mean of the normals of the faces that use the vertex (not
// renormalised); (0, 0, 0) when none does.
MVRVector3 ComputeSmoothVertexNormal(std::vector<MVRSTLFace>& faces, unsigned uiVertex);
