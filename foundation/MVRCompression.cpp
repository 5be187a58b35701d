#include "foundation/MVRCompression.h"

#include <climits>

#include <zlib.h>

bool MVRCompression::Compress(const unsigned char* pSource, int iSourceLength, unsigned char* pDestination,
                              int& riDestinationLength) {
    if (iSourceLength < 0 || riDestinationLength < 0) return false;
    uLongf destLen = static_cast<uLongf>(riDestinationLength);
    int rc = compress(pDestination, &destLen, pSource, static_cast<uLong>(iSourceLength));
    if (rc != Z_OK) return false;
    riDestinationLength = static_cast<int>(destLen);
    return true;
}

bool MVRCompression::Decompress(const unsigned char* pSource, int iSourceLength, unsigned char* pDestination,
                                int& riDestinationLength) {
    if (iSourceLength < 0 || riDestinationLength < 0) return false;
    uLongf destLen = static_cast<uLongf>(riDestinationLength);
    int rc = uncompress(pDestination, &destLen, pSource, static_cast<uLong>(iSourceLength));
    if (rc != Z_OK) return false;
    riDestinationLength = static_cast<int>(destLen);
    return true;
}

int MVRCompression::GetCompressionBound(int iLength) {
    if (iLength < 0) return 0;
    uLong bound = compressBound(static_cast<uLong>(iLength));
    return bound > static_cast<uLong>(INT_MAX) ? INT_MAX : static_cast<int>(bound);
}
