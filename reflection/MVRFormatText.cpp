/*
 * Measures the text in one vsnprintf pass, then writes it in another; a failed measurement gives
 * an empty string.
 */
#include "reflection/MVRFormatText.h"

#include <cstdarg>
#include <cstdio>

std::string MVRFormatText(const char* pFormat, ...) {
    va_list args;
    va_start(args, pFormat);
    va_list argsCopy;
    // The measuring pass uses up args.
    va_copy(argsCopy, args);
    const int iLength = std::vsnprintf(nullptr, 0, pFormat, args);
    va_end(args);
    std::string strText;
    if (iLength > 0) {
        // One more for the terminator: "abc" needs 4, then shrinks to 3.
        strText.resize(static_cast<size_t>(iLength) + 1);
        std::vsnprintf(&strText[0], strText.size(), pFormat, argsCopy);
        strText.resize(static_cast<size_t>(iLength));
    }
    va_end(argsCopy);
    return strText;
}
