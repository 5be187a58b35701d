#pragma once

// Holders' pointers to objects a manager owns and frees at a shut-down (a
// toolkit template mesh, a texture of the texture manager), followed so that
// no holder keeps a pointer into a freed object: each followed slot is
// recorded with what names its object again in the next session (an index,
// a file name); LetGo empties every slot before the objects go, and Refill
// sets each emptied slot to the object of the same name the next session
// made. Holders follow a slot whenever they set it and forget it when they
// go. One thread (the engine's) uses it.

#include <unordered_map>
#include <utility>

template <class T, class Key>
class MVRFollowedSlots {
public:
    // Follows the slot as holding the object named key (replacing what it
    // was followed as).
    void Follow(T** ppSlot, Key key) { m_Slots[ppSlot] = Entry{std::move(key), false}; }
    void Forget(T** ppSlot) { m_Slots.erase(ppSlot); }

    // Empties every followed slot that holds its object.
    void LetGo() {
        for (auto& slot : m_Slots)
            if (!slot.second.bEmptied) {
                *slot.first = nullptr;
                slot.second.bEmptied = true;
            }
    }

    // Sets every emptied slot to find(key), the object of the same name now.
    template <class Find>
    void Refill(Find find) {
        for (auto& slot : m_Slots)
            if (slot.second.bEmptied) {
                *slot.first = find(slot.second.key);
                slot.second.bEmptied = false;
            }
    }

private:
    struct Entry {
        Key key;
        bool bEmptied;
    };
    std::unordered_map<T**, Entry> m_Slots;
};
