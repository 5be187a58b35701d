/*
 * Serves the engine's file calls from the host's disk. Open copies a file found by Find into a
 * memory buffer for reading, or returns a HostWriteStream on a file below the write folder. Write
 * failures reach m_WriteErrors only when a stream closes, so read that list after closing the
 * streams, and keep the file system alive longer than they are.
 */
#include "HostFileSystem.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

// Writes straight into a host file; a failed write or close is reported to
// the file system that made the stream.
class HostWriteStream : public MVRFileStream {
public:
    HostWriteStream(HostFileSystem* pOwner, std::FILE* pFile, std::string strPath)
        : m_pOwner(pOwner), m_pFile(pFile), m_strPath(std::move(strPath)) {}
    ~HostWriteStream() override { Close(); }

    void Read(void*, unsigned, unsigned) override {}
    void Write(const void* pSource, unsigned uiSize, unsigned uiCount) override {
        // With size 0 and count 5, fwrite returns 0, which the comparison below would take for a
        // failure.
        if (m_pFile == nullptr || uiSize == 0 || uiCount == 0) {
            return;
        }
        if (std::fwrite(pSource, uiSize, uiCount, m_pFile) != uiCount) {
            m_bFailed = true;
        }
        m_uiSize += uiSize * uiCount;
    }
    bool ReadLine(char* pBuffer, unsigned uiMax) override {
        if (uiMax > 0) {
            pBuffer[0] = 0;
        }
        return true;
    }
    bool EndOfData() override { return true; }
    void Close() override {
        if (m_pFile == nullptr) {
            return;
        }
        // fclose flushes buffered data, so a full disk may show up only here.
        if (std::fclose(m_pFile) != 0) {
            m_bFailed = true;
        }
        // Clearing the pointer lets the destructor call Close again without a second fclose or a
        // second error entry.
        m_pFile = nullptr;
        if (m_bFailed) {
            m_pOwner->m_WriteErrors.push_back(m_strPath);
        }
    }
    bool IsBuffer() override { return false; }
    unsigned GetSize() override { return m_uiSize; }
    void* GetRawData() override { return nullptr; }
    void Seek(unsigned, unsigned) override {}

private:
    HostFileSystem* m_pOwner;
    std::FILE* m_pFile;
    std::string m_strPath;
    unsigned m_uiSize = 0;
    bool m_bFailed = false;
};

HostFileSystem::HostFileSystem(std::vector<fs::path> readFolders, fs::path writeFolder)
    : m_ReadFolders(std::move(readFolders)), m_WriteFolder(std::move(writeFolder)) {}

// Passing an error_code keeps is_regular_file from throwing: a folder that can't be queried counts
// as not having the file, and the search goes on. An empty path means no match.
fs::path HostFileSystem::Find(const char* pName) const {
    for (const fs::path& folder : m_ReadFolders) {
        const fs::path path = folder / pName;
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) {
            return path;
        }
    }
    return fs::path();
}

MVRFileStream* HostFileSystem::Open(const char* pName, const char* pMode) {
    // Only the first letter of the mode counts; anything but 'r' creates or truncates the file.
    if (pMode[0] == 'r') {
        const fs::path path = Find(pName);
        if (path.empty()) {
            return nullptr;
        }
        std::ifstream in(path, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            return nullptr;
        }
        MVRBufferFileStream* pStream = new MVRBufferFileStream(static_cast<unsigned>(data.size()));
        if (!data.empty()) {
            std::memcpy(pStream->GetRawData(), data.data(), data.size());
        }
        return pStream;
    }
    const fs::path path = m_WriteFolder / pName;
    std::error_code ec;
    // The error is not checked here, because a missing folder makes the fopen below fail.
    fs::create_directories(path.parent_path(), ec);
    std::FILE* pFile = std::fopen(path.string().c_str(), "wb");
    if (pFile == nullptr) {
        return nullptr;
    }
    return new HostWriteStream(this, pFile, path.string());
}

bool HostFileSystem::FileExists(const char* pName) {
    return !Find(pName).empty();
}

void HostFileSystem::EraseFile(const char* pName) {
    std::error_code ec;
    // Only the write folder is touched, so FileExists can still find the name in another read
    // folder.
    fs::remove(m_WriteFolder / pName, ec);
}

void HostFileSystem::CreateFolder(const char* pName) {
    std::error_code ec;
    fs::create_directories(m_WriteFolder / pName, ec);
}

void HostFileSystem::GetDirectory(char* pBuffer, int iSize) {
    if (iSize <= 0) {
        return;
    }
    const std::string strFolder = m_WriteFolder.string();
    // Long paths are cut to iSize - 1 characters plus the NUL: "/out" with iSize 4 gives "/ou".
    std::snprintf(pBuffer, static_cast<size_t>(iSize), "%s", strFolder.c_str());
}
