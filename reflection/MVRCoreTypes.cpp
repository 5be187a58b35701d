// Position 18 of the load order: the class MVRCoreType, then the core types
// in their fixed order.

#include <string>

#include "foundation/MVRColor.h"
#include "foundation/MVRMatrix.h"
#include "foundation/MVRVector.h"
#include "reflection/MVRRegistration.h"

MVR_DEFINE_NO_MEMBERS(MVRCoreType, MVRCoreType)
MVR_REGISTER_CLASS_WITH_PARENT(MVRCoreType, MVRDataType, MVR_INIT_ORDER_MVRCoreType)

// --- member-definition callbacks ---

MVR_BEGIN_DEFINE_MEMBERS(int, int)
    MVR_VECTOR_NAME("IntVector");
MVR_END_DEFINE_MEMBERS()

MVR_BEGIN_DEFINE_MEMBERS(float, float)
    MVR_VECTOR_NAME("FloatVector");
MVR_END_DEFINE_MEMBERS()

MVR_BEGIN_DEFINE_MEMBERS(double, double)
    MVR_VECTOR_NAME("DoubleVector");
MVR_END_DEFINE_MEMBERS()

MVR_BEGIN_DEFINE_MEMBERS(string, std::string)
    MVR_VECTOR_NAME("StringVector");
MVR_END_DEFINE_MEMBERS()

MVR_BEGIN_DEFINE_MEMBERS(wstring, std::wstring)
    MVR_VECTOR_NAME("WStringVector");
MVR_END_DEFINE_MEMBERS()

// The members describe the layout of the value for the type database and for
// tools; values of core types are always stored through their serializers.
MVR_BEGIN_DEFINE_MEMBERS(MVRVector2, MVRVector2)
    MVR_CONSTRUCTOR("");
    MVR_CONSTRUCTOR("x y", float, float);
    MVR_MEMBER(x, "x", "x coordinate", "float");
    MVR_MEMBER(y, "y", "y coordinate", "float");
MVR_END_DEFINE_MEMBERS()

MVR_BEGIN_DEFINE_MEMBERS(MVRVector3, MVRVector3)
    MVR_CONSTRUCTOR("");
    AddDataTypeConstructor<ThisType, void (ThisType::*)(float, float, float)>(nullptr, pType, "ctor", "x y z");
    MVR_METHOD_SIGNATURE(Normalize, "", void (ThisType::*)());
    MVR_METHOD_SIGNATURE(Dot, "", float (ThisType::*)(const MVRVector3&) const);
    MVR_METHOD_SIGNATURE(Cross, "", void (ThisType::*)(const MVRVector3&, const MVRVector3&));
    MVR_MEMBER(x, "x", "x coordinate", "float");
    MVR_MEMBER(y, "y", "y coordinate", "float");
    MVR_MEMBER(z, "z", "z coordinate", "float");
MVR_END_DEFINE_MEMBERS()

MVR_BEGIN_DEFINE_MEMBERS(MVRVector4, MVRVector4)
    MVR_CONSTRUCTOR("");
    AddDataTypeConstructor<ThisType, void (ThisType::*)(float, float, float, float)>(nullptr, pType, "ctor",
                                                                                     "x y z w");
    MVR_MEMBER(x, "x", "x coordinate", "float");
    MVR_MEMBER(y, "y", "y coordinate", "float");
    MVR_MEMBER(z, "z", "z coordinate", "float");
    MVR_MEMBER(w, "w", "w coordinate", "float");
MVR_END_DEFINE_MEMBERS()

MVR_DEFINE_NO_MEMBERS(MVRMatrix3, MVRMatrix3)
MVR_DEFINE_NO_MEMBERS(MVRMatrix4, MVRMatrix4)
MVR_DEFINE_NO_MEMBERS(MVRColor3, MVRColor3)
MVR_DEFINE_NO_MEMBERS(MVRColor4, MVRColor4)

// --- the core types, in load order ---

// "void": no table, no serializer.
MVR_INIT_PRIORITY(MVR_INIT_ORDER_CoreType_void) MVRCoreType g_COREDATATYPE_void("void", 0, nullptr, nullptr, nullptr);

MVR_REGISTER_CORE_TYPE(bool, bool, &g_COREDATATYPESerializer_bool, nullptr, MVR_INIT_ORDER_CoreType_bool)
MVR_REGISTER_CORE_TYPE(char, char, &g_COREDATATYPESerializer_char, nullptr, MVR_INIT_ORDER_CoreType_char)
MVR_REGISTER_CORE_TYPE(short, int16_t, &g_COREDATATYPESerializer_short, nullptr, MVR_INIT_ORDER_CoreType_short)
MVR_REGISTER_CORE_TYPE(long, MVRCoreLong, &g_COREDATATYPESerializer_long, nullptr, MVR_INIT_ORDER_CoreType_long)

// "byte" shares the table and the serializer of "char".
MVR_INIT_PRIORITY(MVR_INIT_ORDER_CoreType_byte)
MVRCoreType g_COREDATATYPE_byte("byte", 1, &g_CoreTypeInterfaceForchar, &g_COREDATATYPESerializer_char, nullptr);

MVR_REGISTER_CORE_TYPE(int, int32_t, &g_COREDATATYPESerializer_int, &g_DefineCallback_int, MVR_INIT_ORDER_CoreType_int)
MVR_REGISTER_CORE_TYPE(float, float, &g_COREDATATYPESerializer_float, &g_DefineCallback_float,
                       MVR_INIT_ORDER_CoreType_float)
MVR_REGISTER_CORE_TYPE(double, double, &g_COREDATATYPESerializer_double, &g_DefineCallback_double,
                       MVR_INIT_ORDER_CoreType_double)
// The strings are registered with their size on the 32-bit target, whatever
// this build's C++ library makes of them: the Android NDK's libc++ keeps a
// string in three 4-byte words. Arrays of them are still addressed by the
// real size (the operation table's ItemSize).
constexpr uint32_t kTargetPointerBytes = 4;
constexpr uint32_t kTargetStringBytes = 3 * kTargetPointerBytes;
MVR_REGISTER_CORE_TYPE_SIZED(string, std::string, kTargetStringBytes, &g_COREDATATYPESerializer_string,
                             &g_DefineCallback_string, MVR_INIT_ORDER_CoreType_string)
MVR_REGISTER_CORE_TYPE_SIZED(wstring, std::wstring, kTargetStringBytes, &g_COREDATATYPESerializer_wstring,
                             &g_DefineCallback_wstring, MVR_INIT_ORDER_CoreType_wstring)
MVR_REGISTER_CORE_TYPE(MVRVector2, MVRVector2, &g_COREDATATYPESerializer_MVRVector2, &g_DefineCallback_MVRVector2,
                       MVR_INIT_ORDER_CoreType_MVRVector2)
MVR_REGISTER_CORE_TYPE(MVRVector3, MVRVector3, &g_COREDATATYPESerializer_MVRVector3, &g_DefineCallback_MVRVector3,
                       MVR_INIT_ORDER_CoreType_MVRVector3)
MVR_REGISTER_CORE_TYPE(MVRVector4, MVRVector4, &g_COREDATATYPESerializer_MVRVector4, &g_DefineCallback_MVRVector4,
                       MVR_INIT_ORDER_CoreType_MVRVector4)
MVR_REGISTER_CORE_TYPE(MVRMatrix3, MVRMatrix3, &g_COREDATATYPESerializer_MVRMatrix3, &g_DefineCallback_MVRMatrix3,
                       MVR_INIT_ORDER_CoreType_MVRMatrix3)
MVR_REGISTER_CORE_TYPE(MVRMatrix4, MVRMatrix4, &g_COREDATATYPESerializer_MVRMatrix4, &g_DefineCallback_MVRMatrix4,
                       MVR_INIT_ORDER_CoreType_MVRMatrix4)
MVR_REGISTER_CORE_TYPE(MVRColor3, MVRColor3, &g_COREDATATYPESerializer_MVRColor3, &g_DefineCallback_MVRColor3,
                       MVR_INIT_ORDER_CoreType_MVRColor3)
MVR_REGISTER_CORE_TYPE(MVRColor4, MVRColor4, &g_COREDATATYPESerializer_MVRColor4, &g_DefineCallback_MVRColor4,
                       MVR_INIT_ORDER_CoreType_MVRColor4)
