#pragma once

#include "foundation/MVRObjectLifetime.h"

class PLXCoordinateCalculator;

// What a render pass of the Java application knows of the chart's axes. The
// library has no implementation: Java implements it through the binding's
// director class, and the chart world only stores one for Java to fetch.
class PLXRenderPassInfo {
public:
    // Tells the binding's record (foundation/MVRObjectLifetime.h): Java makes
    // these, and may hand one over to the library, which frees it then.
    virtual ~PLXRenderPassInfo() { MVRObjectDestroyed(this); }
    virtual PLXCoordinateCalculator* GetXCalc() = 0;
    virtual PLXCoordinateCalculator* GetYCalc() = 0;
    virtual PLXCoordinateCalculator* GetZCalc() = 0;
    virtual bool GetHasChanges() = 0;
};
