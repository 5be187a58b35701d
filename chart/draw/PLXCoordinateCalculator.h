#pragma once

// Converts the data values of one axis into coordinates along that axis and
// back. A plain value class: the extent, the scale and its inverse are
// derived once by the constructor. Java creates and queries calculators;
// the library's drawing does not use them.
class PLXCoordinateCalculator {
public:
    PLXCoordinateCalculator(double dVisibleMin, double dVisibleMax, double dSize, double dViewportOffset = 0.0);

    // (x - min) * k + coordinates offset: min maps to the offset, max to S + offset.
    double GetCoordinate(double x) const;
    // The same in single precision (S, max, k and the offset taken as floats).
    float GetCoordinate(float x) const;
    // out[i] = (max - in[i]) * k + (offset + extra): the coordinate falls as the
    // value grows. Nothing is written for a count <= 0; in and out may alias.
    void GetCoordinates(const double* pIn, double* pOut, int iCount, double dExtra = 0.0) const;
    // min + (max - min) * (size - (p - offset) - 1) / S.
    double GetDataValue(double p) const;

    double GetViewportOffset() const { return m_dViewportOffset; }
    double GetVisibleMin() const { return m_dVisibleMin; }
    double GetVisibleMax() const { return m_dVisibleMax; }
    double GetCoordinatesOffset() const { return m_dCoordinatesOffset; }
    void SetCoordinatesOffset(double dOffset) { m_dCoordinatesOffset = dOffset; }

private:
    double m_dVisibleMin;
    double m_dVisibleMax;
    double m_dViewportOffset;
    double m_dCoordinatesOffset;
    double m_dSize;
    double m_dExtent;      // S = size + viewport offset
    double m_dScale;       // k = S / (max - min)
    double m_dInvExtent;   // 1 / S
};
