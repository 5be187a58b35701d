#pragma once

// The OpenGL ES headers of the backend: ES 2.0 with the ES 3.0 entry points
// it uses where the context offers them (instanced drawing, attribute
// divisors, version queries), and the extension enumerants (ETC1, PVRTC,
// the derivative hint).
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

// The graphics device that exists now (its generation; 0 while none does).
// A GL object is deleted only on the device it was made on: once that
// device is shut down its context may be gone, and a later context gives
// the same names to objects of its own, which a late delete would destroy.
unsigned MVRGLES2CurrentDevice();
