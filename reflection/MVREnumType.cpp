/*
 * Turns enumeration and flag values into text or four raw bytes and back, using the list of named
 * pairs held by a descriptor. Constructing a descriptor links it to its serializer and then has
 * the values callback fill the list, and both must have happened before text is converted. The
 * text methods reach the pairs through that link, while the binary ones copy the item without
 * consulting them. List order matters, since lookups stop at the first match.
 */
#include "reflection/MVREnumType.h"

#include <string>
#include <vector>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRString.h"

// ---------------------------------------------------------------------------
// MVREnumType
// ---------------------------------------------------------------------------

MVREnumType::MVREnumType() {}

// As a core type without define callback: only the enumeration's own name is
// mentioned.
MVREnumType::MVREnumType(const char* pName, uint32_t uiSizeInBytes, eMVRMetaDataType eKind,
                         MVREnumValuesCallback* pValuesCallback, MVRDataTypeInterfaceBase* pInterface,
                         MVRCoreTypeSerializer_Enum* pSerializer)
    : MVRCoreType(pName, uiSizeInBytes, pInterface, pSerializer, nullptr) {
    // The text methods use this pointer without a null test, so it must be set before the first
    // conversion.
    pSerializer->m_pEnumType = this;
    m_MetaType = eKind;
    pValuesCallback->DefineValues(m_Values);
}

// The serializer's type selects this overload and with it the text form; eKind is only stored and
// does not influence that choice.
MVREnumType::MVREnumType(const char* pName, uint32_t uiSizeInBytes, eMVRMetaDataType eKind,
                         MVREnumValuesCallback* pValuesCallback, MVRDataTypeInterfaceBase* pInterface,
                         MVRCoreTypeSerializer_Bitflags* pSerializer)
    : MVRCoreType(pName, uiSizeInBytes, pInterface, pSerializer, nullptr) {
    pSerializer->m_pEnumType = this;
    m_MetaType = eKind;
    pValuesCallback->DefineValues(m_Values);
}

const char* MVREnumType::GetValueName(int32_t iValue) const {
    for (const MVREnumPair& rPair : m_Values)
        if (rPair.m_iValue == iValue) return rPair.m_strName.c_str();
    return "";
}

int32_t MVREnumType::GetValue(const char* pName) const {
    for (const MVREnumPair& rPair : m_Values)
        if (rPair.m_strName == pName) return rPair.m_iValue;
    // A pair may itself hold 0, so this result alone does not tell an unknown name from a known
    // one.
    return 0;
}

void MVREnumType::GatherValues(MVREnumCallback* pCallback) const {
    for (const MVREnumPair& rPair : m_Values) {
        // ProcessValue gets a copy of the name, but the loop still walks m_Values, so the callback
        // must not add or remove pairs.
        const std::string strName = rPair.m_strName;
        pCallback->ProcessValue(strName.c_str(), rPair.m_iValue);
    }
}

// ---------------------------------------------------------------------------
// Serializers. The item is a 32-bit integer.
// ---------------------------------------------------------------------------

namespace {

int32_t& Item(void* pItem) { return *static_cast<int32_t*>(pItem); }
int32_t Item(const void* pItem) { return *static_cast<const int32_t*>(pItem); }

// Returning the pair instead of its value lets callers tell a missing name from a pair whose value
// is 0.
const MVREnumPair* PairNamed(const MVREnumType* pType, const std::string& strName) {
    for (const MVREnumPair& rPair : pType->m_Values)
        if (rPair.m_strName == strName) return &rPair;
    return nullptr;
}

}  // namespace

void MVRCoreTypeSerializer_Enum::ReadText(const std::string& strText, void* pItem) {
    const MVREnumPair* pPair = PairNamed(m_pEnumType, strText);
    // An unknown name overwrites the item with 0 and does not leave the former value in place.
    Item(pItem) = pPair != nullptr ? pPair->m_iValue : 0;
}

// The whole name: a name longer than a fixed buffer still reads back.
void MVRCoreTypeSerializer_Enum::WriteText(std::string& strOut, const void* pItem) {
    strOut = m_pEnumType->GetValueName(Item(pItem));
}

void MVRCoreTypeSerializer_Enum::ReadBinary(MVRFileStream* pStream, void* pItem) { pStream->Read(pItem, 4, 1); }
void MVRCoreTypeSerializer_Enum::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    pStream->Write(pItem, 4, 1);
}

void MVRCoreTypeSerializer_Bitflags::ReadText(const std::string& strText, void* pItem) {
    uint32_t uiFlags = 0;
    std::vector<std::string> tokens;
    MVRStringTools::SplitIntoTokens(strText, tokens);
    // Unknown tokens add nothing. With pairs A=1 and B=4, the text "A B X" gives 5.
    for (const std::string& strToken : tokens)
        if (const MVREnumPair* pPair = PairNamed(m_pEnumType, strToken)) uiFlags |= static_cast<uint32_t>(pPair->m_iValue);
    Item(pItem) = static_cast<int32_t>(uiFlags);
}

void MVRCoreTypeSerializer_Bitflags::WriteText(std::string& strOut, const void* pItem) {
    const uint32_t uiFlags = static_cast<uint32_t>(Item(pItem));
    std::string strText;
    for (const MVREnumPair& rPair : m_pEnumType->m_Values) {
        const uint32_t uiValue = static_cast<uint32_t>(rPair.m_iValue);
        // All bits of the pair must be set. For flags 5, the values 1 and 4 are written, 2 and 3
        // are skipped (5 & 3 is 1), and a pair with value 0 matches any flags.
        if ((uiFlags & uiValue) != uiValue) continue;
        if (!strText.empty()) strText += ' ';
        strText += rPair.m_strName;
    }
    strOut = strText;
}

// The raw copy also keeps bits that no pair names, which the text form drops.
void MVRCoreTypeSerializer_Bitflags::ReadBinary(MVRFileStream* pStream, void* pItem) { pStream->Read(pItem, 4, 1); }
void MVRCoreTypeSerializer_Bitflags::WriteBinary(MVRFileStream* pStream, const void* pItem) {
    pStream->Write(pItem, 4, 1);
}
