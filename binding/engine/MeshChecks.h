#pragma once

// What the natives of Java's engine meshes and textures check before they
// call down: a mesh made without a vertex buffer (the default constructors)
// draws and fills nothing; vertex, index and instance ranges from Java lie
// inside what the mesh holds; a texture to update holds a platform texture.
// Each check throws (code 3 or 4 through the natives' guard).

class MVRIndexedMesh;
class MVRMesh;
class MVRTexture;

namespace mvrgeom {

// The mesh's vertex buffer exists (std::logic_error otherwise: a default
// constructed mesh has nothing to draw or fill).
void RequireBuffer(const MVRMesh& mesh, const char* pNative);
// As RequireBuffer, and the index buffer too.
void RequireIndices(const MVRIndexedMesh& mesh, const char* pNative);
// uiStart + uiCount vertices (or indices) lie within the mesh's
// (std::out_of_range otherwise).
void CheckVertexRange(const MVRMesh& mesh, unsigned uiStart, unsigned uiCount);
void CheckIndexRange(const MVRIndexedMesh& mesh, unsigned uiStart, unsigned uiCount);
// iCount instances lie within the instance mesh's vertices.
void CheckInstanceCount(const MVRMesh& instances, int iCount);

// The floats a texture of its own size takes, iPerTexel per texel (0 for
// null or a handle without a platform texture).
long long TextureFloats(const MVRTexture* pTexture, int iPerTexel);
// The texture exists and holds a platform texture (std::invalid_argument
// otherwise).
void RequireTexture(const MVRTexture* pTexture, const char* pNative);
// The unsigned width x height block as a count of floats, iPerTexel each.
inline long long BlockFloats(unsigned uiWidth, unsigned uiHeight, int iPerTexel) {
    return static_cast<long long>(uiWidth) * uiHeight * iPerTexel;
}

}  // namespace mvrgeom
