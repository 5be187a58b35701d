// A platform file-system interface over files held in memory, for tests that
// write through MVRFileSystem (write opens reach the platform interface) and
// read the result back. Install it with MVRFileSystem::SetFileSystemInterface.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRFileSystem.h"

namespace mvrtest {

// Appends everything written to a string owned by the file system.
class MemoryWriteStream : public MVRFileStream {
public:
    explicit MemoryWriteStream(std::string* pTarget) : m_pTarget(pTarget) {}
    void Read(void*, unsigned, unsigned) override {}
    void Write(const void* pSource, unsigned uiSize, unsigned uiCount) override {
        m_pTarget->append(static_cast<const char*>(pSource), static_cast<size_t>(uiSize) * uiCount);
        ++m_iWrites;
    }
    bool ReadLine(char* pBuffer, unsigned uiMax) override {
        if (uiMax > 0) {
            pBuffer[0] = 0;
        }
        return true;
    }
    bool EndOfData() override { return true; }
    void Close() override { m_bClosed = true; }
    bool IsBuffer() override { return false; }
    unsigned GetSize() override { return static_cast<unsigned>(m_pTarget->size()); }
    void* GetRawData() override { return &(*m_pTarget)[0]; }
    void Seek(unsigned, unsigned) override {}

    int m_iWrites = 0;
    bool m_bClosed = false;

private:
    std::string* m_pTarget;
};

class MemoryFileSystem : public MVRFileSystemInterface {
public:
    MVRFileStream* Open(const char* pName, const char* pMode) override {
        m_Opens.push_back(std::string(pName) + " " + pMode);
        if (pMode[0] == 'r') {
            auto it = m_Files.find(pName);
            if (it == m_Files.end()) {
                return nullptr;
            }
            MVRBufferFileStream* pStream = new MVRBufferFileStream(static_cast<unsigned>(it->second.size()));
            if (!it->second.empty()) {
                std::memcpy(pStream->GetRawData(), it->second.data(), it->second.size());
            }
            return pStream;
        }
        if (m_bRefuseWrites) {
            return nullptr;
        }
        std::string& rFile = m_Files[pName];
        rFile.clear();
        return new MemoryWriteStream(&rFile);
    }
    bool FileExists(const char* pName) override { return m_Files.count(pName) != 0; }
    void EraseFile(const char* pName) override { m_Files.erase(pName); }
    void GetDirectoryContents(const char*, std::vector<std::string>&, std::vector<std::string>&, bool,
                              bool, const char*) override {}
    void CreateFolder(const char*) override {}
    void GetDirectory(char* pBuffer, int iSize) override {
        if (iSize > 0) {
            pBuffer[0] = 0;
        }
    }
    bool MountResourcePackage(void*, int) override { return true; }

    std::map<std::string, std::string> m_Files;
    std::vector<std::string> m_Opens;  // "name mode" of every open, in order
    bool m_bRefuseWrites = false;
};

// Installs a memory file system for the life of the object (the file system
// itself is initialised and shut down around it).
class ScopedMemoryFileSystem {
public:
    ScopedMemoryFileSystem() {
        MVRFileSystem::InitFileSystem();
        MVRFileSystem::SetFileSystemInterface(&m_FileSystem);
    }
    ~ScopedMemoryFileSystem() {
        MVRFileSystem::SetFileSystemInterface(nullptr);
        MVRFileSystem::ShutdownFileSystem();
    }
    ScopedMemoryFileSystem(const ScopedMemoryFileSystem&) = delete;
    ScopedMemoryFileSystem& operator=(const ScopedMemoryFileSystem&) = delete;

    MemoryFileSystem& Files() { return m_FileSystem; }

private:
    MemoryFileSystem m_FileSystem;
};

}  // namespace mvrtest
