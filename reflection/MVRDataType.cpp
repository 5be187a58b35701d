/*
 * Builds type descriptors while static objects are being constructed and answers lookups over them
 * afterwards. A registering constructor makes sure the registry exists, enters the descriptor in
 * it and then runs the define callback, which appends member, method and constructor records
 * through the Add functions. The class and core type constructors set the kind once that is done,
 * and a class with a parent also takes the parent's id then. The Gather functions follow that id
 * through the registry, so inherited records come before own ones.
 */
#include "reflection/MVRDataType.h"

#include "reflection/MVRCoreType.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRObjectType.h"

// ---------------------------------------------------------------------------
// MVRDataType
// ---------------------------------------------------------------------------

MVRDataType::MVRDataType() {}

MVRDataType::MVRDataType(const char* pName, uint32_t uiSizeInBytes, MVRDataTypeInterfaceBase* pInterface,
                         MVRDataTypeSerializer* pSerializer, MVRDataTypeDefineCallback* pDefineCallback)
    : m_MetaType(eMVRMetaDataType::Unknown),
      m_uiParentTypeID(MVR_NO_PARENT_TYPE_ID),
      m_uiSizeInBytes(uiSizeInBytes),
      m_pSerializer(pSerializer),
      m_pInterface(pInterface) {
    // Static constructors in different source files have no guaranteed order, so whichever
    // descriptor runs first sets up the registry.
    if (!MVRDatabaseSystem::IsInitialized()) MVRDatabaseSystem::InitializeTypes();
    m_strName = pName;
    // Default name, "Vectorint" for "int"; it is set before the callback runs so that a
    // SetVectorName call there replaces it.
    m_strVectorName = std::string("Vector") + pName;
    MVRDatabaseSystem::RegisterDataType(pName, this);
    // Runs inside the base constructor: the kind is still Unknown and the parent id still unset,
    // so a callback cannot rely on either.
    if (pDefineCallback != nullptr) pDefineCallback->DefineMembers(this);
}

MVRDataType::~MVRDataType() {}

void MVRDataType::AddMember(const char* pName, const char* pDisplayName, const char* pDescription, uint32_t uiCount,
                            uint32_t uiByteOffset) {
    m_Members.emplace_back();
    // The reference holds only until the list next grows, as do pointers handed out by
    // GatherMembers.
    MVRObjectTypeMember& rMember = m_Members.back();
    rMember.m_strName = pName;
    rMember.m_strDisplayName = pDisplayName;
    rMember.m_strDescription = pDescription;
    rMember.m_uiCount = uiCount;
    rMember.m_uiByteOffset = uiByteOffset;
    rMember.m_pType = nullptr;
}

void MVRDataType::AddBlobMemberOffset(const char* pName, const char* pDisplayName, const char* pDescription,
                                      uint32_t /*uiCount*/, uint32_t uiByteOffset, uint32_t uiSizeFieldOffset) {
    // The count slot carries the size field's offset: with the size at offset 8 and the data at
    // 12, m_uiCount is 8 and m_uiByteOffset is 12.
    AddMember(pName, pDisplayName, pDescription, uiSizeFieldOffset, uiByteOffset);
    m_Members.back().m_Usage = eVariableUsage::Blob;
}

namespace {

void InitCallable(MVRExposedFunctionBase& rRecord, const char* pName, const char* pDescription) {
    rRecord.m_strName = pName;
    rRecord.m_strDescription = pDescription;
}

}  // namespace

void MVRDataType::AddMethod(const char* pName, const char* pDescription, eMVRObjectTypeMethodType eKind) {
    m_Methods.emplace_back();
    MVRObjectTypeMethod& rMethod = m_Methods.back();
    InitCallable(rMethod, pName, pDescription);
    rMethod.m_MethodType = eKind;
    rMethod.m_pMethod = nullptr;
}

void MVRDataType::AddConstructor(const char* pName, const char* pDescription) {
    m_Constructors.emplace_back();
    MVRObjectTypeMethod& rCtor = m_Constructors.back();
    InitCallable(rCtor, pName, pDescription);
    rCtor.m_MethodType = eMVRObjectTypeMethodType::Normal;
    rCtor.m_pMethod = nullptr;
}

void MVRDataType::AddStaticMethod(const char* pName, const char* pDescription) {
    // Default construction skips the registering constructor of MVRExposedFunction, which keeps
    // these out of the registry's function list.
    m_StaticMethods.emplace_back();
    InitCallable(m_StaticMethods.back(), pName, pDescription);
}

MVRDataType* MVRDataType::GetParentType() const {
    if (m_uiParentTypeID == MVR_NO_PARENT_TYPE_ID) return nullptr;
    // Looked up on each call, because only the id is stored.
    return MVRDatabaseSystem::GetDataType(m_uiParentTypeID);
}

void MVRDataType::GatherMembers(std::vector<MVRObjectTypeMember*>& rMembers) {
    // Appends without clearing the list. With two inherited members, the first own one lands at
    // index 2 of an initially empty list.
    if (MVRDataType* pParent = GetParentType()) pParent->GatherMembers(rMembers);
    for (MVRObjectTypeMember& rMember : m_Members) rMembers.push_back(&rMember);
}

void MVRDataType::GatherMethods(std::vector<MVRObjectTypeMethod*>& rMethods) {
    if (MVRDataType* pParent = GetParentType()) pParent->GatherMethods(rMethods);
    for (MVRObjectTypeMethod& rMethod : m_Methods) rMethods.push_back(&rMethod);
}

void MVRDataType::GatherAll(MVRDataTypeCallback* pCallback) {
    // Kinds interleave by level: parent members, parent methods, own members, own methods.
    if (MVRDataType* pParent = GetParentType()) pParent->GatherAll(pCallback);
    for (MVRObjectTypeMember& rMember : m_Members) pCallback->ProcessMember(&rMember);
    for (MVRObjectTypeMethod& rMethod : m_Methods) pCallback->ProcessMethod(&rMethod);
}

MVRObjectTypeMethod* MVRDataType::FindMethod(const std::string& strName) {
    // Overloads sharing a name are not told apart; the one defined first wins.
    for (MVRObjectTypeMethod& rMethod : m_Methods)
        if (rMethod.m_strName == strName) return &rMethod;
    return nullptr;
}

// ---------------------------------------------------------------------------
// MVRObjectType, MVRCoreType
// ---------------------------------------------------------------------------

MVRObjectType::MVRObjectType() {}

MVRObjectType::MVRObjectType(const char* pName, uint32_t uiSizeInBytes, MVRDataTypeDefineCallback* pDefineCallback,
                             MVRDataTypeInterfaceBase* pInterface)
    : MVRDataType(pName, uiSizeInBytes, pInterface, nullptr, pDefineCallback) {
    // Must follow the base constructor, which sets the kind to Unknown.
    m_MetaType = eMVRMetaDataType::Defined;
}

MVRObjectType::MVRObjectType(const char* pName, uint32_t uiSizeInBytes, const char* pParentName,
                             MVRDataTypeDefineCallback* pDefineCallback, MVRDataTypeInterfaceBase* pInterface)
    : MVRDataType(pName, uiSizeInBytes, pInterface, nullptr, pDefineCallback) {
    m_MetaType = eMVRMetaDataType::Defined;
    // Mentioned after everything the define callback mentioned.
    m_uiParentTypeID = MVRDatabaseSystem::AquireTypeID(pParentName);
}

// Leaves the kind at DynamicDefined; only the registering constructor makes it Core.
MVRCoreType::MVRCoreType() {}

MVRCoreType::MVRCoreType(const char* pName, uint32_t uiSizeInBytes, MVRDataTypeInterfaceBase* pInterface,
                         MVRDataTypeSerializer* pSerializer, MVRDataTypeDefineCallback* pDefineCallback)
    : MVRDataType(pName, uiSizeInBytes, pInterface, pSerializer, pDefineCallback) {
    m_MetaType = eMVRMetaDataType::Core;
}

// ---------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------

MVRExposedFunction::MVRExposedFunction(MVRExposedFunctionDefineCallback* pDefine) {
    // A free function may be constructed before any descriptor, so it needs the same check.
    if (!MVRDatabaseSystem::IsInitialized()) MVRDatabaseSystem::InitializeTypes();
    // The record is filled first, so that registration receives it complete.
    pDefine->Define(this);
    MVRDatabaseSystem::RegisterFunction(this);
}
