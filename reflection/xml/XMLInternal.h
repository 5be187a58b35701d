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

// Collects exported text: appended to the caller's string (target 1), or
// gathered in chunks and written to the stream (target 0); other targets and
// a missing output write nothing.
class XMLSink {
public:
    XMLSink(XMLOutput Out, XML_TARGET_MODE eTarget) {
        if (eTarget == XML_TARGET_MODE_MEMORY) m_pString = Out.m_pBuffer;
        if (eTarget == XML_TARGET_MODE_FILE && Out.m_pStream) {
            m_pStream = Out.m_pStream;
            m_pString = &m_strChunk;
        }
    }
    ~XMLSink() { Flush(); }
    XMLSink(const XMLSink&) = delete;
    XMLSink& operator=(const XMLSink&) = delete;
    bool Active() const { return m_pString != nullptr; }
    void Put(const char* p, size_t n) {
        if (!m_pString) return;
        m_pString->append(p, n);
        if (m_pStream && m_strChunk.size() >= 1 << 16) Flush();
    }
    void Put(const char* p) { Put(p, strlen(p)); }
    void Put(const std::string& s) { Put(s.data(), s.size()); }
    void Repeat(const std::string& strUnit, int iTimes) {
        for (int i = 0; i < iTimes; i++) Put(strUnit);
    }
    void Flush() {
        if (m_pStream && !m_strChunk.empty()) {
            m_pStream->Write(m_strChunk.data(), 1, static_cast<unsigned>(m_strChunk.size()));
            m_strChunk.clear();
        }
    }

private:
    std::string* m_pString = nullptr;
    MVRFileStream* m_pStream = nullptr;
    std::string m_strChunk;
};
