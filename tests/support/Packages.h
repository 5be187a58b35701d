// The asset packages the build made, registered and mounted the way the Java
// application hands them over: each package file's bytes registered as a
// buffer under its name, then mounted through the file system.
#pragma once

#include <string>

namespace mvrtest {

// The folder the build writes the packages to (build-tree/assets).
extern const char* const kPackageDir;

// kPackageDir + "/" + name.
std::string BuiltPackagePath(const std::string& strName);

// The bytes of a file, read at once (no stream iterator: the tests read
// megabytes of packages, and the sanitizer tree's unoptimised iterator loop
// spent most of a chart test on that). False when it cannot be read.
bool ReadFileBytes(const std::string& strPath, std::string& strBytes);

// Reads the file into memory kept for the life of the process (as the
// library keeps what Java registers) and registers it under strName with
// MVRFileSystem::RegisterBufferFileStream. False when it cannot be read.
bool RegisterFileAsBuffer(const std::string& strName, const std::string& strPath);

// Registers "PLXAssets.android.pkg" and "MVRAssets.android.pkg" from
// kPackageDir as buffers, as the application does before the engine asks
// for them. False when one cannot be read.
bool RegisterBuiltPackages();

// Starts the file system when it is not running, registers the two built
// packages (RegisterBuiltPackages) and mounts them in the chart callbacks' order (PLXAssets first).
// True when both were read and mounted.
bool MountBuiltPackages();

}  // namespace mvrtest
