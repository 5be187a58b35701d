/*
 * Gathers vertices, line segments and instance records in CPU meshes, uploads them to GPU meshes
 * and draws them. A batch runs Begin, then its vertices or records, then End; the plain and lit
 * batches share the same template helpers, and records of every kind are appended through
 * AppendRecord. CreateMesh copies the batch into a separate mesh that the caller owns, so it has
 * to run before the next Begin clears the CPU data. Instancing support decides whether a line is
 * one record or four corners. Declarations and shaders come from PLXImmediateDraw.
 */
#include "chart/draw/PLXImmediateMeshes.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "chart/draw/PLXImmediateDraw.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {

// No device counts as no instancing. The lines batch asks both when it adds a segment and when it
// draws, and the two record layouts differ, so the answer must not change between Begin and End.
bool DeviceHasInstancing() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice != nullptr && pDevice->m_bInstancingSupported;
}

// Appends one record of exactly the CPU mesh's stride, from a record of
// uiBytes bytes: a stride changed through the writable type sizes takes what
// fits and zero for the rest, so nothing past the record is read.
void AppendRecord(MVRCPUMesh& mesh, const void* pRecord, size_t uiBytes) {
    if (mesh.m_uiStride == uiBytes) {
        mesh.AddVertex(static_cast<const float*>(pRecord));
        return;
    }
    // Rounds the stride up to whole floats and adds a spare one: a stride of 36 gives 39 / 4 + 1 =
    // 10 floats, all zero at first.
    std::vector<float> scratch((mesh.m_uiStride + 3) / 4 + 1, 0.0f);
    // The smaller size keeps the read inside the record and the write inside the scratch buffer.
    std::memcpy(scratch.data(), pRecord, std::min<size_t>(uiBytes, mesh.m_uiStride));
    mesh.AddVertex(scratch.data());
}

void DrawBatch(MVRMesh& mesh, MVRCPUMesh& cpuMesh, MVRShaderEffect* pEffect) {
    // Runs before the checks below, so an empty batch or a null effect still passes the CPU mesh
    // to the GPU mesh and only the drawing is skipped.
    mesh.LockFill(cpuMesh);
    if (cpuMesh.m_uiVertexCount == 0 || pEffect == nullptr) return;
    pEffect->Activate();
    mesh.Render();
}

// Copies the CPU mesh's vertices into the GPU mesh: written once, into the
// GPU mesh's own copy, then committed (which uploads them). A CPU mesh of
// another stride than Vertex (the writable type sizes changed) is uploaded
// by Fill. False when the copy cannot be made (the buffer logs it).
template <class Vertex>
bool CopyVertices(MVRMesh& mesh, MVRCPUMesh& cpuMesh) {
    const unsigned n = cpuMesh.m_uiVertexCount;
    // The single memcpy below needs the same stride on both sides and a declaration without
    // per-instance data; every other case goes through Fill.
    if (cpuMesh.m_uiStride != sizeof(Vertex) || mesh.m_pVertexDeclaration->m_uiVertexStride != sizeof(Vertex) ||
        mesh.m_pVertexDeclaration->m_uiInstanceStride != 0) {
        mesh.Fill(cpuMesh);
        return true;
    }
    // An empty batch gives an empty mesh, as Fill does.
    if (n == 0) return true;
    Vertex* pOut = mesh.BeginWrite<Vertex>(n);
    if (pOut == nullptr) return false;
    std::memcpy(pOut, cpuMesh.m_pVertexData, static_cast<size_t>(n) * sizeof(Vertex));
    mesh.Commit(n);
    return true;
}

// A new mesh over the declaration holding a copy of the batch, with its
// render mode (caller owns); null when the copy cannot be made.
template <class Vertex>
MVRMesh* CopyBatch(MVRVertexDeclaration* pDeclaration, MVRCPUMesh& cpuMesh, eMVRRenderMode mode) {
    // The unique_ptr frees the half-built mesh when the copy fails. The declaration is shared with
    // the batch's own mesh rather than duplicated.
    std::unique_ptr<MVRMesh> pMesh(new MVRMesh(pDeclaration));
    if (!CopyVertices<Vertex>(*pMesh, cpuMesh)) return nullptr;
    pMesh->m_RenderMode = mode;
    return pMesh.release();
}

// The plain and the lit batch build alike; these steps take either.
template <class Batch>
void StartBatch(Batch& batch) {
    // Run once, from the constructors: w = 1 and opaque white hold until a vertex or colour call
    // changes them.
    batch.m_Current.m_Position[3] = 1.0f;
    batch.m_Current.m_uiColor = 0xFFFFFFFFu;
}

template <class Batch>
void BeginBatch(Batch& batch, eMVRRenderMode mode) {
    // Only the selection words return to zero. Colour and texture coordinate carry over from the
    // previous batch, so a caller that needs particular values must set them again.
    ++batch.m_uiBegins;
    batch.m_pCPUMesh->Clear();
    batch.m_Current.m_uiSelectionColorA = 0;
    batch.m_Current.m_uiSelectionColorB = 0;
    batch.m_pMesh->m_RenderMode = mode;
}

template <class Batch>
void PlaceVertex(Batch& batch, float x, float y, float z, float w) {
    // Writing the position is what emits the vertex. Colour, texture coordinate and selection must
    // already be set, because the whole current record is copied here.
    float* p = batch.m_Current.m_Position;
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[3] = w;
    batch.AddCurrentVertex();
}

template <class Batch>
void SetFloatColor(Batch& batch, float r, float g, float b, float a) {
    // The float colour and the packed colour describe the same value and must change together;
    // vertices carry only the packed one.
    batch.m_afColor[0] = r;
    batch.m_afColor[1] = g;
    batch.m_afColor[2] = b;
    batch.m_afColor[3] = a;
    batch.m_Current.m_uiColor = PLXPackColor(r, g, b, a);
}

}  // namespace

void PLXDeleteDeclaration(MVRVertexDeclaration*& pDeclaration) {
    if (pDeclaration == nullptr) return;
    // The platform part is deleted and its pointer cleared first, so the declaration's destructor
    // finds null there. The caller's pointer is cleared as well, which makes a second call
    // harmless.
    delete pDeclaration->m_pPlatformDeclaration;
    pDeclaration->m_pPlatformDeclaration = nullptr;
    delete pDeclaration;
    pDeclaration = nullptr;
}

// ---------------------------------------------------------------------------
// Plain batch

PLXImmediateMesh::PLXImmediateMesh()
    : m_pMesh(new MVRMesh(PLXImmediateDraw::GetDefaultVertexDeclaration())),
      m_pCPUMesh(new MVRCPUMesh(m_pMesh->m_pVertexDeclaration)),
      m_Current(),
      m_afColor{1.0f, 1.0f, 1.0f, 1.0f} {
    // The CPU mesh takes its declaration from m_pMesh in the initialisers above, so m_pMesh has to
    // stay declared before m_pCPUMesh. The value-initialised m_Current is all zero until this call
    // sets w and the colour.
    StartBatch(*this);
}

// The GPU mesh goes first, then the CPU mesh.
PLXImmediateMesh::~PLXImmediateMesh() { m_pMesh.reset(); }

void PLXImmediateMesh::Begin(eMVRRenderMode mode) { BeginBatch(*this, mode); }

void PLXImmediateMesh::Vertex4f(float x, float y, float z, float w) { PlaceVertex(*this, x, y, z, w); }

void PLXImmediateMesh::AddCurrentVertex() { AppendRecord(*m_pCPUMesh, &m_Current, sizeof m_Current); }

void PLXImmediateMesh::Color4f(float r, float g, float b, float a) { SetFloatColor(*this, r, g, b, a); }

// Appends finished records after any vertices already in the batch. They keep their own colours
// and selection words, and m_Current is neither used nor changed.
void PLXImmediateMesh::SetVertices(const sIMVertex* pVertices, int iCount) {
    if (pVertices == nullptr || iCount <= 0) return;
    for (int i = 0; i < iCount; ++i) AppendRecord(*m_pCPUMesh, &pVertices[i], sizeof(sIMVertex));
}

void PLXImmediateMesh::End() { End(PLXImmediateDraw::GetModelsTexturedColorShader()); }

// The CPU mesh is not cleared, so CreateMesh can still copy the same batch after it was drawn.
void PLXImmediateMesh::End(MVRShaderEffect* pEffect) { DrawBatch(*m_pMesh, *m_pCPUMesh, pEffect); }

MVRMesh* PLXImmediateMesh::CreateMesh() {
    // Takes the render mode given to the last Begin. The result is null when the vertices cannot
    // be copied.
    return CopyBatch<sIMVertex>(m_pMesh->m_pVertexDeclaration, *m_pCPUMesh, m_pMesh->m_RenderMode);
}

// ---------------------------------------------------------------------------
// Lit batch

PLXImmediateLitMesh::PLXImmediateLitMesh()
    : m_pMesh(new MVRMesh(PLXImmediateDraw::GetLitVertexDeclaration())),
      m_pCPUMesh(new MVRCPUMesh(m_pMesh->m_pVertexDeclaration)),
      m_Current(),
      m_afColor{1.0f, 1.0f, 1.0f, 1.0f} {
    StartBatch(*this);
}

// Reset by hand because members are destroyed in reverse order of declaration, which would take
// the CPU mesh first.
PLXImmediateLitMesh::~PLXImmediateLitMesh() { m_pMesh.reset(); }

void PLXImmediateLitMesh::Begin(eMVRRenderMode mode) { BeginBatch(*this, mode); }

void PLXImmediateLitMesh::Vertex4f(float x, float y, float z, float w) { PlaceVertex(*this, x, y, z, w); }

void PLXImmediateLitMesh::Color4f(float r, float g, float b, float a) { SetFloatColor(*this, r, g, b, a); }

void PLXImmediateLitMesh::AddCurrentVertex() { AppendRecord(*m_pCPUMesh, &m_Current, sizeof m_Current); }

void PLXImmediateLitMesh::End() { End(PLXImmediateDraw::GetModelsTexturedLitColorShader()); }

void PLXImmediateLitMesh::End(MVRShaderEffect* pEffect) { DrawBatch(*m_pMesh, *m_pCPUMesh, pEffect); }

MVRMesh* PLXImmediateLitMesh::CreateMesh() {
    // The template argument must be the lit record: CopyVertices compares its size with the
    // strides, and with the plain one the direct copy would not be taken.
    return CopyBatch<sIMLitVertex>(m_pMesh->m_pVertexDeclaration, *m_pCPUMesh, m_pMesh->m_RenderMode);
}

// ---------------------------------------------------------------------------
// Lines batch

eMVRDataType PLXImmediateLinesMesh::IndexType() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // The && binds before the ?:, so a missing device gives 16-bit indices, the same as a device
    // without 32-bit support.
    return pDevice != nullptr && pDevice->m_b32BitIndicesSupported ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16;
}

PLXImmediateLinesMesh::PLXImmediateLinesMesh()
    : m_pMesh(new MVRIndexedMesh(PLXImmediateDraw::GetLinesVertexDeclaration(), IndexType())),
      m_pCPUMesh(new MVRCPUIndexedMesh(PLXImmediateDraw::GetLinesVertexDeclaration(), IndexType())),
      m_bStart(1),
      m_bAntiAliased(0),
      m_bStrip(0),
      m_uiPreviousColor(0),
      m_uiCurrentColor(0),
      m_afPreviousPoint{0.0f, 0.0f, 0.0f},
      m_uiPreviousSelectionColorA(0),
      m_uiCurrentSelectionColorA(0),
      m_uiPreviousSelectionColorB(0),
      m_uiCurrentSelectionColorB(0),
      m_fWidth(0.01f),
      m_afColor{1.0f, 1.0f, 1.0f, 1.0f} {
    // Without instancing a segment becomes two triangles, so the mode is fixed here and there is
    // no mode to choose per batch.
    m_pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
}

PLXImmediateLinesMesh::~PLXImmediateLinesMesh() { m_pMesh.reset(); }

// Emits one segment using the previous colour at p0 and the current colour at p1. Neither the
// previous nor the current values are advanced here, so that has to happen between the segments of
// a strip.
void PLXImmediateLinesMesh::AddLine(const MVRVector3& p0, const MVRVector3& p1) {
    const float w = m_fWidth;
    // Only the corner offset is halved; the full width still goes into m_Params[2]. With the
    // initial width of 0.01 an anti-aliased line has h = 0.005 and w = 0.01.
    const float h = m_bAntiAliased ? w * 0.5f : w;
    sIMLineVertex record;
    auto fill = [&](const MVRVector3& here, const MVRVector3& there, float x, float y, uint32_t uiHere,
                    uint32_t uiThere) {
        record.m_ThisEnd[0] = here.x;
        record.m_ThisEnd[1] = here.y;
        record.m_ThisEnd[2] = here.z;
        record.m_ThisEnd[3] = 0.0f;
        record.m_OtherEnd[0] = there.x;
        record.m_OtherEnd[1] = there.y;
        record.m_OtherEnd[2] = there.z;
        record.m_Params[0] = x;
        record.m_Params[1] = y;
        record.m_Params[2] = w;
        record.m_uiColor = uiHere;
        record.m_uiOtherColor = uiThere;
        // Both ends take the previous selection pair, so a segment has one id along its whole
        // length even where its colours differ.
        record.m_uiSelectionColorA = m_uiPreviousSelectionColorA;
        record.m_uiSelectionColorB = m_uiPreviousSelectionColorB;
        AppendRecord(*m_pCPUMesh, &record, sizeof record);
    };
    if (DeviceHasInstancing()) {
        // One record is enough, because End draws the shared quad mesh once per record.
        fill(p0, p1, h, 0.0f, m_uiPreviousColor, m_uiCurrentColor);
        return;
    }
    // Read before the four corners are added, so that it is the index of the first of them.
    const unsigned n = m_pCPUMesh->m_uiVertexCount;
    // Corners 0 and 2 are at p0, corners 1 and 3 at p1. The direction towards the other end
    // reverses at p1, so the sign of h is reversed with it. The second parameter is 0 for the
    // first pair of corners and 1 for the second.
    fill(p0, p1, +h, 0.0f, m_uiPreviousColor, m_uiCurrentColor);
    fill(p1, p0, -h, 0.0f, m_uiCurrentColor, m_uiPreviousColor);
    fill(p0, p1, -h, 1.0f, m_uiPreviousColor, m_uiCurrentColor);
    fill(p1, p0, +h, 1.0f, m_uiCurrentColor, m_uiPreviousColor);
    // 16-bit indices count from the start of the segment's part (a part is a
    // multiple of four corners, so a segment never straddles two parts).
    const unsigned i = m_pCPUMesh->Is16Bit() ? n % kVerticesPer16BitPart : n;
    // For i = 4 the triangles are (4, 5, 6) and (6, 5, 7). They run along the shared edge in
    // opposite directions, which gives both the same winding.
    for (unsigned uiIndex : {i, i + 1, i + 2, i + 2, i + 1, i + 3}) m_pCPUMesh->AddIndex(uiIndex);
}

void PLXImmediateLinesMesh::End() {
    m_pMesh->LockFill(*m_pCPUMesh);
    const unsigned uiVertices = m_pCPUMesh->m_uiVertexCount;
    if (uiVertices == 0) return;
    MVRMaterial material;
    material.m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);
    material.m_vSpecularColor = MVRVector4(0.24f, 0.2f, 0.22f, 1.0f);
    material.m_vSpecularPowerBumpiness = MVRVector2(1024.0f, 1.0f);
    // This material is not put back after the draw; later draws that rely on another one must set
    // it.
    if (MVRGlobalShaderConstants::ms_Singleton) MVRGlobalShaderConstants::ms_Singleton->SetMaterial(material);
    MVRShaderEffect* pEffect =
        m_bAntiAliased ? PLXImmediateDraw::GetAntiAliasLinesShader() : PLXImmediateDraw::GetLinesShader();
    if (pEffect == nullptr) return;
    pEffect->Activate();
    if (DeviceHasInstancing()) {
        MVRIndexedMesh* pQuad = PLXImmediateDraw::GetLinesQuadMesh();
        MVRVertexDeclaration* pCompound = PLXImmediateDraw::GetCompoundLinesVertexDeclaration();
        // Instancing needs both the quad and the declaration that joins its vertices with the line
        // records; if either is absent, nothing is drawn.
        if (pQuad == nullptr || pCompound == nullptr) return;
        // Each vertex of the line mesh is one segment here, so 100 segments make 100 instances of
        // the quad.
        pQuad->RenderInstances(*m_pMesh, *pCompound, static_cast<int>(m_pMesh->GetVertexBuffer()->m_uiVertexCount));
        return;
    }
    // One draw is enough when indices are 32-bit or everything fits in the first part. Beyond
    // that, 16-bit indices start again at 0 in each part, and a single draw would use the first
    // part's vertices again.
    if (!m_pCPUMesh->Is16Bit() || uiVertices <= kVerticesPer16BitPart) {
        m_pMesh->Render();
        return;
    }
    m_pMesh->RenderQuadParts(kVerticesPer16BitPart);
}

MVRIndexedMesh* PLXImmediateLinesMesh::CreateMesh() {
    std::unique_ptr<MVRIndexedMesh> pMesh(
        new MVRIndexedMesh(PLXImmediateDraw::GetLinesVertexDeclaration(), IndexType()));
    pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
    // The indices as MVRIndexedMesh::Fill copies them, the vertices written
    // once into the new mesh's own copy.
    const unsigned uiIndices = m_pCPUMesh->m_uiIndexCount;
    // On an instancing device AddLine adds no indices, so this step is skipped and the mesh holds
    // one vertex record per segment.
    if (uiIndices != 0) {
        MVRPlatformIndexBuffer& indices = *pMesh->m_pIndexBuffer;
        indices.Reserve(static_cast<int>(uiIndices));
        indices.m_uiIndexCount = uiIndices;
        // The smaller index size keeps the copy within both buffers. Two segments with 16-bit
        // indices copy 12 * 2 = 24 bytes.
        const size_t uiSize = std::min<size_t>(m_pCPUMesh->Is16Bit() ? 2u : 4u,
                                               pMesh->m_IndexType == MVR_DATA_TYPE_UINT16 ? 2u : 4u);
        if (void* pData = indices.Lock(MVR_LOCK_WRITE))
            std::memcpy(pData, m_pCPUMesh->m_pIndexData, uiIndices * uiSize);
        indices.Unlock();
    }
    // On failure the unique_ptr also frees the indices already written, so the caller gets either
    // a complete mesh or null.
    if (!CopyVertices<sIMLineVertex>(*pMesh, *m_pCPUMesh)) return nullptr;
    return pMesh.release();
}

// ---------------------------------------------------------------------------
// Instances

PLXInstancesMesh::PLXInstancesMesh(MVRIndexedMesh* pTemplate)
    : m_pInstances(nullptr),
      m_pCPUInstances(nullptr),
      m_pInstanceDeclaration(nullptr),
      m_pCompoundDeclaration(nullptr),
      m_uiInstanceCount(0) {
    // The initialisers above must null the pointers first, because InitInstancesMesh deletes
    // whatever they hold.
    InitInstancesMesh(pTemplate);
}

PLXInstancesMesh::~PLXInstancesMesh() {
    // The meshes were built on the instance declaration, so they go before it.
    delete m_pCPUInstances;
    delete m_pInstances;
    PLXDeleteDeclaration(m_pInstanceDeclaration);
    PLXDeleteDeclaration(m_pCompoundDeclaration);
}

// Can be called again for another template: the old meshes and declarations are released first,
// and instances gathered so far are lost.
void PLXInstancesMesh::InitInstancesMesh(MVRIndexedMesh* pTemplate) {
    delete m_pCPUInstances;
    m_pCPUInstances = nullptr;
    delete m_pInstances;
    m_pInstances = nullptr;
    PLXDeleteDeclaration(m_pInstanceDeclaration);
    PLXDeleteDeclaration(m_pCompoundDeclaration);

    m_pInstanceDeclaration = new MVRVertexDeclaration();
    m_pCompoundDeclaration = new MVRVertexDeclaration();
    // The compound declaration starts with the template's vertex elements. Without a template it
    // holds only the instance elements added below.
    if (pTemplate != nullptr && pTemplate->m_pVertexDeclaration != nullptr) {
        for (const MVRVertexElement& e : pTemplate->m_pVertexDeclaration->m_Elements) {
            m_pCompoundDeclaration->AddElement(e.m_DataType, static_cast<char>(e.m_iComponents), e.m_Usage,
                                               static_cast<char>(e.m_iUsageIndex & 0x7FFFFFFF));
        }
    }
    // Both declarations get the same instance elements in the same order, so the compound one
    // reads the records as the instance mesh stores them. Two groups of four floats and three of
    // four bytes come to 44 bytes per instance.
    for (MVRVertexDeclaration* pDeclaration : {m_pInstanceDeclaration, m_pCompoundDeclaration}) {
        pDeclaration->AddInstanceElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 1);
        pDeclaration->AddInstanceElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 2);
        pDeclaration->AddInstanceElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
        pDeclaration->AddInstanceElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 1);
        pDeclaration->AddInstanceElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 2);
    }
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton) {
        m_pCompoundDeclaration->m_pPlatformDeclaration =
            pFactory->CreateDeclaration(m_pCompoundDeclaration->m_Elements, PLXImmediateDraw::GetModelsInstanceShader());
    }
    // Computed after the last element is added, since the flags derive from the complete element
    // list.
    m_pCompoundDeclaration->m_uiShaderFlags = m_pCompoundDeclaration->CalculateShaderFlags();

    m_pInstances = new MVRMesh(m_pInstanceDeclaration);
    m_pCPUInstances = new MVRCPUMesh(m_pInstanceDeclaration);
    // Set to the record size so that AddInstance appends whole records; Render steps through the
    // data with this same stride.
    m_pCPUInstances->m_uiStride = sizeof(PLXIndexedMeshInstance);
    m_uiInstanceCount = 0;
}

// Must come before the first AddInstance of a new set, or the new records follow the old ones.
void PLXInstancesMesh::BeginInstances() {
    ++m_uiBegins;
    m_pCPUInstances->Clear();
    m_uiInstanceCount = 0;
}

void PLXInstancesMesh::AddInstance(const PLXIndexedMeshInstance& instance) {
    AppendRecord(*m_pCPUInstances, &instance, sizeof instance);
    ++m_uiInstanceCount;
}

// The CPU records remain after the upload, because the per-instance path in Render reads them.
void PLXInstancesMesh::EndInstances() { m_pInstances->Fill(*m_pCPUInstances); }

// Takes a ready-made set of instances instead of AddInstance calls. The CPU copy is kept only
// without instancing, where Render has to go through the records one by one. Those records are
// appended, so BeginInstances should have cleared the earlier set.
void PLXInstancesMesh::FillInstancesMesh(MVRCPUMesh* pInstances) {
    if (pInstances == nullptr) return;
    m_pInstances->Fill(*pInstances);
    m_uiInstanceCount = pInstances->m_uiVertexCount;
    if (!DeviceHasInstancing()) {
        for (unsigned i = 0; i < pInstances->m_uiVertexCount; ++i) {
            // At most one instance record is read from each source vertex; AppendRecord pads a
            // shorter one with zeros up to the stride.
            AppendRecord(*m_pCPUInstances, pInstances->m_pVertexData + static_cast<size_t>(i) * pInstances->m_uiStride,
                         std::min<size_t>(pInstances->m_uiStride, sizeof(PLXIndexedMeshInstance)));
        }
    }
}

// Draws the template once per instance, either in one instanced call or, with bPerInstance, as a
// separate draw for each CPU record. Both ways need the device and the global constants.
void PLXInstancesMesh::Render(MVRIndexedMesh* pTemplate, MVRShaderEffect* pEffect, bool bPerInstance) {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* pConstants = MVRGlobalShaderConstants::ms_Singleton;
    if (pTemplate == nullptr || pDevice == nullptr || pConstants == nullptr) return;
    // The templates are wound as the engine's front faces: back-face culling keeps each instance's outer
    // faces (under the right-handed world's mirror the device turns the front winding over itself).
    if (MVRRasterizerState* pState = PLXImmediateDraw::m_pBackFaceCullingRasterizerState)
        pDevice->SetRasterizerState(*pState);
    if (pEffect) pEffect->Activate();
    if (!bPerInstance) {
        pTemplate->RenderInstances(*m_pInstances, *m_pCompoundDeclaration, static_cast<int>(m_uiInstanceCount));
    } else {
        // Counts the CPU records rather than using m_uiInstanceCount, since these records are what
        // the loop reads.
        const unsigned uiRecords = m_pCPUInstances->m_uiVertexCount;
        // Enabled once for all instances; the loop changes only constants and draws the same index
        // range again.
        pTemplate->Enable();
        MVRMatrixStack& stack = *pConstants->m_pCurrentMatrixStack;
        // One free matrix slot is needed. When the stack is full, no instance is drawn and the
        // stack is left as it was.
        if (stack.m_iTop + 1 < MVR_MATRIX_STACK_DEPTH) {
            // Each instance is placed within the world matrix in force (the
            // chart world's global scale), as the instanced draw places it.
            const MVRMatrix4 parent = stack.m_Matrices[stack.m_iTop];
            // A single pushed slot serves all the instances; each pass overwrites it, starting
            // from the saved parent, so transforms do not build up from one instance to the next.
            stack.m_Matrices[stack.m_iTop + 1] = parent;
            ++stack.m_iTop;
            for (unsigned i = 0; i < uiRecords; ++i) {
                PLXIndexedMeshInstance record;
                // Copied into a typed local, limited to the smaller size so that neither the
                // stored record nor the local is overrun.
                std::memcpy(&record, m_pCPUInstances->m_pVertexData + static_cast<size_t>(i) * m_pCPUInstances->m_uiStride,
                            std::min<size_t>(m_pCPUInstances->m_uiStride, sizeof record));
                MVRMaterial material;
                // The packed colour has red in its low byte, so 0xFF0000FF becomes opaque red (1,
                // 0, 0, 1).
                AssignColorsFromUint(record.m_uiColor, material.m_vDiffuseColor);
                material.m_vSpecularColor = MVRVector4(0.4f, 0.4f, 0.4f, 1.0f);
                material.m_vSpecularPowerBumpiness = MVRVector2(64.0f, 0.5f);
                pConstants->SetMaterial(material);
                MVRVector4 selection;
                // Only the B word, the low half of the selection id, is set per instance; the A
                // word is not written here.
                AssignColorsFromUint(record.m_uiSelectionColorB, selection);
                pConstants->m_Constants[MVR_GSC_SELECTION_INDEX].Set(selection);
                MVRMatrix4 local = MVRMatrix4::Identity;
                local.m[0][0] = record.m_vScale.x;
                local.m[1][1] = record.m_vScale.y;
                local.m[2][2] = record.m_vScale.z;
                local.m[3][0] = record.m_Position.x;
                local.m[3][1] = record.m_Position.y;
                local.m[3][2] = record.m_Position.z;
                // The translation sits in row 3, so vectors multiply from the left and local *
                // parent applies the instance's own transform first. With scale 2 and position 5
                // on x, a point at 1 goes to 7 before the parent acts.
                stack.Top() = local * parent;
                // Has to come after the new top matrix and before the draw, or the instance would
                // be drawn with the matrix of the one before it.
                pConstants->RefreshCommonShaderConstants();
                pTemplate->RenderIndexTrianglesRange(0, pTemplate->GetIndexCount());
            }
            --stack.m_iTop;
        }
        // Brings the constants back in line with the restored world matrix. The material and
        // selection index of the last instance stay set.
        pConstants->RefreshCommonShaderConstants();
    }
    // Replaces the culling state with slot 2, directly on the device. The toolkit's rasterizer
    // stack is neither read nor changed.
    pDevice->SetRasterizerState(pDevice->m_RasterizerStates[2]);
}
