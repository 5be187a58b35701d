// The binary object format: a reflected object as the raw sequence of its
// members in gathered order (parent's first), driven by its descriptor, with
// no tags. A standalone file (".b") starts with the class's type name as a
// 32-bit length and its bytes. Integers are 32-bit in the machine's byte
// order (little-endian on the target).
//
// Reading never trusts a count from the stream: vector and pointer-vector
// counts, blob sizes, dynamic-array counts and name lengths are checked
// against the bytes the stream still holds before anything is allocated or
// read. A count the bytes cannot hold refuses the rest of the object: it is
// logged once, the members not yet read keep their values, and the
// standalone reader answers null.

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "reflection/MVRObjectFormats.h"
#include "reflection/MVRDataType.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRObjectType.h"

namespace {

// --- refusal state of the read in progress -----------------------------------

// Set by the first count that the stream cannot hold; every worker stops
// reading once it is set. Reads run on the engine's thread only.
bool g_bBinaryReadRefused = false;

void Refuse(const char* pWhat, uint64_t uiNeeded, uint64_t uiLeft) {
    if (!g_bBinaryReadRefused)
        MVRFatalError("binary object: %s needs %llu bytes, the stream holds %llu: the rest of the object is not read",
                      pWhat, static_cast<unsigned long long>(uiNeeded), static_cast<unsigned long long>(uiLeft));
    g_bBinaryReadRefused = true;
}

// True when the stream still holds uiCount items of at least uiItemBytes
// each (an item of no bytes is counted as one, so that a count is always
// bounded by the bytes there); otherwise refuses.
bool Holds(MVRFileStream* pStream, uint64_t uiCount, uint64_t uiItemBytes, const char* pWhat) {
    if (g_bBinaryReadRefused) return false;
    const uint64_t uiNeeded = uiCount * (uiItemBytes == 0 ? 1 : uiItemBytes);
    const uint64_t uiLeft = MVRStreamBytesLeft(pStream);
    if (uiNeeded <= uiLeft) return true;
    Refuse(pWhat, uiNeeded, uiLeft);
    return false;
}

uint32_t ReadU32(MVRFileStream* pStream) {
    uint32_t uiValue = 0;
    if (!Holds(pStream, 1, 4, "a count")) return 0;
    pStream->Read(&uiValue, 4, 1);
    return uiValue;
}

void WriteU32(MVRFileStream* pStream, uint32_t uiValue) { pStream->Write(&uiValue, 4, 1); }

// --- the least bytes a value of a type takes -----------------------------------

uint64_t MinimumBytes(MVRDataType* pType);

uint64_t MinimumMemberBytes(MVRObjectTypeMember* pMember) {
    switch (pMember->m_Usage) {
        case eVariableUsage::Normal: return MinimumBytes(pMember->m_pType);
        case eVariableUsage::Pointer:
        case eVariableUsage::Vector:
        case eVariableUsage::VectorOfPointers: return 4;
        case eVariableUsage::Array: return static_cast<uint64_t>(pMember->m_uiCount) * MinimumBytes(pMember->m_pType);
        default: return 0;  // blobs and dynamic arrays may be empty
    }
}

// The bytes the smallest value of the type takes in this format: a string
// its 32-bit length, a wide string nothing (its binary form is empty), any
// other core value or enumeration its bytes in memory, a class the sum over
// its members. Cached per type.
uint64_t MinimumBytes(MVRDataType* pType) {
    if (pType == nullptr) return 0;
    static std::map<MVRDataType*, uint64_t>* s_pCache = new std::map<MVRDataType*, uint64_t>();
    auto it = s_pCache->find(pType);
    if (it != s_pCache->end()) return it->second;
    (*s_pCache)[pType] = 0;  // a class reaching itself through its members adds nothing
    uint64_t uiBytes = 0;
    if (pType->GetMetaType() == eMVRMetaDataType::Defined) {
        std::vector<MVRObjectTypeMember*> members;
        pType->GatherMembers(members);
        for (MVRObjectTypeMember* pMember : members) uiBytes += MinimumMemberBytes(pMember);
    } else if (pType->m_pSerializer != nullptr) {
        const std::string& strName = pType->GetName();
        uiBytes = strName == "string" ? 4 : strName == "wstring" ? 0 : pType->m_uiSizeInBytes;
    }
    (*s_pCache)[pType] = uiBytes;
    return uiBytes;
}

// --- one value ---------------------------------------------------------------

void SaveValue(MVRDataType* pType, void* pItem, MVRFileStream* pStream) {
    if (pType == nullptr) return;
    if (MVRIsDefinedType(pType)) {
        static_cast<MVRExposedObject*>(pItem)->SaveBinary(pStream);
    } else if (pType->m_pSerializer != nullptr) {
        pType->m_pSerializer->WriteBinary(pStream, pItem);
    }
}

bool ReadName(MVRFileStream* pStream, std::string& rName, const char* pWhat);

// A core value through its serializer; a string's length is checked against
// the stream first (read here with the serializer's rules: a 32-bit length,
// the bytes, the text ending at its first zero byte).
void LoadCoreValue(MVRDataType* pType, void* pItem, MVRFileStream* pStream) {
    if (pType == nullptr || pType->m_pSerializer == nullptr || g_bBinaryReadRefused) return;
    if (pType->GetName() == "string") {
        ReadName(pStream, *static_cast<std::string*>(pItem), "a string");
        return;
    }
    pType->m_pSerializer->ReadBinary(pStream, pItem);
}

void LoadValue(MVRDataType* pType, void* pItem, MVRFileStream* pStream) {
    if (pType == nullptr || g_bBinaryReadRefused) return;
    if (MVRIsDefinedType(pType))
        static_cast<MVRExposedObject*>(pItem)->LoadBinary(pStream);
    else
        LoadCoreValue(pType, pItem, pStream);
}

void SavePointer(MVRExposedObject* pObject, MVRFileStream* pStream) {
    if (pObject == nullptr) {
        WriteU32(pStream, 0);
        return;
    }
    const std::string& strName = pObject->GetName();
    WriteU32(pStream, static_cast<uint32_t>(strName.size()));
    if (!strName.empty()) pStream->Write(strName.data(), 1, static_cast<unsigned>(strName.size()));
}

// Reads a name length and its bytes; the name ends at a zero byte if one
// occurs. False when the stream cannot hold the name.
bool ReadName(MVRFileStream* pStream, std::string& rName, const char* pWhat) {
    rName.clear();
    const uint32_t uiLength = ReadU32(pStream);
    if (uiLength == 0) return !g_bBinaryReadRefused;
    if (!Holds(pStream, uiLength, 1, pWhat)) return false;
    rName.resize(uiLength);
    pStream->Read(&rName[0], 1, uiLength);
    const size_t uiZero = rName.find('\0');
    if (uiZero != std::string::npos) rName.resize(uiZero);
    return true;
}

void LoadPointer(MVRExposedObject** ppField, MVRFileStream* pStream) {
    *ppField = nullptr;
    std::string strName;
    if (!ReadName(pStream, strName, "a reference name")) return;
    MVRDatabaseSystem::AddReference(strName.c_str(), ppField);
}

}  // namespace

uint64_t MVRStreamBytesLeft(MVRFileStream* pStream) {
    if (pStream == nullptr) return 0;
    // Every stream the file system hands out is a buffer stream, which knows
    // its cursor; for another stream its size is the bound.
    if (pStream->IsBuffer())
        if (MVRBufferFileStream* pBuffer = dynamic_cast<MVRBufferFileStream*>(pStream)) return pBuffer->GetRemaining();
    return pStream->GetSize();
}

// --- per-usage workers ----------------------------------------------------------

void MVRDataType::SaveNormalMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream) {
    if (MVRIsDefinedType(pMember->m_pType))
        SaveDefinedTypeMemberRawBinary(pAddress, pMember, pStream);
    else
        SaveCoreTypeMemberRawBinary(pAddress, pMember, pStream);
}
void MVRDataType::LoadNormalMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream) {
    if (MVRIsDefinedType(pMember->m_pType))
        LoadDefinedTypeMemberRawBinary(pAddress, pMember, pStream);
    else
        LoadCoreTypeMemberRawBinary(pAddress, pMember, pStream);
}
void MVRDataType::SaveDefinedTypeMemberRawBinary(void* pAddress, MVRObjectTypeMember*, MVRFileStream* pStream) {
    static_cast<MVRExposedObject*>(pAddress)->SaveBinary(pStream);
}
void MVRDataType::LoadDefinedTypeMemberRawBinary(void* pAddress, MVRObjectTypeMember*, MVRFileStream* pStream) {
    if (!g_bBinaryReadRefused) static_cast<MVRExposedObject*>(pAddress)->LoadBinary(pStream);
}
void MVRDataType::SaveCoreTypeMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream) {
    if (pMember->m_pType && pMember->m_pType->m_pSerializer) pMember->m_pType->m_pSerializer->WriteBinary(pStream, pAddress);
}
void MVRDataType::LoadCoreTypeMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream) {
    LoadCoreValue(pMember->m_pType, pAddress, pStream);
}

void MVRDataType::SavePointerMemberRawBinary(void* pAddress, MVRObjectTypeMember*, MVRFileStream* pStream) {
    SavePointer(*static_cast<MVRExposedObject**>(pAddress), pStream);
}
void MVRDataType::LoadPointerMemberRawBinary(void* pAddress, MVRObjectTypeMember*, MVRFileStream* pStream) {
    if (!g_bBinaryReadRefused) LoadPointer(static_cast<MVRExposedObject**>(pAddress), pStream);
}

void MVRDataType::SaveVectorMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream) {
    MVRDataType* pType = pMember->m_pType;
    if (pType == nullptr || pType->m_pInterface == nullptr) {
        WriteU32(pStream, 0);
        return;
    }
    const uint32_t uiCount = pType->m_pInterface->VectorSize(pAddress);
    WriteU32(pStream, uiCount);
    for (uint32_t i = 0; i < uiCount; ++i) SaveValue(pType, pType->m_pInterface->VectorGetItem(pAddress, i), pStream);
}
void MVRDataType::LoadVectorMemberRawBinary(void* pAddress, MVRObjectTypeMember* pMember, MVRFileStream* pStream) {
    MVRDataType* pType = pMember->m_pType;
    if (g_bBinaryReadRefused || pType == nullptr || pType->m_pInterface == nullptr) return;
    const uint32_t uiCount = ReadU32(pStream);
    if (!Holds(pStream, uiCount, MinimumBytes(pType), "a vector")) return;
    pType->m_pInterface->VectorResize(pAddress, uiCount);
    for (uint32_t i = 0; i < uiCount && !g_bBinaryReadRefused; ++i) {
        void* pItem = pType->m_pInterface->VectorGetItem(pAddress, i);
        if (pItem == nullptr) {  // a vector of bools has no item addresses: read into a temporary
            bool bValue = false;
            LoadValue(pType, &bValue, pStream);
            continue;
        }
        LoadValue(pType, pItem, pStream);
    }
}

void MVRDataType::SaveVectorOfPointersMemberRawBinary(void* pAddress, MVRObjectTypeMember*, MVRFileStream* pStream) {
    std::vector<MVRExposedObject*>& rItems = MVRPointerVector(pAddress);
    WriteU32(pStream, static_cast<uint32_t>(rItems.size()));
    for (MVRExposedObject* pItem : rItems) SavePointer(pItem, pStream);
}
void MVRDataType::LoadVectorOfPointersMemberRawBinary(void* pAddress, MVRObjectTypeMember*, MVRFileStream* pStream) {
    if (g_bBinaryReadRefused) return;
    const uint32_t uiCount = ReadU32(pStream);
    if (!Holds(pStream, uiCount, 4, "a vector of references")) return;
    std::vector<MVRExposedObject*>& rItems = MVRPointerVector(pAddress);
    rItems.resize(uiCount, nullptr);
    for (uint32_t i = 0; i < uiCount && !g_bBinaryReadRefused; ++i) LoadPointer(&rItems[i], pStream);
}

void MVRDataType::SaveBlobMemberRawBinary(void* pAddress, void* pSizeField, MVRObjectTypeMember*,
                                          MVRFileStream* pStream) {
    uint32_t uiSize = 0;
    std::memcpy(&uiSize, pSizeField, 4);
    const uint8_t* pBytes = *static_cast<uint8_t**>(pAddress);
    if (uiSize > 0 && pBytes != nullptr) pStream->Write(pBytes, 1, uiSize);
}
void MVRDataType::LoadBlobMemberRawBinary(void* pAddress, void* pSizeField, MVRObjectTypeMember*,
                                          MVRFileStream* pStream) {
    if (g_bBinaryReadRefused) return;
    uint32_t uiSize = 0;
    std::memcpy(&uiSize, pSizeField, 4);
    if (!Holds(pStream, uiSize, 1, "a blob")) return;
    uint8_t*& rpBytes = *static_cast<uint8_t**>(pAddress);
    delete[] rpBytes;
    rpBytes = nullptr;
    rpBytes = new (std::nothrow) uint8_t[uiSize == 0 ? 1 : uiSize];
    if (rpBytes == nullptr) {
        Refuse("a blob", uiSize, MVRStreamBytesLeft(pStream));
        return;
    }
    if (uiSize > 0) pStream->Read(rpBytes, 1, uiSize);
}

void MVRDataType::SaveArrayMemberRawBinary(void* pAddress, uint32_t uiCount, MVRObjectTypeMember* pMember,
                                           MVRFileStream* pStream) {
    MVRDataType* pType = pMember->m_pType;
    if (pType == nullptr || pAddress == nullptr) return;
    for (uint32_t i = 0; i < uiCount; ++i)
        SaveValue(pType, static_cast<uint8_t*>(pAddress) + static_cast<size_t>(i) * pType->GetItemStride(), pStream);
}
void MVRDataType::LoadArrayMemberRawBinary(void* pAddress, uint32_t uiCount, MVRObjectTypeMember* pMember,
                                           MVRFileStream* pStream) {
    MVRDataType* pType = pMember->m_pType;
    if (g_bBinaryReadRefused || pType == nullptr || pAddress == nullptr) return;
    if (!Holds(pStream, uiCount, MinimumBytes(pType), "an array")) return;
    for (uint32_t i = 0; i < uiCount && !g_bBinaryReadRefused; ++i)
        LoadValue(pType, static_cast<uint8_t*>(pAddress) + static_cast<size_t>(i) * pType->GetItemStride(), pStream);
}

// --- one member ---------------------------------------------------------------

void MVRDataType::SaveMemberBinary(MVRExposedObject* pObject, MVRObjectTypeMember* pMember, MVRFileStream* pStream) {
    void* pAddress = MVRMemberAddress(pObject, pMember->m_uiByteOffset);
    switch (pMember->m_Usage) {
        case eVariableUsage::Normal: SaveNormalMemberRawBinary(pAddress, pMember, pStream); break;
        case eVariableUsage::Pointer: SavePointerMemberRawBinary(pAddress, pMember, pStream); break;
        case eVariableUsage::Vector: SaveVectorMemberRawBinary(pAddress, pMember, pStream); break;
        case eVariableUsage::VectorOfPointers: SaveVectorOfPointersMemberRawBinary(pAddress, pMember, pStream); break;
        case eVariableUsage::Blob:
            SaveBlobMemberRawBinary(pAddress, MVRMemberAddress(pObject, pMember->m_uiCount), pMember, pStream);
            break;
        case eVariableUsage::Array: SaveArrayMemberRawBinary(pAddress, pMember->m_uiCount, pMember, pStream); break;
        case eVariableUsage::DynamicArray:
            SaveArrayMemberRawBinary(*static_cast<void**>(pAddress), MVRMemberU32(pObject, pMember->m_uiCount), pMember,
                                     pStream);
            break;
        default: break;
    }
}

void MVRDataType::LoadMemberBinary(MVRExposedObject* pObject, MVRObjectTypeMember* pMember, MVRFileStream* pStream) {
    if (g_bBinaryReadRefused) return;
    void* pAddress = MVRMemberAddress(pObject, pMember->m_uiByteOffset);
    switch (pMember->m_Usage) {
        case eVariableUsage::Normal: LoadNormalMemberRawBinary(pAddress, pMember, pStream); break;
        case eVariableUsage::Pointer: LoadPointerMemberRawBinary(pAddress, pMember, pStream); break;
        case eVariableUsage::Vector: LoadVectorMemberRawBinary(pAddress, pMember, pStream); break;
        case eVariableUsage::VectorOfPointers: LoadVectorOfPointersMemberRawBinary(pAddress, pMember, pStream); break;
        case eVariableUsage::Blob:
            LoadBlobMemberRawBinary(pAddress, MVRMemberAddress(pObject, pMember->m_uiCount), pMember, pStream);
            break;
        case eVariableUsage::Array: LoadArrayMemberRawBinary(pAddress, pMember->m_uiCount, pMember, pStream); break;
        case eVariableUsage::DynamicArray: {
            MVRDataType* pType = pMember->m_pType;
            void*& rpArray = *static_cast<void**>(pAddress);
            if (pType == nullptr || pType->m_pInterface == nullptr) break;
            pType->m_pInterface->DestroyArray(rpArray);
            rpArray = nullptr;
            const uint32_t uiCount = MVRMemberU32(pObject, pMember->m_uiCount);
            if (uiCount == 0 || !Holds(pStream, uiCount, MinimumBytes(pType), "a dynamic array")) break;
            try {
                rpArray = pType->m_pInterface->CreateArray(uiCount);
            } catch (const std::bad_alloc&) {
                Refuse("a dynamic array", static_cast<uint64_t>(uiCount) * pType->GetItemStride(),
                       MVRStreamBytesLeft(pStream));
                break;
            }
            LoadArrayMemberRawBinary(rpArray, uiCount, pMember, pStream);
            break;
        }
        default: break;
    }
}

// --- objects -----------------------------------------------------------------

void MVRObjectType::SaveBinary(MVRExposedObject* pObject, MVRFileStream* pStream) {
    if (pObject == nullptr) return;
    MVRFileStream* pFile = pStream;
    if (pFile == nullptr) {
        pFile = MVRFileSystem::OpenFileStream((pObject->GetName() + ".b").c_str(), "w+b");
        if (pFile == nullptr) return;
        const std::string& strType = GetName();
        WriteU32(pFile, static_cast<uint32_t>(strType.size()));
        if (!strType.empty()) pFile->Write(strType.data(), 1, static_cast<unsigned>(strType.size()));
    }
    std::vector<MVRObjectTypeMember*> members;
    GatherMembers(members);
    for (MVRObjectTypeMember* pMember : members) SaveMemberBinary(pObject, pMember, pFile);
    if (pStream == nullptr) fclose(pFile);
}

void MVRObjectType::LoadBinary(MVRExposedObject* pObject, MVRFileStream* pStream) {
    if (pObject == nullptr || pStream == nullptr || g_bBinaryReadRefused) return;
    std::vector<MVRObjectTypeMember*> members;
    GatherMembers(members);
    for (MVRObjectTypeMember* pMember : members) {
        if (g_bBinaryReadRefused) break;
        LoadMemberBinary(pObject, pMember, pStream);
    }
}

void MVRExposedObject::SaveBinary(MVRFileStream* pStream) { GetObjectType()->SaveBinary(this, pStream); }

void MVRExposedObject::LoadBinary(MVRFileStream* pStream) {
    // The outermost load starts with a clean refusal state; nested objects
    // (members read through their own LoadBinary) share it.
    static int s_iDepth = 0;
    if (s_iDepth == 0) g_bBinaryReadRefused = false;
    ++s_iDepth;
    GetObjectType()->LoadBinary(this, pStream);
    --s_iDepth;
}

bool MVRBinaryReadWasRefused() { return g_bBinaryReadRefused; }

MVRExposedObject* MVRDatabaseSystem::CreateExposedObjectFromFileBinary(const char* pPath) {
    if (pPath == nullptr) return nullptr;
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pPath, "rb");
    if (pStream == nullptr) return nullptr;
    g_bBinaryReadRefused = false;
    std::string strType;
    MVRExposedObject* pObject = nullptr;
    if (ReadName(pStream, strType, "the type name")) {
        MVRDataType* pType = GetDataType(strType.c_str());
        // Only reflected classes come from object files: a core value or an
        // enumeration named here is no object.
        if (pType != nullptr && pType->GetMetaType() == eMVRMetaDataType::Defined) {
            pObject = CreateExposedObject(strType.c_str());
        } else {
            MVRFatalError("binary object file %s: \"%s\" is no reflected class", pPath, strType.c_str());
        }
    }
    if (pObject != nullptr) {
        const size_t uiReferences = MVRPendingReferenceCount();
        pObject->LoadBinary(pStream);
        if (g_bBinaryReadRefused) {
            MVRFatalError("binary object file %s: refused", pPath);
            MVRDropPendingReferences(uiReferences);  // they point into the object
            delete pObject;
            pObject = nullptr;
        } else {
            pObject->SetName(pPath);
        }
    }
    fclose(pStream);
    return pObject;
}
