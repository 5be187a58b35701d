#pragma once

// Type descriptors. Every type the reflection system knows (built-in value
// types, math types, enumerations, every reflected class) is described by one
// static descriptor: its kind, size, parent, members, methods, constructors
// and static methods, and the two objects that do the typed work, the
// operation table (reflection/MVRDataTypeInterface.h) and, for value types,
// the serializer.
//
// Descriptors are built at load by their registering constructors, which
// enter them in the registry (reflection/MVRDatabaseSystem.h) and let their
// member-definition callback fill them. The type pointers of their records
// are set once by MVRDatabaseSystem::ResolveAllTypesMembers; afterwards the
// descriptors are read-only.

#include <cstdint>
#include <string>
#include <vector>

#include "reflection/MVRDataTypeInterface.h"
#include "reflection/MVRExposedFunction.h"
#include "reflection/MVRExposedObject.h"
#include "reflection/MVRObjectTypeMember.h"

class MVRFileStream;
class XMLElement;

// Kind of a descriptor.
enum class eMVRMetaDataType : int32_t {
    Unknown = 0,         // set by MVRDataType's registering constructor before the subclass sets the kind
    Core = 1,            // value type with a serializer
    Defined = 2,         // reflected class (MVRObjectType)
    DynamicDefined = 3,  // a default-constructed (unregistered) descriptor
    Enum = 4,            // enumeration (MVREnumType)
    BitFlags = 5,        // set of bit flags (MVREnumType)
};
static_assert(sizeof(eMVRMetaDataType) == 4, "eMVRMetaDataType is a 32-bit enumeration");

// m_uiParentTypeID of a type without parent.
constexpr uint32_t MVR_NO_PARENT_TYPE_ID = 0xFFFFFFFFu;

// Converts one value of a core or enumeration type to and from its text and
// binary forms.
class MVRDataTypeSerializer {
public:
    virtual void ReadText(const std::string& strText, void* pItem) = 0;
    virtual void WriteText(std::string& strOut, const void* pItem) = 0;
    virtual void ReadBinary(MVRFileStream* pStream, void* pItem) = 0;
    virtual void WriteBinary(MVRFileStream* pStream, const void* pItem) = 0;

protected:
    constexpr MVRDataTypeSerializer() = default;
    ~MVRDataTypeSerializer() = default;
};

class MVRDataType;

// Fills a descriptor's lists during its registration (one static instance per
// registered type, g_DefineCallback_<Name>).
class MVRDataTypeDefineCallback {
public:
    constexpr MVRDataTypeDefineCallback() = default;
    virtual ~MVRDataTypeDefineCallback() {}
    virtual void DefineMembers(MVRDataType* pType) = 0;
};

// Visitor of GatherAll.
class MVRDataTypeCallback {
public:
    virtual ~MVRDataTypeCallback() {}
    virtual void ProcessMember(MVRObjectTypeMember* pMember) = 0;
    virtual void ProcessMethod(MVRObjectTypeMethod* pMethod) = 0;
};

class MVRDataType : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(MVRDataType)

    // An unregistered descriptor: empty name, kind DynamicDefined, no parent,
    // size 0, empty lists, no serializer, no operation table.
    MVRDataType();
    // Registers the descriptor under the name (kind Unknown until the
    // subclass sets it), then lets the define callback (may be null) fill it.
    MVRDataType(const char* pName, uint32_t uiSizeInBytes, MVRDataTypeInterfaceBase* pInterface,
                MVRDataTypeSerializer* pSerializer, MVRDataTypeDefineCallback* pDefineCallback);
    // Member-wise: the lists deeply, serializer and table as pointers. The
    // copy is not registered.
    MVRDataType(const MVRDataType&) = default;
    MVRDataType& operator=(const MVRDataType&) = default;
    ~MVRDataType() override;

    // --- filling (from define callbacks during registration) ---

    // Appends a member record with null type; the caller sets its type id and
    // usage right after (MVRDefineMember in reflection/MVRTypeMembers.h).
    void AddMember(const char* pName, const char* pDisplayName, const char* pDescription, uint32_t uiCount,
                   uint32_t uiByteOffset);
    // Appends a member of usage Blob whose count holds the offset of the
    // size field; uiCount is not stored.
    void AddBlobMemberOffset(const char* pName, const char* pDisplayName, const char* pDescription,
                             uint32_t uiCount, uint32_t uiByteOffset, uint32_t uiSizeFieldOffset);
    // Append a record with the name and description, no parameters and a
    // return variable still to be set.
    void AddMethod(const char* pName, const char* pDescription, eMVRObjectTypeMethodType eKind);
    void AddConstructor(const char* pName, const char* pDescription);
    // Not entered in the registry's function list.
    void AddStaticMethod(const char* pName, const char* pDescription);

    void SetVectorName(const std::string& strName) { m_strVectorName = strName; }
    void SetDescription(const std::string& strDescription) { m_strDescription = strDescription; }
    void SetNamespace(const std::string& strNamespace) { m_strNamespace = strNamespace; }
    const std::string& GetVectorName() const { return m_strVectorName; }
    const std::string& GetDescription() const { return m_strDescription; }
    const std::string& GetNameSpace() const { return m_strNamespace; }

    // --- reading ---

    eMVRMetaDataType GetMetaType() const { return m_MetaType; }
    uint32_t GetSizeInBytes() const { return m_uiSizeInBytes; }
    // Bytes from one item of an array of this type to the next in this
    // process; the registered size where no operation table tells it.
    uint32_t GetItemStride() const { return m_pInterface != nullptr ? m_pInterface->ItemSize() : m_uiSizeInBytes; }
    MVRDataTypeSerializer* GetSerializer() const { return m_pSerializer; }
    MVRDataTypeInterfaceBase* GetInterface() const { return m_pInterface; }

    // Null without parent or when the parent's slot is empty.
    MVRDataType* GetParentType() const;
    // Appends the members of the whole parent chain, root ancestor first, then
    // this type's own, each in definition order. The pointers address the
    // records inside the descriptors.
    void GatherMembers(std::vector<MVRObjectTypeMember*>& rMembers);
    // The same over the method lists.
    void GatherMethods(std::vector<MVRObjectTypeMethod*>& rMethods);
    // The parent's GatherAll first; then each own member, then each own method.
    void GatherAll(MVRDataTypeCallback* pCallback);
    // The first own method of exactly this name (case-sensitive); null when
    // none. Neither the parent's methods nor the constructors are searched.
    MVRObjectTypeMethod* FindMethod(const std::string& strName);

    // --- object formats: defined with the XML and binary formats ---

    void SaveXML(MVRExposedObject* pObject, const std::string& strPath, XMLElement* pParent);
    void LoadXML(MVRExposedObject* pObject, XMLElement* pElement);
    void SaveMember(MVRExposedObject* pObject, MVRObjectTypeMember* pMember, XMLElement* pElement, bool bAdd);
    void LoadMember(MVRExposedObject* pObject, MVRObjectTypeMember* pMember, XMLElement* pElement);
    void WriteText(MVRExposedObject* pObject, std::string& strOut);
    void ReadText(MVRExposedObject* pObject, const std::string& strText);
    void SaveMemberBinary(MVRExposedObject* pObject, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    void LoadMemberBinary(MVRExposedObject* pObject, MVRObjectTypeMember* pMember, MVRFileStream* pStream);

    // The XML format's workers of fixed and dynamic arrays: uiCount items
    // stepping from pAddress by the element type's size.
    static void SaveArrayMemberRawXML(void* pAddress, uint32_t uiCount, MVRObjectTypeMember* pMember,
                                      XMLElement* pElement);
    static void LoadArrayMemberRawXML(void* pAddress, uint32_t uiCount, MVRObjectTypeMember* pMember,
                                      XMLElement* pElement);

    // The binary format's per-usage workers, each given the member's address
    // in the object (Blob also the size field's, Array the item count).
    static void SaveNormalMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void LoadNormalMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void SaveDefinedTypeMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void LoadDefinedTypeMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void SaveCoreTypeMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void LoadCoreTypeMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void SavePointerMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void LoadPointerMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void SaveVectorMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void LoadVectorMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream);
    static void SaveVectorOfPointersMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember,
                                                    MVRFileStream* pStream);
    static void LoadVectorOfPointersMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember,
                                                    MVRFileStream* pStream);
    static void SaveBlobMemberRawBinary(void* pAddress, void* pSizeField, MVRObjectTypeMember* pMember,
                                        MVRFileStream* pStream);
    static void LoadBlobMemberRawBinary(void* pAddress, void* pSizeField, MVRObjectTypeMember* pMember,
                                        MVRFileStream* pStream);
    static void SaveArrayMemberRawBinary(void* pAddress, uint32_t uiCount, MVRObjectTypeMember* pMember,
                                         MVRFileStream* pStream);
    static void LoadArrayMemberRawBinary(void* pAddress, uint32_t uiCount, MVRObjectTypeMember* pMember,
                                         MVRFileStream* pStream);

    // --- fields, in order ---

    eMVRMetaDataType m_MetaType = eMVRMetaDataType::DynamicDefined;
    uint32_t m_uiParentTypeID = MVR_NO_PARENT_TYPE_ID;
    uint32_t m_uiSizeInBytes = 0;
    std::string m_strVectorName;
    std::string m_strNamespace;
    std::string m_strDescription;
    std::vector<MVRObjectTypeMember> m_Members;
    std::vector<MVRObjectTypeMethod> m_Methods;
    std::vector<MVRObjectTypeMethod> m_Constructors;
    std::vector<MVRExposedFunction> m_StaticMethods;
    MVRDataTypeSerializer* m_pSerializer = nullptr;     // borrowed; null for classes, "void", PLXCallbacks
    MVRDataTypeInterfaceBase* m_pInterface = nullptr;  // borrowed; null only for "void"
};

// The first child element whose `name` attribute, decoded, is exactly the
// name (unloaded child slots and children without `name` are skipped); null
// when none matches.
XMLElement* FindFirstXmlChildWithName(XMLElement* pElement, const char* pName);
