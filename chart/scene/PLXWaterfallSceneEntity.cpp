/*
 * Draws a waterfall as parallel slices that share one set of meshes: the vertices hold x, a
 * base-or-top flag and half the thickness, while the heights live in a texture with one row for
 * each slice. UpdateMeshes must run first, since it creates the shader constants, the height
 * texture, the selection marks and the meshes; Render draws nothing without heights. For each
 * slice Render writes the slice's index, z position and clip range to a shared constant and then
 * draws the same mesh again, so constant and draw call belong together. Selection marks change
 * only the palette a slice is filled with and never cause a rebuild.
 */
#include "chart/scene/PLXWaterfallSceneEntity.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXLinesMesh.h"
#include "chart/draw/PLXMesh.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/draw/PLXRenderStates.h"
#include "chart/scene/PLXSceneWorld.h"
#include "foundation/MVRMemory.h"
#include "engine/MVRCamera.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRFloatRange.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"

namespace {

const char* const kSliceRangeMessage =
    "Slice selection buffer isn't initialized or passed index is out of its range.\t\t\t\t\t\t\t\t It must be "
    "properly initialized by specifying proper number of slices using\t\t\t\t\t\t\t\t "
    "PLXWaterfallSceneEntity::UpdateMeshes() method.";
const char* const kSliceBufferMessage =
    "Slice selection buffer isn't initialized.\t\t\t\t\t\t\t\t It must be properly initialized by specifying "
    "proper number of slices using\t\t\t\t\t\t\t\t PLXWaterfallSceneEntity::UpdateMeshes() method.";

// One vertex of the plain batch: (x, h, z) of point i.
void SliceVertex(float x, float h, float z, int iEntityId, int i) {
    // The colour encodes only the point index, because the mesh is reused for all slices;
    // RenderSolidSlice supplies the slice's share of the id through a constant.
    PLXImmediateDraw::SelectionColor(PLXImmediateDraw::EncodeSelectionId(iEntityId, i));
    // h is 0 on the base and 1 on the top edge, not a data height, so new heights need no new
    // vertices.
    PLXImmediateDraw::Vertex4f(x, h, z, 0.0f);
}

// Zero counts pass, so an empty series is legal. Callers may multiply the two counts as int
// afterwards.
void CheckCounts(const char* pWhat, int iPointsPerSlice, int iSliceCount) {
    if (iPointsPerSlice < 0 || iSliceCount < 0)
        throw std::invalid_argument(std::string(pWhat) + ": negative points per slice or slice count");
    // The cast comes before the multiplication: 70000 × 70000 gives 4,900,000,000 and is refused,
    // where an int product would already have overflowed.
    if (static_cast<long long>(iPointsPerSlice) * iSliceCount > INT_MAX)
        throw std::invalid_argument(std::string(pWhat) + ": more heights than an int counts");
}

// Gives the range that WriteSliceOffset passes on: the negative mode yields 0 to FLT_MAX, the
// positive mode -FLT_MAX to 0, and other modes leave both ends open.
void ClipRange(int iMode, float& fMin, float& fMax) {
    fMin = iMode == PLX_WATERFALL_CLIP_NEGATIVE ? 0.0f : -FLT_MAX;
    fMax = iMode == PLX_WATERFALL_CLIP_POSITIVE ? 0.0f : FLT_MAX;
}

}  // namespace

// Emits 4 × iCount strip vertices. The front runs forwards at +thickness/2 and the back returns at
// -thickness/2, so the strip closes the end at the last x as it turns, and both faces point
// outwards under back-face culling. A thickness of 4 puts them at z 2 and -2; at 0 they coincide,
// each visible from its own side.
void FillFrontAndBackFaces(const float* pX, float fThickness, int iCount, int iEntityId) {
    const float zf = fThickness / 2.0f, zb = -fThickness / 2.0f;
    for (int i = 0; i < iCount; ++i) {
        SliceVertex(pX[i], 1.0f, zf, iEntityId, i);
        SliceVertex(pX[i], 0.0f, zf, iEntityId, i);
    }
    for (int i = iCount - 1; i >= 0; --i) {
        SliceVertex(pX[i], 1.0f, zb, iEntityId, i);
        SliceVertex(pX[i], 0.0f, zb, iEntityId, i);
    }
}

// Expects an open triangle-strip batch and leaves it open for the caller to turn into a mesh. A
// thick slice takes 6n + 7 vertices, so 3 points give 12 for the faces and 13 for the rest.
void PopulateSliceMesh(const float* pX, int iCount, float fThickness, bool bThick, int iEntityId) {
    PLXImmediateDraw::ColorARGB(static_cast<int>(0xFFFFFFFFu));
    FillFrontAndBackFaces(pX, fThickness, iCount, iEntityId);
    // A flat slice has no walls, top or base. The count test also protects the reads of pX[0] and
    // pX[n - 1] below.
    if (!bThick || iCount <= 0) return;
    const float zf = fThickness / 2.0f, zb = -fThickness / 2.0f;
    const int n = iCount;
    // The strip stands at this same corner already. These three vertices add three triangles
    // without area, after which the first two vertices of the top close the wall at the first x.
    // Their odd number matters: one more or one less would flip the winding of all that follows,
    // and culling would hide it.
    SliceVertex(pX[0], 0.0f, zb, iEntityId, 0);
    SliceVertex(pX[0], 0.0f, zf, iEntityId, 0);
    SliceVertex(pX[0], 0.0f, zb, iEntityId, 0);
    // The top needs a pair at each point because the height varies along the slice.
    for (int i = 0; i < n; ++i) {
        SliceVertex(pX[i], 1.0f, zf, iEntityId, i);
        SliceVertex(pX[i], 1.0f, zb, iEntityId, i);
    }
    // The base is flat, so its four corners are enough whatever the point count.
    SliceVertex(pX[n - 1], 0.0f, zf, iEntityId, n - 1);
    SliceVertex(pX[n - 1], 0.0f, zb, iEntityId, n - 1);
    SliceVertex(pX[0], 0.0f, zf, iEntityId, 0);
    SliceVertex(pX[0], 0.0f, zb, iEntityId, 0);
}

// Emits the two versions UpdateMeshes uses, lines for the stroke and points for the markers.
template void PopulateStrokeMesh<PLXLinesMesh>(PLXLinesMesh*, const float*, int, int, float, float, bool, int, bool);
template void PopulateStrokeMesh<PLXPointsMesh>(PLXPointsMesh*, const float*, int, int, float, float, bool, int,
                                                bool);

// Creates no meshes or constants. With m_bUpdated false the first UpdateMeshes builds the meshes
// whatever its arguments; the default palette mode means no fill, and marker size 0 means no
// markers.
PLXWaterfallSceneEntity::PLXWaterfallSceneEntity()
    : m_pFillMesh(nullptr),
      m_pStrokeMesh(nullptr),
      m_pFillTexture(nullptr),
      m_pStrokeTexture(nullptr),
      m_pSelectedTexture(nullptr),
      m_iSliceCount(0),
      m_fSliceStart(0.0f),
      m_fSliceEnd(0.0f),
      m_fSliceThickness(0.0f),
      m_iPointsPerSlice(0),
      m_fHeightMin(0.0f),
      m_fHeightMax(0.0f),
      m_ePaletteMode(PLX_WATERFALL_PALETTE_NONE),
      m_eClipMode(PLX_WATERFALL_CLIP_NONE),
      m_eStrokePaletteMode(PLX_WATERFALL_PALETTE_NONE),
      m_fStrokeThickness(1.0f),
      m_iStrokeColor(static_cast<int>(0xFFFFFFFFu)),
      m_fMarkerSize(0.0f),
      m_iMarkerColor(static_cast<int>(0xFFFFFFFFu)),
      m_eMarkerType(PLX_POINT_MARKER_TYPE_SPRITE),
      m_pMarkerTexture(nullptr),
      m_pMarkerMesh(nullptr),
      m_bUpdated(false) {}

// The meshes first; then the members in reverse order of declaration: the
// selection marks, the two constants, the height map.
PLXWaterfallSceneEntity::~PLXWaterfallSceneEntity() {
    // The texture manager may hold the addresses of these members, so they are withdrawn before
    // the memory goes. The textures themselves are not deleted here.
    for (MVRTexture** ppSlot : {&m_pFillTexture, &m_pStrokeTexture, &m_pSelectedTexture, &m_pMarkerTexture})
        MVRTextureManager::ForgetSlot(ppSlot);
    DeleteSliceMeshes();
}

// The manager receives the address of the slot, not just the texture, so the slot must stay where
// it is until ForgetSlot is called for it.
void PLXWaterfallSceneEntity::SetFollowed(MVRTexture*& rpSlot, MVRTexture* pTexture) {
    rpSlot = pTexture;
    MVRTextureManager::FollowSlot(&rpSlot);
}

// Leaves the heights, constants, marks and m_bUpdated alone. m_pMarkerMesh is not deleted either,
// as the entity holds it only as a plain pointer.
void PLXWaterfallSceneEntity::DeleteSliceMeshes() {
    MVRDeleteAndClear(m_pFillMesh);
    MVRDeleteAndClear(m_pStrokeMesh);
    m_pMarker.reset();
}

// Only stores the values; they reach the stroke mesh when UpdateMeshes next rebuilds it.
void PLXWaterfallSceneEntity::SetStrokeProps(float fThickness, int iColor) {
    m_fStrokeThickness = fThickness;
    m_iStrokeColor = iColor;
}

// The values are read when UpdateMeshes builds the marker. On flat slices, moving the size from
// zero to above it, or back, makes the next UpdateMeshes rebuild.
void PLXWaterfallSceneEntity::SetPointMarkerProps(float fSize, int iColor, ePLX_POINT_MARKER_TYPE type,
                                                  MVRTexture* pTexture, MVRIndexedMesh* pMesh) {
    m_fMarkerSize = fSize;
    m_iMarkerColor = iColor;
    m_eMarkerType = type;
    SetFollowed(m_pMarkerTexture, pTexture);
    m_pMarkerMesh = pMesh;
}

// The checks come before the first change, so a refused call leaves the entity as it was. With a
// total of zero both arrays may be null, and the height texture is dropped.
void PLXWaterfallSceneEntity::UpdateMeshes(float* pX, float* pHeights, int iPointsPerSlice, int iSliceCount,
                                           float fSliceStart, float fSliceEnd, float fSliceThickness) {
    CheckCounts("PLXWaterfallSceneEntity::UpdateMeshes", iPointsPerSlice, iSliceCount);
    const int iTotal = iPointsPerSlice * iSliceCount;
    if (iTotal > 0 && (pX == nullptr || pHeights == nullptr))
        throw std::invalid_argument("PLXWaterfallSceneEntity::UpdateMeshes: no x values or heights");

    // 1. Selection marks.
    if (m_pSelectionMarks == nullptr || m_iSliceCount != iSliceCount) {
        // make_unique zeroes the bytes, so a new slice count starts with nothing selected, while
        // an unchanged count keeps the selection. The comparison must therefore come before
        // m_iSliceCount is overwritten.
        m_pSelectionMarks = std::make_unique<unsigned char[]>(static_cast<size_t>(iSliceCount) + 1);
    }
    // 2. Selection ids.
    // A helper replaced (perhaps at the same address) has another count.
    const MVRSelectionHelper* pHeld = GetSelectionHelper();
    // First id and count are copied now because EnsureSelectionHelper may replace the helper;
    // afterwards pHeld is compared as an address and not read.
    const int iHeldFirst = pHeld ? pHeld->m_iFirstID : -1, iHeldCount = pHeld ? pHeld->GetCount() : -1;
    const MVRSelectionHelper* pNow = EnsureSelectionHelper(iTotal);
    const bool bRangeChanged =
        pNow != nullptr && (pNow != pHeld || pNow->m_iFirstID != iHeldFirst || pNow->GetCount() != iHeldCount);
    // 3. Sizes.
    m_iPointsPerSlice = iPointsPerSlice;
    m_iSliceCount = iSliceCount;
    m_fSliceStart = fSliceStart;
    m_fSliceEnd = fSliceEnd;
    // Saved before the member is overwritten, for the comparison in step 6.
    const float fPreviousThickness = m_fSliceThickness;
    m_fSliceThickness = fSliceThickness;
    // 4. Constants.
    if (m_pSliceOffsetConstant == nullptr)
        m_pSliceOffsetConstant = std::make_unique<MVRShaderConstant>("WaterFallSliceOffsset", 16);
    if (m_pPaletteParamsConstant == nullptr)
        m_pPaletteParamsConstant = std::make_unique<MVRShaderConstant>("WaterFallTexCoordCalcParams", 16);
    // 5. Heights.
    if (iTotal > 0) m_HeightTexture.update(pHeights, iPointsPerSlice, iSliceCount);
    else m_HeightTexture.reset();
    // 6. Rebuild.
    const bool bThick = fSliceThickness > 0.0f;
    // Markers belong to flat slices; a thick slice gets none, whatever the marker size.
    const bool bMarkersWanted = m_fMarkerSize > 0.0f && fSliceThickness <= 0.0f;
    const bool bThicknessChanged = !(fPreviousThickness == fSliceThickness);
    // When none of these conditions holds, the meshes stay and the call costs little more than the
    // height upload and the range search.
    if (!m_bUpdated || bRangeChanged || bThicknessChanged || (m_pMarker != nullptr) != bMarkersWanted) {
        m_bUpdated = true;
        const int iId = GetEntityId();
        DeleteSliceMeshes();
        // One point spans no width, so a fill needs at least two, and the palette mode must be set
        // before this call for a fill to exist.
        if (m_ePaletteMode != PLX_WATERFALL_PALETTE_NONE && iPointsPerSlice > 1) {
            PLXImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
            PopulateSliceMesh(pX, iPointsPerSlice, fSliceThickness, bThick, iId);
            m_pFillMesh = PLXImmediateDraw::CreateSolidMesh();
        }
        if ((iPointsPerSlice > 1 && m_fStrokeThickness > 0.0f) || (bThicknessChanged && iPointsPerSlice > 1)) {
            m_pStrokeMesh = new PLXLinesMesh(m_fStrokeThickness, true, true);
            PopulateStrokeMesh(m_pStrokeMesh, pX, iPointsPerSlice, m_iStrokeColor, m_fStrokeThickness,
                               fSliceThickness, bThick, iId, true);
            m_pStrokeMesh->Freeze();
        }
        // A marker needs no neighbour, so a single point is enough here, unlike for the fill.
        if (bMarkersWanted && iPointsPerSlice > 0) {
            m_pMarker = std::make_unique<PLXPointMarker>(m_eMarkerType, m_pMarkerTexture, m_pMarkerMesh, m_fMarkerSize);
            PopulateStrokeMesh(m_pMarker->GetMesh(), pX, iPointsPerSlice, m_iMarkerColor, m_fMarkerSize,
                               fSliceThickness, false, iId, false);
            m_pMarker->GetMesh()->Freeze();
        }
    }
    // 7. Height range (a NaN is never the minimum or maximum).
    if (iTotal > 0) {
        // Every value NaN leaves the start (FLT_MAX above -FLT_MAX); any
        // other value gives low <= high.
        const MVRFloatRange range = MVRFindFloatRange(pHeights, static_cast<size_t>(iTotal), 0.0f);
        // If all heights are NaN the previous range stays, so the palette keeps a usable scale.
        if (range.m_fLow <= range.m_fHigh) {
            m_fHeightMin = range.m_fLow;
            m_fHeightMax = range.m_fHigh;
        }
    }
}

// Replaces the height texture and nothing else: meshes, slice count and the height range used by
// the palette stay as the last UpdateMeshes left them. Zero counts return before the null test and
// keep the old heights.
void PLXWaterfallSceneEntity::UpdateHeightCoordinates(float* pHeights, int iPointsPerSlice, int iSliceCount) {
    CheckCounts("PLXWaterfallSceneEntity::UpdateHeightCoordinates", iPointsPerSlice, iSliceCount);
    if (iPointsPerSlice == 0 || iSliceCount == 0) return;
    if (pHeights == nullptr) throw std::invalid_argument("PLXWaterfallSceneEntity::UpdateHeightCoordinates: no heights");
    m_HeightTexture.update(pHeights, iPointsPerSlice, iSliceCount);
}

// The result picks the world's draw list, 1 being the transparent one. Only the fill's alpha
// counts: 0.5 gives 1, while an entity without a fill mesh is treated as opaque.
int PLXWaterfallSceneEntity::GetKind() {
    if (m_pFillMesh != nullptr && m_pFillMesh->m_Material.m_vDiffuseColor.w < 1.0f) return 1;
    return 0;
}

// Reaches the meshes that exist now, not the markers. A rebuild in UpdateMeshes does not carry the
// material over.
void PLXWaterfallSceneEntity::SetMaterial(const MVRMaterial& material) {
    if (m_pFillMesh) m_pFillMesh->m_Material = material;
    if (m_pStrokeMesh) m_pStrokeMesh->m_Material = material;
}

// Lets go of whatever belonged to the old device. Render then returns early until UpdateMeshes
// uploads heights again, and the palettes must be set anew; sizes, modes and selection marks
// survive.
void PLXWaterfallSceneEntity::OnEngineRestart() {
    DeleteSliceMeshes();
    m_HeightTexture.reset();
    m_pSliceOffsetConstant.reset();
    m_pPaletteParamsConstant.reset();
    m_pFillTexture = m_pStrokeTexture = m_pSelectedTexture = nullptr;
    m_pMarkerTexture = nullptr;
    m_pMarkerMesh = nullptr;
}

// Throws before the first UpdateMeshes, as there are no marks yet. The mark is read at the next
// Render, which swaps the palette.
void PLXWaterfallSceneEntity::SelectSlice(int i) {
    if (m_pSelectionMarks == nullptr || i < 0 || i >= m_iSliceCount) throw std::logic_error(kSliceRangeMessage);
    m_pSelectionMarks[i] = 1;
}

void PLXWaterfallSceneEntity::DeselectSlice(int i) {
    if (m_pSelectionMarks == nullptr || i < 0 || i >= m_iSliceCount) throw std::logic_error(kSliceRangeMessage);
    m_pSelectionMarks[i] = 0;
}

bool PLXWaterfallSceneEntity::isSliceSelected(int i) {
    if (m_pSelectionMarks == nullptr || i < 0 || i >= m_iSliceCount) throw std::logic_error(kSliceRangeMessage);
    return m_pSelectionMarks[i] != 0;
}

void PLXWaterfallSceneEntity::DeselectAllSlices() {
    if (m_pSelectionMarks == nullptr) throw std::logic_error(kSliceBufferMessage);
    std::memset(m_pSelectionMarks.get(), 0, static_cast<size_t>(m_iSliceCount));
}

// Expects an id counted from this entity's first point, and uses its low 32 bits. With 100 points
// per slice, id 250 gives slice 2, point 50. The slice is not checked against the slice count.
void PLXWaterfallSceneEntity::ConvertVertexIdToSliceIndexAndPointIndex(long long id, int& iSlice, int& iPoint) {
    // Avoids a division by zero while the entity has no points.
    if (m_iPointsPerSlice <= 0) {
        iSlice = 0;
        iPoint = 0;
        return;
    }
    const int iId = static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long long>(id) & 0xFFFFFFFFull));
    iSlice = iId / m_iPointsPerSlice;
    iPoint = iId % m_iPointsPerSlice;
}

// Packs the mode flag, the start and length of the range, and half a texel. Heights from -2 to 6
// with a palette 256 wide give (0, -2, 8, 0.00195); by slice, the flag is 1 and the range runs
// from slice start to slice end.
void PLXWaterfallSceneEntity::UpdateTexCoordCalcParamsConstant(MVRTexture* pPalette, bool bByHeight) {
    if (m_pPaletteParamsConstant == nullptr) return;
    const float fMin = bByHeight ? m_fHeightMin : m_fSliceStart;
    const float fMax = bByHeight ? m_fHeightMax : m_fSliceEnd;
    const float fWidth = pPalette != nullptr && pPalette->GetWidth() > 0 ? static_cast<float>(pPalette->GetWidth()) : 1.0f;
    m_pPaletteParamsConstant->Set(MVRVector4(bByHeight ? 0.0f : 1.0f, fMin, fMax - fMin, 0.5f / fWidth));
    m_pPaletteParamsConstant->RefreshValueInActiveShader();
}

// Must precede the draw of slice k, since nothing in the shared mesh tells one slice from another.
void PLXWaterfallSceneEntity::WriteSliceOffset(int k, float z, float fClipMin, float fClipMax) {
    if (m_pSliceOffsetConstant == nullptr) return;
    m_pSliceOffsetConstant->Set(MVRVector4(static_cast<float>(k), z, fClipMin, fClipMax));
    m_pSliceOffsetConstant->RefreshValueInActiveShader();
}

// May return null, and Render then skips the slice's fill and markers; a selected slice thus needs
// the selected texture to be set. k must lie within the slice count.
MVRTexture* PLXWaterfallSceneEntity::SlicePalette(int k) const {
    return m_pSelectionMarks != nullptr && m_pSelectionMarks[k] ? m_pSelectedTexture : m_pFillTexture;
}

void PLXWaterfallSceneEntity::Render() { Render(static_cast<int>(GetCurrentPass())); }

// Among the raw passes only 11, the selection pass, draws anything.
void PLXWaterfallSceneEntity::RenderRaw() {
    if (static_cast<int>(GetCurrentPass()) == 11) Render(11);
}

void PLXWaterfallSceneEntity::Render(int iPass) {
    MVRTexture* pHeights = m_HeightTexture.get();
    if (iPass == 1 || pHeights == nullptr || m_iSliceCount <= 0) return;
    const bool bSelection = iPass == 11;

    if (m_pFillTexture != nullptr)
        UpdateTexCoordCalcParamsConstant(m_pFillTexture, m_ePaletteMode == PLX_WATERFALL_PALETTE_BY_HEIGHT);
    PLXImmediateDraw::SetHeightmapTexture(pHeights);
    PLXImmediateDraw::SetPackedFloatParams(*m_HeightTexture.getPackedFloatParams());
    PLXImmediateDraw::SetTextureDimensions(static_cast<int>(pHeights->GetWidth()),
                                           static_cast<int>(pHeights->GetHeight()));
    MVRRasterizerState* pCullBack = PLXRasterizerStates::GetCullBackFacesState();
    // Popped on both ways out, after the selection fill and at the end; a new return in between
    // would leave the state on the stack.
    if (pCullBack) PLXImmediateDraw::PushRasterizerState(*pCullBack);
    PLXImmediateDraw::SetHeightmapOffsetScale(MVRVector4(1.0f, 1.0f, 0.0f, m_fSliceStart),
                                              MVRVector4(1.0f, 1.0f, 0.0f, 0.0f));

    float fClipMin, fClipMax;
    ClipRange(m_eClipMode, fClipMin, fClipMax);
    const int iCount = m_iSliceCount;
    // One slice sits at slice start (no step to divide).
    const float fStep = iCount > 1 ? (m_fSliceEnd - m_fSliceStart) / static_cast<float>(iCount - 1) : 0.0f;
    // Blended slices depend on the order they are drawn in, so the camera's yaw chooses the
    // direction: with 4 slices, 0 1 2 3 or 3 2 1 0. Without a world or camera the order ascends.
    bool bReversed = false;
    if (m_pWorld != nullptr)
        if (MVRCamera* pCamera = m_pWorld->GetMainCamera()) bReversed = std::sin(pCamera->GetYaw()) > 0.0f;
    auto sliceOf = [&](int i) { return bReversed ? iCount - 1 - i : i; };
    MVRSamplerState* pClamp = PLXImmediateDraw::GetClampSampler();

    if (m_pFillMesh != nullptr) {
        MVRDepthStencilState* pDepth = PLXDepthStencilStates::GetDefaultDepthState();
        if (pDepth) PLXImmediateDraw::PushDepthStencilState(*pDepth);
        if (m_pFillTexture != nullptr && pClamp != nullptr && m_pFillTexture->m_pPointer != nullptr)
            m_pFillTexture->SetSamplerState(*pClamp);
        for (int i = 0; i < iCount; ++i) {
            const int k = sliceOf(i);
            // With 4 slices from 0 to 30 the step is 30 / 3 = 10, so slice 2 lies at z 20. The
            // position follows k, not the drawing order.
            WriteSliceOffset(k, m_fSliceStart + static_cast<float>(k) * fStep, fClipMin, fClipMax);
            // RenderSolidSlice gets the loop position i and reverses it itself; passing k would
            // reverse it twice.
            if (MVRTexture* pPalette = SlicePalette(k))
                RenderSolidSlice(m_pFillMesh, pPalette, i, iCount, bReversed, bSelection);
        }
        if (pDepth) PLXImmediateDraw::PopDepthStencilState();
    }
    // Picking works on the fill alone, so markers and strokes are left out of this pass.
    if (bSelection) {
        if (pCullBack) PLXImmediateDraw::PopRasterizerState();
        return;
    }
    // Markers are drawn in ascending order whatever the camera, and only where there is a fill
    // mesh and the slice has a palette.
    if (m_pMarker != nullptr && m_fSliceThickness <= 0.0f && m_pFillMesh != nullptr) {
        for (int k = 0; k < iCount; ++k) {
            WriteSliceOffset(k, m_fSliceStart + static_cast<float>(k) * fStep, fClipMin, fClipMax);
            if (SlicePalette(k) != nullptr) RenderSliceMarkers(m_pMarker.get(), k);
        }
    }
    MVRRasterizerState* pLines = PLXRasterizerStates::GetCoplanarLinesState();
    if (pLines) PLXImmediateDraw::PushRasterizerState(*pLines);
    MVRTexture* pPalette = m_pStrokeTexture;
    if (pPalette != nullptr && pClamp != nullptr && pPalette->m_pPointer != nullptr) pPalette->SetSamplerState(*pClamp);
    // Without a stroke texture plain white is bound, so the fill's last palette does not remain as
    // the diffuse texture.
    if (pPalette == nullptr && MVRTextureManager::ms_Singleton != nullptr)
        pPalette = MVRTextureManager::ms_Singleton->GetWhite();
    // Overwrites the constant the fill used for its own palette, so the strokes must come after
    // the fill.
    UpdateTexCoordCalcParamsConstant(pPalette, m_eStrokePaletteMode == PLX_WATERFALL_PALETTE_BY_HEIGHT);
    if (MVRShaderConstant* pDiffuse = PLXGlobalShaderConstants::GetDiffuseTexture()) pDiffuse->SetTexture(pPalette);
    for (int i = 0; i < iCount; ++i) {
        const int k = sliceOf(i);
        WriteSliceOffset(k, m_fSliceStart + static_cast<float>(k) * fStep, fClipMin, fClipMax);
        if (m_pStrokeMesh != nullptr) RenderStrokeSlice(m_pStrokeMesh, k);
    }
    if (pLines) PLXImmediateDraw::PopRasterizerState();
    if (pCullBack) PLXImmediateDraw::PopRasterizerState();
}

void PLXWaterfallSceneEntity::RenderSolidSlice(PLXSolidMesh* pMesh, MVRTexture* pPalette, int i, int iCount,
                                               bool bReversed, bool bSelection) {
    if (pMesh == nullptr) return;
    const int k = bReversed ? iCount - 1 - i : i;
    const MVRSelectionHelper* pHelper = GetSelectionHelper();
    const int iFirst = pHelper != nullptr ? pHelper->m_iFirstID : 0;
    // This is the id of the slice's first point. With first id 1000, 50 points per slice and k = 2
    // it is 1100, which the constant below receives as bytes, lowest first: 76/255, 4/255, 0, 0.
    const unsigned uiId = static_cast<unsigned>(iFirst) + static_cast<unsigned>(k) * static_cast<unsigned>(m_iPointsPerSlice);
    if (MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton)
        pGlobals->m_Constants[MVR_GSC_SELECTION_INDEX].Set(
            MVRVector4(static_cast<float>(uiId & 0xFFu) / 255.0f, static_cast<float>((uiId >> 8) & 0xFFu) / 255.0f,
                       static_cast<float>((uiId >> 16) & 0xFFu) / 255.0f,
                       static_cast<float>((uiId >> 24) & 0xFFu) / 255.0f));
    if (MVRShaderConstant* pDiffuse = PLXGlobalShaderConstants::GetDiffuseTexture()) pDiffuse->SetTexture(pPalette);
    pMesh->Render(PLXImmediateDraw::GetWaterFallSolidShader(bSelection), bSelection);
}

// The shader follows m_pStrokeTexture, not the white substitute Render binds. The slice index is
// unused because WriteSliceOffset has already set it.
void PLXWaterfallSceneEntity::RenderStrokeSlice(PLXLinesMesh* pMesh, int) {
    if (pMesh == nullptr) return;
    pMesh->Draw(m_pStrokeTexture != nullptr ? PLXImmediateDraw::GetWaterFallTexturedStrokeShader()
                                            : PLXImmediateDraw::GetWaterFallStrokeShader());
}

void PLXWaterfallSceneEntity::RenderSliceMarkers(PLXPointMarker* pMarker, int) {
    if (pMarker == nullptr || pMarker->GetType() != PLX_POINT_MARKER_TYPE_MESH) return;
    // The cast gives null when the marker's mesh is not an instanced one, and nothing is drawn.
    PLXPointsInstancesMesh* pMesh = dynamic_cast<PLXPointsInstancesMesh*>(pMarker->GetMesh());
    if (pMesh == nullptr) return;
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // The flag is true without a device or without instancing support.
    pMesh->Draw(PLXImmediateDraw::GetWaterFallMarkersShader(), pDevice == nullptr || !pDevice->m_bInstancingSupported);
}
