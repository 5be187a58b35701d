#pragma once

#include <string>
#include <vector>

#include <jni.h>

#include "foundation/MVRFileStream.h"
#include "foundation/MVRTimeStamp.h"

// JNI environment of the thread that drives the engine. The engine's first
// init stores it; the file system makes its Java asset requests on it. While
// it is null (no engine started) Java is not asked.
extern JNIEnv* g_pJNIEnv;

// The platform's own file access, behind the file system's lookups.
class MVRFileSystemInterface {
public:
    virtual ~MVRFileSystemInterface() {}
    virtual MVRFileStream* Open(const char* pName, const char* pMode) = 0;
    virtual bool FileExists(const char* pName) = 0;
    virtual void EraseFile(const char* pName) = 0;
    virtual void GetDirectoryContents(const char* pPath, std::vector<std::string>& rFolders,
                                      std::vector<std::string>& rFiles, bool bFlagA, bool bFlagB,
                                      const char* pFilter) = 0;
    virtual void CreateFolder(const char* pName) = 0;
    virtual void GetDirectory(char* pBuffer, int iSize) = 0;
    virtual bool MountResourcePackage(void* pData, int iSize) = 0;
};

// Android: the device's files are never opened; every file comes from a
// package or a registered buffer. Open logs "file not found %s (%s)".
class MVRFileSystemAndroid : public MVRFileSystemInterface {
public:
    MVRFileStream* Open(const char* pName, const char* pMode) override;
    bool FileExists(const char* pName) override;
    void EraseFile(const char*) override {}
    void GetDirectoryContents(const char*, std::vector<std::string>&, std::vector<std::string>&, bool, bool,
                              const char*) override {}
    void CreateFolder(const char*) override {}
    void GetDirectory(char*, int) override {}
    bool MountResourcePackage(void*, int) override { return true; }
};

// The one front door to files: mounted asset packages first (reads only),
// then buffers registered under a file name (most of them by Java, asked for
// a name it has not registered yet), then the platform interface.
//
// Names are looked up by their normalised key (NormalizeFileName). Streams
// from OpenFileStream are released with the engine's fclose below, which
// never deletes a registered buffer stream: a stream replaced or unregistered
// while opened lives until its last opener closes it. Everything runs on the engine's
// thread. InitFileSystem comes before any other call.
class MVRFileSystem {
public:
    static void InitFileSystem();
    // Deletes the mounted packages and the platform interface; registered
    // buffers stay registered.
    static void ShutdownFileSystem();

    static MVRFileSystemInterface* CreatePlatformFileSystem();
    static MVRFileSystemInterface* GetFileSystemInterface();
    // Makes pInterface current (borrowed); null restores the default one.
    static void SetFileSystemInterface(MVRFileSystemInterface* pInterface);

    // Lookup key: one leading "./" dropped when the name is longer than 2,
    // A-Z lower-cased, and of each "//" the second '/' skipped.
    static std::string NormalizeFileName(const char* pName);

    // Registers the caller's bytes (not copied, not owned) under the
    // normalised name, replacing an earlier registration of that key.
    static void RegisterBufferFileStream(const char* pName, void* pData, unsigned uiSize);
    static void UnregisterBufferFileStream(const char* pName);
    static void FreeAllBufferedFileStreams();
    // Asks the Java application to register the asset (RegisterAssetData).
    static void RegisterPlatformAssetAsBufferFileStream(const char* pName);

    // Mode in the style of fopen: reads ("r...") look in the packages first;
    // a mode of two or more characters ending in 't' opens package entries
    // as text. Null when the name is found nowhere.
    static MVRFileStream* OpenFileStream(const char* pName, const char* pMode);
    static bool FileExists(const char* pName);

    // Modification-time tests on the device's own files.
    static bool FileNeedsRebuild(const char* pSource, const char* pTarget);
    static bool FileIsNewerThanTimeStamp(const char* pPath, MVRTimeStamp& rStamp);
    // Modification time of a minus that of b in seconds; 0 when either
    // cannot be stat'ed.
    static double FileTimeDiff(const char* pNameA, const char* pNameB);

    // Mounts the package file at pPath (itself looked up through the file
    // system). False, with "Package %s doesn't exist", when there is no such
    // file; a file that is no valid package is mounted without entries.
    static bool MountFilePackage(const char* pPath);
    static bool MountResourcePackage(void* pData, int iSize);

    static void EraseFile(const char* pName);
    static void CreateFolder(const char* pName);
    static void GetDirectory(char* pBuffer, int iSize);
    static void GetDirectoryContents(const char* pPath, std::vector<std::string>& rFolders,
                                     std::vector<std::string>& rFiles, bool bFlagA, bool bFlagB,
                                     const char* pFilter);

    static void SetGlobalWorkingPath(const char* pPath);
    static const char* GetGlobalWorkingPath();
};

void MVRDLLSetCustomFileSystem(MVRFileSystemInterface* pInterface);

// Closes a stream from OpenFileStream and deletes it, unless it is a
// registered buffer stream (which stays registered and can be opened again;
// one that was replaced or unregistered goes with its last opener's fclose).
void fclose(MVRFileStream* pStream);

// Formats printf-style and writes the whole text into the stream with one
// Write (no terminating zero).
void fprintf(MVRFileStream* pStream, const char* pFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
