#include "reflection/MVRTextStream.h"

#include <cstdint>
#include <cstring>

void MVRTextStream::Write(const void* pSource, unsigned uiSize, unsigned uiCount) {
    const uint64_t uiBytes = static_cast<uint64_t>(uiSize) * uiCount;
    if (uiBytes >= SIZE_MAX) return;  // more than memory can hold
    const size_t n = static_cast<size_t>(uiBytes);
    if (n >= m_Scratch.size()) m_Scratch.assign(n + 1, 0);
    if (n) memcpy(m_Scratch.data(), pSource, n);
    m_Scratch[n] = 0;
    // Text only: whatever follows a zero byte inside the block is dropped.
    m_strText.append(m_Scratch.data());
}
