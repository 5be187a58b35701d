#pragma once

// Enumerations and bit-flag sets as reflected value types. A member of an
// enumeration type is a 32-bit integer, written to XML object files as the
// name of its value and to binary object files as four bytes. The descriptor
// (MVREnumType) holds the named values; the serializer decides the text form:
// MVRCoreTypeSerializer_Enum writes one name, MVRCoreTypeSerializer_Bitflags
// the blank-separated names of every flag that is set.
//
// Registrations (ExposedEnum<Name>, with g_EnumValuesCallbackFor_<Name>,
// g_EnumSerializer_<Name> and g_CoreTypeInterfaceFor<Name>) are made by the
// macros of reflection/MVRRegistration.h.

#include <cstdint>
#include <string>
#include <vector>

#include "reflection/MVRCoreType.h"

// One named value; the name is the text form ("eVariableUsage::Normal").
struct MVREnumPair {
    MVREnumPair() = default;
    MVREnumPair(int32_t iValue, const char* pName) : m_iValue(iValue), m_strName(pName) {}

    int32_t m_iValue = 0;
    std::string m_strName;
};

// Appends an enumeration's pairs (one static instance per enumeration,
// g_EnumValuesCallbackFor_<Name> of the class EnumValuesCallback_<Name>).
class MVREnumValuesCallback {
public:
    virtual void DefineValues(std::vector<MVREnumPair>& rValues) = 0;

protected:
    constexpr MVREnumValuesCallback() = default;
    ~MVREnumValuesCallback() = default;
};

// Visitor of GatherValues.
class MVREnumCallback {
public:
    virtual ~MVREnumCallback() {}
    virtual void ProcessValue(const char* pName, int32_t iValue) = 0;
};

class MVREnumType;

// Text form: the name of the first pair with the value (empty when none);
// reading takes the value of the first pair whose name equals the text
// exactly, 0 when none. Binary form: the 4 bytes of the value.
class MVRCoreTypeSerializer_Enum final : public MVRDataTypeSerializer {
public:
    constexpr MVRCoreTypeSerializer_Enum() = default;
    void ReadText(const std::string& strText, void* pItem) override;
    void WriteText(std::string& strOut, const void* pItem) override;
    void ReadBinary(MVRFileStream* pStream, void* pItem) override;
    void WriteBinary(MVRFileStream* pStream, const void* pItem) override;

    // Set by the descriptor's registering constructor.
    MVREnumType* m_pEnumType = nullptr;
};

// Text form: the names of every pair whose bits are all set, in pair order,
// separated by one blank; reading ORs the value of every whitespace-separated
// token that names a pair. Binary form: the 4 bytes of the value.
class MVRCoreTypeSerializer_Bitflags final : public MVRDataTypeSerializer {
public:
    constexpr MVRCoreTypeSerializer_Bitflags() = default;
    void ReadText(const std::string& strText, void* pItem) override;
    void WriteText(std::string& strOut, const void* pItem) override;
    void ReadBinary(MVRFileStream* pStream, void* pItem) override;
    void WriteBinary(MVRFileStream* pStream, const void* pItem) override;

    MVREnumType* m_pEnumType = nullptr;
};

class MVREnumType : public MVRCoreType {
    MVR_DECLARE_EXPOSED_CLASS(MVREnumType)

    // An unregistered descriptor with an empty value list.
    MVREnumType();
    // Registers as a core type (no define callback: no other name is
    // mentioned), gives the serializer its owner, sets the kind and lets the
    // values callback fill the value list.
    MVREnumType(const char* pName, uint32_t uiSizeInBytes, eMVRMetaDataType eKind,
                MVREnumValuesCallback* pValuesCallback, MVRDataTypeInterfaceBase* pInterface,
                MVRCoreTypeSerializer_Enum* pSerializer);
    MVREnumType(const char* pName, uint32_t uiSizeInBytes, eMVRMetaDataType eKind,
                MVREnumValuesCallback* pValuesCallback, MVRDataTypeInterfaceBase* pInterface,
                MVRCoreTypeSerializer_Bitflags* pSerializer);
    MVREnumType(const MVREnumType&) = default;
    MVREnumType& operator=(const MVREnumType&) = default;
    ~MVREnumType() override = default;

    // The name of the first pair with the value; "" when none. The pointer
    // addresses the pair's own text.
    const char* GetValueName(int32_t iValue) const;
    // The value of the first pair named exactly so; 0 when none.
    int32_t GetValue(const char* pName) const;
    // ProcessValue for each pair in order (the name is valid during the call).
    void GatherValues(MVREnumCallback* pCallback) const;

    const std::vector<MVREnumPair>& GetValues() const { return m_Values; }

    std::vector<MVREnumPair> m_Values;
};
