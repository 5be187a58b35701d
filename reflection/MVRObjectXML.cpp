// The XML object format: a reflected object as an `object` element (its
// class in `type`) holding one `Member` element per member (`name`, `type`),
// each with its value as a nested `object`, a `value`, a `reference` or a
// `vector` of items. The reader walks the class's members and takes each
// from the first child whose `name` matches, so the order of elements in a
// file does not matter; a member without an element keeps its value.

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "foundation/MVRLog.h"
#include "reflection/MVRDataType.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRObjectFormats.h"
#include "reflection/MVRObjectType.h"
#include "reflection/MVRTextStream.h"
#include "reflection/xml/XML.h"

namespace {

// The first child element of that name, or null.
XMLElement* Child(XMLElement* pElement, const char* pName) {
    if (pElement == nullptr) return nullptr;
    const int iIndex = pElement->FindElement(pName);
    return iIndex < 0 ? nullptr : pElement->GetChildren()[iIndex];
}

// The named child when there is one, else the element itself.
XMLElement* ChildOrSelf(XMLElement* pElement, const char* pName) {
    // Lets one reader accept both a wrapped value and a bare one: a Normal member holds its
    // `object` or `value` as a child, while an item of a `vector` is that element itself.
    XMLElement* pChild = Child(pElement, pName);
    return pChild != nullptr ? pChild : pElement;
}

// The decoded text of the element's first content; false when it has none.
bool FirstText(XMLElement* pElement, std::string& rText) {
    rText.clear();
    if (pElement == nullptr || pElement->GetContentsNum() == 0 || pElement->GetContents()[0] == nullptr) return false;
    rText = pElement->GetContents()[0]->GetValue();
    return true;
}

// --- one item: a nested object or a core value ----------------------------------

void SaveItem(MVRDataType* pType, void* pItem, XMLElement* pParent) {
    if (pType == nullptr) return;
    // A reflected item is stored inline, so its address is the object's address. Save adds an
    // `object` element under pParent and recurses through the item's own class.
    if (MVRIsDefinedType(pType)) {
        static_cast<MVRExposedObject*>(pItem)->Save(pParent);
        return;
    }
    // The element is added even when the type has no serializer, which leaves an empty `value` and
    // keeps later items at their positions.
    XMLElement* pValue = pParent->AddElement("value");
    if (pType->m_pSerializer == nullptr || pValue == nullptr) return;
    std::string strText;
    pType->m_pSerializer->WriteText(strText, pItem);
    pValue->AddContent(strText.c_str(), 0);
}

// A core value from the `value` child (else the element itself): its first
// content's text, or the empty text when it has none.
void LoadCoreValue(MVRDataType* pType, void* pItem, XMLElement* pElement) {
    if (pType == nullptr || pType->m_pSerializer == nullptr) return;
    std::string strText;
    FirstText(ChildOrSelf(pElement, "value"), strText);
    pType->m_pSerializer->ReadText(strText, pItem);
}

void LoadItem(MVRDataType* pType, void* pItem, XMLElement* pElement) {
    if (pType == nullptr) return;
    if (MVRIsDefinedType(pType)) {
        // Recursion point for nested objects: Load ends in MVRDataType::LoadXML again, with the
        // nested object as the new base for member offsets.
        static_cast<MVRExposedObject*>(pItem)->Load(ChildOrSelf(pElement, "object"));
    } else {
        LoadCoreValue(pType, pItem, pElement);
    }
}

// Queues the reference that the element's (or its `reference` child's)
// text names; no text, no reference.
void QueueReference(XMLElement* pElement, MVRExposedObject** ppField) {
    std::string strName;
    if (FirstText(ChildOrSelf(pElement, "reference"), strName))
        MVRDatabaseSystem::AddReference(strName.c_str(), ppField);
}

XMLElement* AddVector(XMLElement* pElement, uint32_t uiSize) {
    XMLElement* pVector = pElement->AddElement("vector");
    // The attribute is informative only: the loaders here size vectors by the number of child
    // elements and never read `size`.
    if (pVector != nullptr) pVector->AddVariable("size", std::to_string(static_cast<int>(uiSize)).c_str());
    return pVector;
}

// Blob buffers decoded by the load in progress, so that the object's size
// fields can be made to agree with them once every member is read.
struct DecodedBlob {
    // Offset from the start of the object being loaded, taken from the Blob member's m_uiCount. It
    // is meaningful only together with that same object.
    uint32_t uiSizeFieldOffset;
    uint32_t uiSize;
};
// Points at the list of the innermost LoadXML call, or is null when no load is running. LoadXML
// swaps it on entry and restores it on exit.
std::vector<DecodedBlob>* g_pDecodedBlobs = nullptr;

}  // namespace

// --- lookups ------------------------------------------------------------------

XMLElement* FindFirstXmlChildWithName(XMLElement* pElement, const char* pName) {
    // Matches the `name` attribute, not the element's tag. When two children share a name the
    // first is used and the later one ignored.
    if (pElement == nullptr || pName == nullptr) return nullptr;
    XMLElement** ppChildren = pElement->GetChildren();
    for (unsigned i = 0; i < pElement->GetChildrenNum(); ++i) {
        XMLElement* pChild = ppChildren[i];
        if (pChild == nullptr) continue;  // an unloaded slot
        XMLVariable* pName2 = pChild->FindVariableZ("name");
        if (pName2 != nullptr && pName2->GetValue() == pName) return pChild;
    }
    return nullptr;
}

// --- per-usage workers ----------------------------------------------------------

void MVRDataType::SaveArrayMemberRawXML(void* pAddress, uint32_t uiCount, MVRObjectTypeMember* pMember,
                                        XMLElement* pElement) {
    MVRDataType* pType = pMember->m_pType;
    XMLElement* pVector = AddVector(pElement, uiCount);
    if (pVector == nullptr || pType == nullptr || pAddress == nullptr) return;
    // Items are spaced by the type's stride, not by a C++ element type: with a stride of 12, item
    // 2 starts at byte 24. A null block has already returned above, leaving an empty `vector`.
    for (uint32_t i = 0; i < uiCount; ++i)
        SaveItem(pType, static_cast<uint8_t*>(pAddress) + static_cast<size_t>(i) * pType->GetItemStride(), pVector);
}

void MVRDataType::LoadArrayMemberRawXML(void* pAddress, uint32_t uiCount, MVRObjectTypeMember* pMember,
                                        XMLElement* pElement) {
    MVRDataType* pType = pMember->m_pType;
    XMLElement* pVector = ChildOrSelf(pElement, "vector");
    if (pType == nullptr || pAddress == nullptr) return;
    // The smaller count bounds the loop, so surplus items in the file cannot write past the array.
    // An array of 4 given 6 items takes the first 4; given 2 items, its last two elements keep
    // their values.
    const uint32_t uiItems = uiCount < pVector->GetChildrenNum() ? uiCount : pVector->GetChildrenNum();
    for (uint32_t i = 0; i < uiItems; ++i)
        if (XMLElement* pItem = pVector->GetChildren()[i])
            LoadItem(pType, static_cast<uint8_t*>(pAddress) + static_cast<size_t>(i) * pType->GetItemStride(), pItem);
}

void MVRDataType::SaveMember(MVRExposedObject* pObject, MVRObjectTypeMember* pMember, XMLElement* pElement,
                             bool bAdd) {
    if (pElement == nullptr) return;
    // With bAdd false the attributes and value go straight into pElement, which WriteText uses to
    // fill a `Member` element it made itself.
    XMLElement* pMemberElement = bAdd ? pElement->AddElement("Member") : pElement;
    if (pMemberElement == nullptr) return;
    pMemberElement->AddVariable("name", pMember->m_strName.c_str());
    // Type names are cut to 127 characters, and an unresolved type is written as empty text.
    // LoadMember finds members by `name` alone, so this attribute does not affect loading.
    const std::string strType = pMember->m_pType != nullptr ? pMember->m_pType->GetName().substr(0, 127) : "";
    pMemberElement->AddVariable("type", strType.c_str());

    MVRDataType* pType = pMember->m_pType;
    void* pAddress = MVRMemberAddress(pObject, pMember->m_uiByteOffset);
    switch (pMember->m_Usage) {
        case eVariableUsage::Normal: SaveItem(pType, pAddress, pMemberElement); break;
        case eVariableUsage::Pointer: {
            // Only the target's name is stored, never its contents, so shared objects and cycles
            // cannot cause endless recursion here. A null pointer leaves the `reference` element
            // without text.
            XMLElement* pReference = pMemberElement->AddElement("reference");
            MVRExposedObject* pTarget = *static_cast<MVRExposedObject**>(pAddress);
            if (pReference != nullptr && pTarget != nullptr) pReference->AddContent(pTarget->GetName().c_str(), 0);
            break;
        }
        case eVariableUsage::Vector: {
            // The count stays 0 when the type or its interface is missing, so the loop below never
            // dereferences a null pType.
            const uint32_t uiCount =
                pType != nullptr && pType->m_pInterface != nullptr ? pType->m_pInterface->VectorSize(pAddress) : 0;
            XMLElement* pVector = AddVector(pMemberElement, uiCount);
            if (pVector == nullptr) break;
            for (uint32_t i = 0; i < uiCount; ++i) {
                void* pItem = pType->m_pInterface->VectorGetItem(pAddress, i);
                if (pItem != nullptr) SaveItem(pType, pItem, pVector);
            }
            break;
        }
        case eVariableUsage::VectorOfPointers: {
            std::vector<MVRExposedObject*>& rItems = MVRPointerVector(pAddress);
            XMLElement* pVector = AddVector(pMemberElement, static_cast<uint32_t>(rItems.size()));
            if (pVector == nullptr) break;
            for (MVRExposedObject* pItem : rItems) {
                // A null entry still gets an empty `reference`, so the entries after it keep their
                // indexes when loaded.
                XMLElement* pReference = pVector->AddElement("reference");
                if (pReference != nullptr && pItem != nullptr) pReference->AddContent(pItem->GetName().c_str(), 0);
            }
            break;
        }
        case eVariableUsage::Blob: {
            XMLElement* pValue = pMemberElement->AddElement("value");
            // For a Blob, m_uiCount is not a size but the offset of the field that holds it. The
            // length is passed on explicitly because raw bytes may contain zeros and cannot be
            // measured as text.
            const uint32_t uiSize = MVRMemberU32(pObject, pMember->m_uiCount);
            const char* pBytes = *static_cast<char**>(pAddress);
            if (pValue != nullptr && uiSize > 0 && pBytes != nullptr)
                pValue->AddContent(pBytes, 0, static_cast<int>(uiSize));
            break;
        }
        case eVariableUsage::Array: SaveArrayMemberRawXML(pAddress, pMember->m_uiCount, pMember, pMemberElement); break;
        case eVariableUsage::DynamicArray:
            // Unlike the Array case, the member holds a pointer to the block, so it is
            // dereferenced once, and the element count is read from the object at offset
            // m_uiCount.
            SaveArrayMemberRawXML(*static_cast<void**>(pAddress), MVRMemberU32(pObject, pMember->m_uiCount), pMember,
                                  pMemberElement);
            break;
        default: break;
    }
}

void MVRDataType::LoadMember(MVRExposedObject* pObject, MVRObjectTypeMember* pMember, XMLElement* pElement) {
    XMLElement* pMemberElement = FindFirstXmlChildWithName(pElement, pMember->m_strName.c_str());
    if (pMemberElement == nullptr) return;
    MVRDataType* pType = pMember->m_pType;
    void* pAddress = MVRMemberAddress(pObject, pMember->m_uiByteOffset);
    switch (pMember->m_Usage) {
        case eVariableUsage::Normal: LoadItem(pType, pAddress, pMemberElement); break;
        case eVariableUsage::Pointer: QueueReference(pMemberElement, static_cast<MVRExposedObject**>(pAddress)); break;
        case eVariableUsage::Vector: {
            XMLElement* pVector = ChildOrSelf(pMemberElement, "vector");
            const uint32_t uiCount = pVector->GetChildrenNum();
            if (uiCount == 0 || pType == nullptr || pType->m_pInterface == nullptr) break;
            // Sized to the number of child elements before any item address is taken, because a
            // later resize could move the storage.
            pType->m_pInterface->VectorResize(pAddress, uiCount);
            for (uint32_t i = 0; i < uiCount; ++i) {
                XMLElement* pItemElement = pVector->GetChildren()[i];
                void* pItem = pType->m_pInterface->VectorGetItem(pAddress, i);
                // An unloaded slot is skipped but still counts as an index, so the following items
                // do not shift down.
                if (pItemElement == nullptr) continue;
                if (pItem != nullptr) {
                    LoadItem(pType, pItem, pItemElement);
                } else {
                    // A vector of bools has no item addresses: read, then push the value in.
                    bool bValue = false;
                    LoadItem(pType, &bValue, pItemElement);
                    // The cast assumes that a null item address means std::vector<bool>, whose
                    // elements are packed bits. An interface for another type must not return null
                    // for an index in range.
                    std::vector<bool>& rBits = *static_cast<std::vector<bool>*>(pAddress);
                    rBits[i] = bValue;
                }
            }
            break;
        }
        case eVariableUsage::VectorOfPointers: {
            XMLElement* pVector = ChildOrSelf(pMemberElement, "vector");
            std::vector<MVRExposedObject*>& rItems = MVRPointerVector(pAddress);
            rItems.clear();
            // The vector takes its final size before the addresses of its entries are queued. The
            // pending references point into this storage, so it must not grow or shrink until they
            // are resolved. Entries without text stay null.
            rItems.resize(pVector->GetChildrenNum(), nullptr);
            for (uint32_t i = 0; i < pVector->GetChildrenNum(); ++i)
                if (XMLElement* pItem = pVector->GetChildren()[i]) QueueReference(pItem, &rItems[i]);
            break;
        }
        case eVariableUsage::Blob: {
            XMLElement* pValue = ChildOrSelf(pMemberElement, "value");
            if (pValue->GetContentsNum() == 0 || pValue->GetContents()[0] == nullptr) break;
            char* pDecoded = nullptr;
            int iSize = 0;
            // A failed decode leaves the loop before the old buffer is touched, so the blob and
            // its size keep their former values.
            if (!pValue->GetContents()[0]->GetBinaryValue(&pDecoded, &iSize)) break;
            char*& rpBlob = *static_cast<char**>(pAddress);
            // The object owns its blob: the old buffer is released with delete[], and the decoded
            // one is taken over without a copy.
            delete[] rpBlob;
            rpBlob = pDecoded;
            // The size is only recorded here, because the size field is a member of its own and
            // may be read after the blob. A negative size is recorded as 0.
            if (g_pDecodedBlobs != nullptr)
                g_pDecodedBlobs->push_back(DecodedBlob{pMember->m_uiCount, static_cast<uint32_t>(iSize < 0 ? 0 : iSize)});
            break;
        }
        case eVariableUsage::Array: LoadArrayMemberRawXML(pAddress, pMember->m_uiCount, pMember, pMemberElement); break;
        case eVariableUsage::DynamicArray: {
            if (pType == nullptr || pType->m_pInterface == nullptr) break;
            void*& rpArray = *static_cast<void**>(pAddress);
            // The old block goes first, and the pointer is cleared at once, so every early exit
            // below leaves null rather than a dangling address.
            pType->m_pInterface->DestroyArray(rpArray);
            rpArray = nullptr;
            // Reads the count as it stands in the object now. The member that loads this field
            // must therefore come before the array in the gathered order, or the previous count is
            // used.
            const uint32_t uiCount = MVRMemberU32(pObject, pMember->m_uiCount);
            if (uiCount == 0) break;
            // The count comes from the file: more elements than the file
            // gives items for is refused instead of allocated.
            XMLElement* pVector = ChildOrSelf(pMemberElement, "vector");
            // A count of 10 with 3 items present is refused: the array stays null and the count
            // field becomes 0, so code looping over the count never touches the null pointer.
            if (uiCount > pVector->GetChildrenNum()) {
                MVRFatalError("XML object: member %s counts %u items, its element holds %u: left empty",
                              pMember->m_strName.c_str(), uiCount, pVector->GetChildrenNum());
                std::memset(MVRMemberAddress(pObject, pMember->m_uiCount), 0, 4);
                break;
            }
            try {
                rpArray = pType->m_pInterface->CreateArray(uiCount);
            } catch (const std::bad_alloc&) {
                MVRFatalError("XML object: no memory for the %u items of member %s", uiCount,
                              pMember->m_strName.c_str());
                // Zeroed for the same reason as above: the count must not promise elements that
                // were never allocated.
                std::memset(MVRMemberAddress(pObject, pMember->m_uiCount), 0, 4);
                break;
            }
            // The check above guarantees at least uiCount child slots, so the smaller count taken
            // in LoadArrayMemberRawXML is uiCount itself.
            LoadArrayMemberRawXML(rpArray, uiCount, pMember, pMemberElement);
            break;
        }
        default: break;
    }
}

// --- objects -----------------------------------------------------------------

void MVRDataType::SaveXML(MVRExposedObject* pObject, const std::string& strPath, XMLElement* pParent) {
    if (pObject == nullptr) return;
    // Without a parent this object becomes the root of its own document and is written to strPath.
    // With one, it is only added to the parent's tree, and the outermost call does the writing.
    XMLElement* pElement = pParent != nullptr ? pParent->AddElement("object") : new XMLElement(nullptr, "object", 1);
    if (pElement == nullptr) return;
    pElement->AddVariable("type", GetName().c_str());
    std::vector<MVRObjectTypeMember*> members;
    GatherMembers(members);
    for (MVRObjectTypeMember* pMember : members) SaveMember(pObject, pMember, pElement, true);
    if (pParent != nullptr) return;
    XML document;
    document.SetRootElement(pElement);  // the document owns and frees it
    document.Save(strPath.c_str(), XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_FILE);
}

void MVRDataType::LoadXML(MVRExposedObject* pObject, XMLElement* pElement) {
    if (pObject == nullptr || pElement == nullptr) return;
    std::vector<DecodedBlob> blobs;
    // Loads nest, since a member can itself be a reflected object. Each level keeps its own list
    // because the recorded offsets are relative to its own pObject; mixing them would write sizes
    // into the wrong object.
    std::vector<DecodedBlob>* pOuter = g_pDecodedBlobs;
    g_pDecodedBlobs = &blobs;
    std::vector<MVRObjectTypeMember*> members;
    GatherMembers(members);
    for (MVRObjectTypeMember* pMember : members) LoadMember(pObject, pMember, pElement);
    g_pDecodedBlobs = pOuter;
    // A blob's size field is a member of its own: whatever it read, it now
    // holds the size of the buffer the blob decoded, so that the two agree.
    for (const DecodedBlob& rBlob : blobs) std::memcpy(MVRMemberAddress(pObject, rBlob.uiSizeFieldOffset), &rBlob.uiSize, 4);
}

void MVRDataType::WriteText(MVRExposedObject* pObject, std::string& strOut) {
    std::vector<MVRObjectTypeMember*> members;
    GatherMembers(members);
    for (MVRObjectTypeMember* pMember : members) {
        // Each member is exported through its own temporary element and appended, so the text is a
        // run of `Member` elements without an enclosing `object`.
        XMLElement element(nullptr, "Member", 1);
        SaveMember(pObject, pMember, &element, false);
        std::string strText;
        element.Export(&strText, 1, XML_SAVE_MODE_ZERO, XML_TARGET_MODE_MEMORY);
        strOut += strText;
    }
}

void MVRDataType::ReadText(MVRExposedObject* pObject, const std::string& strText) {
    XMLElement element(nullptr, strText.c_str());
    LoadXML(pObject, &element);
}

void MVRObjectType::SaveXML(MVRExposedObject* pObject, XMLElement* pParent) {
    if (pObject == nullptr) return;
    // Only a root object needs a path, and its name serves as one. A nested object passes an empty
    // path, which the base class does not use when a parent is given.
    MVRDataType::SaveXML(pObject, pParent == nullptr ? pObject->GetName() : std::string(), pParent);
}

void MVRObjectType::LoadXML(MVRExposedObject* pObject, XMLElement* pElement) {
    if (pObject == nullptr || pElement == nullptr) return;
    // The name is optional: an element without the attribute leaves the object's current name
    // alone, which is what keeps the path name through a Reload.
    if (XMLVariable* pName = pElement->FindVariableZ("name")) pObject->SetName(pName->GetStoredValue());
    MVRDataType::LoadXML(pObject, pElement);
}

// Goes through the object's own descriptor, so an item held as MVRExposedObject is still saved and
// loaded with the members of its actual class.
void MVRExposedObject::Save(XMLElement* pParent) { GetObjectType()->SaveXML(this, pParent); }
void MVRExposedObject::Load(XMLElement* pElement) { GetObjectType()->LoadXML(this, pElement); }
