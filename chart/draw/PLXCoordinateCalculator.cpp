/*
 * Converts linearly between an axis's data values and coordinates: single values rise with the
 * data, arrays fall as it grows, and the way back follows the falling direction.
 */
#include "chart/draw/PLXCoordinateCalculator.h"

// Members initialise in declaration order, so the extent must stay declared before the scale and
// the inverse, which both read it.
PLXCoordinateCalculator::PLXCoordinateCalculator(double dVisibleMin, double dVisibleMax, double dSize,
                                                 double dViewportOffset)
    : m_dVisibleMin(dVisibleMin),
      m_dVisibleMax(dVisibleMax),
      m_dViewportOffset(dViewportOffset),
      m_dCoordinatesOffset(0.0),
      m_dSize(dSize),
      m_dExtent(dSize + dViewportOffset),
      m_dScale(m_dExtent / (dVisibleMax - dVisibleMin)),
      m_dInvExtent(1.0 / m_dExtent) {}

double PLXCoordinateCalculator::GetCoordinate(double x) const {
    return m_dExtent - (m_dVisibleMax - x) * m_dScale + m_dCoordinatesOffset;
}

float PLXCoordinateCalculator::GetCoordinate(float x) const {
    const float fExtent = static_cast<float>(m_dExtent);
    const float fMax = static_cast<float>(m_dVisibleMax);
    const float fScale = static_cast<float>(m_dScale);
    const float fOffset = static_cast<float>(m_dCoordinatesOffset);
    return fExtent - (fMax - x) * fScale + fOffset;
}

void PLXCoordinateCalculator::GetCoordinates(const double* pIn, double* pOut, int iCount, double dExtra) const {
    const double dOffset = m_dCoordinatesOffset + dExtra;
    for (int i = 0; i < iCount; ++i) pOut[i] = (m_dVisibleMax - pIn[i]) * m_dScale + dOffset;
}

// With limits 0 and 10, size 100 and no offsets, coordinate 60 gives 10 * (100 - 60 - 1) / 100 =
// 3.9.
double PLXCoordinateCalculator::GetDataValue(double p) const {
    return m_dVisibleMin +
           (m_dVisibleMax - m_dVisibleMin) * (m_dSize - (p - m_dCoordinatesOffset) - 1.0) * m_dInvExtent;
}
