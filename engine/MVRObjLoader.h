#pragma once

// Reads a Wavefront OBJ text file into a mesh of independent triangles with
// positions, normals, texture coordinates and tangents (the effect manager's
// declaration for 0xd0000, 44 bytes a vertex). The file's right-handed
// coordinates become the engine's left-handed ones: x is mirrored and every
// triangle's corner order reversed. Faces are fanned around their first
// corner; every corner becomes a vertex of its own, in triangle-list order,
// so the GPU mesh holds vertices only and is drawn without indices.
//
// Lines may be of any length. A face naming a position, texture coordinate
// or normal that the file does not have (an index out of range, zero or
// negative) is left out whole; numbers missing from a "v", "vt" or "vn" line
// read 0, and a corner without the texture-coordinate or normal part the file
// needs takes the first one (as "7//9" does).

#include <string>
#include <vector>

#include "foundation/MVRGeometry.h"

class MVRCPUIndexedMesh;
class MVRIndexedMesh;

class MVRObjLoader {
public:
    // The GPU mesh of the file (the caller owns it), also when the file
    // cannot be opened (then empty, and the box unchanged). The box grows to
    // enclose every vertex. With pCpuMesh the CPU mesh is handed over (16-bit
    // indices; 32-bit past 65,536 corners), otherwise deleted.
    static MVRIndexedMesh* CreateMeshFromFile(const char* pPath, MVRBBox& box, MVRCPUIndexedMesh** ppCpuMesh);
};

// Splits one face corner into its slash-separated parts; "//" adds the part
// "1": "7/8/9" gives 7, 8, 9; "7//9" gives 7, 1, 9; "7" gives 7.
void SplitStringTokensBySlash(std::string& text, std::vector<std::string>& parts);
