#pragma once

// The base of the chart's meshes (PLXMesh, holding the material), the
// factory that wraps raw vertex (and index) bytes into engine GPU meshes,
// and the solid mesh that keeps one frozen plain or lit batch.

#include "graphics/MVRMaterial.h"
#include "graphics/MVRVertexDeclaration.h"

class MVRIndexedMesh;
class MVRMesh;
class MVRShaderEffect;

class PLXMesh {
public:
    // Diffuse (1, 1, 1, 1), specular (0.4, 0.4, 0.4, 1), power 64, bumpiness
    // 0.5. A chart mesh's opacity is its diffuse alpha.
    PLXMesh();
    virtual ~PLXMesh() {}

    MVRMaterial m_Material;
};

class PLXMeshFactory {
public:
    PLXMeshFactory() = delete;
    // A new triangle-list mesh over the declaration holding the whole
    // vertices of the bytes (caller owns). A negative count from Java or a
    // null byte pointer holds nothing.
    static MVRMesh* CreateMeshWithRawData(MVRVertexDeclaration* pDeclaration, unsigned char* pVertices,
                                          int iVertexBytes);
    // The same with indices of the given type.
    static MVRIndexedMesh* CreateIndexedMeshWithRawData(MVRVertexDeclaration* pDeclaration,
                                                        unsigned char* pVertices, int iVertexBytes,
                                                        eMVRDataType indexType, unsigned char* pIndices,
                                                        int iIndexBytes);
};

class PLXSolidMesh : public PLXMesh {
public:
    // Takes ownership of the mesh (may be null).
    explicit PLXSolidMesh(MVRMesh* pMesh);
    ~PLXSolidMesh() override;

    PLXSolidMesh(const PLXSolidMesh&) = delete;
    PLXSolidMesh& operator=(const PLXSolidMesh&) = delete;

    // Material, blend (opaque: the device default; else the wall blend),
    // effect, one non-indexed draw; the blend stack is left as it was.
    // Nothing at all without a mesh.
    void Render(MVRShaderEffect* pEffect, bool bOpaque);

    MVRMesh* m_pMesh;
};
