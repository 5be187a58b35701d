// The chart entity (transform, children and their notifications, world of a
// subtree) and the chart world's bookkeeping (camera, clip planes, scale,
// draw lists, errors, camera sort, destruction), without a device.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/scene/PLXCallbacks.h"
#include "chart/scene/PLXSceneWorld.h"
#include "support/MathTestUtils.h"

namespace {

using Collection = PLXObservableCollection<PLXSceneEntity*>;

// Records every notification it receives.
class Recorder : public PLXSceneEntityChildEntitiesObserver {
public:
    // The item lists are held as copies, so a record can still be compared after the notification
    // has ended and the collection has changed.
    struct Seen {
        int iAction;
        std::vector<PLXSceneEntity*> newItems;
        int iNewStart;
        std::vector<PLXSceneEntity*> oldItems;
        int iOldStart;
    };
    void OnObservableCollectionChanged(const Collection::CollectionChangedArgs& args) override {
        m_Seen.push_back({args.m_iAction, args.m_NewItems, args.m_iNewStartingIndex, args.m_OldItems,
                          args.m_iOldStartingIndex});
        m_pSender = args.m_pSender;
        // The hook runs after the record is stored, so an observer that unsubscribes itself from
        // here has still counted the current notification.
        if (m_OnNotify) m_OnNotify();
    }
    std::vector<Seen> m_Seen;
    Collection* m_pSender = nullptr;
    std::function<void()> m_OnNotify;
};

// An entity of a chosen kind that counts its updates.
class KindEntity : public PLXSceneEntity {
public:
    explicit KindEntity(int iKind = 0) : m_iKind(iKind) {}
    int GetKind() override { return m_iKind; }
    void Update(float fDeltaTime) override {
        ++m_iUpdates;
        // The base update has to be called because it passes the update on to the children;
        // without it a child's own counter would stay at 0.
        PLXSceneEntity::Update(fDeltaTime);
    }
    int m_iKind;
    int m_iUpdates = 0;
};

// An engine entity that is not a chart entity.
class EngineEntity : public MVRSceneEntity {
public:
    void Update(float) override {}
    void Draw(eMVRRenderPassType) override {}
    void DrawRaw(eMVRRenderPassType) override {}
    void DebugRender() override {}
    void UpdateVisibility(MVRCamera*, unsigned int) override {}
};

TEST(ChartEntity, ChildNotificationsTable) {
    // The entities are declared before the world and so outlive it; b still points at the world at
    // the end, and the world's destructor clears that pointer.
    PLXSceneEntity parent, a, b, stranger;
    PLXSceneWorld world;
    world.AddEntity(&parent);
    Recorder rec;
    parent.SubscribeChildEntities(&rec);

    parent.AddChildEntityInternal(&a);
    parent.AddChildEntityInternal(&b);
    EXPECT_EQ(a.GetWorld(), &world);   // a child takes its parent's world
    parent.RemoveChildEntityInternal(&a);
    EXPECT_EQ(a.GetWorld(), nullptr);
    EXPECT_EQ(parent.GetChildInternal(0), &b);

    stranger.SetWorld(&world);
    parent.RemoveChildEntityInternal(&stranger);   // not a child: no notification, world cleared
    EXPECT_EQ(stranger.GetWorld(), nullptr);

    parent.ClearChildEntitiesInternal();
    EXPECT_EQ(b.GetWorld(), &world);   // cleared children keep their world
    parent.ClearChildEntitiesInternal();   // empty: still one reset

    struct Want {
        int iAction;
        std::vector<PLXSceneEntity*> newItems;
        int iNewStart;
        std::vector<PLXSceneEntity*> oldItems;
        int iOldStart;
    };
    // One row for each notification: action 0 adds, 2 removes and 4 resets, and a side without
    // items normally has start -1. Entity b was added at index 1 but moved to 0 when a was
    // removed, so the first reset reports it from 0. A reset gives old start 0 even when the
    // collection was empty. Removing the stranger adds no row.
    const std::vector<Want> want = {
        {0, {&a}, 0, {}, -1}, {0, {&b}, 1, {}, -1}, {2, {}, -1, {&a}, 0}, {4, {}, -1, {&b}, 0}, {4, {}, -1, {}, 0},
    };
    // This must stop the test on a mismatch, because the loop indexes the records by the size of
    // the expected table.
    ASSERT_EQ(rec.m_Seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.m_Seen[i].iAction, want[i].iAction);
        EXPECT_EQ(rec.m_Seen[i].newItems, want[i].newItems);
        EXPECT_EQ(rec.m_Seen[i].iNewStart, want[i].iNewStart);
        EXPECT_EQ(rec.m_Seen[i].oldItems, want[i].oldItems);
        EXPECT_EQ(rec.m_Seen[i].iOldStart, want[i].iOldStart);
    }
    // The sender is the collection itself, not the entity that owns it.
    EXPECT_EQ(rec.m_pSender, &parent.GetChildEntities());
    EXPECT_EQ(parent.GetChildrenCountInternal(), 0u);
    world.RemoveEntity(&parent);
}

TEST(ChartEntity, ObserversSubscribedTwiceAndUnsubscribingDuringANotification) {
    PLXSceneEntity parent, child;
    Recorder first, second;
    parent.SubscribeChildEntities(&first);
    parent.SubscribeChildEntities(&second);
    parent.SubscribeChildEntities(&first);   // twice: notified twice
    // The first one unsubscribes itself (both occurrences) on its first call:
    // the walk still reaches the observers that were there when it began.
    first.m_OnNotify = [&] { parent.UnsubscribeChildEntities(&first); };
    parent.AddChildEntityInternal(&child);
    // The list was first, second, first when the walk began. The opening call removes both entries
    // of first, yet the third position is still notified, giving first 2 and second 1.
    EXPECT_EQ(first.m_Seen.size(), 2u);
    EXPECT_EQ(second.m_Seen.size(), 1u);
    // Only second is still subscribed now, so its count goes from 1 to 2 while first stays at 2.
    parent.RemoveChildEntityInternal(&child);
    EXPECT_EQ(first.m_Seen.size(), 2u);
    EXPECT_EQ(second.m_Seen.size(), 2u);
}

TEST(ChartEntity, TransformIsRebuiltFromItsStoredValues) {
    PLXSceneEntity e;
    e.SetScale(MVRVector3(2, 2, 2));
    e.SetScale(MVRVector3(2, 2, 2));   // not cumulative
    e.SetPosition(MVRVector3(1, 2, 3));
    EXPECT_VEC3_NEAR(e.m_Transform.GetLocalX(), MVRVector3(2, 0, 0), 1e-6f);
    EXPECT_VEC3_NEAR(e.m_Transform.GetLocalY(), MVRVector3(0, 2, 0), 1e-6f);
    EXPECT_VEC3_NEAR(e.m_Transform.GetLocalZ(), MVRVector3(0, 0, 2), 1e-6f);
    EXPECT_VEC3_NEAR(e.GetPosition(), MVRVector3(1, 2, 3), 1e-6f);

    // A quarter turn about y keeps the scale and the position.
    e.SetRotation(MVRVector3(0, 1, 0), mvrtest::kPi / 2);
    // The turn takes the x axis to -z, and the stored scale of 2 gives (0, 0, -2). The tolerance
    // is wider than above because the sine and cosine of a float angle are not exact.
    EXPECT_VEC3_NEAR(e.m_Transform.GetLocalX(), MVRVector3(0, 0, -2), 1e-5f);
    EXPECT_VEC3_NEAR(e.GetPosition(), MVRVector3(1, 2, 3), 1e-6f);
}

TEST(ChartEntity, BaseDefaultsAndWorldOfASubtree) {
    PLXSceneEntity root, child, grandchild;
    EXPECT_EQ(root.GetKind(), 0);
    EXPECT_EQ(root.GetMesh(), nullptr);
    EXPECT_EQ(root.GetHeightMap(), nullptr);
    EXPECT_EQ(root.GetBounds(), &root.m_BoundBox);
    EXPECT_TRUE(root.IsVisible());
    root.AddChildEntityInternal(&child);
    // The tree is built before any world is set, so the grandchild can only get its world by
    // SetWorld going down through the child.
    child.AddChildEntityInternal(&grandchild);
    PLXSceneWorld world;
    root.SetWorld(&world);
    EXPECT_EQ(grandchild.GetWorld(), &world);
    SetWorldToEntireSceneEntityTree(&root, nullptr);
    EXPECT_EQ(grandchild.GetWorld(), nullptr);
    EXPECT_EQ(root.GetChildInternal(1), nullptr);       // past the children
    // The largest unsigned index checks that the range test does not add to the index: 0xFFFFFFFF
    // + 1 would wrap to 0 and look valid.
    EXPECT_EQ(root.GetChildInternal(0xFFFFFFFFu), nullptr);

    root.Draw(MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(root.GetCurrentPass(), MVR_RENDER_PASS_FORWARD_LIGHTING);
    root.DrawRaw(MVR_RENDER_PASS_SELECTION);
    EXPECT_EQ(root.GetCurrentPass(), MVR_RENDER_PASS_SELECTION);
}

TEST(ChartWorld, InitCameraAndDefaults) {
    PLXSceneWorld world;
    // The constructor alone makes the world the active one; Init has not run yet.
    EXPECT_EQ(PLXSceneWorld::GetActiveWorld(), &world);
    EXPECT_NE(world.m_pCameraController, nullptr);
    world.Init();
    EXPECT_EQ(world.GetMainCamera()->m_strName, "PLEXARO CAMERA");
    EXPECT_EQ(world.GetMainCamera()->m_fNearClip, 10.0f);
    EXPECT_EQ(world.m_pCameraController, nullptr);
    EXPECT_VEC3_NEAR(world.GetWorldDimensions(), MVRVector3(300, 200, 300), 0.0f);
    EXPECT_TRUE(world.IsLeftHanded());
}

TEST(ChartWorld, ClipPlanesAndGlobalScaleFollowTheUpdate) {
    PLXSceneWorld world;
    world.Init();
    world.SetClipPlane(3, true);
    world.SetClipPlane(6, true);    // outside 0..5: nothing
    world.SetClipPlane(-1, true);
    world.Update(0.033f);
    for (int i = 0; i < 6; ++i) {
        const MVRPlane p = world.GetWorldClipPlane(i);
        // A plane that is switched off reads as all zeros, so the two ignored calls above must
        // leave every plane except 3 at zero.
        const MVRPlane want = i == 3 ? MVRPlane(0, 1, 0, 0) : MVRPlane(0, 0, 0, 0);
        EXPECT_VEC3_NEAR(p.n, want.n, 0.0f) << i;
        EXPECT_EQ(p.d, want.d) << i;
    }
    for (int i : {-1, 6, 1000}) {
        const MVRPlane p = world.GetWorldClipPlane(i);
        EXPECT_VEC3_NEAR(p.n, MVRVector3(0, 0, 0), 0.0f);
        EXPECT_EQ(p.d, 0.0f);
    }
    EXPECT_VEC3_NEAR(world.GetGlobalScale(), MVRVector3(1, 1, 1), 0.0f);

    for (int i = 0; i < 6; ++i) world.SetClipPlane(i, true);
    world.SetLeftHanded(false);
    world.Update(0.033f);
    EXPECT_VEC3_NEAR(world.GetWorldClipPlane(0).n, MVRVector3(-1, 0, 0), 0.0f);
    // This is half of the world's width, 300 / 2, while plane 2 below uses the full height of 200
    // and plane 3 had distance 0. The planes thus treat the world as centred in x but standing on
    // y = 0.
    EXPECT_EQ(world.GetWorldClipPlane(0).d, 150.0f);
    EXPECT_VEC3_NEAR(world.GetWorldClipPlane(2).n, MVRVector3(0, -1, 0), 0.0f);
    EXPECT_EQ(world.GetWorldClipPlane(2).d, 200.0f);
    // Right-handed is expressed by mirroring z alone; the left-handed world above had a scale of 1
    // on all three axes.
    EXPECT_VEC3_NEAR(world.GetGlobalScale(), MVRVector3(1, 1, -1), 0.0f);
}

TEST(ChartWorld, DrawListsByKindWithChildrenOfInvisibleParents) {
    PLXSceneWorld world;
    world.Init();
    KindEntity opaque(0), hidden(0), child(1), overlay(2), screen(3), invisibleLeaf(3);
    hidden.SetVisible(false);
    invisibleLeaf.SetVisible(false);
    // The visible child hangs under a hidden parent, so the world has to walk into the children
    // even when it leaves the parent itself out of the lists.
    hidden.AddChildEntityInternal(&child);
    hidden.AddChildEntityInternal(&invisibleLeaf);
    for (PLXSceneEntity* p : {static_cast<PLXSceneEntity*>(&opaque), static_cast<PLXSceneEntity*>(&hidden),
                              static_cast<PLXSceneEntity*>(&overlay), static_cast<PLXSceneEntity*>(&screen)})
        world.AddEntity(p);
    EngineEntity engineOnly;
    // The qualified name calls the engine world's AddEntity, which accepts an entity that is not a
    // chart entity.
    world.MVRSceneWorld::AddEntity(&engineOnly);
    world.Update(0.033f);
    EXPECT_EQ(world.GetDrawList(0), (std::vector<PLXSceneEntity*>{&opaque}));
    EXPECT_EQ(world.GetDrawList(1), (std::vector<PLXSceneEntity*>{&child}));
    EXPECT_EQ(world.GetDrawList(2), (std::vector<PLXSceneEntity*>{&overlay}));
    EXPECT_EQ(world.GetDrawList(3), (std::vector<PLXSceneEntity*>{&screen}));
    EXPECT_EQ(child.GetWorld(), &world);
    EXPECT_EQ(child.m_iUpdates, 1);   // children are updated through their parent

    EXPECT_EQ(world.GetEntity(4), nullptr);   // a non-chart entity
    EXPECT_EQ(world.GetEntity(0), &opaque);
    EXPECT_EQ(world.GetEntity(99), nullptr);
    std::vector<PLXSceneEntity*>* pAll = world.GetPLXEntities();
    // The engine entity keeps its place as a null, so positions match those of GetEntity; callers
    // have to check each element.
    EXPECT_EQ(*pAll, (std::vector<PLXSceneEntity*>{&opaque, &hidden, &overlay, &screen, nullptr}));
    // The world's own vector, refilled by the next call.
    world.RemoveEntity(&hidden);
    // The same vector comes back refilled, so a caller that needs the earlier contents must copy
    // them before calling again.
    EXPECT_EQ(world.GetPLXEntities(), pAll);
    EXPECT_EQ(*pAll, (std::vector<PLXSceneEntity*>{&opaque, &overlay, &screen, nullptr}));
    world.ClearEntities();
}

TEST(ChartWorld, ErrorsOfAddAndUpdate) {
    PLXSceneWorld world;
    KindEntity good(0);
    world.AddEntity(&good);
    try {
        world.AddEntity(static_cast<PLXSceneEntity*>(nullptr));
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "_pEntity cannot be null!");
    }
    EXPECT_EQ(world.GetEntitiesCount(), 1u);   // unchanged

    // Kind 4 is just past the four draw lists, 0 to 3. Adding the entity succeeds, and the error
    // comes only when Update sorts it into a list.
    KindEntity bad(4);
    world.AddEntity(&bad);
    try {
        world.Update(0.033f);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Unsupported Scene Entity Kind.");
    }
    world.RemoveEntity(&bad);
    EXPECT_EQ(bad.GetWorld(), nullptr);
    world.Update(0.033f);
    // The good entity is listed once even though an earlier update broke off, so each update fills
    // the lists anew instead of appending to them.
    EXPECT_EQ(world.GetDrawList(0).size(), 1u);
    world.RemoveEntity(&good);
}

TEST(ChartWorld, CameraSortOrdersByZOrderThenFarthestFirst) {
    ASSERT_EQ(PLXCallbacks::GetCallBacks(), nullptr);   // no engine: the sorted world's camera is used
    PLXSceneWorld world;
    world.Init();
    // With the camera at the origin an entity's distance is the length of its position: 10, 20 and
    // 5 for the three below.
    world.GetMainCamera()->m_Loc = MVRVector3(0, 0, 0);
    KindEntity near10(1), far20(1), first(1);
    near10.SetPosition(MVRVector3(10, 0, 0));
    far20.SetPosition(MVRVector3(0, 20, 0));
    first.SetPosition(MVRVector3(5, 0, 0));
    first.SetZOrder(-1);   // a lower z-order comes first whatever the distance
    // The order of adding differs from the sorted order, so the expected list cannot come out
    // right without a sort.
    world.AddEntity(&near10);
    world.AddEntity(&first);
    world.AddEntity(&far20);
    world.Update(0.033f);
    EXPECT_EQ(world.GetDrawList(1), (std::vector<PLXSceneEntity*>{&first, &far20, &near10}));

    // Called on its own it takes the entities' world.
    EXPECT_TRUE(CameraSort(&far20, &near10));
    EXPECT_FALSE(CameraSort(&near10, &far20));
    KindEntity twin(1);
    twin.SetPosition(MVRVector3(0, 0, 10));
    // Setting the world directly gives the twin a camera to measure from without listing it as an
    // entity.
    twin.SetWorld(&world);
    // The twin is also 10 away from the camera. Neither may come before the other, as standard
    // sorting requires of a comparison; true both ways would break it.
    EXPECT_FALSE(CameraSort(&twin, &near10));   // equal distances: false both ways
    EXPECT_FALSE(CameraSort(&near10, &twin));
    EXPECT_TRUE(CameraSort(&first, &far20));
    twin.SetWorld(nullptr);
    world.ClearEntities();
}

TEST(ChartWorld, DestroyedEntitiesAndWorldsLeaveNoPointerBehind) {
    PLXSceneWorld* pWorld = new PLXSceneWorld();
    pWorld->Init();
    KindEntity keep(0);
    KindEntity* pGone = new KindEntity(1);
    KindEntity* pChild = new KindEntity(0);
    keep.AddChildEntityInternal(pChild);
    pWorld->AddEntity(&keep);
    pWorld->AddEntity(pGone);
    pWorld->Update(0.033f);
    ASSERT_EQ(pWorld->GetDrawList(1).size(), 1u);
    ASSERT_EQ(pWorld->GetDrawList(0).size(), 2u);

    delete pGone;   // out of the entity list and the draw lists
    EXPECT_EQ(pWorld->GetEntitiesCount(), 1u);
    EXPECT_TRUE(pWorld->GetDrawList(1).empty());
    // Removing the child clears its world pointer before the delete, yet the draw list filled by
    // the last update must still lose it.
    keep.RemoveChildEntityInternal(pChild);
    delete pChild;
    EXPECT_EQ(pWorld->GetDrawList(0), (std::vector<PLXSceneEntity*>{&keep}));

    ASSERT_EQ(PLXSceneWorld::GetActiveWorld(), pWorld);
    delete pWorld;   // no longer the active world; its entities forget it
    EXPECT_EQ(PLXSceneWorld::GetActiveWorld(), nullptr);
    EXPECT_EQ(keep.GetWorld(), nullptr);
}

TEST(ChartWorld, ListingsGoWithTheEntityAndClearedEntitiesLoseADeletedWorld) {
    PLXSceneWorld* pWorld = new PLXSceneWorld();
    KindEntity parent(0);
    KindEntity* pTwice = new KindEntity(0);
    KindEntity cleared(0);
    pWorld->AddEntity(pTwice);
    pWorld->AddEntity(pTwice);
    EXPECT_EQ(pWorld->GetEntitiesCount(), 2u);
    pWorld->RemoveEntity(pTwice);   // one listing stays; the world is cleared
    EXPECT_EQ(pWorld->GetEntitiesCount(), 1u);
    EXPECT_EQ(pTwice->GetWorld(), nullptr);
    // The parent has no world, so the entity's own world pointer stays null although the world
    // still lists it once; its destructor therefore cannot rely on that pointer to find the
    // listing.
    parent.AddChildEntityInternal(pTwice);
    // Deleted: every listing goes, in the world and as a child, whatever
    // its own world pointer says.
    delete pTwice;
    EXPECT_EQ(pWorld->GetEntitiesCount(), 0u);
    EXPECT_EQ(parent.GetChildrenCountInternal(), 0u);

    // A child that is null, the entity itself or an ancestor is refused.
    KindEntity child(0), grandchild(0);
    parent.AddChildEntityInternal(&child);
    child.AddChildEntityInternal(&grandchild);
    // These are null, the entity itself, its parent and its grandparent. Accepting any of the last
    // three would close a loop, and a walk down the tree, such as setting the world, would never
    // end.
    for (PLXSceneEntity* pBad : {static_cast<PLXSceneEntity*>(nullptr), static_cast<PLXSceneEntity*>(&grandchild),
                                 static_cast<PLXSceneEntity*>(&child), static_cast<PLXSceneEntity*>(&parent)})
        EXPECT_THROW(grandchild.AddChildEntityInternal(pBad), std::invalid_argument);
    // The count is still 0, so a refused child is rejected before it enters the collection.
    EXPECT_EQ(grandchild.GetChildrenCountInternal(), 0u);
    child.RemoveChildEntityInternal(&grandchild);
    parent.RemoveChildEntityInternal(&child);

    // Cleared from the list, the entity still points at the world, until the
    // world goes.
    pWorld->AddEntity(&cleared);
    pWorld->ClearEntities();
    EXPECT_EQ(cleared.GetWorld(), pWorld);
    delete pWorld;
    EXPECT_EQ(cleared.GetWorld(), nullptr);
}

}  // namespace
