// The descriptor and record classes describe themselves: their registrations
// (positions 20 to 26 of the load order) and the two enumerations their
// records use. MVRCoreType registers with the core types (position 18).

#include "reflection/MVRRegistration.h"

// --- position 20 ---

MVR_BEGIN_DEFINE_MEMBERS(MVRObjectType, MVRObjectType)
    MVR_MEMBER(m_uiParentTypeID, "ParentTypeID", "Type ID of the parent type ( if any )", "unsigned int");
// The parent named in the registration below, MVRDataType, registers only at position 24. That
// order works because AquireTypeID gives a name an id and an empty slot at its first mention, and
// the later registration fills that same slot.
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS_WITH_PARENT(MVRObjectType, MVRDataType, MVR_INIT_ORDER_MVRObjectType)

// --- position 21 ---

MVR_BEGIN_DEFINE_MEMBERS(MVRObjectTypeMember, MVRObjectTypeMember)
    MVR_MEMBER(m_strName, "MemberName", "Name of member", "string");
    MVR_MEMBER(m_strDisplayName, "DisplayName", "Name to be displayed in user interfaces", "string");
    MVR_MEMBER(m_strDescription, "Description", "Tooltip description / detailed information", "string");
    // ResolveDataTypeMembers tests this count together with the usage: a Pointer member with count
    // 1 stays a Pointer, while one with count 4 is turned into an Array.
    MVR_MEMBER(m_uiCount, "Count",
               "For members that are fixed arrays, this is the number of array elements, otherwise it is 1",
               "unsigned int");
    // The type name is normalised to the text after its last blank, so this member shares the type
    // id of "int".
    MVR_MEMBER(m_uiByteOffset, "ByteOffset", "How many bytes offset from start of object in memory? ",
               "unsigned int");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS_WITH_PARENT(MVRObjectTypeMember, MVRObjectTypeVariable, MVR_INIT_ORDER_MVRObjectTypeMember)

// --- position 22 ---

MVR_BEGIN_ENUM_VALUES(eVariableUsage)
    MVR_ENUM_QUALIFIED_VALUE(eVariableUsage, Normal);
    // The one usage that is rewritten after registration: resolving the members changes it to
    // Array when the count is 2 or more.
    MVR_ENUM_QUALIFIED_VALUE(eVariableUsage, Pointer);
    MVR_ENUM_QUALIFIED_VALUE(eVariableUsage, Vector);
    MVR_ENUM_QUALIFIED_VALUE(eVariableUsage, VectorOfPointers);
    MVR_ENUM_QUALIFIED_VALUE(eVariableUsage, Blob);
    MVR_ENUM_QUALIFIED_VALUE(eVariableUsage, Array);
    MVR_ENUM_QUALIFIED_VALUE(eVariableUsage, DynamicArray);
// The qualified names are the text form of the values, so renaming an enumerator makes text
// written earlier read back as 0.
MVR_END_ENUM_VALUES()
MVR_REGISTER_ENUM(eVariableUsage, MVR_INIT_ORDER_eVariableUsage)

MVR_BEGIN_DEFINE_MEMBERS(MVRObjectTypeVariable, MVRObjectTypeVariable)
    MVR_MEMBER_USAGE(m_pType, "Type", "Type of the variable", "MVRDataType", eVariableUsage::Pointer, 0);
    // ResolveVariable looks this id up to fill m_pType, which is null when nothing has registered
    // the name behind the id.
    MVR_MEMBER(m_uiTypeID, "TypeID", "Type ID", "unsigned int");
    // The enumeration serializers read and write four bytes at the item, so the field has to be a
    // 32-bit value.
    MVR_MEMBER(m_Usage, "Usage", "How is is it used", "eVariableUsage");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS(MVRObjectTypeVariable, MVR_INIT_ORDER_MVRObjectTypeVariable)

// --- position 23 ---

MVR_DEFINE_NO_MEMBERS(MVRObjectTypeMethod, MVRObjectTypeMethod)
MVR_REGISTER_CLASS_WITH_PARENT(MVRObjectTypeMethod, MVRExposedFunctionBase, MVR_INIT_ORDER_MVRObjectTypeMethod)

// --- position 24 ---

MVR_BEGIN_ENUM_VALUES(eMVRMetaDataType)
    MVR_ENUM_QUALIFIED_VALUE(eMVRMetaDataType, Unknown);
    MVR_ENUM_QUALIFIED_VALUE(eMVRMetaDataType, Core);
    // ResolveAllTypesMembers resolves the members of Core and Defined descriptors only; a
    // descriptor of another kind keeps its type pointers as they are.
    MVR_ENUM_QUALIFIED_VALUE(eMVRMetaDataType, Defined);
    MVR_ENUM_QUALIFIED_VALUE(eMVRMetaDataType, DynamicDefined);
    MVR_ENUM_QUALIFIED_VALUE(eMVRMetaDataType, Enum);
    MVR_ENUM_QUALIFIED_VALUE(eMVRMetaDataType, BitFlags);
MVR_END_ENUM_VALUES()
MVR_REGISTER_ENUM(eMVRMetaDataType, MVR_INIT_ORDER_eMVRMetaDataType)

MVR_BEGIN_DEFINE_MEMBERS(MVRDataType, MVRDataType)
    MVR_MEMBER(m_MetaType, "Type", "Type of the data type ( core or defined or enum or bitflags?", "eMVRMetaDataType");
    MVR_MEMBER(m_uiSizeInBytes, "SizeInBytes", "Byte Size of each instance of this type", "unsigned int");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS(MVRDataType, MVR_INIT_ORDER_MVRDataType)

// --- position 25 ---

// Registered with the parent MVRDataType although the class derives from
// MVRCoreType; the gathered members are the same either way.
MVR_DEFINE_NO_MEMBERS(MVREnumType, MVREnumType)
MVR_REGISTER_CLASS_WITH_PARENT(MVREnumType, MVRDataType, MVR_INIT_ORDER_MVREnumType)

// --- position 26 ---

MVR_BEGIN_DEFINE_MEMBERS(MVRExposedFunctionBase, MVRExposedFunctionBase)
    MVR_MEMBER(m_strDescription, "Description", "What this method will do?", "string");
    // ResolveFunction resolves this variable first and the parameters after it.
    MVR_MEMBER(m_ReturnParam, "ReturnParam", "What does it return", "MVRObjectTypeVariable");
    // The type named is that of one element of the vector, and ResolveFunction sets the type
    // pointer of each element in turn.
    MVR_MEMBER_USAGE(m_Params, "Parameters", "Input parameters for this method", "MVRObjectTypeVariable",
                     eVariableUsage::Vector, 1);
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS(MVRExposedFunctionBase, MVR_INIT_ORDER_MVRExposedFunctionBase)

MVR_DEFINE_NO_MEMBERS(MVRExposedFunction, MVRExposedFunction)
MVR_REGISTER_CLASS_WITH_PARENT(MVRExposedFunction, MVRExposedFunctionBase, MVR_INIT_ORDER_MVRExposedFunction)
