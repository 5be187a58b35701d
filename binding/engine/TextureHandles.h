#pragma once

// The one check a texture handle from Java passes before the library takes
// it (a mesh's sprite, a constant's texture, a marker, a background): the
// address must be a texture that still lives, Java's own or one the running
// engine made, and it must not have been made on a GL context that no longer
// exists. A borrowed texture kept by Java across a shut-down (the previous
// texture manager's white texture) was freed with its manager and is
// refused; a texture of Java's own made on a lost context is refused with
// its LostContextText ("... made on a GL context that no longer exists:
// create it again"), logged the first time. The generated natives call it
// for every texture argument.

#include <jni.h>

class MVRTexture;

namespace mvrbind {

// Whether the library may take the texture: a live texture handle.
bool IsUsableTexture(const MVRTexture* pTexture);
// True when it may; otherwise raises java.lang.RuntimeException naming the
// address and returns false, and the native does nothing else.
bool CheckTextureHandle(JNIEnv* pEnv, const MVRTexture* pTexture);
// The same for the texture a native acts on (fillPixelData, copyToTexture),
// inside the native's guard: throws std::runtime_error with the refusal's
// text. Null passes.
void CheckUsableTexture(const MVRTexture* pTexture);

}  // namespace mvrbind
