// The object database: reflected objects made from XML and binary object
// files, the references between them filled by name after loading, a folder
// tree mirroring a directory of object files, the cache of objects acquired
// by name, and hot reload of an object whose file changed.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "reflection/MVRDataType.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/MVRExposedFolder.h"
#include "reflection/MVRLoadOrder.h"
#include "reflection/MVRBinaryReading.h"
#include "reflection/MVRObjectType.h"
#include "reflection/xml/XML.h"

namespace {

// A field waiting for its target. ppTarget is the address of the pointer itself, so the object or
// vector holding it must neither move nor be freed until ResolveAllReferences has written it or
// MVRDropPendingReferences has removed the entry.
struct ExposedObjectReference {
    MVRExposedObject** ppTarget;
    std::string strName;
};

// The pending references and the objects acquired by name. Unloading the
// library frees the containers, not the objects (Deinitialize does that).
class ObjectDatabaseStatics {
public:
    std::vector<ExposedObjectReference> m_References;
    std::map<std::string, MVRExposedObject*> m_MappedObjects;
    MVRExposedFolder* m_pRootFolder = nullptr;
    // Borrowed: CreateRootFolder stores the caller's pointer without copying the text, so that
    // string must outlive its use through GetRootFolderPathName.
    const char* m_pRootFolderPath = nullptr;
};

// The init priority fixes when this object is constructed relative to other prioritized globals,
// which matters to static constructors that reach the containers.
__attribute__((init_priority(MVR_INIT_ORDER_ObjectDatabase))) ObjectDatabaseStatics g_Database;

// The `type` attribute of an element, decoded; empty when it has none.
bool TypeAttribute(XMLElement* pElement, std::string& rType) {
    // A missing attribute leaves rType untouched, so callers pass in a fresh string and test the
    // result before using it.
    XMLVariable* pType = pElement->FindVariableZ("type");
    if (pType == nullptr) return false;
    rType = pType->GetValue();
    return true;
}

}  // namespace

size_t MVRPendingReferenceCount() { return g_Database.m_References.size(); }

// Pairs with MVRPendingReferenceCount: take the count before loading, and if the object is refused
// drop from that position. With 5 entries before and 8 after, dropping from 5 removes the three
// new ones and keeps the older five. A position at or past the end removes nothing.
void MVRDropPendingReferences(size_t uiFrom) {
    if (uiFrom < g_Database.m_References.size())
        g_Database.m_References.erase(g_Database.m_References.begin() + static_cast<std::ptrdiff_t>(uiFrom),
                                      g_Database.m_References.end());
}

void NormalizeDatabaseObjectName(std::string& rName) { std::replace(rName.begin(), rName.end(), '\\', '/'); }

// --- creation ------------------------------------------------------------------

MVRExposedObject* MVRDatabaseSystem::CreateExposedObjectFromXMLElement(XMLElement* pElement) {
    if (pElement == nullptr) return nullptr;
    std::string strType;
    if (!TypeAttribute(pElement, strType)) return nullptr;
    // Only reflected classes come from object files: a core value or an
    // enumeration named here would be a bare value used as an object.
    MVRDataType* pType = GetDataType(strType.c_str());
    if (pType == nullptr || pType->GetMetaType() != eMVRMetaDataType::Defined) {
        MVRFatalError("XML object: \"%s\" is no reflected class", strType.c_str());
        return nullptr;
    }
    MVRExposedObject* pObject = CreateExposedObject(strType.c_str());
    if (pObject == nullptr) return nullptr;
    // Pointer members are not filled here. LoadXML only queues them, so they keep their present
    // values until ResolveAllReferences runs.
    pObject->GetObjectType()->LoadXML(pObject, pElement);
    return pObject;
}

MVRExposedObject* MVRDatabaseSystem::CreateReflectedObjectFromXMLFile(const char* pPath) {
    if (pPath == nullptr || !MVRFileSystem::FileExists(pPath)) return nullptr;
    XML document(pPath, XML_LOAD_MODE_LOCAL_FILE);
    return CreateExposedObjectFromXMLElement(document.GetRootElement());
}

MVRExposedObject* MVRDatabaseSystem::CreateExposedObjectFromXMLFile(const char* pPath) {
    MVRExposedObject* pObject = CreateReflectedObjectFromXMLFile(pPath);
    // Set after loading, so the path replaces any name the root element carried. References are
    // matched against this name, and Save and Reload use it as the file to write or read.
    if (pObject != nullptr) pObject->SetName(pPath);
    return pObject;
}

// --- references ------------------------------------------------------------------

void MVRDatabaseSystem::AddReference(const char* pName, MVRExposedObject** ppTarget) {
    g_Database.m_References.push_back(ExposedObjectReference{ppTarget, pName != nullptr ? pName : ""});
}

void MVRDatabaseSystem::ResolveAllReferences() {
    // Each target is looked up from the root folder, whichever folder queued it. A name that is
    // not found, or a missing root folder, writes null over the field's old value. Objects held
    // only in m_MappedObjects are not searched.
    for (const ExposedObjectReference& rReference : g_Database.m_References) {
        *rReference.ppTarget = g_Database.m_pRootFolder != nullptr
                                   ? g_Database.m_pRootFolder->FindObject(rReference.strName.c_str())
                                   : nullptr;
    }
    g_Database.m_References.clear();
}

// --- root folder and acquired objects --------------------------------------------

void MVRDatabaseSystem::CreateRootFolder(const char* pPath) {
    delete g_Database.m_pRootFolder;
    // The constructor loads the whole tree, but the root pointer is assigned only once it returns.
    // References between the loaded objects therefore have to be resolved after this call, not
    // during it.
    g_Database.m_pRootFolder = new MVRExposedFolder(pPath != nullptr ? pPath : "");
    g_Database.m_pRootFolderPath = pPath;
}

MVRExposedFolder* MVRDatabaseSystem::GetRootFolder() { return g_Database.m_pRootFolder; }
const char* MVRDatabaseSystem::GetRootFolderPathName() { return g_Database.m_pRootFolderPath; }

// Looks in the folder tree first, then in the cache, then on disk. The returned object stays owned
// by the tree or the cache, so the caller must not delete it.
MVRExposedObject* MVRDatabaseSystem::AquireObject(const char* pName) {
    if (pName == nullptr) return nullptr;
    if (g_Database.m_pRootFolder != nullptr)
        if (MVRExposedObject* pFound = g_Database.m_pRootFolder->FindObject(pName)) return pFound;
    std::string strName = pName;
    // The cache key and the file path use forward slashes, so "a\b.xml" and "a/b.xml" share one
    // cached object.
    NormalizeDatabaseObjectName(strName);
    auto it = g_Database.m_MappedObjects.find(strName);
    if (it != g_Database.m_MappedObjects.end()) return it->second;
    MVRExposedObject* pObject = CreateExposedObjectFromXMLFile(strName.c_str());
    // A failed load is not cached, so the next request for the same name tries the file again.
    // OnRTU runs once here, on first load; a cache hit returns the object as it is.
    if (pObject != nullptr) {
        pObject->OnRTU();
        g_Database.m_MappedObjects[strName] = pObject;
    }
    return pObject;
}

// Frees both groups of owned objects, the cached ones and the folder tree. Pointers handed out by
// AquireObject or GetRootFolder dangle afterwards.
void MVRDatabaseSystem::Deinitialize() {
    for (auto& rEntry : g_Database.m_MappedObjects) delete rEntry.second;
    g_Database.m_MappedObjects.clear();
    delete g_Database.m_pRootFolder;
    g_Database.m_pRootFolder = nullptr;
}

// --- folders ------------------------------------------------------------------

MVRExposedFolder::MVRExposedFolder(const char* pPath) : m_strPath(pPath != nullptr ? pPath : "") {
    // Builds the subtree depth first: each subfolder loads its own files before this folder loads
    // any. A file that yields no object is skipped, so m_Objects may be shorter than the directory
    // listing.
    std::vector<std::string> folders, files;
    MVRFileSystem::GetDirectoryContents(m_strPath.c_str(), folders, files, true, true, "*.*");
    for (const std::string& strFolder : folders) m_Folders.push_back(new MVRExposedFolder(strFolder.c_str()));
    for (const std::string& strFile : files) {
        MVRExposedObject* pObject = MVRDatabaseSystem::CreateExposedObjectFromXMLFile(strFile.c_str());
        if (pObject != nullptr) m_Objects.push_back(pObject);
    }
}

MVRExposedFolder::~MVRExposedFolder() {
    for (MVRExposedFolder* pFolder : m_Folders) delete pFolder;
    for (MVRExposedObject* pObject : m_Objects) delete pObject;
}

void MVRExposedFolder::OnRTU() {
    for (MVRExposedFolder* pFolder : m_Folders)
        if (pFolder != nullptr) pFolder->OnRTU();
    for (MVRExposedObject* pObject : m_Objects)
        if (pObject != nullptr) pObject->OnRTU();
}

void MVRExposedFolder::RefreshRecursive() {
    for (MVRExposedFolder* pFolder : m_Folders)
        if (pFolder != nullptr) pFolder->RefreshRecursive();
    for (MVRExposedObject* pObject : m_Objects)
        if (pObject != nullptr) pObject->Reload();
}

void MVRExposedFolder::Refresh() {
    // The whole subtree is reloaded before anything is resolved, so a reference may name an object
    // in a folder visited later.
    RefreshRecursive();
    MVRDatabaseSystem::ResolveAllReferences();
}

// Compares the full stored name, which for loaded files is the path, not the bare file name. This
// folder's objects come before its subfolders, and the first match wins when names repeat.
MVRExposedObject* MVRExposedFolder::FindObject(const char* pName) {
    if (pName == nullptr) return nullptr;
    for (MVRExposedObject* pObject : m_Objects)
        if (pObject != nullptr && pObject->GetName() == pName) return pObject;
    for (MVRExposedFolder* pFolder : m_Folders)
        if (pFolder != nullptr)
            if (MVRExposedObject* pFound = pFolder->FindObject(pName)) return pFound;
    return nullptr;
}

void MVRExposedFolder::FindAllObjectsOfType(std::vector<MVRExposedObject*>& rObjects, const char* pTypeName) {
    for (MVRExposedFolder* pFolder : m_Folders)
        if (pFolder != nullptr) pFolder->FindAllObjectsOfType(rObjects, pTypeName);
    // The comparison below is on the exact descriptor, so objects of derived classes are not
    // collected. Results are appended with subfolders first, and an unknown type name adds
    // nothing.
    MVRDataType* pType = pTypeName != nullptr ? MVRDatabaseSystem::GetDataType(pTypeName) : nullptr;
    if (pType == nullptr) return;
    for (MVRExposedObject* pObject : m_Objects)
        if (pObject != nullptr && pObject->GetObjectType() == pType) rObjects.push_back(pObject);
}

void MVRExposedFolder::Save() {
    // The directory is created before its objects are saved, since each one writes to a file path
    // below it. Parents likewise come before subfolders.
    MVRFileSystem::CreateFolder(m_strPath.c_str());
    for (MVRExposedObject* pObject : m_Objects)
        if (pObject != nullptr) pObject->Save(nullptr);
    for (MVRExposedFolder* pFolder : m_Folders)
        if (pFolder != nullptr) pFolder->Save();
}

// --- hot reload ------------------------------------------------------------------

void MVRExposedObject::Reload() {
    // Reloading happens in place, so pointers to this object stay valid. Members the file does not
    // mention keep their current values.
    if (!MVRFileSystem::FileIsNewerThanTimeStamp(m_strName.c_str(), m_TimeStamp)) return;
    {
        // The inner scope destroys the parsed document before OnRTU runs.
        XML document(m_strName.c_str(), XML_LOAD_MODE_LOCAL_FILE);
        GetObjectType()->LoadXML(this, document.GetRootElement());
    }
    OnRTU();
    // Stamping with the current time makes the next Reload return early until the file is written
    // again.
    m_TimeStamp.m_Time = time(nullptr);
}
