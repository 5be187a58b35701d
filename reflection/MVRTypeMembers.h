#pragma once

// Member definitions and function parameters: the helpers with which a
// type's member-definition callback (DataTypeDefineCallback_<Name>) appends
// its members, constructors and methods to its descriptor. Each definition
// mentions its type names through MVRDatabaseSystem::AquireTypeID, in the
// order of the steps below, so a callback may name types registered later;
// the type pointers are filled by MVRDatabaseSystem::ResolveAllTypesMembers.
//
// The callbacks themselves are written with the MVR_BEGIN_DEFINE_MEMBERS /
// MVR_END_DEFINE_MEMBERS macros of reflection/MVRRegistration.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "reflection/MVRDataType.h"
#include "reflection/MVRDatabaseSystem.h"

struct MVRVector2;
struct MVRVector3;
struct MVRVector4;
struct MVRMatrix3;
struct MVRMatrix4;
struct MVRColor3;
struct MVRColor4;

// The registered type name of a C++ type, for the parameters and results of
// methods. Specialised below for the core types; a reflected class or an
// enumeration used as a parameter or result declares its own with
// MVR_DECLARE_TYPE_NAME(Type) (at global scope, after the type).
template <class T>
struct MVRTypeName;

#define MVR_DECLARE_TYPE_NAME_AS(Type, Text)                     \
    template <>                                                  \
    struct MVRTypeName<Type> {                                   \
        static constexpr const char* Get() { return Text; }      \
    };
#define MVR_DECLARE_TYPE_NAME(Type) MVR_DECLARE_TYPE_NAME_AS(Type, #Type)

MVR_DECLARE_TYPE_NAME(void)
MVR_DECLARE_TYPE_NAME(bool)
MVR_DECLARE_TYPE_NAME(char)
MVR_DECLARE_TYPE_NAME(short)
MVR_DECLARE_TYPE_NAME(int)
MVR_DECLARE_TYPE_NAME_AS(unsigned int, "unsigned int")
MVR_DECLARE_TYPE_NAME(float)
MVR_DECLARE_TYPE_NAME(double)
MVR_DECLARE_TYPE_NAME_AS(std::string, "string")
MVR_DECLARE_TYPE_NAME_AS(std::wstring, "wstring")
MVR_DECLARE_TYPE_NAME(MVRVector2)
MVR_DECLARE_TYPE_NAME(MVRVector3)
MVR_DECLARE_TYPE_NAME(MVRVector4)
MVR_DECLARE_TYPE_NAME(MVRMatrix3)
MVR_DECLARE_TYPE_NAME(MVRMatrix4)
MVR_DECLARE_TYPE_NAME(MVRColor3)
MVR_DECLARE_TYPE_NAME(MVRColor4)

namespace mvr_detail {

// T without reference, pointer and const/volatile.
template <class T>
using BaseTypeOf = std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<std::remove_reference_t<T>>>>;

template <class T>
inline void SetVariableType(MVRObjectTypeVariable& rVariable) {
    rVariable.m_uiTypeID = MVRDatabaseSystem::AquireTypeID(MVRTypeName<BaseTypeOf<T>>::Get());
    rVariable.m_Usage = std::is_pointer<std::remove_reference_t<T>>::value ? eVariableUsage::Pointer
                                                                           : eVariableUsage::Normal;
}

// A result of "void": the id of "void", usage Normal, no type pointer.
inline void SetVoidResult(MVRObjectTypeVariable& rVariable) {
    rVariable.m_uiTypeID = MVRDatabaseSystem::AquireTypeID("void");
    rVariable.m_Usage = eVariableUsage::Normal;
    rVariable.m_pType = nullptr;
}

template <class R>
inline void SetResult(MVRObjectTypeVariable& rVariable) {
    if constexpr (std::is_void<R>::value)
        SetVoidResult(rVariable);
    else
        SetVariableType<R>(rVariable);
}

}  // namespace mvr_detail

// An empty function whose address stands for a parameter of type T.
template <class T>
void MVRUnknownFunction(T) {}

// Appends one parameter: the id of T's base type name (without const,
// reference or pointer) and usage Pointer when T is a pointer, Normal
// otherwise. The function pointer is never called; its type selects T.
template <class T>
void MVRAddFunctionParameter(std::vector<MVRObjectTypeVariable>& rParams, void (*)(T)) {
    rParams.emplace_back();
    mvr_detail::SetVariableType<T>(rParams.back());
}
template <class T>
void MVRAddFunctionParameter(std::vector<MVRObjectTypeVariable>& rParams, void (*)(T&)) {
    rParams.emplace_back();
    mvr_detail::SetVariableType<T>(rParams.back());
}

// Appends the parameters A... in order.
template <class... A>
void MVRAddFunctionParameters(std::vector<MVRObjectTypeVariable>& rParams) {
    (MVRAddFunctionParameter(rParams, &MVRUnknownFunction<A>), ...);
    (void)rParams;
}

// Step 1, a member: AddMember, then the member's type id (the id of the type
// name, mentioned now) and usage on the appended record.
inline MVRObjectTypeMember& MVRDefineMember(MVRDataType* pType, const char* pName, const char* pDisplayName,
                                            const char* pDescription, uint32_t uiCount, uint32_t uiByteOffset,
                                            const char* pTypeName, eVariableUsage eUsage) {
    pType->AddMember(pName, pDisplayName, pDescription, uiCount, uiByteOffset);
    MVRObjectTypeMember& rMember = pType->m_Members.back();
    rMember.m_uiTypeID = MVRDatabaseSystem::AquireTypeID(pTypeName);
    rMember.m_Usage = eUsage;
    return rMember;
}

// Step 2, a constructor named "ctor" with the parameters A... in order; the
// description lists the parameter names separated by single blanks.
template <class... A>
MVRObjectTypeMethod& MVRDefineConstructor(MVRDataType* pType, const char* pDescription) {
    pType->AddConstructor("ctor", pDescription);
    MVRObjectTypeMethod& rCtor = pType->m_Constructors.back();
    rCtor.m_pMethod = nullptr;
    mvr_detail::SetVoidResult(rCtor.m_ReturnParam);
    MVRAddFunctionParameters<A...>(rCtor.m_Params);
    return rCtor;
}

namespace mvr_detail {
template <class M>
struct MemberSignature;
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...)> {
    static void AddParameters(std::vector<MVRObjectTypeVariable>& rParams) { MVRAddFunctionParameters<A...>(rParams); }
};
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...) const> : MemberSignature<R (C::*)(A...)> {};
}  // namespace mvr_detail

// A constructor whose signature is given as a member-function-pointer type M
// of T: AddConstructor (name, description), the member pointer stored (the
// registrations pass null), result "void", one parameter per argument of M.
template <class T, class M>
MVRObjectTypeMethod& AddDataTypeConstructor(M pMethod, MVRDataType* pType, const char* pName,
                                            const char* pDescription) {
    static_assert(std::is_member_function_pointer<M>::value, "the signature is a member-function-pointer type");
    pType->AddConstructor(pName, pDescription);
    MVRObjectTypeMethod& rCtor = pType->m_Constructors.back();
    if (pMethod == nullptr)
        rCtor.m_pMethod = nullptr;
    else
        rCtor.SetMethod(pMethod);
    mvr_detail::SetVoidResult(rCtor.m_ReturnParam);
    mvr_detail::MemberSignature<M>::AddParameters(rCtor.m_Params);
    return rCtor;
}

// Step 3, a method: AddMethod (kind 0), the bound pointer, the result (its
// type's id and usage Pointer for a returned pointer, or "void"), then the
// parameters in order.
template <class C, class R, class... A>
MVRObjectTypeMethod& MVRDefineMethod(MVRDataType* pType, const char* pName, const char* pDescription,
                                     R (C::*pMethod)(A...)) {
    pType->AddMethod(pName, pDescription, eMVRObjectTypeMethodType::Normal);
    MVRObjectTypeMethod& rMethod = pType->m_Methods.back();
    rMethod.SetMethod(pMethod);
    mvr_detail::SetResult<R>(rMethod.m_ReturnParam);
    MVRAddFunctionParameters<A...>(rMethod.m_Params);
    return rMethod;
}
template <class C, class R, class... A>
MVRObjectTypeMethod& MVRDefineMethod(MVRDataType* pType, const char* pName, const char* pDescription,
                                     R (C::*pMethod)(A...) const) {
    pType->AddMethod(pName, pDescription, eMVRObjectTypeMethodType::Normal);
    MVRObjectTypeMethod& rMethod = pType->m_Methods.back();
    rMethod.SetMethod(pMethod);
    mvr_detail::SetResult<R>(rMethod.m_ReturnParam);
    MVRAddFunctionParameters<A...>(rMethod.m_Params);
    return rMethod;
}
