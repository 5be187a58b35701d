#include "Packages.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "foundation/MVRFileSystem.h"

namespace mvrtest {

const char* const kPackageDir = MVR_PACKAGE_DIR;

std::string BuiltPackagePath(const std::string& strName) { return std::string(kPackageDir) + "/" + strName; }

bool RegisterFileAsBuffer(const std::string& strName, const std::string& strPath) {
    // Never freed, like the bytes Java registers; reachable from here.
    static std::vector<std::unique_ptr<uint8_t[]>>* s_pKept = new std::vector<std::unique_ptr<uint8_t[]>>();
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    for (const char* pName : kBuiltPackages) bOk = MVRFileSystem::MountFilePackage(pName) && bOk;
    return bOk;
}

}  // namespace mvrtest
