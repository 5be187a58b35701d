#pragma once

// The variable and member records of the type descriptors: a typed variable
// (parameters, return values) and a data member of a reflected type.

#include <cstdint>
#include <string>

#include "reflection/MVRExposedObject.h"

class MVRDataType;

// How a member, parameter or return value holds its type.
enum class eVariableUsage : int32_t {
    Normal = 0,            // one value, held directly
    Pointer = 1,           // a pointer to an object of the type
    Vector = 2,            // a std::vector of values
    VectorOfPointers = 3,  // a std::vector of pointers
    Blob = 4,              // a pointer to raw bytes; m_uiCount holds the offset of the byte-size field
    Array = 5,             // a fixed array of m_uiCount values
    DynamicArray = 6,      // a pointer to a block; m_uiCount holds the offset of the element-count field
};
static_assert(sizeof(eVariableUsage) == 4, "eVariableUsage is a 32-bit enumeration");

// Type id of a variable whose type has not been set: resolves to no type.
constexpr uint32_t MVR_INVALID_TYPE_ID = 0xFFFFFFFFu;

// A typed variable. Its exposed-object name stays empty.
class MVRObjectTypeVariable : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(MVRObjectTypeVariable)

    MVRObjectTypeVariable() = default;
    MVRObjectTypeVariable(const MVRObjectTypeVariable&) = default;
    MVRObjectTypeVariable& operator=(const MVRObjectTypeVariable&) = default;
    ~MVRObjectTypeVariable() override = default;

    // Null until the registry resolves it from the id; then the descriptor
    // of the id, or null when that name was never registered. Borrowed.
    MVRDataType* m_pType = nullptr;
    uint32_t m_uiTypeID = MVR_INVALID_TYPE_ID;
    eVariableUsage m_Usage = eVariableUsage::Normal;
};

// A data member of a reflected type. Its exposed-object name stays empty.
class MVRObjectTypeMember : public MVRObjectTypeVariable {
    MVR_DECLARE_EXPOSED_CLASS(MVRObjectTypeMember)

    MVRObjectTypeMember() = default;
    MVRObjectTypeMember(const MVRObjectTypeMember&) = default;
    MVRObjectTypeMember& operator=(const MVRObjectTypeMember&) = default;
    ~MVRObjectTypeMember() override = default;

    std::string m_strName;         // the key under which the formats store the member
    std::string m_strDisplayName;  // name for user interfaces
    std::string m_strDescription;  // tooltip text
    // Elements of an Array member, 1 for ordinary members; for Blob and
    // DynamicArray the byte offset of the field holding the size or count.
    uint32_t m_uiCount = 1;
    // Offset of the member's storage from the start of the object.
    uint32_t m_uiByteOffset = 0;
};
