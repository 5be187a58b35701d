/*
 * Turns sweeps and radii into closed wedge meshes and draws them in colour or as selection ids. A
 * section's shape is tessellated into a temporary CPU mesh, uploaded into an indexed mesh of its
 * own, and stored beside the numbers it came from. Those numbers let the GPU meshes be made again
 * when the device generation changes, which is checked before a section is added and before either
 * draw. Colour is not part of the geometry: it reaches the shader through the material, one
 * section at a time.
 */
#include "chart/draw/PLXPieMesh.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXVertexTypes.h"
#include "engine/MVRSelectionManager.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"

namespace {

// Collects the lit vertices and 16-bit indices of one section.
class SectionBuilder {
public:
    explicit SectionBuilder(MVRCPUIndexedMesh& mesh) : m_Mesh(mesh) {}

    // The index the next vertex will get. It is read before a group of vertices is added and
    // serves as the base of that group's triangles.
    unsigned Next() const { return m_Mesh.m_uiVertexCount; }

    void Vertex(float x, float y, float z, float nx, float ny, float nz) {
        sIMLitVertex v;
        // Fields not set below stay zero. The colour is white for every section, because Render
        // brings the section's colour in through the material.
        std::memset(&v, 0, sizeof v);
        v.m_Position[0] = x;
        v.m_Position[1] = y;
        v.m_Position[2] = z;
        v.m_Position[3] = 1.0f;
        v.m_Normal[0] = nx;
        v.m_Normal[1] = ny;
        v.m_Normal[2] = nz;
        v.m_uiColor = 0xFFFFFFFFu;
        m_Mesh.AddVertex(reinterpret_cast<const float*>(&v));
    }
    void Triangle(unsigned a, unsigned b, unsigned c) {
        m_Mesh.AddIndex(a);
        m_Mesh.AddIndex(b);
        m_Mesh.AddIndex(c);
    }

private:
    MVRCPUIndexedMesh& m_Mesh;
};

struct Column {
    float x, z;
};

}  // namespace

PLXPieMesh::PLXPieMesh() {}

// The copy starts with no sections and generation 0, so its first CreateSection runs the rebuild
// over an empty list and just records the present device.
PLXPieMesh::PLXPieMesh(const PLXPieMesh& other) : PLXMesh() { m_Material = other.m_Material; }

PLXPieMesh::~PLXPieMesh() { ClearSections(); }

namespace {

// A section's vertices: top and bottom, the walls it has, and the two caps.
int VerticesPerSegment(bool bInnerWall, bool bOuterWall) { return 8 + (bInnerWall ? 4 : 0) + (bOuterWall ? 4 : 0); }
constexpr int kCapVertices = 8;
// Vertices that 16-bit indices reach.
constexpr int kIndexableVertices = 65536;

// The sweep in segments before truncation (0 for NaN and sweeps of 0 or less).
float SegmentQuotient(float fSweep) {
    if (!(fSweep > 0.0f)) return 0.0f;
    const float fStepFraction = 1.0f / 255.0f;
    // A sweep of 0.25 gives 63.75, which SegmentCount cuts to 63 whole segments: the wedge then
    // ends at 63/255 of a turn, slightly short of a quarter.
    return fSweep / fStepFraction;
}

}  // namespace

int PLXPieMesh::MaxSegments(bool bInnerWall, bool bOuterWall) {
    // The caps come off first because they are added once, however many segments there are. With
    // both walls 65528 / 16 = 4095.5 is cut to 4095; with neither wall 65528 / 8 gives 8191.
    return (kIndexableVertices - kCapVertices) / VerticesPerSegment(bInnerWall, bOuterWall);
}

int PLXPieMesh::SegmentCount(float fSweep, bool bInnerWall, bool bOuterWall) {
    // The cap also keeps the float-to-int conversion in range.
    const float fSegments = SegmentQuotient(fSweep);
    const int iMax = MaxSegments(bInnerWall, bOuterWall);
    // An infinite sweep ends here too and gets the maximum.
    if (!(fSegments < static_cast<float>(iMax))) return fSegments > 0.0f ? iMax : 0;
    return static_cast<int>(fSegments);
}

void PLXPieMesh::CreateSection(float fInnerRadiusX, float fOuterRadiusX, float fInnerRadiusZ, float fOuterRadiusZ,
                               float fSweep, float fStartAngle, float fHeight, const MVRColor4& color) {
    if (MVRGraphicsSubSystem::ms_Singleton == nullptr || PLXImmediateDraw::GetLitVertexDeclaration() == nullptr)
        throw std::logic_error("the engine is not running");
    // Older sections are brought to the present device before the new one joins them, since one
    // generation number stands for the whole list.
    RebuildStaleSections();
    const PLXPieSectionShape shape{fInnerRadiusX, fOuterRadiusX, fInnerRadiusZ, fOuterRadiusZ, fSweep, fHeight};
    // The room is made before the mesh exists: if the allocation throws, no mesh is left without
    // an owner, and the push_back below has no need to reallocate.
    m_Sections.reserve(m_Sections.size() + 1);
    m_Sections.push_back(PLXPieSection{MakeSectionMesh(shape, fStartAngle), color, fStartAngle, shape});
}

MVRIndexedMesh* PLXPieMesh::MakeSectionMesh(const PLXPieSectionShape& s, float fStartAngle) {
    MVRCPUIndexedMesh cpu(PLXImmediateDraw::GetLitVertexDeclaration(), MVR_DATA_TYPE_UINT16);
    BuildSection(cpu, s.m_fInnerRadiusX, s.m_fOuterRadiusX, s.m_fInnerRadiusZ, s.m_fOuterRadiusZ, s.m_fSweep,
                 fStartAngle, s.m_fHeight);
    MVRIndexedMesh* pMesh = new MVRIndexedMesh(PLXImmediateDraw::GetLitVertexDeclaration(), MVR_DATA_TYPE_UINT16);
    // A sweep too small for one segment leaves the mesh unfilled. The draws test the index count
    // and pass over it.
    if (cpu.m_uiVertexCount > 0) pMesh->Fill(cpu);
    return pMesh;
}

void PLXPieMesh::RebuildStaleSections() {
    const unsigned uiDevice = MVRGraphicsSubSystem::CurrentGeneration();
    if (uiDevice == m_uiDeviceGeneration) return;
    // The meshes of the earlier device went with its declarations and
    // buffers' context; they are replaced, not drawn.
    if (uiDevice == 0 || PLXImmediateDraw::GetLitVertexDeclaration() == nullptr) return;
    for (PLXPieSection& section : m_Sections) {
        delete section.m_pMesh;
        // Cleared before the new mesh is built, so that an exception in between leaves a null,
        // which ClearSections can delete, and not a dangling pointer.
        section.m_pMesh = nullptr;
        section.m_pMesh = MakeSectionMesh(section.m_Shape, section.m_fStartAngle);
    }
    // Recorded only after the whole list is done. If a build throws, the generation stays old and
    // the next call starts the rebuild again.
    m_uiDeviceGeneration = uiDevice;
}

void PLXPieMesh::BuildSection(MVRCPUIndexedMesh& cpu, float fInnerRadiusX, float fOuterRadiusX, float fInnerRadiusZ,
                              float fOuterRadiusZ, float fSweep, float fStartAngle, float fHeight) {
    // The X radii alone decide which walls exist. A full pie with inner radius 0 has no hole, so
    // its inner wall would have no width and is left out.
    const bool bInnerWall = fInnerRadiusX > 0.0f, bOuterWall = fOuterRadiusX > 0.0f;
    const int n = SegmentCount(fSweep, bInnerWall, bOuterWall);
    // The cap is logged only when at least one whole segment is lost. With both walls a quotient
    // of 4095.5 gives 4095 by plain truncation and logs nothing, while 4096 does.
    if (n == MaxSegments(bInnerWall, bOuterWall) && SegmentQuotient(fSweep) >= static_cast<float>(n + 1))
        MVRPrintln("PLXPieMesh::CreateSection: a sweep of %g needs more segments than 16-bit indices reach: capped "
                   "at %d segments",
                   static_cast<double>(fSweep), n);
    const float s = static_cast<float>(2.0 * M_PI) / 255.0f;
    const float yT = fHeight * 0.5f;
    const float yB = fHeight * -0.5f;
    // The cosine of a quarter turn, practically 0. The cap normals below use it as they turn the
    // cap's middle by 90 degrees about the y axis.
    const float q = std::cos(static_cast<float>(M_PI) / 2.0f);

    SectionBuilder b(cpu);
    float fTheta0 = fStartAngle;
    // Both angles go through the same additions, so one segment's fTheta1 is exactly the next
    // one's fTheta0. Neighbours therefore compute the same edge points and no crack opens between
    // them.
    float fTheta1 = fStartAngle + s;
    for (int k = 0; k < n; ++k) {
        const Column pi0{std::cos(fTheta0) * fInnerRadiusX, std::sin(fTheta0) * fInnerRadiusZ};
        const Column po0{std::cos(fTheta0) * fOuterRadiusX, std::sin(fTheta0) * fOuterRadiusZ};
        const Column pi1{std::cos(fTheta1) * fInnerRadiusX, std::sin(fTheta1) * fInnerRadiusZ};
        const Column po1{std::cos(fTheta1) * fOuterRadiusX, std::sin(fTheta1) * fOuterRadiusZ};

        unsigned w = b.Next();
        b.Vertex(pi0.x, yT, pi0.z, 0.0f, 1.0f, 0.0f);
        b.Vertex(po0.x, yT, po0.z, 0.0f, 1.0f, 0.0f);
        b.Vertex(pi1.x, yT, pi1.z, 0.0f, 1.0f, 0.0f);
        b.Vertex(po1.x, yT, po1.z, 0.0f, 1.0f, 0.0f);
        // Triangles run counter-clockwise seen from outside in right-handed axes. That is why the
        // top uses the order 2, 1, 0 and the bottom 0, 1, 2 over the same corner layout; swapping
        // one would make back face culling hide that side.
        b.Triangle(w + 2, w + 1, w);
        b.Triangle(w + 3, w + 1, w + 2);
        b.Vertex(pi0.x, yB, pi0.z, 0.0f, -1.0f, 0.0f);
        b.Vertex(po0.x, yB, po0.z, 0.0f, -1.0f, 0.0f);
        b.Vertex(pi1.x, yB, pi1.z, 0.0f, -1.0f, 0.0f);
        b.Vertex(po1.x, yB, po1.z, 0.0f, -1.0f, 0.0f);
        b.Triangle(w + 4, w + 5, w + 6);
        b.Triangle(w + 6, w + 5, w + 7);

        if (bInnerWall) {
            // The negated middle of the edge points toward the axis, into the hole. All four
            // corners share it, so each segment is shaded flat, and walls need vertices apart from
            // those of the top and bottom. The length follows the radius and is not scaled to 1.
            const float nx = -(pi0.x + pi1.x) / 2.0f, nz = -(pi0.z + pi1.z) / 2.0f;
            w = b.Next();
            b.Vertex(pi0.x, yB, pi0.z, nx, 0.0f, nz);
            b.Vertex(pi0.x, yT, pi0.z, nx, 0.0f, nz);
            b.Vertex(pi1.x, yB, pi1.z, nx, 0.0f, nz);
            b.Vertex(pi1.x, yT, pi1.z, nx, 0.0f, nz);
            b.Triangle(w + 2, w + 1, w);
            b.Triangle(w + 3, w + 1, w + 2);
        }
        if (bOuterWall) {
            const float nx = (po0.x + po1.x) / 2.0f, nz = (po0.z + po1.z) / 2.0f;
            w = b.Next();
            b.Vertex(po0.x, yB, po0.z, nx, 0.0f, nz);
            b.Vertex(po0.x, yT, po0.z, nx, 0.0f, nz);
            b.Vertex(po1.x, yB, po1.z, nx, 0.0f, nz);
            b.Vertex(po1.x, yT, po1.z, nx, 0.0f, nz);
            b.Triangle(w, w + 1, w + 2);
            b.Triangle(w + 2, w + 1, w + 3);
        }
        if (k == 0) {
            // The start cap faces against the sweep. At start angle 0 the middle is (r, 0), and
            // with q near 0 the normal becomes (0, -r), pointing to -z while the wedge grows
            // toward +z.
            const float mx = (pi0.x + po0.x) / 2.0f, mz = (pi0.z + po0.z) / 2.0f;
            const float nx = -(mx * q - mz), nz = -(mx + mz * q);
            w = b.Next();
            b.Vertex(pi0.x, yB, pi0.z, nx, 0.0f, nz);
            b.Vertex(pi0.x, yT, pi0.z, nx, 0.0f, nz);
            b.Vertex(po0.x, yB, po0.z, nx, 0.0f, nz);
            b.Vertex(po0.x, yT, po0.z, nx, 0.0f, nz);
            b.Triangle(w, w + 1, w + 2);
            b.Triangle(w + 2, w + 1, w + 3);
        }
        // The end cap closes the last segment, with normal and winding opposite to the start cap.
        // A section of one segment gets both caps in the same pass.
        if (k == n - 1) {
            const float mx = (pi1.x + po1.x) / 2.0f, mz = (pi1.z + po1.z) / 2.0f;
            const float nx = mx * q - mz, nz = mx + mz * q;
            w = b.Next();
            b.Vertex(pi1.x, yB, pi1.z, nx, 0.0f, nz);
            b.Vertex(pi1.x, yT, pi1.z, nx, 0.0f, nz);
            b.Vertex(po1.x, yB, po1.z, nx, 0.0f, nz);
            b.Vertex(po1.x, yT, po1.z, nx, 0.0f, nz);
            b.Triangle(w + 2, w + 1, w);
            b.Triangle(w + 3, w + 1, w + 2);
        }
        fTheta0 += s;
        fTheta1 += s;
    }
}

void PLXPieMesh::ClearSections() {
    for (PLXPieSection& section : m_Sections) delete section.m_pMesh;
    m_Sections.clear();
}

void PLXPieMesh::Render() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    MVRShaderEffect* pEffect = PLXImmediateDraw::GetModelsLitShader();
    if (pDevice == nullptr || pGlobals == nullptr || pEffect == nullptr) return;
    RebuildStaleSections();
    // The rebuild does nothing while the lit declaration is missing. The sections then still
    // belong to an earlier device and must not be drawn.
    if (m_uiDeviceGeneration != MVRGraphicsSubSystem::CurrentGeneration()) return;
    pEffect->Activate();
    MVRShaderConstant& diffuse = pGlobals->m_Constants[MVR_GSC_DIFFUSE_TEXTURE];
    diffuse.SetTexture(MVRTextureManager::ms_Singleton ? MVRTextureManager::ms_Singleton->GetWhite() : nullptr);
    // The texture is set after the effect was activated, so it has to be sent to the active shader
    // explicitly.
    diffuse.RefreshValueInActiveShader();
    PLXImmediateDraw::PushRasterizerState(pDevice->m_RasterizerStates[0]);
    MVRBlendState* pBlend = PLXImmediateDraw::GetWallBlendState();
    if (pBlend) PLXImmediateDraw::PushBlendState(*pBlend);
    const MVRVector4 own = m_Material.m_vDiffuseColor;
    for (PLXPieSection& section : m_Sections) {
        // The section's colour scales the pie's own diffuse colour while the alpha stays the
        // pie's. The product always starts from the saved value, so that one section's tint does
        // not carry into the next.
        m_Material.m_vDiffuseColor =
            MVRVector4(own.x * section.m_Color.r, own.y * section.m_Color.g, own.z * section.m_Color.b, own.w);
        pGlobals->SetMaterial(m_Material);
        if (section.m_pMesh->GetIndexCount() > 0) section.m_pMesh->Render();
        m_Material.m_vDiffuseColor = own;
    }
    if (pBlend) PLXImmediateDraw::PopBlendState();
    PLXImmediateDraw::PopRasterizerState();
}

void PLXPieMesh::RenderForSelection(MVRSelectionHelper* pHelper) {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    // The plain selection effect reads the vertices' selection colour, which
    // section meshes do not carry: the models' selection effect writes the
    // "SelectionIndex" constant set per section.
    MVRShaderEffect* pEffect = PLXImmediateDraw::GetModelsSelectionShader();
    if (pHelper == nullptr || pDevice == nullptr || pGlobals == nullptr || pEffect == nullptr) return;
    RebuildStaleSections();
    if (m_uiDeviceGeneration != MVRGraphicsSubSystem::CurrentGeneration()) return;
    pEffect->Activate();
    PLXImmediateDraw::PushRasterizerState(pDevice->m_RasterizerStates[0]);
    MVRShaderConstant& index = pGlobals->m_Constants[MVR_GSC_SELECTION_INDEX];
    for (size_t i = 0; i < m_Sections.size(); ++i) {
        const int iSection = static_cast<int>(i);
        const uint32_t uiId =
            iSection < pHelper->GetCount() ? static_cast<uint32_t>(pHelper->EncodeSelectionID(iSection)) : 0u;
        MVRVector4 v;
        AssignColorsFromUint(uiId, v);
        index.Set(v);
        // The effect stays active through the loop, so each new id must be pushed to it before
        // that section's draw.
        index.RefreshValueInActiveShader();
        if (m_Sections[i].m_pMesh->GetIndexCount() > 0) m_Sections[i].m_pMesh->Render();
    }
    PLXImmediateDraw::PopRasterizerState();
}
