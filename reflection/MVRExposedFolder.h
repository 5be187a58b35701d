#pragma once

// A directory of XML object files mirrored as a tree: each node owns the
// objects made from its directory's files and the nodes of its
// sub-directories.

#include <string>
#include <vector>

class MVRExposedObject;

class MVRExposedFolder {
public:
    // Lists the directory through the file system, builds a node for each
    // sub-directory (recursively) and an object for each file that is an XML
    // object file of a known class (the others are skipped). The objects are
    // not made ready here: the owner calls OnRTU on the tree.
    explicit MVRExposedFolder(const char* pPath);
    // Deletes the sub-folders, then the objects.
    virtual ~MVRExposedFolder();
    MVRExposedFolder(const MVRExposedFolder&) = delete;
    MVRExposedFolder& operator=(const MVRExposedFolder&) = delete;

    // OnRTU on every sub-folder (recursively, in order), then on every object.
    void OnRTU();
    // RefreshRecursive on every sub-folder, then Reload on every object.
    void RefreshRecursive();
    // RefreshRecursive, then the pending references are resolved.
    void Refresh();
    // The first object of this folder whose name equals the name exactly,
    // else the first hit depth first in the sub-folders; null for none.
    MVRExposedObject* FindObject(const char* pName);
    // Sub-folders first (depth first), then the objects of this folder whose
    // class is exactly the named one.
    void FindAllObjectsOfType(std::vector<MVRExposedObject*>& rObjects, const char* pTypeName);
    // Creates the directory, saves every object of this folder to the path in
    // its name, then saves the sub-folders.
    void Save();

    const std::string& GetPath() const { return m_strPath; }
    const std::vector<MVRExposedFolder*>& GetFolders() const { return m_Folders; }
    const std::vector<MVRExposedObject*>& GetObjects() const { return m_Objects; }

private:
    std::string m_strPath;
    std::vector<MVRExposedFolder*> m_Folders;   // owned
    std::vector<MVRExposedObject*> m_Objects;   // owned
};

// Backslashes become forward slashes, in place.
void NormalizeDatabaseObjectName(std::string& rName);
