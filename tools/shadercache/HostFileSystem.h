// A platform file-system interface for host tools: reads come from a list of
// folders (the first that has the file wins), writes create real files below
// one output folder (with their parent folders). Install it with
// MVRFileSystem::SetFileSystemInterface.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/MemoryFileSystem.h"

class HostFileSystem : public mvrtest::HostFileSystemBase {
public:
    HostFileSystem(std::vector<std::filesystem::path> readFolders, std::filesystem::path writeFolder);

    // Read modes: the whole file in an owning buffer stream, or null. Write
    // modes: a stream writing the file; null when it cannot be created.
    MVRFileStream* Open(const char* pName, const char* pMode) override;
    bool FileExists(const char* pName) override;
    void EraseFile(const char* pName) override;
    void CreateFolder(const char* pName) override;
    void GetDirectory(char* pBuffer, int iSize) override;

    // Files written so far that failed (a short write or a failed close).
    const std::vector<std::string>& WriteErrors() const { return m_WriteErrors; }

private:
    std::filesystem::path Find(const char* pName) const;

    std::vector<std::filesystem::path> m_ReadFolders;
    std::filesystem::path m_WriteFolder;
    std::vector<std::string> m_WriteErrors;

    friend class HostWriteStream;
};
