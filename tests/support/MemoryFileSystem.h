// Stand-ins for the platform's file access behind MVRFileSystem, for tests and
// host tools. Install one with MVRFileSystem::SetFileSystemInterface.
//
//  - HostFileSystemBase: the plain answers of a platform without folders or
//    packages of its own (erase and create do nothing, no listing, no
//    working folder, packages mount). The host tools' file system and the
//    memory one below derive from it.
//  - MemoryFileSystem: files held in memory, read back and written through
//    the file system, every call recorded.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRFileSystem.h"

namespace mvrtest {

class HostFileSystemBase : public MVRFileSystemInterface {
public:
    void EraseFile(const char*) override {}
    void GetDirectoryContents(const char*, std::vector<std::string>&, std::vector<std::string>&, bool, bool,
                              const char*) override {}
    void CreateFolder(const char*) override {}
    void GetDirectory(char* pBuffer, int iSize) override {
        if (iSize > 0) pBuffer[0] = 0;
    }
    bool MountResourcePackage(void*, int) override { return true; }
};

// Appends everything written to a string owned by the file system; counts
// its writes and its close.
class MemoryWriteStream : public MVRFileStream {
public:
    MemoryWriteStream(std::string* pTarget, int* pClosed) : m_pTarget(pTarget), m_pClosed(pClosed) {}
    void Read(void*, unsigned, unsigned) override {}
    void Write(const void* pSource, unsigned uiSize, unsigned uiCount) override {
        m_pTarget->append(static_cast<const char*>(pSource), static_cast<size_t>(uiSize) * uiCount);
        ++m_iWrites;
    }
    bool ReadLine(char* pBuffer, unsigned uiMax) override {
        if (uiMax > 0) pBuffer[0] = 0;
        return true;
    }
    bool EndOfData() override { return true; }
    void Close() override { ++*m_pClosed; }
    bool IsBuffer() override { return false; }
    unsigned GetSize() override { return static_cast<unsigned>(m_pTarget->size()); }
    void* GetRawData() override { return &(*m_pTarget)[0]; }
    void Seek(unsigned, unsigned) override {}

    int m_iWrites = 0;

private:
    std::string* m_pTarget;
    int* m_pClosed;
};

// A read stream over a copy of a file's bytes that is not a buffer (no raw
// data), so that readers go through Read as they do with a platform file;
// counts its close.
class MemoryReadStream : public MVRFileStream {
public:
    MemoryReadStream(std::string bytes, int* pClosed) : m_Bytes(std::move(bytes)), m_pClosed(pClosed) {}
    void Read(void* pDestination, unsigned uiSize, unsigned uiCount) override {
        const size_t n = std::min<size_t>(static_cast<size_t>(uiSize) * uiCount, m_Bytes.size() - m_Position);
        if (n > 0) std::memcpy(pDestination, m_Bytes.data() + m_Position, n);
        m_Position += n;
    }
    void Write(const void*, unsigned, unsigned) override {}
    bool ReadLine(char*, unsigned) override { return false; }
    bool EndOfData() override { return m_Position >= m_Bytes.size(); }
    void Close() override { ++*m_pClosed; }
    bool IsBuffer() override { return false; }
    unsigned GetSize() override { return static_cast<unsigned>(m_Bytes.size()); }
    void* GetRawData() override { return nullptr; }
    void Seek(unsigned, unsigned) override {}

private:
    std::string m_Bytes;
    size_t m_Position = 0;
    int* m_pClosed;
};

class MemoryFileSystem : public HostFileSystemBase {
public:
    // How files are opened for reading: as owning buffer streams holding a
    // copy (what a package or a registered buffer gives), or as plain
    // streams that count their closes.
    enum class Reads { Buffers, PlainStreams };

    MVRFileStream* Open(const char* pName, const char* pMode) override {
        m_Opens.push_back(std::string(pName) + " " + pMode);
        if (pMode[0] == 'r') {
            auto it = m_Files.find(pName);
            if (it == m_Files.end()) return nullptr;
            if (m_Reads == Reads::PlainStreams) return new MemoryReadStream(it->second, &m_iClosed);
            MVRBufferFileStream* pStream = new MVRBufferFileStream(static_cast<unsigned>(it->second.size()));
            if (!it->second.empty()) std::memcpy(pStream->GetRawData(), it->second.data(), it->second.size());
            return pStream;
        }
        if (m_bRefuseWrites) return nullptr;
        std::string& rFile = m_Files[pName];
        rFile.clear();
        return new MemoryWriteStream(&rFile, &m_iClosed);
    }
    bool FileExists(const char* pName) override {
        m_Queries.push_back(std::string("exists ") + pName);
        return m_Files.count(pName) != 0;
    }
    void EraseFile(const char* pName) override {
        m_Queries.push_back(std::string("erase ") + pName);
        m_Files.erase(pName);
    }
    void GetDirectoryContents(const char*, std::vector<std::string>&, std::vector<std::string>& rFiles, bool, bool,
                              const char*) override {
        rFiles.insert(rFiles.end(), m_Listing.begin(), m_Listing.end());
    }
    bool MountResourcePackage(void*, int) override { return m_bMountAnswer; }

    std::map<std::string, std::string> m_Files;
    std::vector<std::string> m_Opens;    // "name mode" of every open, in order
    std::vector<std::string> m_Queries;  // "exists name" and "erase name", in order
    std::vector<std::string> m_Listing;  // the files every directory listing gives
    Reads m_Reads = Reads::Buffers;
    bool m_bRefuseWrites = false;
    bool m_bMountAnswer = true;
    int m_iClosed = 0;  // closes of plain read streams and of write streams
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
