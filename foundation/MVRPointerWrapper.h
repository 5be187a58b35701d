#pragma once

// A handle that owns the one platform object behind an engine object (a
// render state, an effect, a texture, a constant buffer, a lock, a thread).
//
// The pointer is null until the derived class's constructor creates the
// platform object; the wrapper deletes it through the object's own virtual
// destructor. T is an abstract platform interface with a virtual destructor.
// A wrapper is not copyable: two handles would delete the same object.
template <class T>
class MVRPointerWrapper {
public:
    MVRPointerWrapper() : m_pPointer(nullptr) {}
    virtual ~MVRPointerWrapper() {
        if (m_pPointer) {
            delete m_pPointer;
            m_pPointer = nullptr;
        }
    }

    MVRPointerWrapper(const MVRPointerWrapper&) = delete;
    MVRPointerWrapper& operator=(const MVRPointerWrapper&) = delete;

    // The owned platform object; the derived class and its users reach it
    // through this pointer.
    T* m_pPointer;
};
