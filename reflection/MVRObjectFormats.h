#pragma once

// What the binary and XML object formats share: addressing members inside an
// object, the bound on every count the binary reader takes from a stream,
// and the pending references of a refused object.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "reflection/MVRDataType.h"

class MVRFileStream;
class MVRExposedObject;

// The member at a byte offset of the object.
inline uint8_t* MVRMemberAddress(MVRExposedObject* pObject, uint32_t uiOffset) {
    return reinterpret_cast<uint8_t*>(pObject) + uiOffset;
}

// The 32-bit field at a byte offset of the object (a blob's size, a dynamic
// array's count).
inline uint32_t MVRMemberU32(MVRExposedObject* pObject, uint32_t uiOffset) {
    uint32_t uiValue = 0;
    std::memcpy(&uiValue, MVRMemberAddress(pObject, uiOffset), 4);
    return uiValue;
}

// A std::vector of pointers to any reflected class has the layout of a
// vector of MVRExposedObject pointers (every class derives from it first).
inline std::vector<MVRExposedObject*>& MVRPointerVector(void* pAddress) {
    return *static_cast<std::vector<MVRExposedObject*>*>(pAddress);
}

// True for a reflected class (its values are nested objects).
inline bool MVRIsDefinedType(const MVRDataType* pType) {
    return pType != nullptr && pType->GetMetaType() == eMVRMetaDataType::Defined;
}

// The bytes the stream still holds from its cursor (its size when it cannot
// tell its cursor); 0 for null.
uint64_t MVRStreamBytesLeft(MVRFileStream* pStream);

// True when the last binary read met a count its stream could not hold (and
// stopped there).
bool MVRBinaryReadWasRefused();

// The pending references queued so far, and dropping those queued from a
// position on (the references into an object that was refused and freed).
size_t MVRPendingReferenceCount();
void MVRDropPendingReferences(size_t uiFrom);
