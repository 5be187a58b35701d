#pragma once

// The descriptor of a reflected class (kind Defined). Its static instances,
// ExposedType<ClassName>, are made by the registration macros of
// reflection/MVRRegistration.h.

#include <cstdint>

#include "reflection/MVRDataType.h"

class MVRObjectType : public MVRDataType {
    MVR_DECLARE_EXPOSED_CLASS(MVRObjectType)

    // An unregistered descriptor (kind DynamicDefined).
    MVRObjectType();
    // Registers a class without parent: no serializer, kind Defined.
    MVRObjectType(const char* pName, uint32_t uiSizeInBytes, MVRDataTypeDefineCallback* pDefineCallback,
                  MVRDataTypeInterfaceBase* pInterface);
    // As above; the parent name is mentioned after everything the define
    // callback mentions, and its id becomes m_uiParentTypeID.
    MVRObjectType(const char* pName, uint32_t uiSizeInBytes, const char* pParentName,
                  MVRDataTypeDefineCallback* pDefineCallback, MVRDataTypeInterfaceBase* pInterface);
    MVRObjectType(const MVRObjectType&) = default;
    MVRObjectType& operator=(const MVRObjectType&) = default;
    ~MVRObjectType() override = default;

    // Persistence entry points of reflected objects: defined with the XML and
    // binary object formats.
    using MVRDataType::SaveXML;
    void SaveXML(MVRExposedObject* pObject, XMLElement* pParent);
    void LoadXML(MVRExposedObject* pObject, XMLElement* pElement);
    void SaveBinary(MVRExposedObject* pObject, MVRFileStream* pStream);
    void LoadBinary(MVRExposedObject* pObject, MVRFileStream* pStream);
};
