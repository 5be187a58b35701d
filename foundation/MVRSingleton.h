#pragma once

// Base of every engine manager: the one instance of T is reachable as
// MVRSingleton<T>::ms_Singleton, set when a T is constructed and cleared when
// one is destroyed (null while no manager exists; users must cope with that).
// Nothing prevents a second instance: its construction overwrites the
// pointer, and the destruction of either clears it.
template <class T>
class MVRSingleton {
public:
    // The cast to T happens while T is still being constructed: only the
    // address is taken, which is why the sanitizer's dynamic-type check of
    // the downcast is switched off here.
#if defined(__GNUC__)
    __attribute__((no_sanitize("vptr")))
#endif
    MVRSingleton() {
        ms_Singleton = static_cast<T*>(this);
        ms_uiGeneration = ++ms_uiMade;
    }
    virtual ~MVRSingleton() { ms_Singleton = nullptr; }

    MVRSingleton(const MVRSingleton&) = delete;
    MVRSingleton& operator=(const MVRSingleton&) = delete;

    // The generation of the instance that exists now (1 for the first T
    // made, 2 for the next, ...; 0 while none exists). Whoever keeps
    // something an instance owns (a helper it handed out, a resource made
    // for it) keeps its generation too: a later instance, made after a
    // shut-down perhaps at the same address, has another one.
    static unsigned CurrentGeneration() { return ms_Singleton ? ms_uiGeneration : 0u; }

    static T* ms_Singleton;

private:
    static unsigned ms_uiGeneration;
    static unsigned ms_uiMade;
};

template <class T>
T* MVRSingleton<T>::ms_Singleton = nullptr;
template <class T>
unsigned MVRSingleton<T>::ms_uiGeneration = 0;
template <class T>
unsigned MVRSingleton<T>::ms_uiMade = 0;
