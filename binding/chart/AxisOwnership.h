#pragma once

// Who may delete the axis box's value records from Java.
//
// Java owns the descriptors and styles it makes with their new_ natives, but
// the same proxy classes also stand for records Java only borrows: the axis
// descriptors inside a cube descriptor, the styles inside an axis descriptor
// and the cube entity's own descriptor. Deleting one of those from Java
// would free memory that its owner goes on using, so the delete natives
// delete only what a new_ native made and refuse anything else with a log
// line.
//
// The same holds for the three planes of an axis cube, which the cube owns.
//
// A plane entity Java makes keeps a reference to the cube descriptor it was
// built on. When Java deletes that descriptor while such a plane lives, the
// descriptor is kept until the last of those planes is deleted, so that no
// plane reads freed memory.

struct PLXAxisCubeDescriptor;
class PLXAxisPlaneEntity;

namespace mvrbind {

// One tag per record type, so that an address is deleted only as the type
// it was made as.
template <class T>
inline const void* AxisRecordTag() {
    static const char s_cTag = 0;
    return &s_cTag;
}

// Marks p as made by a new_ native (Java's to delete); returns p.
template <class T>
T* AdoptAxisRecord(T* p);
void AdoptAxisRecordAddress(const void* p, const void* pTag);
// True when p was made by the new_ native of the tag's type and has not been
// deleted; the mark is dropped. Otherwise logs that pNative refused it.
bool DisownAxisRecord(const void* p, const void* pTag, const char* pNative);

// delete_ of a descriptor or style: deletes it when Java owns it.
template <class T>
void DeleteAxisRecord(T* p, const char* pNative) {
    if (p && DisownAxisRecord(p, AxisRecordTag<T>(), pNative)) delete p;
}

// delete_PLXAxisCubeDescriptor: as above, but a descriptor that planes made
// from Java still borrow is freed only with the last of them.
void DeleteAxisCubeDescriptor(PLXAxisCubeDescriptor* p);

// new_PLXAxisPlaneEntity: the plane borrows the descriptor until it is deleted.
PLXAxisPlaneEntity* BorrowAxisCubeDescriptor(PLXAxisPlaneEntity* pPlane, const PLXAxisCubeDescriptor* pDescriptor);
// delete_PLXAxisPlaneEntity: deletes a plane new_PLXAxisPlaneEntity made and
// ends its borrow; an axis cube's own plane is refused with a log line.
void DeleteAxisPlane(PLXAxisPlaneEntity* pPlane);

// The number of live planes made from Java that borrow the descriptor.
int AxisCubeDescriptorBorrowers(const PLXAxisCubeDescriptor* pDescriptor);

template <class T>
T* AdoptAxisRecord(T* p) {
    AdoptAxisRecordAddress(p, AxisRecordTag<T>());
    return p;
}

}  // namespace mvrbind
