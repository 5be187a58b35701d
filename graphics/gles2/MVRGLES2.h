#pragma once

// The OpenGL ES headers of the backend: ES 2.0 with the ES 3.0 entry points
// it uses where the context offers them (instanced drawing, attribute
// divisors, version queries), and the extension enumerants (ETC1, PVRTC,
// the derivative hint).
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
