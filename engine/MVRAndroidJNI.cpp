// Native entry points of the engine's Java class
// com.android.malvorn.MalvornJNILIB, bound by their exported names.

#include <jni.h>

#include <memory>
#include <new>
#include <vector>

#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"

namespace {

// Bytes handed over by RegisterAsset. The registrations do not own them and
// they are never freed (a replaced registration may still be read by whoever
// opened it); kept here so they stay reachable for the life of the process.
std::vector<std::unique_ptr<uint8_t[]>>& RegisteredAssetBytes() {
    static std::vector<std::unique_ptr<uint8_t[]>>* s_pBytes = new std::vector<std::unique_ptr<uint8_t[]>>();
    return *s_pBytes;
}

}  // namespace

// RegisterAsset(String name, byte[] data, int length): copies the first
// length bytes of data (and a terminating 0 after them) and registers them
// as a buffer file under name. A negative length is refused; a length past
// the end of the array registers the bytes the array holds.
extern "C" JNIEXPORT void JNICALL Java_com_android_malvorn_MalvornJNILIB_RegisterAsset(JNIEnv* pEnv, jobject,
                                                                                      jstring pName,
                                                                                      jbyteArray pData,
                                                                                      jint iLength) {
    if (!pName) {
        MVRPrintln("RegisterAsset : no name given");
        return;
    }
    const char* pChars = pEnv->GetStringUTFChars(pName, nullptr);
    if (!pChars) return;  // out of memory; Java has its exception pending
    if (iLength < 0) {
        MVRPrintln("RegisterAsset : %s refused, negative length %d", pChars, static_cast<int>(iLength));
        pEnv->ReleaseStringUTFChars(pName, pChars);
        return;
    }
    const jsize iHeld = pData ? pEnv->GetArrayLength(pData) : 0;
    jsize iCopied = iLength;
    if (iCopied > iHeld) {
        MVRPrintln("RegisterAsset : %s gives length %d for an array of %d bytes", pChars, static_cast<int>(iLength),
                   static_cast<int>(iHeld));
        iCopied = iHeld;
    }
    std::unique_ptr<uint8_t[]> pBytes(new (std::nothrow) uint8_t[static_cast<size_t>(iCopied) + 1]);
    if (!pBytes) {
        MVRPrintln("RegisterAsset : %s refused, %d bytes: out of memory", pChars, static_cast<int>(iCopied));
        pEnv->ReleaseStringUTFChars(pName, pChars);
        return;
    }
    if (iCopied > 0) pEnv->GetByteArrayRegion(pData, 0, iCopied, reinterpret_cast<jbyte*>(pBytes.get()));
    pBytes[static_cast<size_t>(iCopied)] = 0;
    MVRFileSystem::RegisterBufferFileStream(pChars, pBytes.get(), static_cast<unsigned>(iCopied));
    RegisteredAssetBytes().push_back(std::move(pBytes));
    pEnv->ReleaseStringUTFChars(pName, pChars);
}
