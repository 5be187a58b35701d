#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/MVRSingleton.h"

// A name-keyed cache of resources T with reference counts, the base of the
// concrete manager M (a singleton of M).
//
// Aquire creates T from the name on first use (T's constructor with the name
// does all the loading) and counts up; Release counts down and nothing else.
// Resources live until the manager is destroyed, whatever the counts say, so
// a pointer from Aquire stays valid as long as the manager. Names are used
// exactly as given ("a.fx" and "./a.fx" are two resources).
template <class T, class M>
class MVRResourceManager : public MVRSingleton<M> {
public:
    struct sResourceEntry {
        T* m_pResource;            // owned by the manager
        int32_t m_iReferenceCount;
    };

    MVRResourceManager() {}

    ~MVRResourceManager() override {
        for (auto& entry : m_Resources) delete entry.second.m_pResource;
        m_Resources.clear();
    }

    // The resource of that name, created with a count of 1 when it is new;
    // otherwise its count goes up by 1.
    T* Aquire(const char* pName) {
        auto it = m_Resources.find(pName);
        if (it != m_Resources.end()) {
            ++it->second.m_iReferenceCount;
            return it->second.m_pResource;
        }
        T* pResource = new T(pName);
        m_Resources[pName] = sResourceEntry{pResource, 1};
        return pResource;
    }

    // Counts the resource down; an unknown name changes nothing. The resource
    // stays alive (also at 0) until the manager goes.
    void Release(const char* pName) {
        auto it = m_Resources.find(pName);
        if (it != m_Resources.end()) --it->second.m_iReferenceCount;
    }

protected:
    std::map<std::string, sResourceEntry> m_Resources;
};
