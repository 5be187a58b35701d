#pragma once

#include <cstdint>

#include "reflection/MVRExposedObject.h"

// The reflected (serialisable) description of the display the engine asks
// for: windowed or not, size and multisampling.
class MVRScreenMode : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(MVRScreenMode)

public:
    MVRScreenMode()
        : m_bIsWindowed(true),
          m_uiWidth(800),
          m_uiHeight(600),
          m_uiSamplesCountForMSAA(1),
          m_bBackBufferUsesDesktopResolution(false) {}
    void OnRTU() override {}

    bool m_bIsWindowed;
    uint32_t m_uiWidth;
    uint32_t m_uiHeight;
    uint32_t m_uiSamplesCountForMSAA;
    bool m_bBackBufferUsesDesktopResolution;
};
