/*
 * Packs and unpacks zlib streams that lie whole in memory. Two one-shot calls fill a buffer of the
 * caller's, with one reference carrying the capacity in and the length out. The third call
 * inflates step by step into a heap block that it enlarges as output arrives; on success the
 * caller gets that block and must release it with delete[]. No state survives between calls.
 */
#include "foundation/MVRCompression.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <zlib.h>

bool MVRCompression::Compress(const unsigned char* pSource, int iSourceLength, unsigned char* pDestination,
                              int& riDestinationLength) {
    if (iSourceLength < 0 || riDestinationLength < 0) return false;
    uLongf destLen = static_cast<uLongf>(riDestinationLength);
    int rc = compress(pDestination, &destLen, pSource, static_cast<uLong>(iSourceLength));
    // On failure the caller's length still holds the capacity, so only the return value tells the
    // outcome.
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

namespace {

// First output block: a few times the stream, as text and shader sources
// inflate, so that most entries never grow.
const uint64_t kFirstBlockMinimum = 64 * 1024;
const uint64_t kFirstBlockPerStoredByte = 4;

}  // namespace

uint8_t* MVRCompression::DecompressToNewBuffer(const unsigned char* pSource, unsigned uiSourceLength,
                                               unsigned uiSize, bool& rbOutOfMemory) {
    rbOutOfMemory = false;
    z_stream zs;
    memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return nullptr;
    zs.next_in = const_cast<unsigned char*>(pSource);
    zs.avail_in = uiSourceLength;

    // 1000 stored bytes start with 65536 and 100000 with 400000, in both cases capped at uiSize.
    uint64_t uiCapacity =
        std::min<uint64_t>(uiSize, std::max(kFirstBlockMinimum, kFirstBlockPerStoredByte * uiSourceLength));
    uint8_t* pOut = new (std::nothrow) uint8_t[uiCapacity + 1];
    uint64_t uiProduced = 0;
    bool bDone = false;
    while (pOut) {
        // At full size the spare byte is offered too: a stream that fills it
        // yields more than it declared.
        const uint64_t uiRoom = (uiCapacity == uiSize ? uiCapacity + 1 : uiCapacity) - uiProduced;
        zs.next_out = pOut + uiProduced;
        zs.avail_out = static_cast<uInt>(uiRoom);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        uiProduced += uiRoom - zs.avail_out;
        if (uiProduced > uiSize) break;
        if (rc == Z_STREAM_END) {
            bDone = uiProduced == uiSize;
            break;
        }
        // Z_BUF_ERROR only means that no progress was possible, so the room check below decides
        // whether more output space can help.
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // damaged
        if (zs.avail_out != 0) break;                 // input used up before the end
        // The block is full: grow it (doubling, at most to the declared size).
        const uint64_t uiGrown = std::min<uint64_t>(uiSize, uiCapacity * 2);
        // With uiSize 200000 and 1000 stored bytes the blocks hold 65536, 131072, then 200000.
        // Moving the output is fine because inflate keeps its own history window in zs.
        uint8_t* pGrown = new (std::nothrow) uint8_t[uiGrown + 1];
        if (pGrown) memcpy(pGrown, pOut, static_cast<size_t>(uiProduced));
        delete[] pOut;
        pOut = pGrown;
        uiCapacity = uiGrown;
    }
    inflateEnd(&zs);
    if (!pOut) rbOutOfMemory = true;
    if (!bDone) {
        delete[] pOut;
        return nullptr;
    }
    // Reaching uiSize bytes requires a block grown to uiSize, so this index is the spare byte.
    pOut[uiSize] = 0;
    return pOut;
}

int MVRCompression::GetCompressionBound(int iLength) {
    if (iLength < 0) return 0;
    uLong bound = compressBound(static_cast<uLong>(iLength));
    // uLong can be wider than int, so a larger bound is clamped rather than wrapped negative.
    return bound > static_cast<uLong>(INT_MAX) ? INT_MAX : static_cast<int>(bound);
}
