#pragma once

// printf-style formatting into a std::string of the text's own length (never
// cut to a fixed buffer). Used by the reflection layer's text writers.

#include <string>

#include "foundation/MVRLog.h"

std::string MVRFormatText(const char* pFormat, ...) MVR_PRINTF_FORMAT(1, 2);
