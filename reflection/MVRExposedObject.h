#pragma once

// MVRExposedObject: the base class of every reflected object (camera, screen
// mode, engine callbacks, scene entities, the reflection records and type
// descriptors themselves). It carries a time stamp and a name and answers
// the descriptor of its own class.

#include <string>

#include "foundation/MVRTimeStamp.h"

class MVRObjectType;
class MVRFileStream;
class XMLElement;

// Declares, inside the body of a reflected class, the three operations that
// the registration macros of reflection/MVRRegistration.h define:
// the virtual GetObjectType, the static StaticClass (the same descriptor) and
// the empty static ForceLink. Leaves the access at public.
#define MVR_DECLARE_EXPOSED_CLASS(Name)                \
public:                                                \
    MVRObjectType* GetObjectType() const override;     \
    static MVRObjectType* StaticClass();               \
    static void ForceLink();

class MVRExposedObject {
public:
    // Stamped with the current time; the name is empty.
    MVRExposedObject();
    MVRExposedObject(const MVRExposedObject&) = default;
    MVRExposedObject& operator=(const MVRExposedObject&) = default;

    // Virtual slots, in this order for every reflected class: destructor,
    // OnRTU, GetObjectType. Subclasses append their own after these.
    virtual ~MVRExposedObject();
    // Ready-to-use hook, called after the object was loaded or reloaded.
    virtual void OnRTU() {}
    // The static descriptor of the object's class.
    virtual MVRObjectType* GetObjectType() const = 0;

    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& strName) { m_strName = strName; }

    // Persistence: each forwards to the descriptor that GetObjectType returns,
    // passing the object. They are defined with the object formats (XML,
    // binary) and the object database, not by the type registry.
    void Save(XMLElement* pParent);
    void Load(XMLElement* pElement);
    void SaveBinary(MVRFileStream* pStream);
    void LoadBinary(MVRFileStream* pStream);
    void Reload();

    // Creation time; a reload updates the calendar time.
    MVRTimeStamp m_TimeStamp;
    // For objects made from files the path, for type descriptors the type
    // name, for referenced objects the key other objects find them by.
    std::string m_strName;
};
