/*
 * Keeps a grid of owned textures, created with one tile; refills use the same bounds-checked
 * lookup as callers, and the destructor deletes every tile the grid then holds.
 */
#include "chart/draw/PLXSparseTexture.h"

#include "graphics/MVRTexture.h"

PLXSparseTexture::PLXSparseTexture(unsigned uiWidth, unsigned uiHeight, eMVRTextureFormat format, void* pPixels) {
    MVRTexture* pTexture = new MVRTexture();
    pTexture->Create(static_cast<int>(uiWidth), static_cast<int>(uiHeight), 1, format, pPixels, false);
    m_Tiles.assign(1, std::vector<MVRTexture*>(1, pTexture));
}

PLXSparseTexture::~PLXSparseTexture() {
    for (std::vector<MVRTexture*>& row : m_Tiles) {
        for (MVRTexture*& pTile : row) {
            delete pTile;
            pTile = nullptr;
        }
    }
    m_Tiles.clear();
}

MVRTexture* PLXSparseTexture::GetTextureElement(unsigned uiRow, unsigned uiCol) {
    // The row test must come first, as it keeps m_Tiles[uiRow] in range; -1 converted to unsigned
    // becomes huge and yields null.
    if (uiRow >= m_Tiles.size() || uiCol >= m_Tiles[uiRow].size()) return nullptr;
    return m_Tiles[uiRow][uiCol];
}

void PLXSparseTexture::FillPixelsData(unsigned uiWidth, unsigned uiHeight, void* pPixels) {
    MVRTexture* pTile = GetTextureElement(0, 0);
    // Without a tile or its m_pPointer the refill is silently dropped, pPixels unread.
    if (pTile == nullptr || pTile->m_pPointer == nullptr) return;
    pTile->FillPixelData(uiWidth, uiHeight, MVR_TEXTURE_FORMAT_ARGB32, pPixels);
}
