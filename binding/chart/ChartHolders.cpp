// The chart layer's holders of objects Java owns, registered with the
// binding's ownership record (binding/runtime/JavaOwnership.h):
//   - the toolkit's state stacks let go of a blend, rasterizer or
//     depth-stencil state that is deleted while stacked (the entries fall
//     back to the device's default state);
//   - a texture that a Java-made lines mesh, points mesh or point marker, or
//     a Java-made series as its marker, still draws is refused;
//   - a mesh that a Java-made instanced points mesh, point marker or series
//     draws as its template is refused.

#include <cstdio>
#include <string>
#include <string_view>

#include "binding/runtime/JavaOwnership.h"
#include "chart/draw/PLXLinesMesh.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/draw/PLXStateStacks.h"
#include "chart/scene/PLXCompositeSeries.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "chart/scene/PLXPointMarker.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRTexture.h"

namespace mvrbind {

namespace {

std::string Describe(const char* pWhat, const void* p) {
    char sz[96];
    std::snprintf(sz, sizeof(sz), "the %s at %p", pWhat, p);
    return sz;
}

std::string LetGoOfStates(void* p, std::string_view strClass) {
    if (strClass == "MVRBlendState") PLXForgetStackedState(static_cast<const MVRBlendState*>(p));
    if (strClass == "MVRRasterizerState") PLXForgetStackedState(static_cast<const MVRRasterizerState*>(p));
    if (strClass == "MVRDepthStencilState") PLXForgetStackedState(static_cast<const MVRDepthStencilState*>(p));
    return std::string();
}

bool MarkerHolds(PLXPointMarker* pMarker, const void* pObject) {
    if (!pMarker) return false;
    if (PLXPointsNonInstancedMesh* pSprites = pMarker->GetSprites())
        if (pSprites->m_pTexture == pObject) return true;
    if (PLXPointsInstancesMesh* pInstances = pMarker->GetInstances())
        if (pInstances->m_pTemplate == pObject) return true;
    return false;
}

bool ScatterHolds(PLXPoint3DSceneEntity* pSeries, const void* pObject) {
    // The texture and mesh set for the next update, and those the current
    // marker was built with.
    return pSeries->GetPointMarkerTexture() == pObject || pSeries->GetPointMarkerMesh() == pObject ||
           MarkerHolds(pSeries->GetPointMarker(), pObject);
}

// One row a kind of holder Java makes: its proxy class, its name in the log
// line, and whether it holds the object.
struct HolderKind {
    const char* pClass;
    const char* pName;
    bool (*pHolds)(void* pHolder, const void* pObject);
};

const HolderKind kHolderKinds[] = {
    {"PLXLinesMesh", "lines mesh",
     [](void* h, const void* o) { return static_cast<PLXLinesMesh*>(h)->m_pTexture == o; }},
    {"PLXPointsNonInstancedMesh", "points mesh",
     [](void* h, const void* o) { return static_cast<PLXPointsNonInstancedMesh*>(h)->m_pTexture == o; }},
    {"PLXPointsInstancesMesh", "instanced points mesh",
     [](void* h, const void* o) { return static_cast<PLXPointsInstancesMesh*>(h)->m_pTemplate == o; }},
    {"PLXPointMarker", "point marker",
     [](void* h, const void* o) { return MarkerHolds(static_cast<PLXPointMarker*>(h), o); }},
    {"PLXPoint3DSceneEntity", "scatter series",
     [](void* h, const void* o) { return ScatterHolds(static_cast<PLXPoint3DSceneEntity*>(h), o); }},
    {"PLXPointLine3DSceneEntity", "point-line series",
     [](void* h, const void* o) {
         auto* p = static_cast<PLXPointLine3DSceneEntity*>(h);
         return p->GetPointMarkerTexture() == o;
     }},
};

struct KindSearch {
    const HolderKind* pKind;
    const void* pObject;
    std::string strHolder;
};

std::string DrawnBy(void* p, std::string_view strClass) {
    if (strClass != "MVRTexture" && strClass != "MVRMesh" && strClass != "MVRIndexedMesh") return std::string();
    for (const HolderKind& kind : kHolderKinds) {
        KindSearch search{&kind, p, std::string()};
        ForEachOwned(
            kind.pClass,
            [](void* pHolder, void* pContext) {
                KindSearch& s = *static_cast<KindSearch*>(pContext);
                if (s.strHolder.empty() && s.pKind->pHolds(pHolder, s.pObject))
                    s.strHolder = Describe(s.pKind->pName, pHolder);
            },
            &search);
        if (!search.strHolder.empty()) return search.strHolder;
    }
    return std::string();
}

const bool s_bRegistered = [] {
    RegisterHolder(&LetGoOfStates);
    RegisterHolder(&DrawnBy);
    return true;
}();

}  // namespace

}  // namespace mvrbind
