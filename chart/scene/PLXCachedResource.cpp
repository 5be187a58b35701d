/*
 * Ties the generic cache to height-map textures: update puts the sizes, the heights and the
 * address of the packed-float member into a key, and both the constructor's factory and the refill
 * pass that member on to the toolkit.
 */
#include "chart/scene/PLXCachedResource.h"

#include "chart/draw/PLXImmediateDraw.h"
#include "graphics/MVRTexture.h"

PLXHeightmapTextureResource::PLXHeightmapTextureResource()
    : m_Cache([](PLXHeightmapTextureResourceParams& key) {
          return PLXImmediateDraw::CreateHeightmapTexture(static_cast<unsigned>(key.m_iWidth),
                                                          static_cast<unsigned>(key.m_iHeight), key.m_pHeights,
                                                          *key.m_pPackedFloatParams);
      }),
      m_vPackedFloatParams(0.0f, 0.0f, 0.0f, 0.0f) {}

void PLXHeightmapTextureResource::update(float* pHeights, int iWidth, int iHeight) {
    const PLXHeightmapTextureResourceParams key{iWidth, iHeight, pHeights, &m_vPackedFloatParams};
    // Runs only while a texture exists and both sizes match: going from 64 x 64 to 64 x 32 goes
    // through the factory instead.
    m_Cache.updateInPlace(key, [](MVRTexture* pTexture, PLXHeightmapTextureResourceParams& k) {
        PLXImmediateDraw::UpdateHeightmapTexture(pTexture, k.m_pHeights, *k.m_pPackedFloatParams);
    });
}
