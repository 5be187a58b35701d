#pragma once

#include <cstdint>

#include "graphics/MVRPlatformInterfaces.h"

// The window's render target as the graphics device sees it: its size in
// pixels and format, the swap chain and targets a backend may make for it,
// and the virtual 800 x 600 screen that 2D drawing can be scaled to.
class MVRPrimaryTarget {
public:
    MVRPrimaryTarget();
    // Asks the factory for a swap chain; without one, makes a colour target,
    // and a depth target when iDepthFormat is not 0.
    MVRPrimaryTarget(const MVRSwapChainDescriptor& descriptor, eMVRTextureFormat depthFormat);
    virtual ~MVRPrimaryTarget();

    MVRPrimaryTarget(const MVRPrimaryTarget&) = delete;
    MVRPrimaryTarget& operator=(const MVRPrimaryTarget&) = delete;

    // False when the size is unchanged; otherwise Resize and true.
    bool TryResize(int iWidth, int iHeight);
    void Resize(int iWidth, int iHeight);

    // Pushes projection, view and world matrices that map x 0..w and y 0..h
    // (y upwards) onto the clip range; with scaling, coordinates are in units
    // of the virtual screen. The matrix mode is left at world. When one of
    // the stacks is full (32 matrices) nothing is pushed or changed.
    void Begin2DMode(int iWidth, int iHeight, bool bScaleToVirtualScreen);
    // Pops the three matrices again; a top already at the first slot stays.
    void End2DMode();

    int32_t m_iWidth;
    int32_t m_iHeight;
    eMVRTextureFormat m_Format;
    MVRPlatformSwapChain* m_pSwapChain;            // owned
    MVRPlatformTexture* m_pColorTarget;            // owned
    MVRPlatformTexture* m_pDepthStencilTarget;     // owned
    int32_t m_iVirtualWidth;
    int32_t m_iVirtualHeight;
};
