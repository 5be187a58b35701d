#pragma once

// Thin wrapper over the zlib-format compressor (zlib's compress, uncompress
// and compressBound). Unpacking compressed asset-package entries is its use.
class MVRCompression {
public:
    // Compresses at the library's default level. riDestinationLength is the
    // capacity of pDestination on entry and the produced length on return.
    // True when the library reports success.
    static bool Compress(const unsigned char* pSource, int iSourceLength, unsigned char* pDestination,
                         int& riDestinationLength);
    // Inflates one zlib stream; riDestinationLength in and out as above.
    static bool Decompress(const unsigned char* pSource, int iSourceLength, unsigned char* pDestination,
                           int& riDestinationLength);
    // Upper bound of the compressed size of iLength bytes.
    static int GetCompressionBound(int iLength);
};
