/*
 * Moves bytes between callers and one fixed block of memory. Reading, writing, line reading and
 * seeking share a single cursor, so a write continues where the last read stopped. Short transfers
 * are not reported; callers compare positions or ask for the end of data. Ownership is settled at
 * construction and decides whether closing releases the block.
 */
#include "foundation/MVRFileStream.h"

#include <cstring>

MVRBufferFileStream::MVRBufferFileStream(void* pData, unsigned uiSize)
    : m_pData(static_cast<uint8_t*>(pData)), m_pCursor(static_cast<uint8_t*>(pData)),
      m_uiSize(uiSize), m_bOwns(false) {}

MVRBufferFileStream::MVRBufferFileStream(unsigned uiSize)
    : m_pData(new uint8_t[uiSize ? uiSize : 1]), m_pCursor(nullptr), m_uiSize(uiSize), m_bOwns(true) {
    m_pCursor = m_pData;
}

MVRBufferFileStream::MVRBufferFileStream(void* pData, unsigned uiSize, bool bOwns)
    : m_pData(static_cast<uint8_t*>(pData)), m_pCursor(static_cast<uint8_t*>(pData)),
      m_uiSize(uiSize), m_bOwns(bOwns) {}

MVRBufferFileStream::~MVRBufferFileStream() {
    if (m_bOwns && m_pData) delete[] m_pData;
}

unsigned MVRBufferFileStream::GetRemaining() const {
    if (!m_pData) return 0;
    unsigned pos = GetPosition();
    return pos < m_uiSize ? m_uiSize - pos : 0;
}

void MVRBufferFileStream::Read(void* pDestination, unsigned uiSize, unsigned uiCount) {
    // The 64-bit product keeps 65536 * 65536 from wrapping to 0. The limit counts bytes, not
    // records: three 8-byte records with 20 bytes left copy 20, cutting the third short.
    uint64_t want = static_cast<uint64_t>(uiSize) * uiCount;
    uint64_t have = GetRemaining();
    size_t n = static_cast<size_t>(want < have ? want : have);
    if (n) {
        memcpy(pDestination, m_pCursor, n);
        m_pCursor += n;
    }
}

void MVRBufferFileStream::Write(const void* pSource, unsigned uiSize, unsigned uiCount) {
    uint64_t want = static_cast<uint64_t>(uiSize) * uiCount;
    uint64_t room = GetRemaining();
    size_t n = static_cast<size_t>(want < room ? want : room);
    if (n) {
        memcpy(m_pCursor, pSource, n);
        m_pCursor += n;
    }
}

bool MVRBufferFileStream::ReadLine(char* pBuffer, unsigned uiMax) {
    if (!pBuffer || uiMax == 0) return false;
    // Leading newlines are skipped, including the one that ended the previous line, so "a\n\nb"
    // gives "a" and then "b".
    const uint8_t* pEnd = m_pData + (m_pData ? m_uiSize : 0);
    while (m_pCursor < pEnd && *m_pCursor == '\n') ++m_pCursor;
    unsigned n = 0;
    while (n < uiMax - 1 && m_pCursor < pEnd && *m_pCursor != '\n') {
        pBuffer[n++] = static_cast<char>(*m_pCursor++);
    }
    if (m_pCursor >= pEnd || *m_pCursor == '\n') {
        pBuffer[n] = 0;
        return true;
    }
    // The line did not fit: with uiMax 4, "abcd" stops after "abc", unterminated, and the cursor
    // stays before "d".
    return false;
}

bool MVRBufferFileStream::EndOfData() {
    return !m_pData || GetPosition() >= m_uiSize;
}

void MVRBufferFileStream::Close() {
    if (m_bOwns && m_pData) {
        delete[] m_pData;
        // Clearing the pointer keeps the destructor from freeing the block again and makes later
        // reads see no data.
        m_pData = nullptr;
        m_pCursor = nullptr;
    }
}

void MVRBufferFileStream::Seek(unsigned uiOffset, unsigned uiOrigin) {
    if (!m_pData) return;
    int64_t pos;
    switch (uiOrigin) {
        case 0: pos = uiOffset; break;
        // From position 10, offset 0xFFFFFFFC counts as -4 and gives 6.
        case 1: pos = static_cast<int64_t>(GetPosition()) + static_cast<int32_t>(uiOffset); break;
        // The offset is ignored for this origin.
        case 2: pos = m_uiSize; break;
        default: return;
    }
    if (pos < 0) pos = 0;
    if (pos > static_cast<int64_t>(m_uiSize)) pos = m_uiSize;
    m_pCursor = m_pData + pos;
}
