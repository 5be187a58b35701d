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
    }
    virtual ~MVRSingleton() { ms_Singleton = nullptr; }

    MVRSingleton(const MVRSingleton&) = delete;
    MVRSingleton& operator=(const MVRSingleton&) = delete;

    static T* ms_Singleton;
};

template <class T>
T* MVRSingleton<T>::ms_Singleton = nullptr;
