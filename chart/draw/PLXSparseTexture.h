#pragma once

// A per-cell data texture of the surface meshes (colour overrides, selection
// ids): a grid of texture tiles addressed by (row, column). Every sparse
// texture has exactly one tile, [0][0], holding the whole width × height.
// GL thread only.

#include <vector>

#include "graphics/MVRTextureInfo.h"

class MVRTexture;

class PLXSparseTexture {
public:
    // The tile texture is made by the graphics factory from the pixels (mip
    // count 1) and owned by its handle; the caller keeps its buffer.
    PLXSparseTexture(unsigned uiWidth, unsigned uiHeight, eMVRTextureFormat format, void* pPixels);
    virtual ~PLXSparseTexture();

    PLXSparseTexture(const PLXSparseTexture&) = delete;
    PLXSparseTexture& operator=(const PLXSparseTexture&) = delete;

    // The tile at [row][col]; null for any tile that does not exist (only
    // (0, 0) does), so an index from Java never reads past the grid.
    MVRTexture* GetTextureElement(unsigned uiRow, unsigned uiCol);
    // Refills tile [0][0] with 0xAARRGGBB words (format 3), whatever format
    // the texture was made with; the texture object stays the same.
    void FillPixelsData(unsigned uiWidth, unsigned uiHeight, void* pPixels);

    std::vector<std::vector<MVRTexture*>> m_Tiles;   // owned
};
