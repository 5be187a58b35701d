#include "binding/engine/TextureHandles.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "binding/runtime/JavaBindingRuntime.h"
#include "graphics/MVRTexture.h"

namespace mvrbind {

namespace {

// Why the library may not take the texture ("" when it may): an address that
// is no live texture is never read; a live one made on a GL context that is
// gone says so (and logs it the first time).
std::string RefusalOf(const MVRTexture* pTexture) {
    if (!MVRTexture::IsLive(pTexture)) {
        char szMessage[160];
        std::snprintf(szMessage, sizeof(szMessage),
                      "the texture at %p is not a live texture (deleted, or made by an engine session that has ended)",
                      static_cast<const void*>(pTexture));
        return szMessage;
    }
    if (!pTexture->IsUsableOnCurrentContext()) return pTexture->LostContextText();
    return std::string();
}

}  // namespace

bool IsUsableTexture(const MVRTexture* pTexture) {
    return MVRTexture::IsLive(pTexture) && !pTexture->IsOfLostContext();
}

bool CheckTextureHandle(JNIEnv* pEnv, const MVRTexture* pTexture) {
    std::string strRefusal = RefusalOf(pTexture);
    if (strRefusal.empty()) return true;
    RaiseJavaException(pEnv, JavaRuntimeException, strRefusal.c_str());
    return false;
}

void CheckUsableTexture(const MVRTexture* pTexture) {
    if (!pTexture) return;
    std::string strRefusal = RefusalOf(pTexture);
    if (!strRefusal.empty()) throw std::runtime_error(strRefusal);
}

}  // namespace mvrbind
