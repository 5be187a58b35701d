#pragma once

// The callable side of a type descriptor: methods, constructors and static
// methods of a class, and free functions registered with the registry. These
// records are metadata only: the bound pointers are stored, never called.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "reflection/MVRObjectTypeMember.h"

// Kind of a method record; every registration passes Normal (0).
enum class eMVRObjectTypeMethodType : int32_t {
    Normal = 0,
};

// Storage for a pointer to a member function of any class. A bound method
// pointer is kept bit for bit (SetMethod / GetMethod) in this form.
class MVRMethodOwner;
using MVRMethodPointer = void (MVRMethodOwner::*)();
// Storage for a pointer to a free function.
using MVRFunctionPointer = void (*)();

// Base of methods and free functions; its exposed-object name is the
// callable's name.
class MVRExposedFunctionBase : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(MVRExposedFunctionBase)

    MVRExposedFunctionBase() = default;
    MVRExposedFunctionBase(const MVRExposedFunctionBase&) = default;
    MVRExposedFunctionBase& operator=(const MVRExposedFunctionBase&) = default;
    ~MVRExposedFunctionBase() override = default;

    // Free text; for constructors the parameter names separated by blanks.
    std::string m_strDescription;
    // The result: "void" with usage Normal when there is none.
    MVRObjectTypeVariable m_ReturnParam;
    // The parameters in declaration order (the variables carry no names).
    std::vector<MVRObjectTypeVariable> m_Params;
};

// A method or constructor of a class.
class MVRObjectTypeMethod : public MVRExposedFunctionBase {
    MVR_DECLARE_EXPOSED_CLASS(MVRObjectTypeMethod)

    MVRObjectTypeMethod() = default;
    MVRObjectTypeMethod(const MVRObjectTypeMethod&) = default;
    MVRObjectTypeMethod& operator=(const MVRObjectTypeMethod&) = default;
    ~MVRObjectTypeMethod() override = default;

    // Stores a pointer to a member function of the described class as given.
    template <class M>
    void SetMethod(M pMethod) {
        static_assert(std::is_member_function_pointer<M>::value, "a pointer to a member function");
        static_assert(sizeof(M) == sizeof(MVRMethodPointer), "member function pointers share one size");
        std::memcpy(static_cast<void*>(&m_pMethod), static_cast<const void*>(&pMethod), sizeof(M));
    }
    // The stored pointer, as the type it was stored with.
    template <class M>
    M GetMethod() const {
        static_assert(sizeof(M) == sizeof(MVRMethodPointer), "member function pointers share one size");
        M pMethod;
        std::memcpy(static_cast<void*>(&pMethod), static_cast<const void*>(&m_pMethod), sizeof(M));
        return pMethod;
    }
    bool HasMethod() const { return m_pMethod != nullptr; }

    eMVRObjectTypeMethodType m_MethodType = eMVRObjectTypeMethodType::Normal;
    // Null for constructors.
    MVRMethodPointer m_pMethod = nullptr;
};

class MVRExposedFunction;

// Fills the record of a free function (name, description, return variable,
// parameters, function pointer).
class MVRExposedFunctionDefineCallback {
public:
    virtual void Define(MVRExposedFunction* pFunction) = 0;

protected:
    constexpr MVRExposedFunctionDefineCallback() = default;
    ~MVRExposedFunctionDefineCallback() = default;
};

// A static method of a class or a free function.
class MVRExposedFunction : public MVRExposedFunctionBase {
    MVR_DECLARE_EXPOSED_CLASS(MVRExposedFunction)

    // An empty record: not registered.
    MVRExposedFunction() = default;
    // Makes sure the registry exists, lets the callback fill the record and
    // registers it as a free function. The record must outlive the
    // registry's use of it (registrations use static objects).
    explicit MVRExposedFunction(MVRExposedFunctionDefineCallback* pDefine);
    MVRExposedFunction(const MVRExposedFunction&) = default;
    MVRExposedFunction& operator=(const MVRExposedFunction&) = default;
    ~MVRExposedFunction() override = default;

    MVRFunctionPointer m_pFunction = nullptr;
};
