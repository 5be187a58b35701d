// What Java may delete, driven through the binding's natives in the test JVM
// (-Xcheck:jni), on the ES 3 path and on the ES 2 override, with a shut-down
// and a new init in each order:
//   - an object the library still holds is let go of by its holder (a state
//     on the toolkit's stack, a texture's sampler) or its deletion is
//     refused with a log line naming the holder (a texture or template mesh
//     a Java mesh draws with), until the holder has let go;
//   - an address Java does not own (a device state, a toolkit sampler or
//     template mesh, a world's camera, a static colour, a field's address) is
//     never freed: its delete_ is refused with a log line;
//   - a borrowed texture of an engine session that has ended is refused by
//     the natives that hand textures to the library;
//   - deletions from another Java thread (a finalizer) while the engine
//     steps are queued and carried out by the next step, and at once while
//     no engine runs.
// On the sanitizer tree each order that read or freed memory wrongly before
// fails there too.

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstring>
#include <functional>
#include <thread>

#include "BindingJava.h"

#include "binding/runtime/JavaBindingRuntime.h"
#include "binding/chart/SwigDirectors.h"
#include "binding/runtime/JavaOwnership.h"
#include "chart/ChartEngineTestSupport.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXLinesMesh.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/scene/PLXPointMarker.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRTexture.h"

using namespace bindtest;

namespace {

JNIEnv* const s_pJvm = [] {
    ExtraClassPath() = ":" MVR_BINDING_OWNERSHIP_CLASSES;
    return Env();
}();

constexpr int kW = 64;
constexpr int kH = 48;
const char* const kFinalizer = "com/plexaro/quantoplot/test/FinalizerDeletes";

using charttest::kPaths;
using charttest::PathCase;

class JavaOwnership : public bindtest::JavaTestOn<charttest::ChartEngineTest>,
                      public ::testing::WithParamInterface<PathCase> {
protected:
    JavaOwnership() : JavaTestOn(kW, kH) {}
    void SetUp() override {
        JavaTestOn::SetUp();
        MakeWorld(Start(GetParam().pOverride()));
    }
    // A shut-down and a new init, the world kept (Java keeps its objects).
    void Restart() {
        {
            mvrtest::LogCapture quiet;
            ASSERT_EQ(m_Java.Shutdown(), "");
        }
        ASSERT_EQ(MVREngine::ms_Singleton, nullptr);
        PLXSceneWorld* pWorld = m_pWorld;
        PLXCallbacks* pCallbacks = Start(GetParam().pOverride());
        ASSERT_NE(pCallbacks, nullptr);
        pCallbacks->SetActiveWorld(pWorld);
    }
    // A Java-owned RGBA texture of 2 x 2 texels made from bytes.
    jlong PixelTexture() {
        static unsigned char s_aucPixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        const jlong texture = J("new_MVRTexture__SWIG_0");
        jobject pBuffer = Env()->NewDirectByteBuffer(s_aucPixels, sizeof(s_aucPixels));
        V("MVRTexture_create__SWIG_1",
          {texture, nullptr, jint(2), jint(2), jint(1), jint(MVR_TEXTURE_FORMAT_RGBA8), pBuffer, false});
        Env()->DeleteLocalRef(pBuffer);
        EXPECT_EQ(Raised(), "");
        return texture;
    }
};

// --- states on the toolkit's stacks ------------------------------------------------

struct StackCase {
    const char* pKind;
    const char* pDescriptor;   // new_ of the descriptor
    const char* pState;        // new_ of the state from a descriptor
    const char* pDelete;
    const char* pPush;
    const char* pPop;
    const void* (*pTop)();
    const void* (*pDefault)();
};
const StackCase kStacks[] = {
    {"blend", "new_MVRBlendDescriptor", "new_MVRBlendState__SWIG_1", "delete_MVRBlendState", "pushBlendState",
     "popBlendState", [] { return static_cast<const void*>(PLXImmediateDraw::GetBlendState()); },
     [] { return static_cast<const void*>(&MVRGraphicsSubSystem::ms_Singleton->m_BlendStates[0]); }},
    {"rasterizer", "new_MVRRasterizerDescriptor", "new_MVRRasterizerState__SWIG_1", "delete_MVRRasterizerState",
     "pushRasterizerState", "popRasterizerState",
     [] { return static_cast<const void*>(PLXImmediateDraw::GetRasterizerState()); },
     [] { return static_cast<const void*>(&MVRGraphicsSubSystem::ms_Singleton->m_RasterizerStates[0]); }},
    {"depth-stencil", "new_MVRDepthStencilDescriptor", "new_MVRDepthStencilState__SWIG_1",
     "delete_MVRDepthStencilState", "pushDepthStencilState", "popDepthStencilState",
     [] { return static_cast<const void*>(PLXImmediateDraw::GetDepthStencilState()); },
     [] { return static_cast<const void*>(&MVRGraphicsSubSystem::ms_Singleton->m_DepthStencilStates[0]); }},
};

// push A, push B, delete A, pop: the pop applies the default state where A
// was, never the freed A.
TEST_P(JavaOwnership, StateDeletedWhileOnTheToolkitStackFallsBackToTheDefault) {
    for (int iSession = 0; iSession < 2; ++iSession) {
        for (const StackCase& c : kStacks) {
            SCOPED_TRACE(std::string(c.pKind) + (iSession ? ", after a restart" : ""));
            const jlong descriptor = J(c.pDescriptor);
            const jlong a = J(c.pState, {descriptor, nullptr});
            const jlong b = J(c.pState, {descriptor, nullptr});
            ASSERT_EQ(Raised(), "");
            V("beginScene");
            V(c.pPush, {a, nullptr});
            V(c.pPush, {b, nullptr});
            {
                mvrtest::LogCapture log;
                V(c.pDelete, {a});
                EXPECT_FALSE(log.Contains("not deleted")) << log.Raw();
            }
            EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(a))) << "A was freed";
            V(c.pPop);
            EXPECT_EQ(c.pTop(), c.pDefault()) << "the entry of A fell back to the default";
            V("endScene");
            EXPECT_EQ(Step(), "");
            V(c.pDelete, {b});
            EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(b)));
            V(std::string("delete_").append(c.pDescriptor + 4).c_str(), {descriptor});
            EXPECT_EQ(Raised(), "");
        }
        if (iSession == 0) Restart();
    }
}

// --- a texture's sampler -------------------------------------------------------------

TEST_P(JavaOwnership, SamplerDeletedWhileATextureUsesItFallsBackToTheDefault) {
    for (int iSession = 0; iSession < 2; ++iSession) {
        SCOPED_TRACE(iSession ? "after a restart" : "first session");
        const jlong texture = PixelTexture();
        const jlong descriptor = J("new_MVRSamplerDescriptor");
        const jlong sampler = J("new_MVRSamplerState__SWIG_1", {descriptor, nullptr});
        V("MVRTexture_setSamplerState", {texture, nullptr, sampler, nullptr});
        ASSERT_EQ(Raised(), "");
        MVRTexture* pTexture = mvrbind::FromHandle<MVRTexture>(texture);
        ASSERT_NE(pTexture->m_pPointer->m_pSamplerState, nullptr);
        V("delete_MVRSamplerState", {sampler});
        EXPECT_EQ(pTexture->m_pPointer->m_pSamplerState, nullptr) << "the texture let go of the sampler";
        // Drawn with its default sampling (the sanitizers watch the read).
        V("beginScene");
        V("renderBackgroundTexture", {texture, nullptr});
        V("endScene");
        EXPECT_EQ(Raised(), "");
        EXPECT_EQ(Step(), "");
        V("delete_MVRTexture", {texture});
        V("delete_MVRSamplerDescriptor", {descriptor});
        EXPECT_FALSE(MVRTexture::IsLive(pTexture));
        if (iSession == 0) Restart();
    }
}

// --- textures and meshes Java meshes draw with ----------------------------------------

// A series made from Java, given the object through its setter.
jlong Holding(const char* pNew, const char* pSet, jlong held) {
    const jlong series = J(pNew);
    V(pSet, {series, nullptr, held, nullptr});
    return series;
}

struct HolderCase {
    const char* pName;
    const char* pHeld;          // "texture" or "mesh"
    const char* pLogHolder;     // the holder named by the refusal
    jlong (*pMake)(jlong held); // the holder made from Java with the held object
    const char* pDeleteHolder;
};
const HolderCase kHolders[] = {
    {"points mesh", "texture", "is held by the points mesh at",
     [](jlong t) { return J("new_PLXPointsNonInstancedMesh", {4.0f, t, nullptr}); }, "delete_PLXPointsNonInstancedMesh"},
    {"lines mesh", "texture", "is held by the lines mesh at",
     [](jlong t) {
         const jlong m = J("new_PLXLinesMesh", {2.0f, false, false});
         V("PLXLinesMesh_setTexture", {m, nullptr, t, nullptr});
         return m;
     },
     "delete_PLXLinesMesh"},
    {"instanced points mesh", "mesh", "is held by the instanced points mesh at",
     [](jlong m) { return J("new_PLXPointsInstancesMesh", {4.0f, m, nullptr}); }, "delete_PLXPointsInstancesMesh"},
    // Series: what each draws with, set from Java.
    {"scatter marker", "texture", "is held by the chart entity at",
     [](jlong t) { return Holding("new_PLXPoint3DSceneEntity", "PLXPoint3DSceneEntity_setPointMarkerTexture", t); },
     "delete_PLXPoint3DSceneEntity"},
    {"waterfall fill", "texture", "(a PLXWaterfallSceneEntity)",
     [](jlong t) { return Holding("new_PLXWaterfallSceneEntity", "PLXWaterfallSceneEntity_setFillTexture", t); },
     "delete_PLXWaterfallSceneEntity"},
    {"grid surface palette", "texture", "(a PLXGridMeshEntity)",
     [](jlong t) { return Holding("new_PLXGridMeshEntity", "PLXGridMeshEntity_setTexture", t); },
     "delete_PLXGridMeshEntity"},
    {"model texture", "texture", "(a PLXModelSceneEntity)",
     [](jlong t) { return Holding("new_PLXModelSceneEntity__SWIG_0", "PLXModelSceneEntity_setTexture", t); },
     "delete_PLXModelSceneEntity"},
    {"columns template", "mesh", "(a PLXColumnsSceneEntity)",
     [](jlong m) {
         const jlong e = J("new_PLXColumnsSceneEntity", {false});
         V("PLXColumnsSceneEntity_setInstanceMesh", {e, nullptr, m, nullptr});
         return e;
     },
     "delete_PLXColumnsSceneEntity"},
};

TEST_P(JavaOwnership, TextureOrMeshAJavaMeshDrawsWithIsRefusedUntilTheMeshGoes) {
    for (int iSession = 0; iSession < 2; ++iSession) {
        for (const HolderCase& c : kHolders) {
            SCOPED_TRACE(std::string(c.pName) + (iSession ? ", after a restart" : ""));
            const bool bTexture = std::string(c.pHeld) == "texture";
            const jlong held = bTexture ? PixelTexture() : J("new_MVRIndexedMesh__SWIG_0");
            const char* pDeleteHeld = bTexture ? "delete_MVRTexture" : "delete_MVRIndexedMesh";
            ASSERT_EQ(Raised(), "");
            const jlong holder = c.pMake(held);
            ASSERT_EQ(Raised(), "");
            ASSERT_NE(holder, 0);
            {
                mvrtest::LogCapture log;
                V(pDeleteHeld, {held});
                EXPECT_TRUE(log.Contains(c.pLogHolder)) << log.Raw();
                EXPECT_TRUE(log.Contains("; not deleted")) << log.Raw();
            }
            EXPECT_TRUE(mvrbind::IsOwned(mvrbind::FromHandle<void>(held))) << "the held object stays";
            if (bTexture) {
                EXPECT_TRUE(MVRTexture::IsLive(mvrbind::FromHandle<MVRTexture>(held)));
                EXPECT_EQ(mvrbind::FromHandle<MVRTexture>(held)->GetWidth(), 2u);
            }
            V(c.pDeleteHolder, {holder});
            {
                mvrtest::LogCapture log;
                V(pDeleteHeld, {held});
                EXPECT_FALSE(log.Contains("not deleted")) << log.Raw();
            }
            EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(held)));
            if (bTexture) {
                EXPECT_FALSE(MVRTexture::IsLive(mvrbind::FromHandle<MVRTexture>(held)));
            }
            EXPECT_EQ(Raised(), "");
        }
        EXPECT_EQ(Step(), "");
        if (iSession == 0) Restart();
    }
}

// --- entities in a world and behind selection ids ------------------------------------

// A world forgets an entity Java deletes, and the selection helpers that
// hand out its ids let go of it, so that neither a frame nor a pick reaches
// the freed entity.
TEST_P(JavaOwnership, EntityDeletedWhileAWorldAndASelectionHelperHoldItIsForgotten) {
    const jlong world = mvrbind::ToHandle(m_pWorld);
    for (int iSession = 0; iSession < 2; ++iSession) {
        SCOPED_TRACE(iSession ? "after a restart" : "first session");
        // Deleted as itself and through its engine base class.
        for (const char* pDelete : {"delete_PLXSceneEntity", "delete_MVRSceneEntity"}) {
            SCOPED_TRACE(pDelete);
            const jlong entity = J("new_PLXSceneEntity");
            ASSERT_EQ(Raised(), "");
            const jlong before = J("PLXSceneWorld_getEntitiesCount", {world, nullptr});
            V("PLXSceneWorld_addEntity", {world, nullptr, entity, nullptr});
            const jlong helper = J("MVRSelectionManager_registerHelper",
                                   {J("MVRSelectionManager_getInstance"), nullptr, entity, nullptr, jint(4)});
            ASSERT_EQ(Raised(), "");
            ASSERT_NE(helper, 0);
            EXPECT_EQ(J("PLXSceneWorld_getEntitiesCount", {world, nullptr}), before + 1);
            EXPECT_EQ(Step(), "");
            V(pDelete, {entity});
            EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(entity)));
            EXPECT_EQ(J("PLXSceneWorld_getEntitiesCount", {world, nullptr}), before);
            EXPECT_EQ(mvrbind::FromHandle<MVRSelectionHelper>(helper)->m_pEntity, nullptr)
                << "the helper let go of the entity";
            const jlong info = J("MVRSelectionManager_getSelectionInfo",
                                 {J("MVRSelectionManager_getInstance"), nullptr,
                                  jint(mvrbind::FromHandle<MVRSelectionHelper>(helper)->m_iFirstID)});
            EXPECT_EQ(J("MVRSelectionInfo_m_pEntity_get", {info, nullptr}), 0);
            V("delete_MVRSelectionInfo", {info});
            V("MVRSelectionManager_unregisterHelper",
              {J("MVRSelectionManager_getInstance"), nullptr, helper, nullptr});
            EXPECT_EQ(Raised(), "");
            EXPECT_EQ(Step(), "");
        }
        if (iSession == 0) Restart();
    }
}

// A world lets go of the render-pass record Java set on it and deletes.
TEST_P(JavaOwnership, RenderPassRecordDeletedWhileAWorldHoldsItIsForgotten) {
    const jlong world = mvrbind::ToHandle(m_pWorld);
    for (int iSession = 0; iSession < 2; ++iSession) {
        SCOPED_TRACE(iSession ? "after a restart" : "first session");
        const jlong info = J("new_PLXRenderPassInfo");
        V("PLXSceneWorld_setActualRenderPassInfo", {world, nullptr, info, nullptr});
        EXPECT_EQ(J("PLXSceneWorld_getActualRenderPassInfo", {world, nullptr}), info);
        if (iSession == 1) Restart();   // kept across the restart, deleted in the new session
        V("delete_PLXRenderPassInfo", {info});
        EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(info)));
        EXPECT_EQ(J("PLXSceneWorld_getActualRenderPassInfo", {world, nullptr}), 0);
        EXPECT_EQ(Raised(), "");
        EXPECT_EQ(Step(), "");
    }
}

// --- objects the library frees itself -----------------------------------------------

// A manager Java made becomes the singleton, and the pipeline's shut-down
// deletes it as such: Java owns that address no more. The next session's
// manager may sit at the same address (the allocator often hands the block
// back); a delete_ of Java's old handle is refused either way, and the
// engine's manager keeps answering.
TEST_P(JavaOwnership, SelectionManagerTheShutDownFreedIsNoLongerJavas) {
    const jlong old = J("new_MVRSelectionManager");
    ASSERT_EQ(Raised(), "");
    ASSERT_EQ(J("MVRSelectionManager_getInstance"), old);
    EXPECT_TRUE(mvrbind::IsOwned(mvrbind::FromHandle<void>(old)));
    Restart();
    EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(old))) << "the shut-down freed it";
    const jlong now = J("MVRSelectionManager_getInstance");
    ASSERT_NE(now, 0);
    std::printf("[ note ] the new session's selection manager is %s the freed manager's address\n",
                now == old ? "at" : "not at");
    const jlong entity = J("new_PLXSceneEntity");
    const jlong helper = J("MVRSelectionManager_registerHelper", {now, nullptr, entity, nullptr, jint(3)});
    ASSERT_NE(helper, 0);
    const int iFirst = mvrbind::FromHandle<MVRSelectionHelper>(helper)->m_iFirstID;
    {
        mvrtest::LogCapture log;
        V("delete_MVRSelectionManager", {old});
        EXPECT_TRUE(log.Contains("delete_MVRSelectionManager: the object at that address was not made by its new_ native"))
            << log.Raw();
    }
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(J("MVRSelectionManager_getInstance"), now);
    EXPECT_TRUE(MVRSelectionManager::IsLive(mvrbind::FromHandle<MVRSelectionManager>(now)));
    // The engine's manager still maps its ids back to the entity.
    const jlong info = J("MVRSelectionManager_getSelectionInfo", {now, nullptr, jint(iFirst + 2)});
    EXPECT_EQ(J("MVRSelectionInfo_m_pEntity_get", {info, nullptr}), entity);
    EXPECT_EQ(I("MVRSelectionInfo_m_uiSelectionIndex_get", {info, nullptr}), 2);
    V("delete_MVRSelectionInfo", {info});
    V("MVRSelectionManager_unregisterHelper", {now, nullptr, helper, nullptr});
    V("delete_PLXSceneEntity", {entity});
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(Step(), "");
}

// An entity and a render-pass record Java made, which the library then
// frees itself (a world's DestroyEntities, a holder it was handed to): Java
// owns neither address any more, and its delete_ of the old handle leaves a
// library object made after it (perhaps at the same address) alone.
TEST_P(JavaOwnership, EntityAndRenderPassRecordTheLibraryFreedAreNoLongerJavas) {
    for (int iSession = 0; iSession < 2; ++iSession) {
        SCOPED_TRACE(iSession ? "after a restart" : "first session");
        const jlong entity = J("new_PLXSceneEntity");
        const jlong info = J("new_PLXRenderPassInfo");
        ASSERT_EQ(Raised(), "");
        {
            PLXSceneWorld world;
            world.AddEntity(mvrbind::FromHandle<PLXSceneEntity>(entity));
            world.DestroyEntities();
        }
        delete mvrbind::FromHandle<PLXRenderPassInfo>(info);
        EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(entity)));
        EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(info)));
        // The library's own objects of the same classes.
        std::unique_ptr<PLXSceneEntity> pEntity(new SwigDirector_PLXSceneEntity(Env()));
        std::unique_ptr<PLXRenderPassInfo> pInfo(new SwigDirector_PLXRenderPassInfo(Env()));
        std::printf("[ note ] the library's new entity is %s the freed one's address, its record %s\n",
                    mvrbind::ToHandle(pEntity.get()) == entity ? "at" : "not at",
                    mvrbind::ToHandle(pInfo.get()) == info ? "at it" : "not at it");
        for (const auto& c : {std::make_pair("delete_PLXSceneEntity", entity),
                              std::make_pair("delete_MVRSceneEntity", entity),
                              std::make_pair("delete_PLXRenderPassInfo", info)}) {
            mvrtest::LogCapture log;
            V(c.first, {c.second});
            EXPECT_TRUE(log.Contains(std::string(c.first) + ": the object at that address was not made by its new_ native"))
                << log.Raw();
        }
        EXPECT_EQ(Raised(), "");
        // Both still work (the sanitizers watch the calls).
        pEntity->PLXSceneEntity::SetPosition(MVRVector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(pEntity->MVRSceneEntity::GetPosition().y, 2.0f);
        EXPECT_NE(dynamic_cast<SwigDirector_PLXRenderPassInfo*>(pInfo.get()), nullptr);
        EXPECT_EQ(Step(), "");
        if (iSession == 0) Restart();
    }
}

// --- a declaration set on a mesh from Java ---------------------------------------

// A mesh that owns its declaration (made from legacy format bits, or one
// that took a copy of the toolkit's declaration it borrowed at a shut-down)
// is given the toolkit's declaration through the field: it frees its own,
// borrows the one set (lays its vertices out by it), and never frees that
// one, which the toolkit's shut-down frees; whether the mesh goes before the
// shut-down or lives on past it (it then takes a copy again).
TEST_P(JavaOwnership, DeclarationSetOnAMeshThatOwnsItsOwnIsBorrowed) {
    for (const bool bCopied : {false, true}) {
        for (const bool bDeleteFirst : {true, false}) {
            SCOPED_TRACE(std::string(bCopied ? "a mesh with a copy of its declaration" : "a legacy-format mesh") +
                         (bDeleteFirst ? ", deleted before the shut-down" : ", kept past the shut-down"));
            jlong mesh = 0;
            if (bCopied) {
                mesh = J("new_MVRMesh__SWIG_2", {J("getDefaultVertexDeclaration")});
                Restart();
            } else {
                mesh = J("new_MVRMesh__SWIG_1", {jlong(MVR_VERTEX_FORMAT_NORMAL), jlong(0), nullptr});
            }
            ASSERT_EQ(Raised(), "");
            MVRMesh* pMesh = mvrbind::FromHandle<MVRMesh>(mesh);
            ASSERT_TRUE(pMesh->m_bOwnsDeclaration);
            const jlong declaration = J("getDefaultVertexDeclaration");
            ASSERT_NE(declaration, 0);
            ASSERT_NE(J("MVRMesh_m_pVertexDeclaration_get", {mesh, nullptr}), declaration);
            V("MVRMesh_m_pVertexDeclaration_set", {mesh, nullptr, declaration});
            EXPECT_EQ(Raised(), "");
            EXPECT_EQ(J("MVRMesh_m_pVertexDeclaration_get", {mesh, nullptr}), declaration);
            EXPECT_FALSE(pMesh->m_bOwnsDeclaration) << "the declaration set is borrowed";
            // Raw vertices count by the declaration set.
            const unsigned uiStride = mvrbind::FromHandle<MVRVertexDeclaration>(declaration)->m_uiVertexStride;
            ASSERT_GT(uiStride, 0u);
            std::vector<unsigned char> bytes(3 * uiStride + 1, 0);
            pMesh->FillRaw(bytes.data(), static_cast<unsigned>(bytes.size()));
            EXPECT_EQ(pMesh->GetVertexBuffer()->m_uiVertexCount, 3u);
            V("beginScene");
            V("MVRMesh_render", {mesh, nullptr});
            V("endScene");
            EXPECT_EQ(Raised(), "");
            if (bDeleteFirst) V("delete_MVRMesh", {mesh});
            Restart();   // the toolkit frees its declaration
            if (!bDeleteFirst) {
                EXPECT_TRUE(pMesh->m_bOwnsDeclaration) << "a copy of the freed declaration";
                EXPECT_EQ(pMesh->m_pVertexDeclaration->m_uiVertexStride, uiStride);
                V("beginScene");
                V("MVRMesh_render", {mesh, nullptr});
                V("endScene");
                EXPECT_EQ(Raised(), "");
                V("delete_MVRMesh", {mesh});
            }
            EXPECT_FALSE(mvrbind::IsOwned(pMesh));
            EXPECT_EQ(Step(), "");
        }
    }
}

// --- toolkit template meshes lent across a shut-down ------------------------------

struct TemplateHolderCase {
    const char* pName;
    jlong (*pMake)(jlong templateMesh);   // filled with points and frozen
    MVRIndexedMesh* (*pHeld)(jlong holder);
    const char* pDraw;
    const char* pDelete;
};
const TemplateHolderCase kTemplateHolders[] = {
    {"point marker",
     [](jlong t) {
         const jlong marker = J("new_PLXPointMarker", {jint(PLX_POINT_MARKER_TYPE_MESH), jlong(0), nullptr, t, nullptr, 8.0f});
         const jlong vertices = J("new_sIMVertex_array", {jint(3)});
         for (int i = 0; i < 3; ++i) {
             sIMVertex& v = mvrbind::FromHandle<sIMVertex>(vertices)[i];
             v.m_Position[0] = float(kW / 4 * (i + 1));
             v.m_Position[1] = float(kH / 2);
             v.m_Position[2] = 100.0f;
             v.m_TexCoord[1] = 10.0f;   // the size
             v.m_uiColor = 0xFFFFFFFFu;
         }
         V("PLXPointMarker_setVertices", {marker, nullptr, vertices, nullptr, jint(3), false});
         V("delete_sIMVertex_array", {vertices});
         return marker;
     },
     [](jlong h) { return mvrbind::FromHandle<PLXPointMarker>(h)->GetInstances()->m_pTemplate; }, "PLXPointMarker_draw",
     "delete_PLXPointMarker"},
    {"instanced points mesh",
     [](jlong t) {
         const jlong mesh = J("new_PLXPointsInstancesMesh", {8.0f, t, nullptr});
         V("PLXPointsInstancesMesh_setVertex4__SWIG_0", {mesh, nullptr, float(kW / 2), float(kH / 2), 100.0f, 16.0f});
         V("PLXPointsInstancesMesh_freeze", {mesh, nullptr});
         return mesh;
     },
     [](jlong h) { return mvrbind::FromHandle<PLXPointsInstancesMesh>(h)->m_pTemplate; }, "PLXPointsInstancesMesh_draw__SWIG_0",
     "delete_PLXPointsInstancesMesh"},
};

// The pixels a frame of the holder's draw alone covers.
size_t DrawnPixels(const char* pDraw, jlong holder, const std::function<std::string()>& step) {
    EXPECT_EQ(step(), "");   // the world's camera
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    V("beginScene");
    V(pDraw, {holder, nullptr});
    V("endScene");
    EXPECT_EQ(TakeException(), "");
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) n += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0 ? 1 : 0;
    return n;
}

// A marker or instanced points mesh Java lends one of the toolkit's template
// meshes (borrowed: the toolkit frees it at its shut-down) and keeps across
// a shut-down and an init: it lets go of the template when the toolkit goes
// (nothing reads the freed model), takes the same template again at the next
// init, and draws with it.
TEST_P(JavaOwnership, ToolkitTemplateMeshLentToAMarkerIsTakenAgainAfterARestart) {
    for (const TemplateHolderCase& c : kTemplateHolders) {
        for (const int iTemplate : {0, 1}) {
            SCOPED_TRACE(std::string(c.pName) + ", template " + std::to_string(iTemplate));
            const jlong templateMesh = J("getTemplateMesh", {jint(iTemplate)});
            ASSERT_NE(templateMesh, 0);
            const jlong holder = c.pMake(templateMesh);
            ASSERT_EQ(Raised(), "");
            ASSERT_NE(holder, 0);
            EXPECT_EQ(mvrbind::ToHandle(c.pHeld(holder)), templateMesh);
            const size_t uiBefore = DrawnPixels(c.pDraw, holder, [this] { return Step(); });
            {
                mvrtest::LogCapture quiet;
                ASSERT_EQ(m_Java.Shutdown(), "");
            }
            EXPECT_EQ(c.pHeld(holder), nullptr) << "let go of the template with the toolkit";
            PLXCallbacks* pCallbacks = Start(GetParam().pOverride());
            ASSERT_NE(pCallbacks, nullptr);
            pCallbacks->SetActiveWorld(m_pWorld);
            const jlong again = J("getTemplateMesh", {jint(iTemplate)});
            std::printf("[ note ] the template after init is %s the freed one's address\n",
                        again == templateMesh ? "at" : "not at");
            EXPECT_EQ(mvrbind::ToHandle(c.pHeld(holder)), again) << "the same template, taken again";
            const size_t uiAfter = DrawnPixels(c.pDraw, holder, [this] { return Step(); });
            EXPECT_GT(uiBefore, 0u);
            EXPECT_EQ(uiAfter, uiBefore) << "the same picture as before the shut-down";
            EXPECT_EQ(Step(), "");
            V(c.pDelete, {holder});
            EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(holder)));
        }
    }
}

// A scatter series Java gives a toolkit template (a template mesh as its
// marker mesh, a template sprite texture as its marker texture) draws the
// same picture after a restart: it gave up the template at the shut-down
// and holds the new session's one after init.
struct LentTemplate {
    const char* pWhat;
    ePLX_POINT_MARKER_TYPE eType;
    const char* pSet;      // the series' setter
    const char* pGet;      // and getter
    const char* pLend;     // the toolkit's getter of the template
    float fSize;
};
const LentTemplate kLentTemplates[] = {
    {"template mesh", PLX_POINT_MARKER_TYPE_MESH, "PLXPoint3DSceneEntity_setPointMarkerMesh",
     "PLXPoint3DSceneEntity_getPointMarkerMesh", "getTemplateMesh", 12.0f},
    {"template texture", PLX_POINT_MARKER_TYPE_TEXTURED_SPRITE, "PLXPoint3DSceneEntity_setPointMarkerTexture",
     "PLXPoint3DSceneEntity_getPointMarkerTexture", "getTemplateTexture", 24.0f},
};

TEST_P(JavaOwnership, ToolkitTemplateOfAScatterSeriesIsTakenAgainAfterARestart) {
    MVRCamera& camera = *m_pWorld->GetMainCamera();   // in front of the chart box
    camera.m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
    camera.m_Loc = MVRVector3(0.0f, 100.0f, -600.0f);
    camera.m_At = MVRVector3(0.0f, 100.0f, 0.0f);
    camera.m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
    camera.m_fFovAngle = 3.14159265f / 3.0f;
    camera.m_fFarClip = 4000.0f;
    auto covered = [this] {
        EXPECT_EQ(Step(), "");
        const std::vector<uint8_t> pixels = Frame();
        size_t n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) n += std::memcmp(&pixels[i], &pixels[0], 4) != 0 ? 1 : 0;
        return n;
    };
    for (const LentTemplate& c : kLentTemplates) {
        SCOPED_TRACE(c.pWhat);
        const jlong world = mvrbind::ToHandle(m_pWorld);
        const jlong series = J("new_PLXPoint3DSceneEntity");
        V("PLXPoint3DSceneEntity_setPointMarkerType", {series, nullptr, jint(c.eType)});
        V(c.pSet, {series, nullptr, J(c.pLend, {jint(1)}), nullptr});
        V("PLXPoint3DSceneEntity_setPointSize", {series, nullptr, c.fSize});
        V("PLXPoint3DSceneEntity_setPointColor", {series, nullptr, jint(0xFFFFFFFF)});
        V("PLXSceneWorld_addEntity", {world, nullptr, series, nullptr});
        jfloatArray x = FloatArray({150.0f, 50.0f, 250.0f});
        jfloatArray y = FloatArray({100.0f, 40.0f, 170.0f});
        jfloatArray z = FloatArray({150.0f, 100.0f, 200.0f});
        V("PLXPoint3DSceneEntity_updateMeshes", {series, nullptr, x, y, z, nullptr, nullptr, jint(3)});
        ASSERT_EQ(Raised(), "");
        const size_t uiBefore = covered();
        EXPECT_GT(uiBefore, 0u);
        {
            mvrtest::LogCapture quiet;
            ASSERT_EQ(m_Java.Shutdown(), "");
        }
        EXPECT_EQ(J(c.pGet, {series, nullptr}), 0) << "given up with the toolkit";
        PLXCallbacks* pCallbacks = Start(GetParam().pOverride());
        ASSERT_NE(pCallbacks, nullptr);
        pCallbacks->SetActiveWorld(m_pWorld);
        EXPECT_EQ(J(c.pGet, {series, nullptr}), J(c.pLend, {jint(1)})) << "the new session's template";
        EXPECT_EQ(covered(), uiBefore) << "the same picture as before the shut-down";
        V("PLXSceneWorld_removeEntity", {world, nullptr, series, nullptr});
        V("delete_PLXPoint3DSceneEntity", {series});
        for (jfloatArray arr : {x, y, z}) Env()->DeleteLocalRef(arr);
        EXPECT_EQ(Raised(), "");
    }
}

// Every holder Java can give a texture of the texture manager follows it
// across a restart: empty while no engine runs, the same texture of the new
// session after init (never the one the shut-down freed).
TEST_P(JavaOwnership, ManagedTexturesHeldByChartObjectsAreTakenAgainAfterARestart) {
    struct Holder {
        const char* pNew;
        const char* pSet;
        const char* pGet;
        const char* pDelete;
    };
    const Holder kHolders[] = {
        {"new_PLXModelSceneEntity__SWIG_0", "PLXModelSceneEntity_m_pTexture_set", "PLXModelSceneEntity_m_pTexture_get",
         "delete_PLXModelSceneEntity"},
        {"new_PLXModelSceneEntity__SWIG_0", "PLXModelSceneEntity_setTexture", "PLXModelSceneEntity_m_pTexture_get",
         "delete_PLXModelSceneEntity"},
        {"new_PLXPoint3DSceneEntity", "PLXPoint3DSceneEntity_setPointMarkerTexture",
         "PLXPoint3DSceneEntity_getPointMarkerTexture", "delete_PLXPoint3DSceneEntity"},
    };
    std::vector<jlong> objects;
    for (const Holder& h : kHolders) {
        objects.push_back(J(h.pNew));
        V(h.pSet, {objects.back(), nullptr, J("getTemplateTexture", {jint(2)}), nullptr});
    }
    ASSERT_EQ(Raised(), "");
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Shutdown(), "");
    }
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(J(kHolders[i].pGet, {objects[i], nullptr}), 0) << kHolders[i].pSet << ": given up";
    PLXCallbacks* pCallbacks = Start(GetParam().pOverride());
    ASSERT_NE(pCallbacks, nullptr);
    pCallbacks->SetActiveWorld(m_pWorld);
    const jlong now = J("getTemplateTexture", {jint(2)});
    ASSERT_NE(now, 0);
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(J(kHolders[i].pGet, {objects[i], nullptr}), now) << kHolders[i].pSet << ": taken again";
        V(kHolders[i].pDelete, {objects[i]});
    }
    EXPECT_EQ(Raised(), "");
}

// --- borrowed addresses ------------------------------------------------------------

struct BorrowedCase {
    const char* pName;
    const char* pDelete;
    jlong (*pAddress)(jlong world, jlong plane);
};
const BorrowedCase kBorrowed[] = {
    {"the device's alpha blend state", "delete_MVRBlendState",
     [](jlong, jlong) { return J("PLXBlendStates_getAlphaBlendState"); }},
    {"the device's wireframe state", "delete_MVRRasterizerState",
     [](jlong, jlong) { return J("PLXRasterizerStates_getWireframeState"); }},
    {"the device's depth-test-off state", "delete_MVRDepthStencilState",
     [](jlong, jlong) { return J("PLXDepthStencilStates_getDepthTestDisabledState"); }},
    {"the toolkit's point-clamp sampler", "delete_MVRSamplerState", [](jlong, jlong) { return J("getPointClampSampler"); }},
    {"the toolkit's cube template mesh", "delete_MVRIndexedMesh", [](jlong, jlong) { return J("getTemplateMesh", {jint(0)}); }},
    {"the world's main camera", "delete_MVRCamera",
     [](jlong w, jlong) { return J("PLXSceneWorld_getMainCamera", {w, nullptr}); }},
    {"a static colour", "delete_MVRColor3", [](jlong, jlong) { return J("MVRColor3_Red_get"); }},
    {"a plane's normal (a field's address)", "delete_MVRVector3",
     [](jlong, jlong plane) { return J("MVRPlane_n_get", {plane, nullptr}); }},
    {"a texture manager's white texture", "delete_MVRTexture",
     [](jlong, jlong) { return J("MVRTextureManager_getWhite", {J("MVRTextureManager_getInstance"), nullptr}); }},
};

TEST_P(JavaOwnership, AddressJavaDoesNotOwnIsNeverFreed) {
    const jlong world = mvrbind::ToHandle(m_pWorld);
    const jlong plane = J("new_MVRPlane__SWIG_0", {1.0f, 0.0f, 0.0f, 2.0f});
    for (int iSession = 0; iSession < 2; ++iSession) {
        for (const BorrowedCase& c : kBorrowed) {
            SCOPED_TRACE(std::string(c.pName) + (iSession ? ", after a restart" : ""));
            const jlong address = c.pAddress(world, plane);
            ASSERT_EQ(Raised(), "");
            ASSERT_NE(address, 0);
            mvrtest::LogCapture log;
            V(c.pDelete, {address});
            EXPECT_EQ(Raised(), "");
            EXPECT_TRUE(log.Contains(std::string(c.pDelete) +
                                     ": the object at that address was not made by its new_ native"))
                << log.Raw();
            EXPECT_EQ(c.pAddress(world, plane), address) << "the owner still hands out the same object";
        }
        // The objects work on: a frame with them, the colour unchanged.
        V("beginScene");
        V("pushBlendState", {J("PLXBlendStates_getAlphaBlendState"), nullptr});
        V("popBlendState");
        V("endScene");
        EXPECT_EQ(Step(), "");
        EXPECT_EQ(MVRColor3::Red.r, 1.0f);
        EXPECT_EQ(m_pWorld->GetMainCamera()->m_fFarClip, 1000.0f);
        if (iSession == 0) Restart();
    }
    V("delete_MVRPlane", {plane});
    EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(plane)));
}

// A delete_ of an object Java owns, through another class's native, frees
// nothing; through its own class's native (or a base's) it frees it.
TEST_P(JavaOwnership, OwnedObjectIsFreedOnlyAsItsOwnClassOrABase) {
    const jlong color = J("new_MVRColor3__SWIG_1", {0.5f, 0.25f, 1.0f});
    {
        mvrtest::LogCapture log;
        V("delete_MVRMatrix4", {color});
        EXPECT_TRUE(log.Contains("is a MVRColor3); not deleted")) << log.Raw();
    }
    EXPECT_EQ(F("MVRColor3_g_get", {color, nullptr}), 0.25f);
    Restart();   // Java's objects stay Java's across a restart
    V("delete_MVRColor3", {color});
    EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(color)));
    const jlong entity = J("new_PLXSceneEntity");
    V("delete_MVRSceneEntity", {entity});   // a base class's delete_
    EXPECT_FALSE(mvrbind::IsOwned(mvrbind::FromHandle<void>(entity)));
    {
        mvrtest::LogCapture log;
        V("delete_MVRColor3", {color});   // a second delete is no double free
        EXPECT_TRUE(log.Contains("not deleted"));
    }
    EXPECT_EQ(Raised(), "");
}

// --- a borrowed texture of an ended session ----------------------------------------

// The old session's borrowed textures: the texture manager's white and black
// and the toolkit's templates. After the restart the one taken is one whose
// address no live texture has; the allocator may hand a freed texture's
// block to the new session's texture (that address is then a live texture,
// and taken as one).
TEST_P(JavaOwnership, BorrowedTextureOfAnEndedSessionIsRefusedByWhatTakesTextures) {
    const jlong manager = J("MVRTextureManager_getInstance");
    std::vector<jlong> borrowed = {J("MVRTextureManager_getWhite", {manager, nullptr}),
                                   J("MVRTextureManager_getBlack", {manager, nullptr})};
    for (jint i = 0; i < 4; ++i) borrowed.push_back(J("getTemplateTexture", {i}));
    ASSERT_EQ(Raised(), "");
    const jlong mesh = J("new_PLXLinesMesh", {2.0f, false, false});
    for (const jlong texture : borrowed) {
        ASSERT_NE(texture, 0);
        V("PLXLinesMesh_setTexture", {mesh, nullptr, texture, nullptr});
        ASSERT_EQ(Raised(), "");
    }
    V("PLXLinesMesh_setTexture", {mesh, nullptr, jlong(0), nullptr});
    Restart();
    jlong white = 0;   // the first old address that no live texture has now
    for (const jlong texture : borrowed) {
        if (MVRTexture::IsLive(mvrbind::FromHandle<MVRTexture>(texture))) {
            std::printf("[ note ] the new session has a texture at the old address %#llx\n",
                        static_cast<unsigned long long>(texture));
        } else if (!white) {
            white = texture;
        }
    }
    ASSERT_NE(white, 0) << "every old texture's address holds a new texture";
    V("PLXLinesMesh_setTexture", {mesh, nullptr, white, nullptr});
    const std::string strRaised = Raised();
    EXPECT_EQ(strRaised.rfind("java.lang.RuntimeException: the texture at ", 0), 0u) << strRaised;
    EXPECT_NE(strRaised.find("is not a live texture"), std::string::npos) << strRaised;
    EXPECT_EQ(mvrbind::FromHandle<PLXLinesMesh>(mesh)->m_pTexture, nullptr) << "nothing taken";
    const jlong points = J("new_PLXPointsNonInstancedMesh", {4.0f, white, nullptr});
    EXPECT_NE(Raised().find("is not a live texture"), std::string::npos);
    EXPECT_EQ(points, 0);
    V("renderBackgroundTexture", {white, nullptr});
    EXPECT_NE(Raised().find("is not a live texture"), std::string::npos);
    // The running session's own white texture is taken.
    const jlong now = J("MVRTextureManager_getWhite", {J("MVRTextureManager_getInstance"), nullptr});
    V("PLXLinesMesh_setTexture", {mesh, nullptr, now, nullptr});
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(mvrbind::ToHandle(mvrbind::FromHandle<PLXLinesMesh>(mesh)->m_pTexture), now);
    EXPECT_EQ(Step(), "");
    V("delete_PLXLinesMesh", {mesh});
}

// --- deletions from another thread -------------------------------------------------

class Finalizer {
public:
    Finalizer() : m_pEnv(Env()), m_pClass(m_pEnv->FindClass(kFinalizer)) {}
    ~Finalizer() { m_pEnv->DeleteLocalRef(m_pClass); }
    std::vector<jlong> Make(int iCount) {
        jlongArray a = static_cast<jlongArray>(
            m_pEnv->CallStaticObjectMethod(m_pClass, m_pEnv->GetStaticMethodID(m_pClass, "make", "(I)[J"), iCount));
        EXPECT_EQ(TakeException(), "");
        std::vector<jlong> v = Longs(a);
        m_pEnv->DeleteLocalRef(a);
        return v;
    }
    jobject Start(const std::vector<jlong>& handles) {
        jlongArray a = LongArray(handles);
        jobject pThread = m_pEnv->CallStaticObjectMethod(
            m_pClass, m_pEnv->GetStaticMethodID(m_pClass, "deleteOnAnotherThread", "([J)Ljava/lang/Thread;"), a);
        EXPECT_EQ(TakeException(), "");
        m_pEnv->DeleteLocalRef(a);
        return pThread;
    }
    bool Alive(jobject pThread) {
        jclass pClass = m_pEnv->FindClass("java/lang/Thread");
        const bool b = m_pEnv->CallBooleanMethod(pThread, m_pEnv->GetMethodID(pClass, "isAlive", "()Z"));
        m_pEnv->DeleteLocalRef(pClass);
        EXPECT_EQ(TakeException(), "");
        return b;
    }
    void Join(jobject pThread) {
        jclass pClass = m_pEnv->FindClass("java/lang/Thread");
        m_pEnv->CallVoidMethod(pThread, m_pEnv->GetMethodID(pClass, "join", "()V"));
        m_pEnv->DeleteLocalRef(pClass);
        EXPECT_EQ(TakeException(), "");
    }
    std::string Failures() {
        jstring s = static_cast<jstring>(m_pEnv->CallStaticObjectMethod(
            m_pClass, m_pEnv->GetStaticMethodID(m_pClass, "failures", "()Ljava/lang/String;")));
        EXPECT_EQ(TakeException(), "");
        std::string r = Utf8(s);
        m_pEnv->DeleteLocalRef(s);
        return r;
    }

private:
    JNIEnv* m_pEnv;
    jclass m_pClass;
};

// The handles Java still owns, but for those given out again (an address
// freed and handed to a later object).
size_t CountOwned(const std::vector<jlong>& handles, const std::vector<jlong>& except = {}) {
    size_t n = 0;
    for (jlong h : handles)
        if (std::find(except.begin(), except.end(), h) == except.end())
            n += mvrbind::IsOwned(mvrbind::FromHandle<void>(h)) ? 1 : 0;
    return n;
}

TEST_P(JavaOwnership, DeletesFromAnotherThreadAreDoneByTheNextStepOrAtOnceWithoutAnEngine) {
    Finalizer finalizer;
    constexpr int kCount = 100;   // of each of six classes
    for (int iSession = 0; iSession < 2; ++iSession) {
        SCOPED_TRACE(iSession ? "after a restart" : "first session");
        const std::vector<jlong> handles = finalizer.Make(kCount);
        ASSERT_EQ(handles.size(), 6u * kCount);
        EXPECT_EQ(CountOwned(handles), handles.size());
        jobject pThread = finalizer.Start(handles);
        // The engine's thread steps while the other thread deletes.
        int iSteps = 0;
        while (finalizer.Alive(pThread) && iSteps < 10000) {
            EXPECT_EQ(Step(), "");
            ++iSteps;
        }
        finalizer.Join(pThread);
        Env()->DeleteLocalRef(pThread);
        EXPECT_EQ(finalizer.Failures(), "") << "no deletion raised";
        // The value objects went at once; the others wait for the next step.
        EXPECT_EQ(Step(), "");
        EXPECT_EQ(mvrbind::QueuedDeletions(), 0u);
        EXPECT_EQ(CountOwned(handles), 0u) << "every object freed by the next step";
        if (iSession == 0) Restart();
    }
    // Queued when the engine shuts down: carried out by the shut-down.
    const std::vector<jlong> queued = finalizer.Make(10);
    jobject pThread = finalizer.Start(queued);
    finalizer.Join(pThread);
    Env()->DeleteLocalRef(pThread);
    EXPECT_EQ(mvrbind::QueuedDeletions(), 5u * 10);
    const std::vector<jlong> kept = finalizer.Make(10);
    {
        mvrtest::LogCapture log;
        ASSERT_EQ(m_Java.Shutdown(), "");
        EXPECT_FALSE(log.Contains("not deleted")) << log.Raw();
    }
    delete m_pWorld;
    m_pWorld = nullptr;
    EXPECT_EQ(mvrbind::QueuedDeletions(), 0u);
    EXPECT_EQ(CountOwned(queued, kept), 0u);
    // With no engine running, another thread's deletions are done at once.
    pThread = finalizer.Start(kept);
    finalizer.Join(pThread);
    Env()->DeleteLocalRef(pThread);
    EXPECT_EQ(finalizer.Failures(), "");
    EXPECT_EQ(CountOwned(kept), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, JavaOwnership, ::testing::ValuesIn(kPaths), charttest::PathName);

}  // namespace
