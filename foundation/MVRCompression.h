#pragma once

#include <cstdint>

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
    // Inflates one zlib stream that must unpack to exactly uiSize bytes into
    // a new uint8_t[uiSize + 1] whose last byte is 0. The buffer grows with
    // what the stream really yields and never past uiSize, so a size claimed
    // by outside data costs memory only as far as the data goes. Null when
    // the stream is damaged, yields fewer or more than uiSize bytes, or
    // memory runs out (then rbOutOfMemory is set).
    static uint8_t* DecompressToNewBuffer(const unsigned char* pSource, unsigned uiSourceLength, unsigned uiSize,
                                          bool& rbOutOfMemory);
    // Upper bound of the compressed size of iLength bytes.
    static int GetCompressionBound(int iLength);
};
