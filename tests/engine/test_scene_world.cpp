// Scene entities and the scene world: the transform operations, the entity
// list and its loops (null entries, entities appended during a loop), the
// bounding box, the sun, the visible list, copies, the sky cube map, and the
// reflection of the entity, the world interface and the world.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/MVRSceneEntity.h"
#include "engine/MVRSceneWorld.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/DrawingTestSupport.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRTexture.h"
#include "reflection/MVRDataTypeInterface.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRObjectType.h"
#include "support/LogCapture.h"

namespace {

// Runs small scenes and compares an ordered text log, public state and reflection records with
// expected values. RecordingEntity turns the world's calls into log lines, so one vector
// comparison checks which entities were called, in what order and with which arguments. Update has
// to come before DrawEntities, because Update fills the visible list that DrawEntities walks,
// while DrawEntitiesRaw walks the entity list itself. The tests on the SceneWorldSky fixture also
// use the global shader constants and the matrix stack, which outlive the world under test. The
// reflection test turns type ids back into names through TypeNameOf and compares methods through
// ExpectMethods.
const float kPi = 3.14159265358979f;

// Every call as a line of the shared log ("a Update", "b Draw 3", ...).
class RecordingEntity : public MVRSceneEntity {
public:
    RecordingEntity(const char* pName, std::vector<std::string>* pLog) : m_strTag(pName), m_pLog(pLog) {}
    // The only method that accepts a null m_pLog. Tests set the pointer to null at their end so
    // that destruction records nothing; after that no other logging method may be called on the
    // entity.
    ~RecordingEntity() override {
        if (m_pLog) m_pLog->push_back(m_strTag + " deleted");
    }
    // The log line is written before the callback runs, so whatever the callback causes appears
    // after it. DrawRaw keeps the same order.
    void Update(float) override {
        m_pLog->push_back(m_strTag + " Update");
        if (m_OnUpdate) m_OnUpdate();
    }
    // The pass is logged as its enum number, for example 3 for MVR_RENDER_PASS_FORWARD_LIGHTING,
    // so renumbering the enum changes the expected strings in the tests.
    void Draw(eMVRRenderPassType pass) override { m_pLog->push_back(m_strTag + " Draw " + std::to_string(pass)); }
    void DrawRaw(eMVRRenderPassType pass) override {
        m_pLog->push_back(m_strTag + " DrawRaw " + std::to_string(pass));
        if (m_OnDrawRaw) m_OnDrawRaw();
    }
    void DebugRender() override {}
    // A null camera adds " null" to the line. An expected "a Visibility 1" therefore also proves
    // that the world passed a camera.
    void UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) override {
        m_pLog->push_back(m_strTag + " Visibility " + std::to_string(uiMask) + (pCamera ? "" : " null"));
    }

    std::string m_strTag;
    // Not owned. The log is declared before the stack entities in each test, so it is still alive
    // when their destructors run.
    std::vector<std::string>* m_pLog;
    // Empty unless a test sets it. It lets a test change the world from inside the world's own
    // loop.
    std::function<void()> m_OnUpdate;
    std::function<void()> m_OnDrawRaw;
};

// Compares all 16 elements with an absolute tolerance of 1e-6, since the rotations go through sine
// and cosine; the failing element's index is printed.
void ExpectRows(const MVRMatrix4& m, const MVRMatrix4& want) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.d[i], want.d[i], 1e-6f) << "element " << i;
}

TEST(SceneEntity, TransformOperations) {
    std::vector<std::string> log;
    RecordingEntity e("e", &log);
    ExpectRows(e.m_Transform, MVRMatrix4::Identity);
    EXPECT_EQ(e.GetZOrder(), 0);
    // A new box is inverted, min at FLT_MAX and max at -FLT_MAX, so the first point merged into it
    // replaces both corners.
    EXPECT_EQ(e.m_BoundBox.min.x, FLT_MAX);
    EXPECT_EQ(e.m_BoundBox.max.z, -FLT_MAX);
    e.SetZOrder(-3);
    EXPECT_EQ(e.GetZOrder(), -3);

    // Rotation after scale and position: a pure rotation, translation kept.
    e.SetScale(MVRVector3(2, 2, 2));
    e.SetPosition(MVRVector3(1, 2, 3));
    // SetRotation has to overwrite rows 0-2. Had it multiplied into them, the earlier scale would
    // survive and the elements would be twice those of the pure rotation.
    e.SetRotation(MVRVector3(0, 1, 0), kPi / 2);
    MVRMatrix4 want = MVRMatrix4::AxisRotation(MVRVector3(0, 1, 0), kPi / 2);
    want.GetLoc() = MVRVector3(1, 2, 3);
    ExpectRows(e.m_Transform, want);
    // Comparing addresses shows that GetPosition returns a reference into the matrix, not a copy.
    EXPECT_EQ(&e.GetPosition(), &e.m_Transform.GetLoc());

    // Scale is cumulative on rows 0-2, translation untouched.
    e.SetScale(MVRVector3(2, 1, 1));
    e.SetScale(MVRVector3(2, 1, 1));
    // Two scales of 2 on x multiply to 4 on row 0, while row 1 was scaled by 1 twice and still
    // equals the pure rotation.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(e.m_Transform.m[0][c], 4 * want.m[0][c], 1e-6f);
        EXPECT_NEAR(e.m_Transform.m[1][c], want.m[1][c], 1e-6f);
    }
    EXPECT_EQ(e.GetPosition().z, 3.0f);
    e.m_pLog = nullptr;
}

TEST(SceneWorld, ConstructionDefaults) {
    MVRSceneWorld world;
    EXPECT_EQ(world.GetMainCamera(), &world.m_MainCamera);
    EXPECT_FLOAT_EQ(world.GetMainCamera()->GetNearClip(), 0.05f);
    EXPECT_EQ(world.GetMainCamera()->GetFarClip(), 4000.0f);
    EXPECT_EQ(world.m_SkyTextureName, "textures/sky/cubemap-quil.dds");
    EXPECT_FLOAT_EQ(world.m_SunColor.r, 1.2f);
    EXPECT_FLOAT_EQ(world.m_SunColor.g, 0.4f);
    EXPECT_FLOAT_EQ(world.m_SunColor.b, 0.1f);
    EXPECT_EQ(world.m_SunShininessStrength.x, 256.0f);
    EXPECT_EQ(world.m_SunShininessStrength.y, 12.0f);
    EXPECT_EQ(world.m_SunAngles.x, -45.0f);
    EXPECT_EQ(world.m_SunAngles.y, 45.0f);
    EXPECT_EQ(world.GetSkyTexture(), nullptr);
    MVRVector3 sun;
    // The default angles (-45, 45) are negated and turned into radians: x gives a yaw of pi/4 and
    // y a pitch of -pi/4. No Update has run yet, so the constructor must already have set the
    // direction.
    sun.FromYawPitchAngles(kPi / 4, -kPi / 4);
    EXPECT_TRUE(world.GetMainLightDirection() == sun);
    EXPECT_EQ(world.GetEntitiesCount(), 0u);
}

TEST(SceneWorld, TheSunFollowsItsAnglesInDegrees) {
    MVRSceneWorld world;
    world.Update(0.033f);
    MVRVector3 sun;
    sun.FromYawPitchAngles(kPi / 4, -kPi / 4);
    EXPECT_TRUE(world.GetMainLightDirection() == sun);
    // Assigning the public field runs no world code, so the following Update has to derive the new
    // direction. Zero yaw and pitch look down -z.
    world.m_SunAngles = MVRVector2(0, 0);
    world.Update(0.033f);
    EXPECT_TRUE(world.GetMainLightDirection() == MVRVector3(0, 0, -1));
    world.m_SunAngles = MVRVector2(90, 0);   // yaw -pi/2
    world.Update(0.033f);
    EXPECT_TRUE(world.GetMainLightDirection() == MVRVector3(-1, 0, 0));
}

TEST(SceneWorld, ListOperationsAndTheVisibleList) {
    std::vector<std::string> log;
    RecordingEntity a("a", &log), b("b", &log), c("c", &log);
    MVRSceneWorld world;
    world.AddEntity(&a);
    world.AddEntity(&b);
    // The same entity may be listed twice; the list neither rejects nor merges duplicates, so the
    // count becomes 3.
    world.AddEntity(&a);
    EXPECT_EQ(world.GetEntitiesCount(), 3u);
    world.RemoveEntity(&a);   // the first occurrence only
    // From {a, b, a} the first a is removed and the remaining order is kept, giving {b, a}.
    EXPECT_EQ(world.GetEntities(), (std::vector<MVRSceneEntity*>{&b, &a}));
    world.RemoveEntity(&c);   // absent: nothing
    EXPECT_EQ(world.GetEntities(), (std::vector<MVRSceneEntity*>{&b, &a}));
    EXPECT_EQ(world.GetEntity(0), &b);
    EXPECT_EQ(world.GetEntity(1), &a);
    EXPECT_EQ(world.GetEntity(2), nullptr);   // beyond the list
    // 0xFFFFFFFF has the bits of -1, so a signed bounds check that tested only the upper end would
    // let it through.
    EXPECT_EQ(world.GetEntity(0xFFFFFFFFu), nullptr);

    // Added but not yet updated: drawn raw, not drawn.
    world.DrawEntities(MVR_RENDER_PASS_FORWARD_LIGHTING, nullptr);
    world.DrawEntitiesRaw(MVR_RENDER_PASS_SELECTION, nullptr);
    // DrawEntities left no line because the visible list is still empty before the first Update.
    // Both entries come from DrawEntitiesRaw.
    EXPECT_EQ(log, (std::vector<std::string>{"b DrawRaw 11", "a DrawRaw 11"}));
    log.clear();

    world.Update(0.033f);
    // Each entity gets Update and then UpdateVisibility before the next entity is touched; two
    // separate loops would log both Updates first.
    EXPECT_EQ(log, (std::vector<std::string>{"b Update", "b Visibility 1", "a Update", "a Visibility 1"}));
    EXPECT_EQ(world.GetVisibleEntities(), (std::vector<MVRSceneEntity*>{&b, &a}));
    log.clear();
    world.DrawEntities(MVR_RENDER_PASS_FORWARD_LIGHTING, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b Draw 3", "a Draw 3"}));

    // Cleared: the entities live on, the visible list waits for Update.
    world.ClearEntities();
    EXPECT_EQ(world.GetEntitiesCount(), 0u);
    // The visible list still holds both pointers here. Entities must stay alive after
    // ClearEntities until the next Update rebuilds that list, or a draw in between would use dead
    // pointers.
    EXPECT_EQ(world.GetVisibleEntities().size(), 2u);
    world.Update(0.033f);
    EXPECT_TRUE(world.GetVisibleEntities().empty());
    for (RecordingEntity* p : {&a, &b, &c}) p->m_pLog = nullptr;
}

TEST(SceneWorld, NullEntriesAreSkippedByEveryLoop) {
    std::vector<std::string> log;
    // On the heap, because DestroyEntities deletes what the list holds. The stack entities of the
    // other tests must never reach that call.
    auto* pA = new RecordingEntity("a", &log);
    pA->m_BoundBox = MVRBBox(MVRVector3(-1, -2, -3), MVRVector3(1, 2, 3));
    MVRSceneWorld world;
    // Nulls stand on both sides of the entity, so a loop that stopped at a null instead of
    // skipping it would miss a. They still count as entries, which makes the count 3.
    world.AddEntity(nullptr);
    world.AddEntity(pA);
    world.AddEntity(nullptr);
    EXPECT_EQ(world.GetEntitiesCount(), 3u);
    world.Update(0.033f);
    world.DrawEntities(MVR_RENDER_PASS_FORWARD_LIGHTING, nullptr);
    world.DrawEntitiesRaw(MVR_RENDER_PASS_DEPTH, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a Update", "a Visibility 1", "a Draw 3", "a DrawRaw 2"}));
    EXPECT_EQ(world.GetVisibleEntities(), (std::vector<MVRSceneEntity*>{pA}));
    MVRVector4 min, max;
    world.GetAABB(min, max);
    // The corners are returned as four-component vectors with w at 0. The null entries leave no
    // trace in the box.
    EXPECT_TRUE(min == MVRVector4(-1, -2, -3, 0));
    EXPECT_TRUE(max == MVRVector4(1, 2, 3, 0));

    // DestroyEntities deletes the entities and empties both lists.
    log.clear();
    world.DestroyEntities();
    // One line proves one delete, although the entity stood in both the entity list and the
    // visible list. pA dangles from here on.
    EXPECT_EQ(log, (std::vector<std::string>{"a deleted"}));
    EXPECT_EQ(world.GetEntitiesCount(), 0u);
    EXPECT_TRUE(world.GetVisibleEntities().empty());
    world.DrawEntities(MVR_RENDER_PASS_FORWARD_LIGHTING, nullptr);
    // The log still has only the "deleted" line, so the draw after destruction reached no entity.
    EXPECT_EQ(log.size(), 1u);
}

TEST(SceneWorld, EntitiesAppendedDuringALoopAreVisited) {
    std::vector<std::string> log;
    RecordingEntity a("a", &log), late("late", &log), later("later", &log);
    // The entities are stack objects and stay listed when the world goes out of scope, so this
    // test relies on the world's destructor leaving them alone.
    MVRSceneWorld world;
    world.AddEntity(&a);
    a.m_OnUpdate = [&] {
        // Appending can reallocate the vector under the running loop, so Update must not keep
        // iterators or an entry count taken at the start.
        world.AddEntity(&late);
        // Makes the callback run once. The assignment destroys the closure that is executing, so
        // it has to stay the last statement: the captured references are gone after it.
        a.m_OnUpdate = nullptr;
    };
    a.m_OnDrawRaw = [&] {
        world.AddEntity(&later);
        a.m_OnDrawRaw = nullptr;
    };
    world.Update(0.033f);
    // The entity added in the middle of the loop gets its full Update and visibility step in the
    // same frame, and so enters the visible list as well.
    EXPECT_EQ(log, (std::vector<std::string>{"a Update", "a Visibility 1", "late Update", "late Visibility 1"}));
    EXPECT_EQ(world.GetVisibleEntities().size(), 2u);
    log.clear();
    world.DrawEntitiesRaw(MVR_RENDER_PASS_DEPTH, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a DrawRaw 2", "late DrawRaw 2", "later DrawRaw 2"}));
    for (RecordingEntity* p : {&a, &late, &later}) p->m_pLog = nullptr;
}

TEST(SceneWorld, BoundingBoxes) {
    MVRSceneWorld world;
    MVRVector4 min, max;
    world.GetAABB(min, max);
    // With no entities the result stays inverted, so a caller can recognise an empty world by min
    // being greater than max.
    EXPECT_EQ(min.x, FLT_MAX);
    EXPECT_EQ(min.y, FLT_MAX);
    EXPECT_EQ(min.z, FLT_MAX);
    EXPECT_EQ(min.w, 0.0f);
    EXPECT_EQ(max.x, -FLT_MAX);
    EXPECT_EQ(max.z, -FLT_MAX);
    EXPECT_EQ(max.w, 0.0f);

    std::vector<std::string> log;
    RecordingEntity a("a", &log), b("b", &log), empty("empty", &log);
    a.m_BoundBox = MVRBBox(MVRVector3(-1, 0, 2), MVRVector3(1, 1, 3));
    b.m_BoundBox = MVRBBox(MVRVector3(0, -5, 0), MVRVector3(4, 0, 1));
    world.AddEntity(&a);
    world.AddEntity(&b);
    world.GetAABB(min, max);
    // Each component is merged on its own: x takes -1 from a, y takes -5 from b, and z takes 0
    // from b.
    EXPECT_TRUE(min == MVRVector4(-1, -5, 0, 0));
    EXPECT_TRUE(max == MVRVector4(4, 1, 3, 0));

    // An entity whose box is still empty widens the result to the float range.
    world.AddEntity(&empty);
    world.GetAABB(min, max);
    // A minimum over min corners alone would leave -1 here. The value -FLT_MAX shows that the
    // empty box's inverted max corner also enters the minimum, and its min corner the maximum. One
    // entity without a box thus makes the world's bounds useless for culling or framing.
    EXPECT_EQ(min.x, -FLT_MAX);
    EXPECT_EQ(min.y, -FLT_MAX);
    EXPECT_EQ(max.x, FLT_MAX);
    EXPECT_EQ(max.z, FLT_MAX);
}

// The reflection's vector operations copy worlds: each copy drives its own
// camera, and the texture stays the source's.
TEST(SceneWorld, CopiesDriveTheirOwnCamera) {
    MVRSceneWorld source;
    // Distance and target get non-default values so that the copies show whether the controller's
    // state was copied along.
    source.m_CameraController.m_fDistance = 40.0f;
    source.m_CameraController.m_Target = MVRVector3(1, 1, 1);
    std::vector<std::string> log;
    RecordingEntity a("a", &log);
    source.AddEntity(&a);

    // The world's operation table (a table of the same class as the
    // registered one, called directly).
    MVRDataType* pType = MVRDatabaseSystem::GetDataType("MVRSceneWorld");
    ASSERT_NE(pType, nullptr);
    ASSERT_NE(pType->GetInterface(), nullptr);
    const MVRDataTypeInterface<MVRSceneWorld> table;
    std::vector<MVRSceneWorld> copies;
    // When the vector grows, worlds already in it are relocated too, so the pointers into the
    // world have to be set again on every relocation, not just on the first copy.
    for (int i = 0; i < 3; ++i) table.VectorPushBack(&copies, &source);   // reallocates too
    ASSERT_EQ(copies.size(), 3u);
    MVRSceneWorld& copy = copies[2];
    // The world holds pointers to its own members. A memberwise copy would leave them aimed at the
    // source, so copying has to redirect both the controller pointer and the controller's camera.
    EXPECT_EQ(copy.m_pCameraController, &copy.m_CameraController);
    EXPECT_EQ(copy.m_CameraController.m_pCamera, &copy.m_MainCamera);
    EXPECT_EQ(copy.m_CameraController.m_fDistance, 40.0f);
    // The list holds pointers, so the copy refers to the same entity a as the source and does not
    // duplicate it.
    EXPECT_EQ(copy.GetEntitiesCount(), 1u);
    EXPECT_EQ(copy.GetSkyTexture(), nullptr);

    // A marker position: if the copy's controller still drove the source camera, the Update below
    // would overwrite it.
    source.m_MainCamera.SetLoc(MVRVector3(9, 9, 9));
    copy.Update(0.033f);
    // The orbit camera sits 40 units from the target (1, 1, 1) along +z, hence z = 1 + 40 = 41.
    EXPECT_TRUE(copy.m_MainCamera.m_Loc == MVRVector3(1, 1, 41));
    EXPECT_TRUE(source.m_MainCamera.m_Loc == MVRVector3(9, 9, 9));

    // A world without a controller gives copies without one.
    source.m_pCameraController = nullptr;
    // A null controller pointer has to stay null. Redirecting it in every copy would hand this
    // world a controller its source had switched off.
    MVRSceneWorld second(source);
    EXPECT_EQ(second.m_pCameraController, nullptr);
    copies.clear();
    a.m_pLog = nullptr;
}

// ---------------------------------------------------------------------------
// With the graphics layer: the sky texture and "EnvMapTexture"

class SceneWorldSky : public mvrtest::DrawingTest {};

// A PVR version 3 cube map: 2 x 2 A8 texels, six faces, one level.
std::vector<unsigned char> CubeMapPVR() {
    std::vector<unsigned char> bytes;
    // Writes the low byte first whatever the host's byte order, so 0x61 becomes the bytes 61 00 00
    // 00.
    auto word = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // Thirteen words make the 52-byte header. The last one, zero, is the metadata size, so the
    // texels follow directly.
    for (uint32_t v : {0x03525650u, 0u, 0x61u, 8u, 0u, 0u, 2u, 2u, 1u, 1u, 6u, 1u, 0u}) word(v);
    // Six faces of 2 x 2 one-byte texels take 24 bytes. The values cycle through 0, 40, ... 200,
    // which fits a byte, and the cycle of six does not line up with the four texels of a face.
    for (int i = 0; i < 6 * 4; ++i) bytes.push_back(static_cast<unsigned char>(40 * (i % 6)));
    return bytes;
}

TEST_F(SceneWorldSky, OnRTULoadsTheSkyCubeMapAndUpdatePublishesIt) {
    // The texture manager reads "<name>.pvr" for a ".dds" name.
    std::vector<unsigned char> cube = CubeMapPVR();
    // cube remains in scope until the stream is unregistered at the end of the test, so the
    // registered pointer stays valid for every load.
    MVRFileSystem::RegisterBufferFileStream("textures/sky/test-sky.pvr", cube.data(),
                                            static_cast<unsigned>(cube.size()));
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    {
        MVRSceneWorld world;
        world.m_SkyTextureName = "textures/sky/test-sky.dds";
        world.Update(0.033f);
        // Update also runs before any sky is loaded; it must cope with the missing texture and
        // leave the constant null.
        EXPECT_EQ(g.m_Constants[MVR_GSC_ENVMAP_TEXTURE].m_pEntry->m_pTexture, nullptr);
        world.OnRTU();
        MVRTexture* pSky = world.GetSkyTexture();
        ASSERT_NE(pSky, nullptr);
        ASSERT_NE(pSky->m_pPointer, nullptr);
        EXPECT_EQ(pSky->GetWidth(), 2u);
        EXPECT_EQ(pSky->GetInfo()->m_iFaceCount, 6);
        world.Update(0.033f);
        EXPECT_EQ(g.m_Constants[MVR_GSC_ENVMAP_TEXTURE].m_pEntry->m_pTexture, pSky);

        // A second OnRTU replaces it (the sanitizer sees the old one go).
        world.OnRTU();
        ASSERT_NE(world.GetSkyTexture(), nullptr);
        // Publishing is Update's job, so it runs again before the constant is compared. Comparing
        // the new pointer with the old one would prove nothing, because a freed address can be
        // reused.
        world.Update(0.033f);
        EXPECT_EQ(g.m_Constants[MVR_GSC_ENVMAP_TEXTURE].m_pEntry->m_pTexture, world.GetSkyTexture());

        // A copy has none until its own OnRTU, and owns what that makes.
        MVRSceneWorld copy(world);
        EXPECT_EQ(copy.GetSkyTexture(), nullptr);
        copy.OnRTU();
        EXPECT_NE(copy.GetSkyTexture(), nullptr);
        // Both textures are alive at this point, so different addresses mean different objects;
        // sharing one would have both worlds delete it.
        EXPECT_NE(copy.GetSkyTexture(), world.GetSkyTexture());
    }
    // The worlds of the scope above are gone, but the global constant still holds the address of a
    // sky texture they owned. It is reset before anything can read it.
    g.m_Constants[MVR_GSC_ENVMAP_TEXTURE].SetTexture(nullptr);

    // A missing file: the texture manager's 1 x 1 white texture, logged.
    MVRSceneWorld world;
    world.m_SkyTextureName = "textures/sky/none.dds";
    // The capture has to exist before OnRTU, since the message is logged during the load.
    mvrtest::LogCapture capture;
    world.OnRTU();
    EXPECT_TRUE(capture.Contains("Texture Not Found : textures/sky/none"));
    ASSERT_NE(world.GetSkyTexture(), nullptr);
    // Width 1 tells the fallback from the 2 x 2 test cube map. Callers get a usable texture, not
    // null, when the file is missing.
    EXPECT_EQ(world.GetSkyTexture()->GetWidth(), 1u);
    MVRFileSystem::UnregisterBufferFileStream("textures/sky/test-sky.pvr");
}

// DrawEntitiesAlpha: the derived world's DrawEntities, then the axis cross at
// the orbit target without the depth test, on a stack left as it was.
class CountingWorld : public MVRSceneWorld {
public:
    // Counts the call and then forwards to the base, so the entities are still drawn. The count
    // shows that DrawEntitiesAlpha goes through the virtual call.
    void DrawEntities(eMVRRenderPassType pass, MVRCamera* pCamera) override {
        ++m_iDraws;
        MVRSceneWorld::DrawEntities(pass, pCamera);
    }
    int m_iDraws = 0;
};

TEST_F(SceneWorldSky, DrawEntitiesAlphaDrawsTheTargetCrossWithoutDepthTest) {
    std::vector<std::string> log;
    RecordingEntity a("a", &log);
    CountingWorld world;
    world.AddEntity(&a);
    // Needed to put a into the visible list; without it the draw below would log nothing.
    world.Update(0.033f);
    world.m_CameraController.m_Target = MVRVector3(1.0f, 0.5f, 0.0f);
    MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
    MVRMatrixStack& stack = *g.m_pCurrentMatrixStack;
    const int iTop = stack.m_iTop;
    MVRMatrix4 top = MVRMatrix4::Identity;
    // An offset of 0.25 on x makes the old top recognisable: if the cross were multiplied with it,
    // its x would come out as 1.25 instead of 1.
    top.Translate(0.25f, 0, 0);
    stack.Top() = top;
    // Turned on first, so that finding it off afterwards proves the call did it. The state is not
    // restored, so a caller that needs the depth test has to enable it again.
    glEnable(GL_DEPTH_TEST);
    log.clear();
    world.DrawEntitiesAlpha(MVR_RENDER_PASS_FORWARD_LIGHTING, world.GetMainCamera());
    EXPECT_EQ(world.m_iDraws, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a Draw 3"}));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(stack.m_iTop, iTop);
    EXPECT_EQ(std::memcmp(stack.Top().d, top.d, sizeof top.d), 0);
    // The cross was drawn at the target (not moved by the old top).
    EXPECT_EQ(std::memcmp(stack.m_Matrices[iTop + 1].d, MVRMatrix4::Identity.d, 48), 0);
    // Popping leaves the slot above the top as it was, so the matrix used for the cross can still
    // be read there. The 48 bytes compared above are rows 0-2; row 3 holds the translation.
    EXPECT_EQ(stack.m_Matrices[iTop + 1].m[3][0], 1.0f);
    EXPECT_EQ(stack.m_Matrices[iTop + 1].m[3][1], 0.5f);
    a.m_pLog = nullptr;
}

// ---------------------------------------------------------------------------
// Reflection

std::string TypeNameOf(uint32_t uiID) {
    // The map goes from name to id, so the reverse lookup scans it. That is fast enough for tests
    // and gives readable failures in place of bare ids.
    for (const auto& rEntry : *MVRDatabaseSystem::GetReflectedTypesMap())
        if (rEntry.second == uiID) return rEntry.first;
    // Matches no expected type name, so an unregistered id fails the comparison instead of passing
    // unnoticed.
    return "?";
}

// One expected method: its name, description, return type name and parameter type names, in the
// order of registration.
struct MethodRow {
    const char* name;
    const char* description;
    const char* result;
    std::vector<const char*> parameters;
};

void ExpectMethods(const MVRObjectType* pType, const std::vector<MethodRow>& rows) {
    // The sizes are asserted first because the loop indexes both lists together. A failed ASSERT
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(pType->m_Methods.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const MVRObjectTypeMethod& m = pType->m_Methods[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(m.m_strName, rows[i].name);
        EXPECT_EQ(m.m_strDescription, rows[i].description);
        EXPECT_EQ(TypeNameOf(m.m_ReturnParam.m_uiTypeID), rows[i].result);
        ASSERT_EQ(m.m_Params.size(), rows[i].parameters.size());
        for (size_t p = 0; p < m.m_Params.size(); ++p)
            EXPECT_EQ(TypeNameOf(m.m_Params[p].m_uiTypeID), rows[i].parameters[p]);
    }
}

TEST(SceneReflection, EntityInterfaceAndWorld) {
    const MVRObjectType* pEntity = MVRDatabaseSystem::GetObjectType("MVRSceneEntity");
    ASSERT_NE(pEntity, nullptr);
    EXPECT_EQ(pEntity, MVRSceneEntity::StaticClass());
    EXPECT_EQ(pEntity->m_uiParentTypeID, MVR_NO_PARENT_TYPE_ID);
    EXPECT_EQ(pEntity->m_uiSizeInBytes, sizeof(MVRSceneEntity));
    ASSERT_EQ(pEntity->m_Members.size(), 1u);
    EXPECT_EQ(pEntity->m_Members[0].m_strName, "m_Transform");
    EXPECT_EQ(pEntity->m_Members[0].m_strDisplayName, "World Transform");
    EXPECT_EQ(pEntity->m_Members[0].m_strDescription, "transform of the scene entity in world space");
    EXPECT_EQ(TypeNameOf(pEntity->m_Members[0].m_uiTypeID), "MVRMatrix4");
    ExpectMethods(pEntity, {{"SetPosition", "Set Entity position", "void", {"MVRVector3"}},
                            {"SetScale", "Set Entity scale", "void", {"MVRVector3"}},
                            {"SetRotation", "Set Entity orientation", "void", {"MVRVector3", "float"}},
                            {"GetPosition", "Get entity position", "MVRVector3", {}}});
    EXPECT_EQ(MVRDatabaseSystem::CreateExposedObject("MVRSceneEntity"), nullptr);   // abstract

    const MVRObjectType* pInterface = MVRDatabaseSystem::GetObjectType("MVRSceneWorldInterface");
    ASSERT_NE(pInterface, nullptr);
    EXPECT_EQ(pInterface->m_uiParentTypeID, MVR_NO_PARENT_TYPE_ID);
    EXPECT_TRUE(pInterface->m_Members.empty());
    ExpectMethods(pInterface, {{"AddEntity", "AddAnEntity", "void", {"MVRSceneEntity"}},
                               {"GetEntitiesCount", "Gets number of entities in the world", "int", {}},
                               {"GetEntity", "Get an entity using its index", "MVRSceneEntity", {"int"}}});
    // ExpectMethods compares type ids only, which do not tell an entity pointer from an entity by
    // value. The usage field carries that difference.
    EXPECT_EQ(pInterface->m_Methods[0].m_Params[0].m_Usage, eVariableUsage::Pointer);
    EXPECT_EQ(pInterface->m_Methods[2].m_ReturnParam.m_Usage, eVariableUsage::Pointer);
    EXPECT_EQ(MVRDatabaseSystem::CreateExposedObject("MVRSceneWorldInterface"), nullptr);

    const MVRObjectType* pWorld = MVRDatabaseSystem::GetObjectType("MVRSceneWorld");
    ASSERT_NE(pWorld, nullptr);
    // The parent is stored as a type id, so it is compared with the id registered under the
    // interface's name.
    EXPECT_EQ(pWorld->m_uiParentTypeID, MVRDatabaseSystem::GetReflectedTypesMap()->at("MVRSceneWorldInterface"));
    // Expected members in registration order; the loop below compares them by index, so reordering
    // the registration fails the test.
    const struct {
        const char *name, *display, *type;
    } members[] = {{"m_SkyTextureName", "SkyCubeTexture", "string"},
                   {"m_SunColor", "SunColor", "MVRColor3"},
                   {"m_SunAngles", "SunAngles", "MVRVector2"},
                   {"m_SunShininessStrength", "SunShininessStrength", "MVRVector2"}};
    ASSERT_EQ(pWorld->m_Members.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(members[i].name);
        EXPECT_EQ(pWorld->m_Members[i].m_strName, members[i].name);
        EXPECT_EQ(pWorld->m_Members[i].m_strDisplayName, members[i].display);
        EXPECT_EQ(pWorld->m_Members[i].m_strDescription, "");
        EXPECT_EQ(TypeNameOf(pWorld->m_Members[i].m_uiTypeID), members[i].type);
    }

    // Creatable by name; a method called through the interface's record
    // reaches the world.
    std::unique_ptr<MVRExposedObject> pMade(MVRDatabaseSystem::CreateExposedObject("MVRSceneWorld"));
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetObjectType(), pWorld);
    // The factory returns the common base type, and the cast checks that the object really is a
    // world. pMade keeps ownership, so pMadeWorld must not be deleted.
    auto* pMadeWorld = dynamic_cast<MVRSceneWorld*>(pMade.get());
    ASSERT_NE(pMadeWorld, nullptr);
    // The near clip is a constructor default, so finding it shows that creation by name ran the
    // normal constructor.
    EXPECT_FLOAT_EQ(pMadeWorld->GetMainCamera()->GetNearClip(), 0.05f);
}

}  // namespace
