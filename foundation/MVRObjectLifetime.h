#pragma once

// A notice that the library frees an object of a class that a layer above
// may keep a record of by address (the Java binding's record of what Java
// owns). The destructors of those classes call MVRObjectDestroyed(this);
// the layer that keeps the record registers one hook at its static
// initialisation, and drops the address from its record there, so that an
// address handed out again to a later object is never taken for the freed
// one. Without a hook the call does nothing.

using MVRObjectDestroyedHook = void (*)(const void* pObject);

void MVRSetObjectDestroyedHook(MVRObjectDestroyedHook pHook);
void MVRObjectDestroyed(const void* pObject);
