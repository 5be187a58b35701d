#pragma once

// How a type registers itself with the type registry from a static
// initialiser at its place in the load order (reflection/MVRLoadOrder.h).
//
// ---------------------------------------------------------------------------
// How another folder registers a type (include "reflection/MVRRegistration.h"
// in the .cpp; add a constant to reflection/MVRLoadOrder.h when a new
// registration joins the order):
//
// A reflected class (header: derive from MVRExposedObject first, and put
// MVR_DECLARE_EXPOSED_CLASS(Name) in the class body):
//
//     MVR_BEGIN_DEFINE_MEMBERS(MVRScreenMode, MVRScreenMode)
//         MVR_MEMBER(m_bIsWindowed, "Windowed", "Is the engine going to run windowed?", "bool");
//         MVR_MEMBER(m_uiWidth, "Width", "Width of main display", "unsigned int");
//     MVR_END_DEFINE_MEMBERS()
//     MVR_REGISTER_CLASS(MVRScreenMode, MVR_INIT_ORDER_MVRScreenMode)
//
//   This defines DataTypeDefineCallback_MVRScreenMode (a class template over
//   the type), g_DefineCallback_MVRScreenMode, g_CoreTypeInterfaceForMVRScreenMode
//   (MVRDataTypeInterface<MVRScreenMode>), ExposedTypeMVRScreenMode (the
//   MVRObjectType) and MVRScreenMode::GetObjectType / StaticClass / ForceLink.
//   Variants: MVR_REGISTER_CLASS_WITH_PARENT(Name, Parent, Order) (the parent
//   name is mentioned after the members), MVR_REGISTER_ABSTRACT_CLASS(Name,
//   Order) and MVR_REGISTER_ABSTRACT_CLASS_WITH_PARENT (operation table
//   MVRAbstractDataTypeInterface: create-by-name gives null). A class without
//   definitions uses MVR_DEFINE_NO_MEMBERS(Name, Name).
//   Inside a definition (in this order they mention their type names):
//     MVR_MEMBER(field, display, description, "type name")          usage Normal, count 1
//     MVR_MEMBER_USAGE(field, display, description, "type name", eVariableUsage::X, count)
//     MVR_CONSTRUCTOR("x y", float, float)                            a "ctor" record
//     MVR_METHOD(Method, "description")                               result and parameters from the signature
//     MVR_METHOD_SIGNATURE(Method, "description", R (Name::*)(A...))  for overloaded methods
//     MVR_VECTOR_NAME("IntVector")
//   Methods name their parameter and result types through MVRTypeName<T>
//   (reflection/MVRTypeMembers.h): the core types have theirs; a class or an
//   enumeration used in a signature declares MVR_DECLARE_TYPE_NAME(Type) at
//   global scope in its header.
//
// A core type (a value type with a serializer, or the chart callbacks class,
// which is registered as a core type without serializer):
//
//     MVR_DEFINE_NO_MEMBERS(PLXCallbacks, PLXCallbacks)
//     MVR_REGISTER_CORE_CLASS(PLXCallbacks, MVR_INIT_ORDER_PLXCallbacks)
//
//   defines g_CoreTypeInterfaceForPLXCallbacks and g_COREDATATYPE_PLXCallbacks
//   (an MVRCoreType with the class's size, no serializer, the define callback).
//   The general form is MVR_REGISTER_CORE_TYPE(Name, Type, pSerializer,
//   pDefineCallback, Order).
//
// An enumeration (32-bit; a bit-flag set uses MVR_REGISTER_BITFLAGS):
//
//     MVR_BEGIN_ENUM_VALUES(eMVRCameraProjectionMode)
//         MVR_ENUM_QUALIFIED_VALUE(eMVRCameraProjectionMode, CAMERA_PROJECTIONMODE_PERSPECTIVE);
//         MVR_ENUM_QUALIFIED_VALUE(eMVRCameraProjectionMode, CAMERA_PROJECTIONMODE_ORTHOGONAL);
//     MVR_END_ENUM_VALUES()
//     MVR_REGISTER_ENUM(eMVRCameraProjectionMode, MVR_INIT_ORDER_eMVRCameraProjectionMode)
//
//   MVR_ENUM_QUALIFIED_VALUE writes the text "Enum::Value"; MVR_ENUM_VALUE(value,
//   "text") any other text (the renderer type uses its plain constant names).
//   This defines EnumValuesCallback_<Name>, g_EnumValuesCallbackFor_<Name>,
//   g_EnumSerializer_<Name>, g_CoreTypeInterfaceFor<Name> and ExposedEnum<Name>.
// ---------------------------------------------------------------------------

// The statics a registration uses (operation tables, serializers, define and
// values callbacks) are constant-initialised (MVR_CONSTINIT), so they exist
// before any registration runs. Whatever else a definition or a values list
// reads must be a literal or a constant too: registrations run before the
// ordinary (dynamically initialised) statics of the library and of programs.

#include <cstddef>
#include <type_traits>

#include "reflection/MVRCoreType.h"
#include "reflection/MVRDataTypeInterface.h"
#include "reflection/MVREnumType.h"
#include "reflection/MVRExposedObject.h"
#include "reflection/MVRLoadOrder.h"
#include "reflection/MVRObjectType.h"
#include "reflection/MVRTypeMembers.h"

#if !defined(__GNUC__)
#error "the registration order needs the init_priority attribute of GCC or Clang"
#endif

// Places a static at its position in the load order.
#define MVR_INIT_PRIORITY(Order) __attribute__((init_priority(Order)))

// ---------------------------------------------------------------------------
// Member-definition callbacks
// ---------------------------------------------------------------------------

// The byte offset of a member of a reflected class. Reflected classes are
// polymorphic, for which offsetof is conditionally supported; GCC and Clang
// give the offset of the member in the complete object.
#define MVR_OFFSET_OF(Type, Member) static_cast<uint32_t>(offsetof(Type, Member))

// Opens the definition of DataTypeDefineCallback_<Name>, a class template over
// the type, with its constant-initialised instance g_DefineCallback_<Name>
// (for Type). In the body, pType is the descriptor and ThisType the type.
#define MVR_BEGIN_DEFINE_MEMBERS(Name, Type)                                            \
    template <class T>                                                                  \
    class DataTypeDefineCallback_##Name final : public MVRDataTypeDefineCallback {      \
    public:                                                                             \
        constexpr DataTypeDefineCallback_##Name() = default;                           \
        void DefineMembers(MVRDataType* pType) override;                                \
    };                                                                                  \
    MVR_CONSTINIT DataTypeDefineCallback_##Name<Type> g_DefineCallback_##Name;          \
    template <class T>                                                                  \
    void DataTypeDefineCallback_##Name<T>::DefineMembers(MVRDataType* pType) {          \
        using ThisType = T;                                                             \
        (void)sizeof(ThisType);                                                         \
        (void)pType;                                                                    \
        _Pragma("GCC diagnostic push");                                                 \
        _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"");

#define MVR_END_DEFINE_MEMBERS()        \
        _Pragma("GCC diagnostic pop");  \
    }

// A define callback that defines nothing.
#define MVR_DEFINE_NO_MEMBERS(Name, Type) \
    MVR_BEGIN_DEFINE_MEMBERS(Name, Type)  \
    MVR_END_DEFINE_MEMBERS()

#define MVR_MEMBER_USAGE(Field, DisplayName, Description, TypeName, Usage, Count)                        \
    MVRDefineMember(pType, #Field, DisplayName, Description, Count, MVR_OFFSET_OF(ThisType, Field), TypeName, \
                    Usage)
#define MVR_MEMBER(Field, DisplayName, Description, TypeName) \
    MVR_MEMBER_USAGE(Field, DisplayName, Description, TypeName, eVariableUsage::Normal, 1)
#define MVR_CONSTRUCTOR(Description, ...) MVRDefineConstructor<__VA_ARGS__>(pType, Description)
#define MVR_METHOD(Method, Description) MVRDefineMethod(pType, #Method, Description, &ThisType::Method)
#define MVR_METHOD_SIGNATURE(Method, Description, Signature) \
    MVRDefineMethod(pType, #Method, Description, static_cast<Signature>(&ThisType::Method))
#define MVR_VECTOR_NAME(Text) pType->SetVectorName(Text)

// ---------------------------------------------------------------------------
// Reflected classes
// ---------------------------------------------------------------------------

#define MVR_EXPOSED_CLASS_ACCESSORS(Name)                                                   \
    MVRObjectType* Name::GetObjectType() const { return &ExposedType##Name; }              \
    MVRObjectType* Name::StaticClass() { return &ExposedType##Name; }                      \
    void Name::ForceLink() {}

#define MVR_REGISTER_CLASS_WITH_TABLE(Name, Table, Order, ...)                                        \
    static_assert(std::is_base_of<MVRExposedObject, Name>::value, #Name " derives from MVRExposedObject"); \
    MVR_CONSTINIT Table<Name> g_CoreTypeInterfaceFor##Name;                                          \
    MVR_INIT_PRIORITY(Order)                                                                         \
    MVRObjectType ExposedType##Name(#Name, static_cast<uint32_t>(sizeof(Name)), __VA_ARGS__ &g_DefineCallback_##Name, \
                                    &g_CoreTypeInterfaceFor##Name);                                  \
    MVR_EXPOSED_CLASS_ACCESSORS(Name)

#define MVR_REGISTER_CLASS(Name, Order) MVR_REGISTER_CLASS_WITH_TABLE(Name, MVRDataTypeInterface, Order, )
#define MVR_REGISTER_CLASS_WITH_PARENT(Name, Parent, Order) \
    MVR_REGISTER_CLASS_WITH_TABLE(Name, MVRDataTypeInterface, Order, #Parent, )
#define MVR_REGISTER_ABSTRACT_CLASS(Name, Order) \
    MVR_REGISTER_CLASS_WITH_TABLE(Name, MVRAbstractDataTypeInterface, Order, )
#define MVR_REGISTER_ABSTRACT_CLASS_WITH_PARENT(Name, Parent, Order) \
    MVR_REGISTER_CLASS_WITH_TABLE(Name, MVRAbstractDataTypeInterface, Order, #Parent, )

// ---------------------------------------------------------------------------
// Core types
// ---------------------------------------------------------------------------

#define MVR_REGISTER_CORE_TYPE(Name, Type, pSerializer, pDefineCallback, Order) \
    MVR_REGISTER_CORE_TYPE_SIZED(Name, Type, sizeof(Type), pSerializer, pDefineCallback, Order)

// A core type whose registered size is given (the 32-bit target's size where
// it differs from this build's sizeof).
#define MVR_REGISTER_CORE_TYPE_SIZED(Name, Type, Size, pSerializer, pDefineCallback, Order)                \
    MVR_CONSTINIT MVRDataTypeInterface<Type> g_CoreTypeInterfaceFor##Name;                               \
    MVR_INIT_PRIORITY(Order)                                                                             \
    MVRCoreType g_COREDATATYPE_##Name(#Name, static_cast<uint32_t>(Size), &g_CoreTypeInterfaceFor##Name, \
                                      pSerializer, pDefineCallback);

// A class registered as a core type: its own size, no serializer, the define
// callback g_DefineCallback_<Name>.
#define MVR_REGISTER_CORE_CLASS(Name, Order) \
    MVR_REGISTER_CORE_TYPE(Name, Name, nullptr, &g_DefineCallback_##Name, Order)

// ---------------------------------------------------------------------------
// Enumerations and bit-flag sets
// ---------------------------------------------------------------------------

#define MVR_BEGIN_ENUM_VALUES(Name)                                                     \
    class EnumValuesCallback_##Name final : public MVREnumValuesCallback {              \
    public:                                                                             \
        constexpr EnumValuesCallback_##Name() = default;                               \
        void DefineValues(std::vector<MVREnumPair>& rValues) override;                  \
    };                                                                                  \
    MVR_CONSTINIT EnumValuesCallback_##Name g_EnumValuesCallbackFor_##Name;             \
    void EnumValuesCallback_##Name::DefineValues(std::vector<MVREnumPair>& rValues) {

#define MVR_ENUM_VALUE(Value, Text) rValues.emplace_back(static_cast<int32_t>(Value), Text)
#define MVR_ENUM_QUALIFIED_VALUE(Enum, Value) MVR_ENUM_VALUE(Enum::Value, #Enum "::" #Value)
#define MVR_END_ENUM_VALUES() }

#define MVR_REGISTER_ENUM_WITH_SERIALIZER(Name, Serializer, Kind, Order)                               \
    static_assert(sizeof(Name) == 4, #Name " is a 32-bit enumeration");                                \
    MVR_CONSTINIT Serializer g_EnumSerializer_##Name;                                                  \
    MVR_CONSTINIT MVRDataTypeInterface<Name> g_CoreTypeInterfaceFor##Name;                             \
    MVR_INIT_PRIORITY(Order)                                                                           \
    MVREnumType ExposedEnum##Name(#Name, 4, Kind, &g_EnumValuesCallbackFor_##Name, &g_CoreTypeInterfaceFor##Name, \
                                  &g_EnumSerializer_##Name);

#define MVR_REGISTER_ENUM(Name, Order) \
    MVR_REGISTER_ENUM_WITH_SERIALIZER(Name, MVRCoreTypeSerializer_Enum, eMVRMetaDataType::Enum, Order)
#define MVR_REGISTER_BITFLAGS(Name, Order) \
    MVR_REGISTER_ENUM_WITH_SERIALIZER(Name, MVRCoreTypeSerializer_Bitflags, eMVRMetaDataType::BitFlags, Order)
