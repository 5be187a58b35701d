/*
 * Reads package files from the build's directory, registers them with the engine's file system as
 * memory buffers and mounts them under the same names. MountBuiltPackages runs the whole chain and
 * first initialises the file system when no interface is set.
 */
#include "Packages.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "foundation/MVRFileSystem.h"

namespace mvrtest {

const char* const kPackageDir = MVR_PACKAGE_DIR;

std::string BuiltPackagePath(const std::string& strName) { return std::string(kPackageDir) + "/" + strName; }

bool ReadFileBytes(const std::string& strPath, std::string& strBytes) {
    // Opened at the end, so that tellg gives the size; seekg goes back before the read.
    std::ifstream in(strPath, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff iSize = in.tellg();
    if (iSize < 0) return false;
    strBytes.resize(static_cast<size_t>(iSize));
    in.seekg(0);
    return static_cast<bool>(in.read(&strBytes[0], static_cast<std::streamsize>(strBytes.size())));
}

bool RegisterFileAsBuffer(const std::string& strName, const std::string& strPath) {
    // Never freed, like the bytes Java registers; reachable from here.
    static std::vector<std::unique_ptr<uint8_t[]>>* s_pKept = new std::vector<std::unique_ptr<uint8_t[]>>();
    std::string bytes;
    if (!ReadFileBytes(strPath, bytes)) return false;
    // The extra byte holds a closing zero and is not counted in the size registered below.
    std::unique_ptr<uint8_t[]> pData(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), pData.get());
    pData[bytes.size()] = 0;
    MVRFileSystem::RegisterBufferFileStream(strName.c_str(), pData.get(), static_cast<unsigned>(bytes.size()));
    s_pKept->push_back(std::move(pData));
    return true;
}

namespace {
const char* const kBuiltPackages[] = {"PLXAssets.android.pkg", "MVRAssets.android.pkg"};
}

bool RegisterBuiltPackages() {
    for (const char* pName : kBuiltPackages)
        if (!RegisterFileAsBuffer(pName, BuiltPackagePath(pName))) return false;
    return true;
}

bool MountBuiltPackages() {
    if (!MVRFileSystem::GetFileSystemInterface()) MVRFileSystem::InitFileSystem();
    bool bOk = RegisterBuiltPackages();
    // The mount stands left of && so that it is tried for each package even after a failure, while
    // the result stays false.
    for (const char* pName : kBuiltPackages) bOk = MVRFileSystem::MountFilePackage(pName) && bOk;
    return bOk;
}

}  // namespace mvrtest
