#pragma once

// The engine's math types in one include: vectors, colours, matrices,
// quaternions and transforms, planes, frustums and bounding volumes.

#include "foundation/MVRColor.h"
#include "foundation/MVRGeometry.h"
#include "foundation/MVRMatrix.h"
#include "foundation/MVRVector.h"
