#pragma once

#include <cstdint>

// A viewport in pixels from the top-left corner of the target, with its depth
// range.
struct MVRViewPort {
    int32_t TopLeftX = 0;
    int32_t TopLeftY = 0;
    int32_t Width = 1;
    int32_t Height = 1;
    float MinDepth = 0.0f;
    float MaxDepth = 1.0f;
};
