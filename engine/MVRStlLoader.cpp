/*
 * Turns the bytes of a binary STL file into an indexed CPU mesh and copies its vertices into a GPU
 * mesh. The loader checks the facet count against the file size before it reads any facet, then
 * computes a normal from each facet's corners and grows the caller's box. Failed reads still reach
 * the end of the function with empty meshes. The smoothing helper works on a separate face list
 * and takes no part in loading.
 */
#include "engine/MVRStlLoader.h"

#include <cmath>
#include <cstring>
#include <new>

#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {

constexpr unsigned kStlFlags = MVR_SHADER_FLAG_NORMAL;
// The binary STL header is 80 bytes, followed by a 32-bit facet count at byte 80.
constexpr uint64_t kHeaderBytes = 84;
// Twelve floats (the normal and three corners) make 48 bytes, and a 2-byte attribute field
// follows. Facets are therefore not 4-byte aligned from one to the next.
constexpr uint64_t kFacetBytes = 50;

// Assembles a little-endian float byte by byte, so neither the alignment of p nor the byte order
// of the machine matters.
float F32At(const uint8_t* p) {
    const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

MVRVector3 Vector3At(const uint8_t* p) { return MVRVector3(F32At(p), F32At(p + 4), F32At(p + 8)); }

}  // namespace

// Scans the whole face list on each call, so smoothing a full mesh costs vertices times faces. A
// face that names the vertex twice still counts once. Normals (1, 0, 0) and (0, 1, 0) average to
// (0.5, 0.5, 0), which is shorter than unit length.
MVRVector3 ComputeSmoothVertexNormal(std::vector<MVRSTLFace>& faces, unsigned uiVertex) {
    MVRVector3 sum = MVRVector3::Zero;
    unsigned n = 0;
    for (const MVRSTLFace& f : faces) {
        if (f.m_auiVertices[0] == uiVertex || f.m_auiVertices[1] == uiVertex || f.m_auiVertices[2] == uiVertex) {
            sum += f.m_vNormal;
            ++n;
        }
    }
    if (n == 0) return MVRVector3::Zero;
    const float fScale = 1.0f / static_cast<float>(n);
    return MVRVector3(sum.x * fScale, sum.y * fScale, sum.z * fScale);
}

MVRIndexedMesh* MVRStlLoader::CreateMeshFromFile(const char* pPath, MVRBBox& box, MVRCPUIndexedMesh** ppCpuMesh) {
    MVRVertexDeclaration* pDeclaration = MVREffectManager::ms_Singleton->GetDeclaration(kStlFlags);
    // Made before the file is opened, so that a failed open still has an empty mesh to copy and
    // hand over.
    MVRCPUIndexedMesh* pCpu = new MVRCPUIndexedMesh(pDeclaration, MVR_DATA_TYPE_UINT32);
    const MVRBBox before = box;

    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pPath, "r+b");
    if (pStream) {
        try {
            const uint64_t uiSize = pStream->GetSize();
            std::vector<uint8_t> copy;
            // A stream that already lies in memory is parsed in place; otherwise the file is read
            // into the local copy, which must outlive the facet loop.
            const uint8_t* pData = pStream->IsBuffer() ? static_cast<const uint8_t*>(pStream->GetRawData()) : nullptr;
            if (!pData && uiSize != 0) {
                copy.resize(static_cast<size_t>(uiSize));
                pStream->Read(copy.data(), static_cast<unsigned>(uiSize), 1);
                pData = copy.data();
            }
            if (uiSize < kHeaderBytes) {
                MVRPrintln("STL file %s is too short for its header", pPath);
            } else {
                const uint32_t n = static_cast<uint32_t>(pData[80]) | static_cast<uint32_t>(pData[81]) << 8 |
                                   static_cast<uint32_t>(pData[82]) << 16 | static_cast<uint32_t>(pData[83]) << 24;
                // Whole facets that fit after the header: a 134-byte file holds (134 - 84) / 50 =
                // 1. Bytes beyond the announced facets are ignored.
                if (n > (uiSize - kHeaderBytes) / kFacetBytes) {
                    MVRPrintln("STL file %s announces %u facets but holds %u", pPath, n,
                               static_cast<unsigned>((uiSize - kHeaderBytes) / kFacetBytes));
                } else if (n != 0) {
                    pCpu->Reserve(3 * n);
                    pCpu->ReserveIndices(3 * n);
                    float afVertex[6];
                    for (uint32_t i = 0; i < n; ++i) {
                        const uint8_t* pFacet = pData + kHeaderBytes + kFacetBytes * i;
                        // The corners start at byte 12, after the stored normal.
                        const MVRVector3 c[3] = {Vector3At(pFacet + 12), Vector3At(pFacet + 24),
                                                 Vector3At(pFacet + 36)};
                        MVRVector3 e1, e2, normal;
                        e1.Subtract(c[1], c[0]);
                        e2.Subtract(c[2], c[0]);
                        normal.Cross(e1, e2);
                        const float fLength =
                            std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
                        // A zero, infinite or NaN length cannot be normalised, so such a facet
                        // takes the fixed normal instead of spreading NaN into the mesh.
                        if (fLength > 0.0f && std::isfinite(fLength)) {
                            const float fInverse = 1.0f / fLength;
                            normal = MVRVector3(normal.x * fInverse, normal.y * fInverse, normal.z * fInverse);
                        } else {
                            normal = MVRVector3(0.0f, 0.0f, 1.0f);
                        }
                        for (int k = 0; k < 3; ++k) {
                            box.min = Vector3Min(box.min, c[k]);
                            box.max = Vector3Max(box.max, c[k]);
                            std::memcpy(afVertex, c[k].v, 12);
                            std::memcpy(afVertex + 3, normal.v, 12);
                            pCpu->AddVertex(afVertex);
                            // Corners are not shared between facets, since each carries its own
                            // flat normal: facet 2 uses indices 6, 7 and 8.
                            pCpu->AddIndex(3 * i + static_cast<unsigned>(k));
                        }
                    }
                }
            }
            fclose(pStream);
        } catch (const std::bad_alloc&) {
            // Sized by the file: refused, not an abort.
            fclose(pStream);
            MVRPrintln("STL file %s is too large to import", pPath);
            // The allocation may fail after some corners were added, so both the box and the mesh
            // go back to their state before the read.
            box = before;
            pCpu->Clear();
        }
    }

    MVRIndexedMesh* pMesh = new MVRIndexedMesh(pDeclaration, MVR_DATA_TYPE_UINT32);
    // Vertices only: the device draws 16-bit indices, and the vertices are in
    // triangle-list order already.
    pMesh->MVRMesh::Fill(*pCpu);
    // From here the caller owns the CPU mesh if it asked for it.
    if (ppCpuMesh)
        *ppCpuMesh = pCpu;
    else
        delete pCpu;
    return pMesh;
}
