#include "binding/engine/TextureHandles.h"

#include <cstdio>

#include "binding/runtime/JavaBindingRuntime.h"
#include "graphics/MVRTexture.h"

namespace mvrbind {

bool IsUsableTexture(const MVRTexture* pTexture) { return MVRTexture::IsLive(pTexture); }

bool CheckTextureHandle(JNIEnv* pEnv, const MVRTexture* pTexture) {
    if (IsUsableTexture(pTexture)) return true;
    char szMessage[160];
    std::snprintf(szMessage, sizeof(szMessage),
                  "the texture at %p is not a live texture (deleted, or made by an engine session that has ended)",
                  static_cast<const void*>(pTexture));
    RaiseJavaException(pEnv, JavaRuntimeException, szMessage);
    return false;
}

}  // namespace mvrbind
