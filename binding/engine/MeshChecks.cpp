/*
 * Turns unusable meshes, ranges and textures into C++ exceptions before a native acts on them; a
 * check that passes changes nothing. The vertex and index range checks read the buffer pointer
 * without testing it, so RequireBuffer or RequireIndices has to run first. The texture size
 * function reports 0 for a missing texture instead of throwing.
 */
#include "binding/engine/MeshChecks.h"

#include <stdexcept>
#include <string>

#include "graphics/MVRMesh.h"
#include "graphics/MVRTexture.h"

namespace mvrgeom {

void RequireBuffer(const MVRMesh& mesh, const char* pNative) {
    if (mesh.m_pVertexBuffer == nullptr)
        throw std::logic_error(std::string(pNative) + ": the mesh has no vertex buffer (made without a declaration)");
}

void RequireIndices(const MVRIndexedMesh& mesh, const char* pNative) {
    RequireBuffer(mesh, pNative);
    if (mesh.m_pIndexBuffer == nullptr)
        throw std::logic_error(std::string(pNative) + ": the mesh has no index buffer (made without a declaration)");
}

void CheckVertexRange(const MVRMesh& mesh, unsigned uiStart, unsigned uiCount) {
    // Added in 64 bits: a start of 4294967295 with a count of 2 would wrap to 1 in 32 bits and
    // pass.
    if (static_cast<unsigned long long>(uiStart) + uiCount > mesh.m_pVertexBuffer->m_uiVertexCount)
        throw std::out_of_range("vertex range beyond the mesh's vertices");
}

void CheckIndexRange(const MVRIndexedMesh& mesh, unsigned uiStart, unsigned uiCount) {
    if (static_cast<unsigned long long>(uiStart) + uiCount > mesh.m_pIndexBuffer->m_uiIndexCount)
        throw std::out_of_range("index range beyond the mesh's indices");
}

void CheckInstanceCount(const MVRMesh& instances, int iCount) {
    // The sign is tested before the cast, and the buffer before its count is read.
    if (iCount < 0 || instances.m_pVertexBuffer == nullptr ||
        static_cast<unsigned>(iCount) > instances.m_pVertexBuffer->m_uiVertexCount)
        throw std::out_of_range("instance count beyond the instance mesh's vertices");
}

long long TextureFloats(const MVRTexture* pTexture, int iPerTexel) {
    if (pTexture == nullptr || pTexture->m_pPointer == nullptr) return 0;
    return BlockFloats(pTexture->GetWidth(), pTexture->GetHeight(), iPerTexel);
}

void RequireTexture(const MVRTexture* pTexture, const char* pNative) {
    if (pTexture == nullptr || pTexture->m_pPointer == nullptr)
        throw std::invalid_argument(std::string(pNative) + ": no texture to update");
}

}  // namespace mvrgeom
