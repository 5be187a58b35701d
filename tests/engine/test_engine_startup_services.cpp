// What the graphics start-up needs of the engine: the engine singleton and
// the callbacks object it owns, the reflected callbacks interface and
// renderer enumeration, and the model cache whose models open their files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/MVREngine.h"
#include "engine/MVREngineCallbacks.h"
#include "engine/MVRModelManager.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRRendererType.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRDataType.h"
#include "reflection/MVREnumType.h"
#include "reflection/MVRObjectType.h"
#include "support/MemoryFileSystem.h"

namespace {

// An engine that starts nothing: the singleton holding the callbacks.
class BareEngine : public MVREngine {
public:
    // The base constructor publishes the object: right after construction the first test finds its
    // address in ms_Singleton.
    BareEngine() {}
    int CreatePlatformWindow(const MVRWindowDescriptor&) override { return 0; }
};


// Every callback is empty; the only effect is in the destructor, which adds one to a counter that
// belongs to the test, so the count can still be read once the object is gone.
class CountingCallbacks : public MVREngineCallbacks {
public:
    // The counter is borrowed and must outlive this object, because the destructor writes through
    // the pointer.
    explicit CountingCallbacks(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
    ~CountingCallbacks() override { ++*m_pDestroyed; }
    void OnInitEngine(MVREngine*) override {}
    void OnShutdownEngine(MVREngine*) override {}
    void OnUpdate(float) override {}
    void OnDrawFrame() override {}
    void OnDrawInterface() override {}
    void OnTouchEvent(int, int, eMVRTouchEventType, int) override {}
    void OnTouchDelta(float, float, int) override {}
    void OnEvent(MVREvent&) override {}
    void OnFileSystemInitialized() override {}
    void OnInitGraphics() override {}

private:
    int* m_pDestroyed;
};

}  // namespace

TEST(EngineStartUpServices, TheEngineHoldsAndOwnsItsCallbacks) {
    // Declared outside the inner block because the engine's end, at the closing brace, still
    // changes it.
    int iDestroyed = 0;
    {
        BareEngine engine;
        EXPECT_EQ(MVREngine::ms_Singleton, &engine);
        EXPECT_EQ(engine.m_pCallbacks, nullptr);
        // Ownership passes to the engine here, so the test has no delete of its own; one would
        // destroy the object twice.
        engine.m_pCallbacks = new CountingCallbacks(&iDestroyed);
    }
    // Exactly one: 0 would mean the engine leaked the callbacks, 2 that it deleted them twice.
    EXPECT_EQ(iDestroyed, 1);
    EXPECT_EQ(MVREngine::ms_Singleton, nullptr);
}

TEST(EngineStartUpServices, CallbacksInterfaceIsAnAbstractReflectedClass) {
    MVRObjectType* pType = MVRDatabaseSystem::GetObjectType("MVREngineCallbacks");
    ASSERT_NE(pType, nullptr);
    // Compares addresses, so the lookup by name and the static accessor must lead to one shared
    // descriptor, not to equal copies.
    EXPECT_EQ(pType, MVREngineCallbacks::StaticClass());
    EXPECT_EQ(pType->m_strName, "MVREngineCallbacks");
    EXPECT_EQ(pType->m_uiParentTypeID, MVR_NO_PARENT_TYPE_ID);
    EXPECT_TRUE(pType->m_Members.empty());
    EXPECT_TRUE(pType->m_Methods.empty());
    // The interface cannot be made by name.
    EXPECT_EQ(MVRDatabaseSystem::CreateExposedObject("MVREngineCallbacks"), nullptr);
    // A derived class without a registration of its own answers the interface's descriptor.
    int iDestroyed = 0;
    // Locals are destroyed in reverse order, so the counter declared before this object is still
    // alive when the destructor increments it.
    CountingCallbacks callbacks(&iDestroyed);
    EXPECT_EQ(callbacks.GetObjectType(), pType);
}

TEST(EngineStartUpServices, RendererTypeIsRegisteredWithItsPlainNames) {
    MVREnumType* pEnum = MVRDatabaseSystem::GetEnumType("eMVRRendererType");
    ASSERT_NE(pEnum, nullptr);
    EXPECT_EQ(pEnum->m_uiSizeInBytes, 4u);
    EXPECT_EQ(pEnum->m_MetaType, eMVRMetaDataType::Enum);
    // The position in this array is the expected value: names[5] is MVR_RENDERER_TYPE_GLES2, so
    // entry 5 must hold the value 5.
    const char* const names[] = {
        "MVR_RENDERER_TYPE_UNDEFINED", "MVR_RENDERER_TYPE_D3D11", "MVR_RENDERER_TYPE_D3D11_LEVEL10",
        "MVR_RENDERER_TYPE_D3D9",      "MVR_RENDERER_TYPE_GL",    "MVR_RENDERER_TYPE_GLES2",
        "MVR_RENDERER_TYPE_GLES3",     "MVR_RENDERER_TYPE_METAL", "MVR_RENDERER_TYPE_VULKAN",
        "MVR_RENDERER_TYPE_D3D12"};
    // An assertion that ends the test, since the loop below indexes ten entries and would read
    // past the end of a shorter list.
    ASSERT_EQ(pEnum->GetValues().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pEnum->GetValues()[i].m_iValue, i);
        EXPECT_EQ(pEnum->GetValues()[i].m_strName, names[i]);
    }
    EXPECT_EQ(pEnum->GetValue("MVR_RENDERER_TYPE_GLES2"), MVR_RENDERER_TYPE_GLES2);
    // The callbacks interface registers first, the enumeration right after it.
    const std::map<std::string, uint32_t>& ids = *MVRDatabaseSystem::GetReflectedTypesMap();
    // Type ids follow registration order: if the interface has id n, the enumeration must have n +
    // 1. Registering another type between them breaks this.
    EXPECT_EQ(ids.at("eMVRRendererType"), ids.at("MVREngineCallbacks") + 1);
}

TEST(EngineStartUpServices, ModelsAreSharedByPathAndOpenTheirFiles) {
    mvrtest::MemoryFileSystem files;
    files.m_Reads = mvrtest::MemoryFileSystem::Reads::PlainStreams;
    files.m_Files["models/box.mvn"] = "";
    MVRFileSystem::InitFileSystem();
    MVRFileSystem::SetFileSystemInterface(&files);
    {
        // The inner block ends the manager while the file system is still installed, and lets the
        // singleton be checked afterwards.
        MVRModelManager manager;
        EXPECT_EQ(MVRModelManager::ms_Singleton, &manager);
        MVRModel* pBox = manager.Aquire("models/box.mvn");
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(manager.Aquire("models/box.mvn"), pBox);
        // Each open is recorded as path, space and mode. A single entry after two calls to Aquire
        // shows that the second was answered from the cache.
        EXPECT_EQ(files.m_Opens, std::vector<std::string>{"models/box.mvn rb"});
        EXPECT_EQ(files.m_iClosed, 1);
        // A missing file still gives a model (an empty one).
        MVRModel* pNone = manager.Aquire("models/none.mvn");
        EXPECT_NE(pNone, nullptr);
        EXPECT_NE(pNone, pBox);
        EXPECT_EQ(files.m_Opens.size(), 2u);
        // The box was acquired twice and is released once, so one use is still outstanding and the
        // next Aquire must return the same pointer.
        manager.Release("models/box.mvn");
        EXPECT_EQ(manager.Aquire("models/box.mvn"), pBox);
    }
    EXPECT_EQ(MVRModelManager::ms_Singleton, nullptr);
    // The interface is a local of this test, so it is detached before it goes out of scope.
    MVRFileSystem::SetFileSystemInterface(nullptr);
    MVRFileSystem::ShutdownFileSystem();
}
