/*
 * Three tables keyed by address carry all the state: records made for Java, borrow counts per cube
 * descriptor, and the descriptor behind each plane. Adopting or disowning a record changes the
 * first, while registering or deleting a plane changes the other two. Deleting a descriptor that
 * still has borrowers only flags it, and the plane deletion that ends the last borrow frees it.
 * Nothing here locks, so calls must not overlap.
 */
#include "binding/chart/AxisOwnership.h"

#include <cstdint>
#include <map>

#include "chart/scene/axis/PLXAxisDescriptors.h"
#include "chart/scene/axis/PLXAxisPlaneEntity.h"
#include "foundation/MVRLog.h"

namespace mvrbind {
namespace {

// The records the new_ natives made and Java has not deleted: address and
// type tag.
std::map<uintptr_t, const void*>& Owned() {
    static std::map<uintptr_t, const void*> s_Owned;
    return s_Owned;
}

// An entry exists only while iPlanes is above zero, so finding one means a plane still borrows.
struct Borrow {
    int iPlanes = 0;
    bool bDeletePending = false;
};
// Cube descriptors borrowed by planes made from Java.
std::map<const PLXAxisCubeDescriptor*, Borrow>& Borrows() {
    static std::map<const PLXAxisCubeDescriptor*, Borrow> s_Borrows;
    return s_Borrows;
}
// Which descriptor each plane made from Java borrows.
std::map<const PLXAxisPlaneEntity*, const PLXAxisCubeDescriptor*>& Planes() {
    static std::map<const PLXAxisPlaneEntity*, const PLXAxisCubeDescriptor*> s_Planes;
    return s_Planes;
}

}  // namespace

void AdoptAxisRecordAddress(const void* p, const void* pTag) {
    if (p) Owned()[reinterpret_cast<uintptr_t>(p)] = pTag;
}

bool DisownAxisRecord(const void* p, const void* pTag, const char* pNative) {
    const auto it = Owned().find(reinterpret_cast<uintptr_t>(p));
    // The tag must match too, because a struct and its first member can share an address.
    if (it != Owned().end() && it->second == pTag) {
        Owned().erase(it);
        return true;
    }
    MVRPrintln("%s: the object at that address was not made by its new_ native (a borrowed field or an entity's "
               "own descriptor); not deleted",
               pNative);
    return false;
}

void DeleteAxisCubeDescriptor(PLXAxisCubeDescriptor* p) {
    // The mark goes even if freeing is postponed, so a repeated delete is refused.
    if (!p || !DisownAxisRecord(p, AxisRecordTag<PLXAxisCubeDescriptor>(), "delete_PLXAxisCubeDescriptor")) return;
    const auto it = Borrows().find(p);
    if (it != Borrows().end()) {
        // Freed with the last plane that borrows it.
        it->second.bDeletePending = true;
        return;
    }
    delete p;
}

PLXAxisPlaneEntity* BorrowAxisCubeDescriptor(PLXAxisPlaneEntity* pPlane, const PLXAxisCubeDescriptor* pDescriptor) {
    if (!pPlane) return pPlane;
    // Recorded even for a null descriptor, so that DeleteAxisPlane accepts the plane. Register
    // each plane once, since its deletion lowers the count by one.
    Planes()[pPlane] = pDescriptor;
    if (pDescriptor) ++Borrows()[pDescriptor].iPlanes;
    return pPlane;
}

void DeleteAxisPlane(PLXAxisPlaneEntity* pPlane) {
    if (!pPlane) return;
    const auto it = Planes().find(pPlane);
    if (it == Planes().end()) {
        // A cube's own plane: the cube deletes it.
        MVRPrintln("delete_PLXAxisPlaneEntity: the plane at that address was not made by new_PLXAxisPlaneEntity "
                   "(an axis cube's own plane); not deleted");
        return;
    }
    const PLXAxisCubeDescriptor* pDescriptor = it->second;
    Planes().erase(it);
    delete pPlane;
    const auto b = Borrows().find(pDescriptor);
    // With two planes and a pending delete, the first deletion leaves 1 and returns; the second
    // reaches 0 and frees the descriptor.
    if (b == Borrows().end() || --b->second.iPlanes > 0) return;
    const bool bDelete = b->second.bDeletePending;
    Borrows().erase(b);
    if (bDelete) delete pDescriptor;
}

int AxisCubeDescriptorBorrowers(const PLXAxisCubeDescriptor* pDescriptor) {
    // Looks up with find because operator[] would insert a zero-count entry, which
    // DeleteAxisCubeDescriptor would take for a live borrow.
    const auto it = Borrows().find(pDescriptor);
    return it == Borrows().end() ? 0 : it->second.iPlanes;
}

}  // namespace mvrbind
