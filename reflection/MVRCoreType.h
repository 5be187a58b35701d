#pragma once

// Core types: the value types every reflected member is built from, each
// registered once at load as an MVRCoreType (g_COREDATATYPE_<name>) with its
// operation table and its serializer (g_COREDATATYPESerializer_<name>), which
// converts one value to and from its text form (XML object files) and its
// binary form (binary object files).
//
// Registered, in this order: void, bool, char, short, long, byte, int, float,
// double, string, wstring, MVRVector2, MVRVector3, MVRVector4, MVRMatrix3,
// MVRMatrix4, MVRColor3, MVRColor4. The core type "long" is a signed 32-bit
// integer (MVRCoreLong) whatever the width of the compiler's long; "byte"
// shares the table and the serializer of "char".

#include <cstdint>
#include <string>

#include "reflection/MVRDataType.h"

// The value of the core type "long".
using MVRCoreLong = int32_t;

class MVRCoreType : public MVRDataType {
    MVR_DECLARE_EXPOSED_CLASS(MVRCoreType)

    // An unregistered descriptor (kind DynamicDefined).
    MVRCoreType();
    // Registers as MVRDataType does, then sets the kind Core.
    MVRCoreType(const char* pName, uint32_t uiSizeInBytes, MVRDataTypeInterfaceBase* pInterface,
                MVRDataTypeSerializer* pSerializer, MVRDataTypeDefineCallback* pDefineCallback);
    MVRCoreType(const MVRCoreType&) = default;
    MVRCoreType& operator=(const MVRCoreType&) = default;
    ~MVRCoreType() override = default;
};

// The serializers of the core types. Text forms are written whole (never cut
// to a buffer); every value keeps the printf forms of its type.
#define MVR_DECLARE_CORE_SERIALIZER(Name)                                          \
    class CoreTypeSerializer_##Name final : public MVRDataTypeSerializer {         \
    public:                                                                        \
        constexpr CoreTypeSerializer_##Name() = default;                           \
        void ReadText(const std::string& strText, void* pItem) override;           \
        void WriteText(std::string& strOut, const void* pItem) override;           \
        void ReadBinary(MVRFileStream* pStream, void* pItem) override;             \
        void WriteBinary(MVRFileStream* pStream, const void* pItem) override;      \
    };                                                                             \
    extern CoreTypeSerializer_##Name g_COREDATATYPESerializer_##Name;

MVR_DECLARE_CORE_SERIALIZER(bool)
MVR_DECLARE_CORE_SERIALIZER(char)
MVR_DECLARE_CORE_SERIALIZER(short)
MVR_DECLARE_CORE_SERIALIZER(long)
MVR_DECLARE_CORE_SERIALIZER(int)
MVR_DECLARE_CORE_SERIALIZER(float)
MVR_DECLARE_CORE_SERIALIZER(double)
MVR_DECLARE_CORE_SERIALIZER(string)
MVR_DECLARE_CORE_SERIALIZER(wstring)
MVR_DECLARE_CORE_SERIALIZER(MVRVector2)
MVR_DECLARE_CORE_SERIALIZER(MVRVector3)
MVR_DECLARE_CORE_SERIALIZER(MVRVector4)
MVR_DECLARE_CORE_SERIALIZER(MVRMatrix3)
MVR_DECLARE_CORE_SERIALIZER(MVRMatrix4)
MVR_DECLARE_CORE_SERIALIZER(MVRColor3)
MVR_DECLARE_CORE_SERIALIZER(MVRColor4)

extern MVRCoreType g_COREDATATYPE_void;
extern MVRCoreType g_COREDATATYPE_bool;
extern MVRCoreType g_COREDATATYPE_char;
extern MVRCoreType g_COREDATATYPE_short;
extern MVRCoreType g_COREDATATYPE_long;
extern MVRCoreType g_COREDATATYPE_byte;
extern MVRCoreType g_COREDATATYPE_int;
extern MVRCoreType g_COREDATATYPE_float;
extern MVRCoreType g_COREDATATYPE_double;
extern MVRCoreType g_COREDATATYPE_string;
extern MVRCoreType g_COREDATATYPE_wstring;
extern MVRCoreType g_COREDATATYPE_MVRVector2;
extern MVRCoreType g_COREDATATYPE_MVRVector3;
extern MVRCoreType g_COREDATATYPE_MVRVector4;
extern MVRCoreType g_COREDATATYPE_MVRMatrix3;
extern MVRCoreType g_COREDATATYPE_MVRMatrix4;
extern MVRCoreType g_COREDATATYPE_MVRColor3;
extern MVRCoreType g_COREDATATYPE_MVRColor4;
