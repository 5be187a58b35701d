#include "foundation/MVRFileSystem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "foundation/MVRFilePackage.h"
#include "foundation/MVRLog.h"

JNIEnv* g_pJNIEnv = nullptr;

namespace {

using BufferMap = std::map<std::string, MVRBufferFileStream*>;

// The registries are made once and never destroyed: buffers registered from
// Java stay registered for the life of the process, and packages still
// mounted when the process ends stay reachable (nothing is torn down behind
// a late user during static destruction).
std::vector<MVRFilePackage*>& g_apMVRFileSystemPackages = *new std::vector<MVRFilePackage*>();
BufferMap& g_BufferedFilesMap = *new BufferMap();
// Holders of every registered buffer stream, registered or replaced: the
// registry while the stream is in the map, and every open that handed the
// stream out until its fclose. A stream that is replaced or unregistered lives
// on until its last holder lets go, so a mounted package or a reader that
// still uses it never sees it deleted under its feet. An fclose more than the
// opens (of a stream still registered) changes nothing, as before.
struct BufferStreamHolders {
    unsigned m_uiOpens;
    bool m_bRegistered;
};
using HolderMap = std::map<MVRFileStream*, BufferStreamHolders>;
HolderMap& g_BufferStreamHolders = *new HolderMap();

// Deletes a registered stream once neither the registry nor an opener holds it.
void DeleteWhenUnheld(HolderMap::iterator it) {
    if (it->second.m_uiOpens > 0 || it->second.m_bRegistered) return;
    MVRFileStream* pStream = it->first;
    g_BufferStreamHolders.erase(it);
    pStream->Close();
    delete pStream;  // frees the bytes when the stream owns them
}

// The registry lets go of a stream that left the map.
void DropRegistration(MVRFileStream* pStream) {
    HolderMap::iterator it = g_BufferStreamHolders.find(pStream);
    if (it == g_BufferStreamHolders.end()) return;
    it->second.m_bRegistered = false;
    DeleteWhenUnheld(it);
}

MVRFileSystemInterface* g_pDefaultFileSystemInterface = nullptr;
MVRFileSystemInterface* g_pCurrentFileSystemInterface = nullptr;
MVRFileSystemInterface* g_pMVRDLLCustomFileSystem = nullptr;
const char* g_pGlobalWorkingPath = nullptr;

bool IsWriteMode(const char* pMode) { return pMode[0] != 'r'; }

bool IsTextMode(const char* pMode) {
    const size_t n = strlen(pMode);
    return n >= 2 && pMode[n - 1] == 't';
}

// The name as Java and the platform see it: one leading "./" dropped (as in
// the key), case kept.
const char* WithoutDotSlash(const char* pName) {
    return (strlen(pName) > 2 && pName[0] == '.' && pName[1] == '/') ? pName + 2 : pName;
}

MVRBufferFileStream* FindRegistered(const std::string& strKey) {
    BufferMap::iterator it = g_BufferedFilesMap.find(strKey);
    return it == g_BufferedFilesMap.end() ? nullptr : it->second;
}

// The registered stream of the key, asking Java once when it is missing.
MVRBufferFileStream* FindRegisteredOrAskJava(const std::string& strKey, const char* pName) {
    MVRBufferFileStream* pStream = FindRegistered(strKey);
    if (!pStream) {
        MVRFileSystem::RegisterPlatformAssetAsBufferFileStream(WithoutDotSlash(pName));
        pStream = FindRegistered(strKey);
    }
    return pStream;
}

bool AnyPackageHas(const char* pKey) {
    for (MVRFilePackage* pPackage : g_apMVRFileSystemPackages)
        if (pPackage->Find(pKey) >= 0) return true;
    return false;
}

// Logs the pending Java exception (its toString) and clears it.
void ClearJavaException(JNIEnv* pEnv, const char* pName) {
    jthrowable pThrown = pEnv->ExceptionOccurred();
    pEnv->ExceptionClear();
    std::string strText = "unknown exception";
    if (pThrown) {
        jclass pObjectClass = pEnv->FindClass("java/lang/Object");
        jmethodID pToString =
            pObjectClass ? pEnv->GetMethodID(pObjectClass, "toString", "()Ljava/lang/String;") : nullptr;
        jstring pText = pToString ? static_cast<jstring>(pEnv->CallObjectMethod(pThrown, pToString)) : nullptr;
        if (pEnv->ExceptionCheck()) pEnv->ExceptionClear();
        if (pText) {
            const char* pChars = pEnv->GetStringUTFChars(pText, nullptr);
            if (pChars) {
                strText = pChars;
                pEnv->ReleaseStringUTFChars(pText, pChars);
            }
            pEnv->DeleteLocalRef(pText);
        }
        if (pObjectClass) pEnv->DeleteLocalRef(pObjectClass);
        pEnv->DeleteLocalRef(pThrown);
    }
    MVRPrintln("RegisterAssetData failed for %s: %s", pName, strText.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// Android platform interface

MVRFileStream* MVRFileSystemAndroid::Open(const char* pName, const char* /*pMode*/) {
    MVRPrintln("file not found %s (%s)", pName, pName);
    return nullptr;
}

bool MVRFileSystemAndroid::FileExists(const char* pName) {
    MVRFileStream* pStream = Open(pName, "r");
    if (!pStream) return false;
    fclose(pStream);
    return true;
}

// ---------------------------------------------------------------------------
// Life cycle and interfaces

void MVRFileSystem::InitFileSystem() {
    g_apMVRFileSystemPackages.clear();
    g_pDefaultFileSystemInterface = CreatePlatformFileSystem();
    g_pCurrentFileSystemInterface = g_pDefaultFileSystemInterface;
}

void MVRFileSystem::ShutdownFileSystem() {
    for (MVRFilePackage* pPackage : g_apMVRFileSystemPackages) delete pPackage;
    g_apMVRFileSystemPackages.clear();
    delete g_pDefaultFileSystemInterface;
    g_pDefaultFileSystemInterface = nullptr;
    g_pCurrentFileSystemInterface = nullptr;
}

MVRFileSystemInterface* MVRFileSystem::CreatePlatformFileSystem() { return new MVRFileSystemAndroid(); }

MVRFileSystemInterface* MVRFileSystem::GetFileSystemInterface() { return g_pCurrentFileSystemInterface; }

void MVRFileSystem::SetFileSystemInterface(MVRFileSystemInterface* pInterface) {
    g_pCurrentFileSystemInterface = pInterface ? pInterface : g_pDefaultFileSystemInterface;
}

void MVRDLLSetCustomFileSystem(MVRFileSystemInterface* pInterface) { g_pMVRDLLCustomFileSystem = pInterface; }

void MVRFileSystem::SetGlobalWorkingPath(const char* pPath) { g_pGlobalWorkingPath = pPath; }

const char* MVRFileSystem::GetGlobalWorkingPath() { return g_pGlobalWorkingPath; }

// ---------------------------------------------------------------------------
// Names and registered buffers

std::string MVRFileSystem::NormalizeFileName(const char* pName) {
    const size_t n = strlen(pName);
    size_t i = (n > 2 && pName[0] == '.' && pName[1] == '/') ? 2 : 0;
    std::string strKey;
    strKey.reserve(n - i);
    while (i < n) {
        char c = pName[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        strKey.push_back(c);
        // Of "//" the second '/' is skipped: "///" gives "//", "////" "//".
        i += (c == '/' && pName[i + 1] == '/') ? 2 : 1;
    }
    return strKey;
}

void MVRFileSystem::RegisterBufferFileStream(const char* pName, void* pData, unsigned uiSize) {
    MVRBufferFileStream* pStream = new MVRBufferFileStream(pData, uiSize);
    g_BufferStreamHolders[pStream] = BufferStreamHolders{0, true};
    MVRBufferFileStream*& rSlot = g_BufferedFilesMap[NormalizeFileName(pName)];
    MVRBufferFileStream* pReplaced = rSlot;
    rSlot = pStream;
    // The earlier stream leaves the map; whoever still holds it keeps it.
    if (pReplaced) DropRegistration(pReplaced);
}

void MVRFileSystem::UnregisterBufferFileStream(const char* pName) {
    BufferMap::iterator it = g_BufferedFilesMap.find(NormalizeFileName(pName));
    if (it == g_BufferedFilesMap.end()) return;
    MVRBufferFileStream* pStream = it->second;
    g_BufferedFilesMap.erase(it);
    DropRegistration(pStream);
}

void MVRFileSystem::FreeAllBufferedFileStreams() {
    BufferMap streams;
    streams.swap(g_BufferedFilesMap);
    for (BufferMap::value_type& rEntry : streams) DropRegistration(rEntry.second);
}

void MVRFileSystem::RegisterPlatformAssetAsBufferFileStream(const char* pName) {
    JNIEnv* pEnv = g_pJNIEnv;
    if (!pEnv) return;
    // A Java side without the class or the method is passed over silently;
    // the lookup failure's exception is cleared so that JNI stays usable.
    jclass pClass = pEnv->FindClass("com/android/malvorn/MalvornJNILIB");
    if (!pClass) {
        pEnv->ExceptionClear();
        return;
    }
    jmethodID pMethod = pEnv->GetStaticMethodID(pClass, "RegisterAssetData", "(Ljava/lang/String;)V");
    if (!pMethod) {
        pEnv->ExceptionClear();
        pEnv->DeleteLocalRef(pClass);
        return;
    }
    jstring pJavaName = pEnv->NewStringUTF(pName);
    if (!pJavaName) {
        ClearJavaException(pEnv, pName);
        pEnv->DeleteLocalRef(pClass);
        return;
    }
    // Synchronous: what Java registers (through RegisterAsset) is in the map
    // when the call returns. An exception counts as nothing registered.
    pEnv->CallStaticVoidMethod(pClass, pMethod, pJavaName);
    if (pEnv->ExceptionCheck()) ClearJavaException(pEnv, pName);
    pEnv->DeleteLocalRef(pJavaName);
    pEnv->DeleteLocalRef(pClass);
}

// ---------------------------------------------------------------------------
// Opening and testing

MVRFileStream* MVRFileSystem::OpenFileStream(const char* pName, const char* pMode) {
    const std::string strKey = NormalizeFileName(pName);
    if (!IsWriteMode(pMode)) {
        for (MVRFilePackage* pPackage : g_apMVRFileSystemPackages) {
            const int iIndex = pPackage->Find(strKey.c_str());
            if (iIndex >= 0) return pPackage->Open(iIndex, IsTextMode(pMode));
        }
    }
    if (MVRBufferFileStream* pStream = FindRegisteredOrAskJava(strKey, pName)) {
        ++g_BufferStreamHolders[pStream].m_uiOpens;  // until the opener's fclose
        pStream->Seek(0, 0);
        return pStream;
    }
    return g_pCurrentFileSystemInterface->Open(WithoutDotSlash(pName), pMode);
}

bool MVRFileSystem::FileExists(const char* pName) {
    const std::string strKey = NormalizeFileName(pName);
    if (AnyPackageHas(strKey.c_str())) return true;
    if (FindRegisteredOrAskJava(strKey, pName)) return true;
    return g_pCurrentFileSystemInterface->FileExists(WithoutDotSlash(pName));
}

bool MVRFileSystem::FileNeedsRebuild(const char* pSource, const char* pTarget) {
    if (g_pCurrentFileSystemInterface != g_pDefaultFileSystemInterface) return false;
    if (FindRegistered(NormalizeFileName(pTarget))) return false;
    if (AnyPackageHas(pTarget)) return false;
    FILE* pTargetFile = ::fopen(pTarget, "rb");
    if (!pTargetFile) return true;
    FILE* pSourceFile = ::fopen(pSource, "rt");
    if (!pSourceFile) {
        ::fclose(pTargetFile);
        return false;
    }
    ::fclose(pSourceFile);
    ::fclose(pTargetFile);
    struct stat sourceStat, targetStat;
    if (stat(pSource, &sourceStat) != 0 || stat(pTarget, &targetStat) != 0) return false;
    return difftime(sourceStat.st_mtime, targetStat.st_mtime) > 0;
}

bool MVRFileSystem::FileIsNewerThanTimeStamp(const char* pPath, MVRTimeStamp& rStamp) {
    struct stat fileStat;
    if (stat(pPath, &fileStat) != 0) return true;
    if (difftime(fileStat.st_mtime, rStamp.m_Time) > 0) {
        rStamp.m_Time = fileStat.st_mtime;
        return true;
    }
    return false;
}

double MVRFileSystem::FileTimeDiff(const char* pNameA, const char* pNameB) {
    struct stat statA, statB;
    if (stat(pNameA, &statA) != 0 || stat(pNameB, &statB) != 0) return 0.0;
    return difftime(statA.st_mtime, statB.st_mtime);
}

// ---------------------------------------------------------------------------
// Packages and forwarding

bool MVRFileSystem::MountFilePackage(const char* pPath) {
    if (!FileExists(pPath)) {
        MVRPrintln("Package %s doesn't exist", pPath);
        return false;
    }
    MVRFilePackage* pPackage = new MVRFilePackage();
    pPackage->Initialize(pPath);
    g_apMVRFileSystemPackages.push_back(pPackage);
    return true;
}

bool MVRFileSystem::MountResourcePackage(void* pData, int iSize) {
    return g_pCurrentFileSystemInterface->MountResourcePackage(pData, iSize);
}

void MVRFileSystem::EraseFile(const char* pName) { g_pCurrentFileSystemInterface->EraseFile(pName); }

void MVRFileSystem::CreateFolder(const char* pName) { g_pCurrentFileSystemInterface->CreateFolder(pName); }

void MVRFileSystem::GetDirectory(char* pBuffer, int iSize) {
    g_pCurrentFileSystemInterface->GetDirectory(pBuffer, iSize);
}

void MVRFileSystem::GetDirectoryContents(const char* pPath, std::vector<std::string>& rFolders,
                                         std::vector<std::string>& rFiles, bool bFlagA, bool bFlagB,
                                         const char* pFilter) {
    g_pCurrentFileSystemInterface->GetDirectoryContents(pPath, rFolders, rFiles, bFlagA, bFlagB, pFilter);
}

// ---------------------------------------------------------------------------
// The engine's fclose and fprintf

void fclose(MVRFileStream* pStream) {
    // A registered buffer stream (still registered or replaced) loses one
    // holder and goes with its last one; any other stream is the closer's own.
    HolderMap::iterator it = g_BufferStreamHolders.find(pStream);
    if (it != g_BufferStreamHolders.end()) {
        if (it->second.m_uiOpens > 0) --it->second.m_uiOpens;
        DeleteWhenUnheld(it);
        return;
    }
    pStream->Close();
    delete pStream;
}

void fprintf(MVRFileStream* pStream, const char* pFormat, ...) {
    char acSmall[1024];
    va_list args;
    va_start(args, pFormat);
    va_list argsAgain;
    va_copy(argsAgain, args);
    const int iLength = vsnprintf(acSmall, sizeof acSmall, pFormat, args);
    va_end(args);
    if (iLength < 0) {
        va_end(argsAgain);
        return;
    }
    if (static_cast<size_t>(iLength) < sizeof acSmall) {
        va_end(argsAgain);
        pStream->Write(acSmall, static_cast<unsigned>(iLength), 1);
        return;
    }
    std::string strText(static_cast<size_t>(iLength) + 1, '\0');
    vsnprintf(&strText[0], strText.size(), pFormat, argsAgain);
    va_end(argsAgain);
    pStream->Write(strText.data(), static_cast<unsigned>(iLength), 1);
}
