#include "reflection/MVRExposedObject.h"

// The time stamp's own construction takes the current time.
MVRExposedObject::MVRExposedObject() {}

MVRExposedObject::~MVRExposedObject() {}
