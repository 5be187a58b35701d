#pragma once

// What the natives of the graphics resources (textures, fonts, effects, the
// texture manager, descriptors) need beyond the generic conversions: the
// ranges of the enumerations they take from Java, the byte and element
// counts they read from Java buffers and arrays, and the record of which
// objects Java owns.
//
// Ownership is the binding's one record (binding/runtime/JavaOwnership.h):
// the natives that hand Java a texture, font, effect or manager it owns
// record it through the Adopt functions below (results the table declares as
// pointers among them), and their delete_ natives free it through the Delete
// functions once the record lets them. Textures, fonts, effects and managers
// the library hands out are borrowed and refused there with a log line.

#include <jni.h>

#include <cstdint>

#include "engine/MVRFont.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTextureInfo.h"

class MVRTexture;
class MVRShaderEffect;
class MVRTextureManager;
struct MVRRenderTargetBlendDescriptor;

namespace mvrbind {

// Bytes a texture made from data reads: every level of the mip chain of
// the format (the backend's level sizes); -1 for a size that is not
// positive or whose bytes do not fit a 32-bit signed count.
long long TextureDataBytes(int iWidth, int iHeight, int iMipCount, eMVRTextureFormat format);
// Elements of a width x height grid of iPerTexel values; a count beyond a
// Java array's reach when the product does not fit one.
long long GridCount(unsigned uiWidth, unsigned uiHeight, int iPerTexel);
// The same for the size of an existing texture (0 without one).
long long TextureGridCount(const MVRTexture* pTexture, int iPerTexel);

// Checks of the shader-constant and texture natives, each throwing
// std::invalid_argument or std::logic_error (code 3 through the guard):
// a name to bind must not be null and the engine's registry must exist; a
// constant must be bound before it is written; an entry index handed to an
// effect must be one of the registry's; a texture file name must not be null.
void CheckBindable(const char* pName);
void CheckBound(const MVRShaderConstant& constant);
// Whether the constant's entry is one of the running engine's registry (an
// entry of an earlier session was freed with its registry).
bool IsBound(const MVRShaderConstant& constant);
void CheckConstantIndex(int iIndex);
void CheckFileName(const char* pName);

// Java-owned objects: recorded as Java's (returning the object), and freed
// with what goes with them (the shader constants and the device forget a
// texture or an effect).
MVRTexture* AdoptTexture(MVRTexture* pTexture);
void DeleteTexture(MVRTexture* pTexture);
MVRFont* AdoptFont(MVRFont* pFont);
void DeleteFont(MVRFont* pFont);
MVRShaderEffect* AdoptEffect(MVRShaderEffect* pEffect);
void DeleteEffect(MVRShaderEffect* pEffect);
MVRTextureManager* AdoptTextureManager(MVRTextureManager* pManager);
void DeleteTextureManager(MVRTextureManager* pManager);

// Render-target descriptors made on their own (one record, not the first of
// a blend descriptor's eight).
MVRRenderTargetBlendDescriptor* AdoptRenderTarget(MVRRenderTargetBlendDescriptor* pTarget);
void DeleteRenderTarget(MVRRenderTargetBlendDescriptor* pTarget);
bool IsSingleRenderTarget(const MVRRenderTargetBlendDescriptor* pTarget);

}  // namespace mvrbind
