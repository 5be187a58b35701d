// The chart layer's holders of objects Java owns, registered with the
// binding's ownership record (binding/runtime/JavaOwnership.h):
//   - the worlds let go of a render-pass record set as their actual one;
//   - the toolkit's state stacks let go of a blend, rasterizer or
//     depth-stencil state that is deleted while stacked (the entries fall
//     back to the device's default state);
//   - a texture or mesh that a Java-made lines mesh, points mesh or point
//     marker, or a Java-made chart entity (a series' marker, palette, fill
//     or template), still draws is refused.

#include <cstdio>
#include <string>
#include <string_view>

#include "binding/runtime/JavaOwnership.h"
#include "chart/draw/PLXLinesMesh.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/draw/PLXStateStacks.h"
#include "chart/scene/PLXPointMarker.h"
#include "chart/scene/PLXRenderPassInfo.h"
#include "chart/scene/PLXSceneEntity.h"
#include "chart/scene/PLXSceneWorld.h"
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

// A world lets go of its actual render-pass record.
std::string LetGoOfRenderPassInfo(void* p, std::string_view strClass) {
    if (strClass == "PLXRenderPassInfo") PLXSceneWorld::ForgetRenderPassInfoInAllWorlds(static_cast<PLXRenderPassInfo*>(p));
    return std::string();
}

std::string LetGoOfStates(void* p, std::string_view strClass) {
    if (strClass == "MVRBlendState") PLXForgetStackedState(static_cast<const MVRBlendState*>(p));
    if (strClass == "MVRRasterizerState") PLXForgetStackedState(static_cast<const MVRRasterizerState*>(p));
    if (strClass == "MVRDepthStencilState") PLXForgetStackedState(static_cast<const MVRDepthStencilState*>(p));
    return std::string();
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
     [](void* h, const void* o) { return static_cast<PLXPointMarker*>(h)->Borrows(o); }},
};

// The chart entities Java makes: each answers for itself what it borrows.
const char* const kEntityClasses[] = {
    "PLXSceneEntity",           "PLXPoint3DSceneEntity",     "PLXLine3DSceneEntity",  "PLXPointLine3DSceneEntity",
    "PLXImpulseSceneEntity",    "PLXColumnsSceneEntity",     "PLXFreeSurfaceSceneEntity", "PLXGridMeshEntity",
    "PLXPieSceneEntity",        "PLXWaterfallSceneEntity",   "PLXModelSceneEntity",   "PLXXyzGizmoEntity",
    "PLXFpsEntity",             "PLXAxisCubeEntity",         "PLXAxisPlaneEntity"};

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
    for (const char* pClass : kEntityClasses) {
        KindSearch search{nullptr, p, std::string()};
        // Every chart entity class derives from PLXSceneEntity first, at the
        // same address.
        ForEachOwned(
            pClass,
            [](void* pHolder, void* pContext) {
                KindSearch& s = *static_cast<KindSearch*>(pContext);
                if (s.strHolder.empty() && static_cast<PLXSceneEntity*>(pHolder)->Borrows(s.pObject))
                    s.strHolder = Describe("chart entity", pHolder);
            },
            &search);
        if (!search.strHolder.empty()) return search.strHolder + " (a " + pClass + ")";
    }
    return std::string();
}

const bool s_bRegistered = [] {
    RegisterHolder(&LetGoOfStates);
    RegisterHolder(&LetGoOfRenderPassInfo);
    RegisterHolder(&DrawnBy);
    return true;
}();

}  // namespace

}  // namespace mvrbind
