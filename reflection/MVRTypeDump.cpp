// The type dump: one small XML file per reflected class, enumeration and
// bit-flag set under "Database/types/", for tools outside the library. The
// files are written as plain text (names and descriptions as they are),
// with a line feed ending each line.

#include <string>

#include "foundation/MVRFileSystem.h"
#include "reflection/MVRDataType.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVREnumType.h"
#include "reflection/MVRFormatText.h"

namespace {

// Turns the type registry into files, one per type, each holding this header and a single root
// element. WriteAllTypes walks g_AllTypes, picks folder and writer from the meta type, and opens
// and closes the stream; WriteClass and WriteEnumeration only print to the stream they are given.
// Member type pointers must already be resolved (MVRDatabaseSystem::ResolveAllTypesMembers),
// because the writers read them and do not look up type ids.
const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n";

// Prints the members in m_Members order. The parent appears by name only; its own member list is
// not walked here.
void WriteClass(MVRFileStream* pStream, MVRDataType* pType) {
    MVRDataType* pParent = pType->GetParentType();
    fprintf(pStream, "<type name=\"%s\" ", pType->GetName().c_str());
    if (pParent != nullptr) fprintf(pStream, "parenttype=\"%s\"", pParent->GetName().c_str());
    fprintf(pStream, ">\n");
    for (const MVRObjectTypeMember& rMember : pType->m_Members) {
        fprintf(pStream, "\t<member>\n");
        // An unresolved member type leaves out the type element altogether, and coretype below
        // then comes out as 0, so the member is still listed.
        if (rMember.m_pType != nullptr) fprintf(pStream, "\t\t<type>%s</type>\n", rMember.m_pType->GetName().c_str());
        fprintf(pStream, "\t\t<name>%s</name>\n", rMember.m_strName.c_str());
        fprintf(pStream, "\t\t<displayname>%s</displayname>\n", rMember.m_strDisplayName.c_str());
        fprintf(pStream, "\t\t<description>%s</description>\n", rMember.m_strDescription.c_str());
        fprintf(pStream, "\t\t<count>%d</count>\n", static_cast<int>(rMember.m_uiCount));
        const bool bCore = rMember.m_pType != nullptr && rMember.m_pType->GetMetaType() == eMVRMetaDataType::Core;
        fprintf(pStream, "\t\t<coretype>%d</coretype>\n", bCore ? 1 : 0);
        // Both flags come from the one usage value, so at most one is 1. A member defined with
        // MVR_MEMBER has usage Normal and gets 0 for both.
        fprintf(pStream, "\t\t<reference>%d</reference>\n", rMember.m_Usage == eVariableUsage::Pointer ? 1 : 0);
        fprintf(pStream, "\t\t<vector>%d</vector>\n", rMember.m_Usage == eVariableUsage::Vector ? 1 : 0);
        fprintf(pStream, "\t</member>\n");
    }
    fprintf(pStream, "</type>\n");
}

// pElement names both the opening and the closing tag, so the two kinds share this layout.
void WriteEnumeration(MVRFileStream* pStream, MVREnumType* pType, const char* pElement) {
    fprintf(pStream, "<%s name=\"%s\">\n", pElement, pType->GetName().c_str());
    for (const MVREnumPair& rPair : pType->GetValues()) {
        fprintf(pStream, "\t\t<pair>\n");
        fprintf(pStream, "\t\t\t<name>%s</name><value>%d</value>\n", rPair.m_strName.c_str(),
                static_cast<int>(rPair.m_iValue));
        fprintf(pStream, "\t\t</pair>\n");
    }
    fprintf(pStream, "</%s>\n", pElement);
}

}  // namespace

void MVRDatabaseSystem::WriteAllTypes() {
    // Each folder stands after the one that contains it. They are created even when the registry
    // is null or empty.
    for (const char* pFolder : {"Database", "Database/types", "Database/types/types", "Database/types/enums",
                                "Database/types/bitflags"})
        MVRFileSystem::CreateFolder(pFolder);
    for (size_t i = 0; g_AllTypes != nullptr && i < g_AllTypes->size(); ++i) {
        MVRDataType* pType = (*g_AllTypes)[i];
        if (pType == nullptr) continue;
        std::string strPath;
        const eMVRMetaDataType eKind = pType->GetMetaType();
        // The kind selects the folder: eMVRPlatform, registered with MVR_REGISTER_ENUM, goes to
        // Database/types/enums/eMVRPlatform.xml.
        if (eKind == eMVRMetaDataType::Defined)
            strPath = "Database/types/types/" + pType->GetName() + ".xml";
        else if (eKind == eMVRMetaDataType::Enum)
            strPath = "Database/types/enums/" + pType->GetName() + ".xml";
        else if (eKind == eMVRMetaDataType::BitFlags)
            strPath = "Database/types/bitflags/" + pType->GetName() + ".xml";
        else
            continue;  // core types have no file; unregistered kinds never stand in the registry
        MVRFileStream* pStream = MVRFileSystem::OpenFileStream(strPath.c_str(), "w+t");
        // A file that cannot be opened costs only its own type; the loop goes on with the next.
        if (pStream == nullptr) continue;
        fprintf(pStream, "%s", kHeader);
        // The downcast in the other branch relies on the kind: only Enum and BitFlags get there,
        // and the registration macros give those kinds to MVREnumType objects.
        if (eKind == eMVRMetaDataType::Defined)
            WriteClass(pStream, pType);
        else
            WriteEnumeration(pStream, static_cast<MVREnumType*>(pType),
                             eKind == eMVRMetaDataType::Enum ? "enumeration" : "bitflags");
        fclose(pStream);
    }
}
