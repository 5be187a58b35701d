#pragma once

// The chart toolkit's GPU records. Sizes and offsets are binding: the
// toolkit's vertex declarations describe them field by field. Packed colours
// hold R in the low byte, then G, B and A.

#include <cstddef>
#include <cstdint>

#include "foundation/MVRVector.h"

// The default layout (36 bytes).
struct sIMVertex {
    float m_Position[4];
    float m_TexCoord[2];
    uint32_t m_uiColor;
    uint32_t m_uiSelectionColorA;   // high word of the selection id
    uint32_t m_uiSelectionColorB;   // low word of the selection id
};
static_assert(sizeof(sIMVertex) == 36, "sIMVertex is 36 bytes");

// The lit layout (48 bytes).
struct sIMLitVertex {
    float m_Position[4];
    float m_Normal[3];
    float m_TexCoord[2];
    uint32_t m_uiColor;
    uint32_t m_uiSelectionColorA;
    uint32_t m_uiSelectionColorB;
};
static_assert(sizeof(sIMLitVertex) == 48, "sIMLitVertex is 48 bytes");
static_assert(offsetof(sIMLitVertex, m_uiColor) == 36, "lit colour at 36");

// One corner of a line segment's quad, or (with instancing) one whole
// segment (56 bytes).
struct sIMLineVertex {
    float m_ThisEnd[4];      // x, y, z of the end the corner sits at; w = 0
    float m_OtherEnd[3];     // the segment's other end
    float m_Params[3];       // side offset, across-line coordinate (0 or 1), width
    uint32_t m_uiColor;      // colour of this end
    uint32_t m_uiOtherColor; // colour of the other end
    uint32_t m_uiSelectionColorA;
    uint32_t m_uiSelectionColorB;
};
static_assert(sizeof(sIMLineVertex) == 56, "sIMLineVertex is 56 bytes");
static_assert(offsetof(sIMLineVertex, m_uiColor) == 40, "line colour at 40");

// One instance of a template mesh (44 bytes).
struct PLXIndexedMeshInstance {
    PLXIndexedMeshInstance()
        : m_Position(0.0f, 0.0f, 0.0f), m_fSize(0.0f), m_vScale(0.0f, 0.0f, 0.0f, 0.0f), m_uiColor(0),
          m_uiSelectionColorA(0), m_uiSelectionColorB(0) {}
    void SelectionColorA(unsigned uiValue) { m_uiSelectionColorA = uiValue; }
    void SelectionColorB(unsigned uiValue) { m_uiSelectionColorB = uiValue; }

    MVRVector3 m_Position;
    float m_fSize;
    MVRVector4 m_vScale;
    uint32_t m_uiColor;
    uint32_t m_uiSelectionColorA;
    uint32_t m_uiSelectionColorB;
};
static_assert(sizeof(PLXIndexedMeshInstance) == 44, "PLXIndexedMeshInstance is 44 bytes");
