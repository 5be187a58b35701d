#pragma once

// The chart toolkit's immediate-drawing vertex: the 36-byte record of its
// default vertex layout (position, texture coordinate, packed colour with red
// in the low byte, selection colours A and B).

#include <cstdint>

#include "foundation/MVRVector.h"

struct sIMVertex {
    MVRVector4 m_Position;
    MVRVector2 m_TexCoord;
    uint32_t m_uiColor;
    uint32_t m_uiSelectionColorA;
    uint32_t m_uiSelectionColorB;
};

static_assert(sizeof(sIMVertex) == 36, "sIMVertex is the 36-byte default vertex");
