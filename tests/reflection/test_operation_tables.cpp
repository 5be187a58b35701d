// The operation tables: creation and destruction, arrays, and the vector
// operations the object formats use.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "foundation/MVRVector.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRRegistration.h"

namespace {

// Records the order in which items are destroyed.
std::vector<int> g_Destroyed;

// Each destruction appends the item's id to the shared g_Destroyed list, so a test that compares
// the list has to clear it just before the step it measures. The virtual destructor lets a table
// built for Tracked destroy a derived object completely.
struct Tracked {
    Tracked() = default;
    explicit Tracked(int iId) : m_iId(iId) {}
    // The declared destructor suppresses the implicit move constructor, so a vector that
    // reallocates copies its items and destroys the old ones, and those destructions are logged
    // too.
    Tracked(const Tracked&) = default;
    virtual ~Tracked() { g_Destroyed.push_back(m_iId); }
    int m_iId = -1;
};

// The flag must outlive the object, because the destructor writes through it. The base part still
// logs its id, 100, in g_Destroyed afterwards.
struct TrackedDerived : Tracked {
    explicit TrackedDerived(bool* pFlag) : Tracked(100), m_pFlag(pFlag) {}
    ~TrackedDerived() override { *m_pFlag = true; }
    bool* m_pFlag;
};

// The pure virtual function makes this class impossible to create, while the virtual destructor
// lets a pointer to it delete a ConcreteItem.
struct AbstractItem {
    virtual ~AbstractItem() {}
    virtual int F() const = 0;
};
struct ConcreteItem : AbstractItem {
    explicit ConcreteItem(bool* pFlag) : m_pFlag(pFlag) {}
    ~ConcreteItem() override { *m_pFlag = true; }
    int F() const override { return 1; }
    bool* m_pFlag;
};

// These tables are built directly, so tests using them do not depend on what is registered.
// TableOf reaches the registered tables instead.
const MVRDataTypeInterface<int32_t> kIntTable;
const MVRDataTypeInterface<std::string> kStringTable;
const MVRDataTypeInterface<MVRVector3> kVector3Table;
const MVRDataTypeInterface<Tracked> kTrackedTable;
const MVRDataTypeInterface<bool> kBoolTable;
const MVRAbstractDataTypeInterface<AbstractItem> kAbstractTable;

// The name must belong to a registered type with a descriptor, since the lookup result is
// dereferenced at once.
const MVRDataTypeInterfaceBase* TableOf(const char* pType) {
    return MVRDatabaseSystem::GetDataType(pType)->m_pInterface;
}

TEST(OperationTables, EveryTableAcceptsNullForDestruction) {
    size_t uiTables = 0;
    for (MVRDataType* pType : *MVRDatabaseSystem::GetReflectedTypes()) {
        // A slot is null when its name was mentioned but never registered, and a type such as void
        // has a descriptor without a table. Neither is counted.
        if (pType == nullptr || pType->m_pInterface == nullptr) continue;
        pType->m_pInterface->DestroyOne(nullptr);
        pType->m_pInterface->DestroyArray(nullptr);
        ++uiTables;
    }
    // The lower bound keeps the test from passing because the loop skipped everything, yet lets
    // further types be registered without a change here.
    EXPECT_GE(uiTables, 29u);
}

TEST(OperationTables, CreateOneMakesADefaultInitialisedItem) {
    void* pString = TableOf("string")->CreateOne();
    EXPECT_TRUE(static_cast<std::string*>(pString)->empty());
    TableOf("string")->DestroyOne(pString);

    // A descriptor class: the default (unregistered) descriptor; nothing is registered.
    const size_t uiNames = MVRDatabaseSystem::GetReflectedTypesMap()->size();
    // The name count is compared around this call because descriptors that are given a name enter
    // the registry, while a default one must stay out of it.
    void* pDescriptor = TableOf("MVRDataType")->CreateOne();
    EXPECT_EQ(static_cast<MVRDataType*>(pDescriptor)->m_MetaType, eMVRMetaDataType::DynamicDefined);
    EXPECT_EQ(MVRDatabaseSystem::GetReflectedTypesMap()->size(), uiNames);
    TableOf("MVRDataType")->DestroyOne(pDescriptor);

    // A default-initialised int has no defined value, so the test writes to the storage and never
    // reads it first.
    void* pInt = TableOf("int")->CreateOne();
    ASSERT_NE(pInt, nullptr);
    *static_cast<int32_t*>(pInt) = 4;  // storage of one int
    TableOf("int")->DestroyOne(pInt);
}

TEST(OperationTables, ConstructAndDestructWorkInPlace) {
    alignas(std::string) unsigned char abStorage[sizeof(std::string)];
    void* pItem = kStringTable.Construct(abStorage);
    EXPECT_EQ(pItem, static_cast<void*>(abStorage));
    static_cast<std::string*>(pItem)->assign(100, 'x');  // heap storage that Destruct must free
    // The storage is a local array, so only the destructor may run here. DestroyOne would also try
    // to free memory that did not come from the heap.
    kStringTable.Destruct(pItem);

    // Through the virtual destructor: an object of a derived class is destroyed whole.
    bool bDerivedGone = false;
    alignas(TrackedDerived) unsigned char abDerived[sizeof(TrackedDerived)];
    new (abDerived) TrackedDerived(&bDerivedGone);
    // The table takes an untyped pointer and treats it as a Tracked, so the address is first
    // converted to the base class. The virtual call then reaches the derived destructor.
    kTrackedTable.Destruct(static_cast<Tracked*>(reinterpret_cast<TrackedDerived*>(abDerived)));
    EXPECT_TRUE(bDerivedGone);

    bDerivedGone = false;
    kTrackedTable.DestroyOne(static_cast<Tracked*>(new TrackedDerived(&bDerivedGone)));
    EXPECT_TRUE(bDerivedGone);
}

TEST(OperationTables, ArraysKeepTheirLengthAndAreDestroyedLastFirst) {
    // Even an array of no items yields a non-null pointer, which still has to be given back
    // through DestroyArray.
    void* pEmpty = kStringTable.CreateArray(0);
    EXPECT_NE(pEmpty, nullptr);
    kStringTable.DestroyArray(pEmpty);

    std::string* pStrings = static_cast<std::string*>(kStringTable.CreateArray(3));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pStrings[i].empty());
    pStrings[2].assign(64, 'z');
    // Only the pointer is passed, so the table must find the length of 3 by itself to run every
    // destructor.
    kStringTable.DestroyArray(pStrings);

    g_Destroyed.clear();
    Tracked* pTracked = static_cast<Tracked*>(kTrackedTable.CreateArray(4));
    // New items all carry the default id -1. Numbering them 0 to 3 lets the log show which item
    // went when.
    for (int i = 0; i < 4; ++i) pTracked[i].m_iId = i;
    kTrackedTable.DestroyArray(pTracked);
    EXPECT_EQ(g_Destroyed, (std::vector<int>{3, 2, 1, 0}));

    // Item i lies at the first item plus i times the registered size.
    const MVRDataType* pVector3 = MVRDatabaseSystem::GetDataType("MVRVector3");
    unsigned char* pBlock = static_cast<unsigned char*>(pVector3->m_pInterface->CreateArray(5));
    // The write goes to byte offset 4 times the registered size, the read below uses the
    // compiler's own indexing. They meet only if the registered size equals sizeof(MVRVector3).
    reinterpret_cast<MVRVector3*>(pBlock + 4 * pVector3->m_uiSizeInBytes)->Assign(1, 2, 3);
    EXPECT_EQ(reinterpret_cast<MVRVector3*>(pBlock)[4].z, 3.0f);
    pVector3->m_pInterface->DestroyArray(pBlock);
}

TEST(OperationTables, ArraysLargerThanThirtyTwoBitsFailInsteadOfComingOutShort) {
    // Cut to 32 bits, 0x40000000 times 4 gives 0, so a wrapped size would yield a tiny block that
    // claims to hold a billion items.
    EXPECT_THROW(kIntTable.CreateArray(0x40000000u), std::bad_alloc);  // 2^32 bytes
    EXPECT_THROW(kStringTable.CreateArray(0xFFFFFFFFu), std::bad_alloc);
    EXPECT_THROW(TableOf("MVRMatrix4")->CreateArray(0x04000000u), std::bad_alloc);  // 64 × 2^26 = 2^32
}

TEST(OperationTables, VectorResizeGrowsWithZeroedItemsAndShrinksLastFirst) {
    std::vector<int32_t> ints;
    kIntTable.VectorResize(&ints, 3);
    EXPECT_EQ(ints, (std::vector<int32_t>{0, 0, 0}));
    ints[1] = 9;
    const int32_t* pData = ints.data();
    kIntTable.VectorResize(&ints, 3);  // the same size changes nothing
    EXPECT_EQ(ints, (std::vector<int32_t>{0, 9, 0}));
    // An unchanged data pointer shows that the storage was not reallocated either.
    EXPECT_EQ(ints.data(), pData);
    kIntTable.VectorResize(&ints, 0);
    EXPECT_EQ(kIntTable.VectorSize(&ints), 0u);

    std::vector<std::string> strings = {"keep"};
    kStringTable.VectorResize(&strings, 3);
    EXPECT_EQ(strings, (std::vector<std::string>{"keep", "", ""}));

    std::vector<MVRVector3> vectors;
    kVector3Table.VectorResize(&vectors, 2);
    EXPECT_EQ(kVector3Table.VectorSize(&vectors), 2u);

    std::vector<Tracked> tracked;
    tracked.reserve(5);
    for (int i = 0; i < 5; ++i) tracked.emplace_back(i);
    // Cleared after filling, so the log holds only what the resize destroys: going from 5 items to
    // 2 drops indexes 4, 3 and 2. The standard leaves this order open for a vector, so it is
    // checked as the table's own rule.
    g_Destroyed.clear();
    kTrackedTable.VectorResize(&tracked, 2);
    EXPECT_EQ(g_Destroyed, (std::vector<int>{4, 3, 2}));
    g_Destroyed.clear();
    const size_t uiCapacity = tracked.capacity();
    kTrackedTable.VectorClear(&tracked);
    EXPECT_EQ(g_Destroyed, (std::vector<int>{1, 0}));
    EXPECT_TRUE(tracked.empty());
    EXPECT_EQ(tracked.capacity(), uiCapacity);  // kept
}

TEST(OperationTables, VectorItemsAreAddressedInPlace) {
    const MVRDataType* pInt = MVRDatabaseSystem::GetDataType("int");
    std::vector<int32_t> ints;
    pInt->m_pInterface->VectorReserve(&ints, 10);
    EXPECT_GE(ints.capacity(), 10u);
    EXPECT_TRUE(ints.empty());
    // The address of the loop variable is pushed each time, which works only because the value is
    // copied before the variable changes.
    for (int32_t i = 0; i < 4; ++i) pInt->m_pInterface->VectorPushBack(&ints, &i);
    ASSERT_EQ(pInt->m_pInterface->VectorSize(&ints), 4u);
    // Compares the neighbours 0-1, 1-2 and 2-3. Code that knows only the registered size can
    // therefore step from one item to the next.
    for (uint32_t i = 0; i + 1 < 4; ++i) {
        const char* pA = static_cast<const char*>(pInt->m_pInterface->VectorGetItem(&ints, i));
        const char* pB = static_cast<const char*>(pInt->m_pInterface->VectorGetItem(&ints, i + 1));
        EXPECT_EQ(static_cast<uint32_t>(pB - pA), pInt->m_uiSizeInBytes);
    }
    *static_cast<int32_t*>(pInt->m_pInterface->VectorGetItem(&ints, 2)) = 42;
    EXPECT_EQ(ints[2], 42);
    EXPECT_EQ(*static_cast<int32_t*>(pInt->m_pInterface->VectorGetItem(&ints, 2)), 42);

    // Pushing copies the item.
    std::vector<std::string> strings;
    std::string strItem = "copied";
    kStringTable.VectorPushBack(&strings, &strItem);
    strItem = "changed";
    EXPECT_EQ(strings, (std::vector<std::string>{"copied"}));
}

TEST(OperationTables, TheAbstractTableCreatesNothingAndLeavesVectorsAlone) {
    alignas(8) unsigned char abStorage[64] = {};
    EXPECT_EQ(kAbstractTable.CreateOne(), nullptr);
    EXPECT_EQ(kAbstractTable.Construct(abStorage), nullptr);
    EXPECT_EQ(kAbstractTable.CreateArray(3), nullptr);

    // The vector's item type does not match the table. That is harmless only because these
    // operations must not touch what they are given, and the unchanged contents prove it.
    std::vector<int> untouched = {1, 2, 3};
    int iItem = 4;
    kAbstractTable.VectorClear(&untouched);
    kAbstractTable.VectorReserve(&untouched, 100);
    kAbstractTable.VectorPushBack(&untouched, &iItem);
    kAbstractTable.VectorResize(&untouched, 0);
    kAbstractTable.Destruct(&untouched);
    EXPECT_EQ(untouched, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(kAbstractTable.VectorSize(&untouched), 0u);
    EXPECT_EQ(kAbstractTable.VectorGetItem(&untouched, 0), nullptr);

    bool bGone = false;
    // Destruction is the one operation that works here: unlike Destruct above, DestroyOne deletes
    // the object through its virtual destructor.
    kAbstractTable.DestroyOne(static_cast<AbstractItem*>(new ConcreteItem(&bGone)));
    EXPECT_TRUE(bGone);
}

TEST(OperationTables, BoolVectorsArePacked) {
    std::vector<bool> flags;
    // The pushed item is read as a byte and any non-zero value counts as true, so 2 becomes true
    // and 0 false.
    const unsigned char uTwo = 2, uZero = 0;
    kBoolTable.VectorPushBack(&flags, &uTwo);
    EXPECT_EQ(flags, (std::vector<bool>{true}));
    // Growing from 1 to 40 keeps item 0 and fills 1 to 39 with false, so the next push lands at
    // index 40.
    kBoolTable.VectorResize(&flags, 40);
    EXPECT_EQ(kBoolTable.VectorSize(&flags), 40u);
    EXPECT_TRUE(flags[0]);
    for (size_t i = 1; i < 40; ++i) EXPECT_FALSE(flags[i]) << i;
    kBoolTable.VectorPushBack(&flags, &uZero);
    EXPECT_FALSE(flags[40]);
    // Packed bits have no address: the item cannot be handed out.
    EXPECT_EQ(kBoolTable.VectorGetItem(&flags, 0), nullptr);
    kBoolTable.VectorClear(&flags);
    EXPECT_EQ(kBoolTable.VectorSize(&flags), 0u);
    EXPECT_EQ(TableOf("bool")->VectorGetItem(&flags, 0), nullptr);
}

}  // namespace
