#pragma once

// Helpers shared by the XML document library's sources (not installed for
// users of the library).
#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/MVRFileStream.h"
#include "reflection/xml/XML.h"

namespace xmlinternal {

void AppendUTF8(std::string& rOut, uint32_t c);
// Heap copies (new[]) of a text; null gives null.
char* Dup(const char* p);
char* Dup(const char* p, size_t n);
char* Dup(const std::string& s);
// Heap copy of the entity-encoded text.
char* EncodeDup(const char* p);
// The accessor rule: null buffer gives the stored length; otherwise the
// stored or decoded text is written and its length returned.
size_t CopyOut(const char* pStored, char* pBuffer, int iNoDecode);
std::string Decoded(const char* pStored);
size_t Length(const char* p);

inline int TextsDiffer(const char* pA, const char* pB) {
    if (!pA || !pB) return pA != pB;
    return strcmp(pA, pB) != 0;
}

inline std::string FormatV(const char* pFormat, va_list Args) {
    va_list Copy;
    va_copy(Copy, Args);
    char acSmall[256];
    const int n = vsnprintf(acSmall, sizeof(acSmall), pFormat, Copy);
    va_end(Copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof(acSmall)) return std::string(acSmall, static_cast<size_t>(n));
    std::string s(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&s[0], s.size(), pFormat, Args);
    s.resize(static_cast<size_t>(n));
    return s;
}

inline std::string Format(const char* pFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
inline std::string Format(const char* pFormat, ...) {
    va_list Args;
    va_start(Args, pFormat);
    std::string s = FormatV(pFormat, Args);
    va_end(Args);
    return s;
}

}  // namespace xmlinternal

// Collects exported text in a buffer of its own and hands it on in large
// blocks: appended to the caller's string (target 1) or written to the
// stream (target 0); other targets and a missing output write nothing.
class XMLSink {
public:
    XMLSink(XMLOutput Out, XML_TARGET_MODE eTarget) {
        if (eTarget == XML_TARGET_MODE_MEMORY) m_pString = Out.m_pBuffer;
        if (eTarget == XML_TARGET_MODE_FILE) m_pStream = Out.m_pStream;
    }
    ~XMLSink() { Flush(); }
    XMLSink(const XMLSink&) = delete;
    XMLSink& operator=(const XMLSink&) = delete;
    bool Active() const { return m_pString || m_pStream; }
    void Put(const char* p, size_t n) {
        if (!Active()) return;
        if (n > kSize - m_uiUsed) {
            Flush();
            if (n > kSize) {
                Hand(p, n);
                return;
            }
        }
        memcpy(m_acBuffer + m_uiUsed, p, n);
        m_uiUsed += n;
    }
    void Put(const char* p) { Put(p, strlen(p)); }
    void Put(const std::string& s) { Put(s.data(), s.size()); }
    void Fill(char c, size_t n) {
        if (!Active()) return;
        while (n > 0) {
            if (m_uiUsed == kSize) Flush();
            const size_t m = n < kSize - m_uiUsed ? n : kSize - m_uiUsed;
            memset(m_acBuffer + m_uiUsed, c, m);
            m_uiUsed += m;
            n -= m;
        }
    }
    void Flush() {
        if (m_uiUsed) Hand(m_acBuffer, m_uiUsed);
        m_uiUsed = 0;
    }

private:
    static const size_t kSize = 1 << 14;
    void Hand(const char* p, size_t n) {
        if (m_pString) m_pString->append(p, n);
        if (m_pStream) m_pStream->Write(p, 1, static_cast<unsigned>(n));
    }
    std::string* m_pString = nullptr;
    MVRFileStream* m_pStream = nullptr;
    size_t m_uiUsed = 0;
    char m_acBuffer[kSize];
};
