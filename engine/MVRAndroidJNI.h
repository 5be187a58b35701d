#pragma once

#include "foundation/MVRVector.h"

// The surface size of the last init (while a graphics device exists), the
// horizontal middle of the surface, and the last touch (y from the bottom).
extern float g_ScreenWidth;
extern float g_ScreenHeight;
extern int g_ControlLineLocation;
extern float g_LastTouchX;
extern float g_LastTouchY;

// The last values of the four sensor entries; nothing in the library reads them.
class MVRSensors {
public:
    static MVRVector3 m_Angles;
    static MVRVector3 m_MagneticField;
    static MVRVector3 m_Acceleration;
    static MVRVector3 m_Gyroscope;
};

// Truncation toward zero that saturates: NaN gives 0, values beyond the
// range of an int its nearest end.
int MVRSaturatingInt(float fValue);
