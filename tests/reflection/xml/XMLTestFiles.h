// Test fixture for the XML library: a platform file interface over a fresh
// directory on disk (relative names land there), installed for the life of
// the object. Write opens honour the exclusive 'x' mode as fopen does.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRFileSystem.h"

namespace xmltest {

// Backs the file system interface with real files under a temporary directory, so that library
// code opening files by name can be tested against the disk. DiskFiles installs itself on
// construction and uninstalls itself on destruction. Its Open gives reads a memory buffer holding
// the whole file and gives other modes a DiskWriteStream. It keeps no pointer to the streams it
// returns. Exists, Read and Write let a test inspect or prepare files directly, without passing
// through Open or its refusal flag.
class DiskWriteStream : public MVRFileStream {
public:
    explicit DiskWriteStream(FILE* pFile) : m_pFile(pFile) {}
    ~DiskWriteStream() override { Close(); }
    void Read(void*, unsigned, unsigned) override {}
    void Write(const void* pSource, unsigned uiSize, unsigned uiCount) override {
        if (m_pFile) fwrite(pSource, uiSize, uiCount, m_pFile);
    }
    bool ReadLine(char*, unsigned) override { return false; }
    bool EndOfData() override { return true; }
    void Close() override {
        if (m_pFile) ::fclose(m_pFile);
        // Clearing the pointer lets the destructor run after an explicit Close without closing the
        // file twice, and turns later writes into no-ops.
        m_pFile = nullptr;
    }
    bool IsBuffer() override { return false; }
    unsigned GetSize() override { return 0; }
    void* GetRawData() override { return nullptr; }
    void Seek(unsigned, unsigned) override {}

private:
    FILE* m_pFile;
};

class DiskFiles : public MVRFileSystemInterface {
public:
    DiskFiles() {
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a string literal.
        char acTemplate[] = "/tmp/mvr_xml_XXXXXX";
        m_strRoot = mkdtemp(acTemplate);
        MVRFileSystem::InitFileSystem();
        MVRFileSystem::SetFileSystemInterface(this);
    }
    ~DiskFiles() override {
        // Unregistered first, while this object still exists, so that the file system does not
        // keep a pointer to it.
        MVRFileSystem::SetFileSystemInterface(nullptr);
        MVRFileSystem::ShutdownFileSystem();
        const std::string strCommand = "rm -rf '" + m_strRoot + "'";
        if (system(strCommand.c_str()) != 0) {
        }
    }
    std::string Path(const std::string& strName) const {
        // With root /tmp/d, "a.xml" becomes "/tmp/d/a.xml", while "/x/a.xml" stays as it is. An
        // empty name stays empty and does not turn into the directory itself.
        return strName.empty() || strName[0] == '/' ? strName : m_strRoot + "/" + strName;
    }
    MVRFileStream* Open(const char* pName, const char* pMode) override {
        const std::string strPath = Path(pName);
        // Only the first character selects reading, so "r" and "rb" behave alike.
        if (pMode[0] == 'r') {
            std::ifstream In(strPath, std::ios::binary);
            if (!In) return nullptr;
            std::stringstream ss;
            ss << In.rdbuf();
            const std::string s = ss.str();
            MVRBufferFileStream* pStream = new MVRBufferFileStream(static_cast<unsigned>(s.size()));
            if (!s.empty()) memcpy(pStream->GetRawData(), s.data(), s.size());
            return pStream;
        }
        // Tested before fopen, because opening with "wb" would already have emptied an existing
        // file.
        if (m_bRefuseWrites) return nullptr;
        // With 'x' in the mode, fopen fails if the file exists and the caller gets null; otherwise
        // the old contents are truncated.
        FILE* pFile = fopen(strPath.c_str(), strchr(pMode, 'x') ? "wbx" : "wb");
        return pFile ? new DiskWriteStream(pFile) : nullptr;
    }
    bool FileExists(const char* pName) override {
        struct stat st;
        return stat(Path(pName).c_str(), &st) == 0;
    }
    void EraseFile(const char* pName) override { remove(Path(pName).c_str()); }
    void GetDirectoryContents(const char*, std::vector<std::string>&, std::vector<std::string>&, bool, bool,
                              const char*) override {}
    void CreateFolder(const char*) override {}
    void GetDirectory(char* pBuffer, int iSize) override {
        if (iSize > 0) pBuffer[0] = 0;
    }
    bool MountResourcePackage(void*, int) override { return true; }

    bool Exists(const std::string& strName) const {
        struct stat st;
        return stat(Path(strName).c_str(), &st) == 0;
    }
    std::string Read(const std::string& strName) const {
        std::ifstream In(Path(strName), std::ios::binary);
        std::stringstream ss;
        ss << In.rdbuf();
        return ss.str();
    }
    void Write(const std::string& strName, const std::string& strData) const {
        std::ofstream Out(Path(strName), std::ios::binary);
        Out << strData;
    }

    std::string m_strRoot;
    // Set by a test to make every non-read Open return null, simulating a failed write.
    bool m_bRefuseWrites = false;
};

}  // namespace xmltest
