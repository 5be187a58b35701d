// The XML document and its parser: a small, tolerant, single-pass parser
// that works in place on one copy of the text (placing and restoring
// terminators), the entity escapes, whole-file reading, document copies,
// comparison and integrity.
#include <new>

#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "reflection/xml/XML.h"
#include "reflection/xml/XMLInternal.h"

using namespace xmlinternal;

namespace {

// Stands in when a document has no declaration of its own, both in SetDefault and in Load.
const char g_acDefaultDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
// Nesting deeper than this is refused (the parse is recursive).
const int kMaxDepth = 512;
// Counts the ParseElementTree calls now nested on this thread. Being thread-local, parses on
// different threads do not add to each other's depth.
thread_local int t_iDepth = 0;

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Searches of the parser. The C library's are the fastest; under the address
// sanitizer (whose strict string checks measure the whole rest of the text
// on every call) plain loops keep the parse linear. The build defines
// MVR_ADDRESS_SANITIZER with its sanitizer option; a build that adds the
// flags by hand is recognised by the compiler's own signs.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MVR_XML_PLAIN_SEARCH 1
#endif
#endif
// The terminator of p differs from every prefix character, so the comparison ends there and never
// reads past the text.
inline bool StartsWith(const char* p, const char* pPrefix) {
    for (; *pPrefix; ++p, ++pPrefix)
        if (*p != *pPrefix) return false;
    return true;
}

#if defined(MVR_ADDRESS_SANITIZER) || defined(__SANITIZE_ADDRESS__) || defined(MVR_XML_PLAIN_SEARCH)
char* FindChar(char* p, char c) {
    for (; *p; ++p)
        if (*p == c) return p;
    return nullptr;
}
// The first character is tested before StartsWith is called, which keeps the common mismatch
// cheap. pWhat must not be empty.
char* FindText(char* p, const char* pWhat) {
    for (; *p; ++p)
        if (*p == pWhat[0] && StartsWith(p, pWhat)) return p;
    return nullptr;
}
#else
char* FindChar(char* p, char c) { return strchr(p, c); }
char* FindText(char* p, const char* pWhat) { return strstr(p, pWhat); }
#endif

// Past a declaration such as <!DOCTYPE ...> (internal subset included), or
// null when it does not end.
char* SkipDeclaration(char* p) {
    char cQuote = 0;
    int iBrackets = 0;
    // Starts behind the "<!" and tracks quotes and brackets, so that only a ">" outside both ends
    // the declaration.
    for (p += 2; *p; ++p) {
        const char c = *p;
        if (cQuote) {
            if (c == cQuote) cQuote = 0;
        } else if (c == '"' || c == '\'') {
            cQuote = c;
        } else if (c == '[') {
            iBrackets++;
        } else if (c == ']') {
            // The guard keeps a stray "]" from making the count negative, after which no ">" would
            // match the test for zero.
            if (iBrackets > 0) iBrackets--;
        } else if (c == '>' && iBrackets == 0) {
            return p + 1;
        }
    }
    return nullptr;
}

// The ">" that ends the tag at p; one inside a quoted value does not (as
// for FindXMLClose).
char* FindTagEnd(char* p) {
    // Holds the mark that opened the value, so the other kind of quote inside it is plain text: in
    // a="it's > 1" neither the apostrophe nor the ">" has an effect.
    char cQuote = 0;
    for (++p; *p; ++p) {
        if (cQuote) {
            if (*p == cQuote) cQuote = 0;
        } else if (*p == '"' || *p == '\'') {
            cQuote = *p;
        } else if (*p == '>') {
            return p;
        }
    }
    return nullptr;
}

// Comments and CDATA sections also begin with "<!" but have end marks of their own, so they are
// excluded here.
bool IsDeclaration(const char* p) {
    return p[0] == '<' && p[1] == '!' && !StartsWith(p, "<!--") && !StartsWith(p, "<![CDATA[");
}

}  // namespace

// ---------------------------------------------------------------------------
// Escapes

size_t XML::XMLEncode(const char* pSource, char* pDestination) {
    // Returns the escaped length without the terminator. Call it with a null destination to
    // measure, then with a buffer of that length plus one. The text a<b measures 1 + 4 + 1 = 6.
    if (!pSource) {
        if (pDestination) pDestination[0] = 0;
        return 0;
    }
    size_t n = 0;
    for (const char* p = pSource; *p; ++p) {
        const char* pEscape = nullptr;
        switch (*p) {
            case '"': pEscape = "&quot;"; break;
            // An "&" before "#" is taken as a numeric reference and passes unchanged, the same
            // exception that EncodeDup makes. Any other "&" is escaped, even one that already
            // begins a named entity, so encoding twice changes the text again.
            case '&': pEscape = p[1] == '#' ? nullptr : "&amp;"; break;
            case '\'': pEscape = "&apos;"; break;
            case '<': pEscape = "&lt;"; break;
            case '>': pEscape = "&gt;"; break;
            default: break;
        }
        if (pEscape) {
            const size_t m = strlen(pEscape);
            if (pDestination) memcpy(pDestination + n, pEscape, m);
            n += m;
        } else {
            if (pDestination) pDestination[n] = *p;
            n++;
        }
    }
    if (pDestination) pDestination[n] = 0;
    return n;
}

std::string XML::XMLEncode(const char* pSource) {
    // This string serves only for its size; the text is written to Buffer, which has room for the
    // terminator.
    std::string s(XMLEncode(pSource, nullptr), '\0');
    std::vector<char> Buffer(s.size() + 1);
    XMLEncode(pSource, Buffer.data());
    return std::string(Buffer.data(), s.size());
}

size_t XML::XMLDecode(const char* pSource, char* pDestination) {
    if (!pSource) {
        if (pDestination) pDestination[0] = 0;
        return 0;
    }
    // Without a destination the source length is returned. It is an upper bound for the buffer,
    // not the decoded length.
    if (!pDestination) return strlen(pSource);
    static const struct {
        const char* pText;
        size_t n;
        char c;
    } s_aEntities[] = {{"&amp;", 5, '&'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}};
    size_t n = 0;
    const char* p = pSource;
    while (*p) {
        if (*p != '&') {
            pDestination[n++] = *p++;
            continue;
        }
        bool bDone = false;
        for (const auto& rEntity : s_aEntities) {
            if (StartsWith(p, rEntity.pText)) {
                // p moves past the whole entity and the output is not scanned again, so "&amp;lt;"
                // decodes to "&lt;" and no further.
                pDestination[n++] = rEntity.c;
                p += rEntity.n;
                bDone = true;
                break;
            }
        }
        if (bDone) continue;
        if (p[1] == '#') {
            // A numeric character reference becomes its character in UTF-8
            // (U+FFFD for a value that is no character).
            const bool bHex = p[2] == 'x' || p[2] == 'X';
            // Skips "&#x" or "&#" to reach the first digit.
            const char* q = p + (bHex ? 3 : 2);
            uint32_t uiValue = 0;
            int iDigits = 0;
            for (;; ++q, ++iDigits) {
                int d;
                if (*q >= '0' && *q <= '9') d = *q - '0';
                else if (bHex && *q >= 'a' && *q <= 'f') d = *q - 'a' + 10;
                else if (bHex && *q >= 'A' && *q <= 'F') d = *q - 'A' + 10;
                else break;
                // Once the value is past U+10FFFF it stops growing. The largest possible result,
                // 0x10FFFF * 16 + 15, still fits in 32 bits, so a long run of digits cannot wrap
                // round to a valid character. The digits are still counted and consumed.
                if (uiValue <= 0x10FFFF) uiValue = uiValue * (bHex ? 16 : 10) + static_cast<uint32_t>(d);
            }
            // Without a digit and the closing semicolon this is no reference; the "&" is then
            // copied as an ordinary character below.
            if (iDigits > 0 && *q == ';') {
                // Zero is replaced too, since a zero byte in the output would end the text early.
                if (uiValue == 0 || uiValue > 0x10FFFF || (uiValue >= 0xD800 && uiValue <= 0xDFFF)) uiValue = 0xFFFD;
                std::string strChar;
                // For example, "&#233;" takes six characters and becomes the two bytes 0xC3 0xA9.
                AppendUTF8(strChar, uiValue);
                // Never longer than the reference it replaces.
                memcpy(pDestination + n, strChar.data(), strChar.size());
                n += strChar.size();
                p = q + 1;
                continue;
            }
        }
        // Reached for an "&" that begins nothing known. Only that one character is copied, and the
        // rest of an unknown entity follows unchanged in later passes.
        pDestination[n++] = *p++;
    }
    pDestination[n] = 0;
    return n;
}

std::string XML::XMLDecode(const char* pSource) {
    if (!pSource) return std::string();
    // The source length plus one is enough because decoding never lengthens the text.
    std::vector<char> Buffer(strlen(pSource) + 1);
    const size_t n = XMLDecode(pSource, Buffer.data());
    return std::string(Buffer.data(), n);
}

// ---------------------------------------------------------------------------
// Parser

void XMLHelper::AddBlankVariable(XMLElement* pParent, char* pText, int iPosition) {
    // Adds the text between two tags to pParent as a content, trimmed at both ends. Text that is
    // all blanks adds nothing, and text outside the root has no parent and is dropped.
    if (!pParent || !pText || !*pText) return;
    while (IsBlank(*pText)) ++pText;
    if (!*pText) return;
    char* pEnd = pText + strlen(pText);
    while (pEnd > pText && IsBlank(pEnd[-1])) --pEnd;
    XMLContent* pContent = new XMLContent(pParent, iPosition);
    // The text is stored directly instead of through SetValue: it comes from the document already
    // escaped, and SetValue could escape it a second time.
    pContent->m_pText = Dup(pText, static_cast<size_t>(pEnd - pText));
    pParent->AddContent(pContent, iPosition);
}

// Integer power by repeated multiplication: base 2 with exponent 3 gives 8, and exponent 0 gives
// 1. The result must fit in an int.
int XMLHelper::pow(int iBase, int iExponent) {
    if (iExponent < 0) return iBase;
    int r = 1;
    for (int i = 0; i < iExponent; i++) r *= iBase;
    return r;
}

// Returns the place just past the closing tag that matches the first start tag, or null when there
// is none. Depth rises at the ">" of a start tag and falls at a closing tag. For an element a
// holding an empty child b, the depth goes to 1, stays there across b, and returns to 0 at the end
// of a.
char* XMLHelper::FindXMLClose(char* pText) {
    int iDepth = 0;
    bool bComment = false;
    char* p = pText;
    for (;;) {
        p = FindChar(p, '<');
        if (!p) return nullptr;
        if (p[1] == '/') {
            p = FindChar(p, '>');
            if (!p) return nullptr;
            ++p;
            // Depth 0 means the element opened first is now closed. Names are not compared; only
            // the balance of tags counts.
            if (--iDepth == 0) return p;
            continue;
        }
        if (StartsWith(p, "<![CDATA[")) {
            // Jumping to the end mark keeps any "<" inside the section from being counted as a
            // tag.
            char* pEnd = FindText(p + 9, "]]>");
            if (!pEnd) return nullptr;
            p = pEnd + 3;
            if (iDepth == 0) return p;
            continue;
        }
        if (p[1] == '?') {
            // A processing instruction ends at its "?>" and changes no depth.
            char* pEnd = FindText(p + 2, "?>");
            if (!pEnd) return nullptr;
            p = pEnd + 2;
            continue;
        }
        if (StartsWith(p, "<!--")) {
            bComment = true;
        } else if (IsDeclaration(p)) {
            // A declaration changes no depth.
            p = SkipDeclaration(p);
            if (!p) return nullptr;
            continue;
        }
        char cQuote = 0;  // the quote a value inside the tag is open with
        char* q = p + 1;
        for (;; ++q) {
            const char c = *q;
            // The text ended inside a tag or comment, so there is no close to return.
            if (!c) return nullptr;
            if (bComment) {
                // The two characters looked back at may belong to the opening mark itself, so the
                // shortest form, whose dashes serve both ends, also counts as complete.
                if (c == '>' && q[-1] == '-' && q[-2] == '-') {
                    bComment = false;
                    ++q;
                    if (iDepth == 0) return q;
                    break;
                }
                continue;
            }
            if (cQuote) {
                if (c == cQuote) cQuote = 0;
                continue;
            }
            if (c == '"' || c == '\'') {
                cQuote = c;
                continue;
            }
            if (c == '>') {
                iDepth++;
                ++q;
                break;
            }
            // An unquoted slash marks an empty element, which leaves the depth alone. At depth 0
            // the result points just behind the slash, at or before the tag's ">";
            // ParseElementTree recognises an empty element by that.
            if (c == '/') {
                ++q;
                if (iDepth == 0) return q;
                break;
            }
        }
        p = q;
    }
}

// Each pass finds the next "<" from p, stores the text before it, and handles the markup by its
// kind. An element with content is parsed by a recursive call whose view of the text ends at the
// closing tag. Children are attached through pParent, so only the top call's return value, the
// root, is used. The text must be writable, and each terminator placed in it is taken back before
// the loop goes on.
XMLElement* XMLHelper::ParseElementTree(XMLHeader* pHeader, XMLElement* pParent, char* pText, char*,
                                        int& riStatus) {
    XMLElement* pResult = nullptr;   // this level's element (the root at the top)
    XMLElement* pPending = nullptr;  // element with content awaiting its closing tag
    bool bAnyElement = false;
    // Whatever ends the parse of this level, an element already complete
    // still joins its parent.
    auto Done = [&]() -> XMLElement* {
        // Joining happens only with a parent. At the top, ownership passes to the caller through
        // pResult instead.
        if (pPending && pParent) pParent->AddElement(pPending);
        pPending = nullptr;
        return pResult;
    };
    char* p = pText;
    for (;;) {
        // The number of children so far serves as the position of the next item, which records the
        // order of mixed texts, comments and elements.
        const int iPosition = pParent ? static_cast<int>(pParent->GetChildrenNum()) : 0;
        char* pOpen = FindChar(p, '<');
        if (!pOpen) {
            // No markup is left, so the remainder is the last text of this level.
            AddBlankVariable(pParent, p, iPosition);
            return Done();
        }
        // The "<" is replaced by a terminator for the call, so that AddBlankVariable sees only the
        // text in front of it.
        if (pOpen > p && pParent) {
            *pOpen = 0;
            AddBlankVariable(pParent, p, iPosition);
            *pOpen = '<';
        }
        if (StartsWith(pOpen, "<!--")) {
            // Searching from the dashes of the opening mark finds the same end as FindXMLClose
            // does for the shortest comment. The end can then lie before pOpen + 4, which the next
            // line turns into an empty text.
            char* pEnd = FindText(pOpen + 2, "-->");
            if (!pEnd) return Done();
            const std::string strText = pEnd >= pOpen + 4 ? std::string(pOpen + 4, pEnd) : std::string();
            if (pParent) {
                pParent->AddComment(strText.c_str(), iPosition);
            } else if (pHeader) {
                // Comments outside the root belong to the header: position 0 before the first
                // element, 1 after it. Export uses these values to write them on the right side of
                // the root. The position given to the constructor is overwritten by AddComment.
                pHeader->AddComment(new XMLComment(nullptr, 0, strText.c_str()), bAnyElement ? 1 : 0);
            }
            p = pEnd + 3;
            continue;
        }
        if (StartsWith(pOpen, "<![CDATA[")) {
            char* pEnd = FindText(pOpen + 9, "]]>");
            if (!pEnd) return Done();
            // A section outside the root has no element to hold it and is skipped.
            if (pParent) pParent->AddCData(std::string(pOpen + 9, pEnd).c_str(), iPosition);
            p = pEnd + 3;
            continue;
        }
        if (IsDeclaration(pOpen)) {
            // A document type declaration: nothing of it is kept.
            char* pEnd = SkipDeclaration(pOpen);
            if (!pEnd) return Done();
            p = pEnd;
            continue;
        }
        // Only start tags carry quoted values that may hide a ">", so the other two kinds end at
        // the first one.
        char* pClose = pOpen[1] == '?' || pOpen[1] == '/' ? FindChar(pOpen, '>') : FindTagEnd(pOpen);
        if (!pClose) {
            // A start tag that never ends is an element without its close.
            if (pOpen[1] != '?' && pOpen[1] != '/') riStatus = XML_PARSE_ERROR;
            return Done();
        }
        if (pOpen[1] == '?') {
            // A processing instruction is kept as a comment.
            const std::string strText = pClose - 1 > pOpen + 4 ? std::string(pOpen + 4, pClose - 1) : std::string();
            if (pParent) {
                pParent->AddComment(strText.c_str(), iPosition);
            } else if (pHeader) {
                pHeader->AddComment(new XMLComment(nullptr, 0, strText.c_str()), bAnyElement ? 1 : 0);
            }
            p = pClose + 1;
            continue;
        }
        if (pOpen[1] == '/') {
            // The closing tag completes the pending element, which joins its parent only now, with
            // its content in place. A closing tag with nothing pending is passed over.
            if (pPending && pParent) pParent->AddElement(pPending);
            pPending = nullptr;
            p = pClose + 1;
            continue;
        }
        // A tag that ends in a slash is already known to be empty, which saves the search for its
        // close.
        char* pEnd = pClose[-1] == '/' ? nullptr : XMLHelper::FindXMLClose(pOpen);
        // A start tag that the closing search takes for an empty one (an
        // unquoted "/" inside it) is kept as an empty element.
        const bool bEmpty = pClose[-1] == '/' || (pEnd && pEnd <= pClose);
        if (bEmpty) {
            *pClose = 0;
            // With the ">" replaced by a terminator, the constructor sees only the name and
            // attributes of this tag. The character is put back because the parse still reads this
            // text.
            XMLElement* pElement = new XMLElement(pParent, pOpen + 1);
            *pClose = '>';
            bAnyElement = true;
            if (pParent) {
                pParent->AddElement(pElement);
                if (!pResult) pResult = pElement;
            } else if (!pResult) {
                pResult = pElement;
            } else {
                // At the top an empty element never replaces a root found earlier.
                delete pElement;
            }
            p = pClose + 1;
            continue;
        }
        if (!pEnd) {
            riStatus = XML_PARSE_ERROR;
            return Done();
        }
        // The "</" of the closing tag.
        char* pCloseTag = pEnd - 1;
        while (pCloseTag > pClose && !(pCloseTag[0] == '<' && pCloseTag[1] == '/')) --pCloseTag;
        // No closing tag lies behind the start tag, so there is no content range to parse.
        if (pCloseTag <= pClose) {
            riStatus = XML_PARSE_ERROR;
            return Done();
        }
        *pClose = 0;
        XMLElement* pElement = new XMLElement(pParent, pOpen + 1);
        *pClose = '>';
        bAnyElement = true;
        if (t_iDepth >= kMaxDepth) {
            MVRPrintln("XML: elements nested deeper than %d levels are refused", kMaxDepth);
            riStatus = XML_PARSE_ERROR;
            // The element has not been joined to a parent yet, so it must be deleted here or it
            // would leak.
            delete pElement;
            return Done();
        }
        // The terminator placed on the closing tag bounds the recursive call: its searches end
        // there and cannot run into the siblings that follow.
        const char cSaved = *pCloseTag;
        *pCloseTag = 0;
        t_iDepth++;
        // The returned element is not needed, as the children have already been added to pElement.
        // Errors come back through riStatus.
        ParseElementTree(pHeader, pElement, pClose + 1, nullptr, riStatus);
        t_iDepth--;
        *pCloseTag = cSaved;
        if (pParent) {
            // An element still waiting is joined first, so siblings keep their order in the text.
            if (pPending) pParent->AddElement(pPending);
            pPending = pElement;
            pResult = pElement;
        } else {
            // At the top the last element with content wins.
            if (pResult) delete pResult;
            pResult = pElement;
        }
        // Parsing goes on at the closing tag itself, not behind it. The next pass therefore joins
        // pPending to its parent before any later item takes its position from the child count.
        p = pCloseTag;
    }
}

// ---------------------------------------------------------------------------
// Document

XML::XML() { Init(); }

XML::XML(const char* pSource, XML_LOAD_MODE eLoadMode, XMLTransform* pTransform, XMLTransformData* pData) {
    // Load begins with Clear, which reads and frees the pointers, so they must be set before it.
    Init();
    Load(pSource, eLoadMode, pTransform, pData);
}

XML::XML(const XML& rOther) {
    // Only header and root are copied. File name and save flag keep their initial values, so the
    // copy is not tied to the file of the source.
    Init();
    if (rOther.m_pHeader) m_pHeader = rOther.m_pHeader->Duplicate();
    if (rOther.m_pRoot) m_pRoot = rOther.m_pRoot->Duplicate(nullptr);
}

XML& XML::operator=(const XML& rOther) {
    if (this == &rOther) return *this;
    // This can write the old document to its file first, when m_bSaveOnClose is set.
    Clear();
    XMLHeader* pHeader = rOther.m_pHeader ? rOther.m_pHeader->Duplicate() : nullptr;
    XMLElement* pRoot = rOther.m_pRoot ? rOther.m_pRoot->Duplicate(nullptr) : nullptr;
    m_pHeader = pHeader;
    m_pRoot = pRoot;
    // Clear leaves status and save flag alone, so they are reset here. With no file name either,
    // the assigned document is not written back later.
    m_iStatus = 0;
    m_iStatus2 = 0;
    m_bSaveOnClose = false;
    return *this;
}

XML::~XML() { Clear(); }

// Sets the members without freeing anything, so it is for new objects only; calling it on a loaded
// document would leak its parts.
void XML::Init() {
    m_pFileName = nullptr;
    m_pHeader = nullptr;
    m_pRoot = nullptr;
    m_bSaveOnClose = false;
    m_iStatus = 0;
    m_iStatus2 = 0;
}

void XML::Clear() {
    // Must come before anything is freed, as it needs the tree and the file name. The destructor,
    // Load and assignment all pass through here, so each of them can write the file.
    if (m_bSaveOnClose && m_pFileName && m_pRoot) WriteBack(m_pFileName);
    if (m_pRoot) {
        m_pRoot->RemoveAllElements();
        delete m_pRoot;
        m_pRoot = nullptr;
    }
    delete m_pHeader;
    m_pHeader = nullptr;
    delete[] m_pFileName;
    m_pFileName = nullptr;
}

// Fills in only what is missing, so a header or root already present is kept.
void XML::SetDefault() {
    if (!m_pHeader) m_pHeader = new XMLHeader(g_acDefaultDeclaration);
    if (!m_pRoot) m_pRoot = new XMLElement(nullptr, "root");
}

// Reads the whole file into a buffer that the caller deletes. Returns null without a name, when
// the file cannot be opened, or when memory is short.
Z<char>* XML::ReadToZ(const char* pFileName, XMLTransform* pTransform, XMLTransformData* pData, bool) {
    if (!pFileName) return nullptr;
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pFileName, "rb");
    if (!pStream) return nullptr;
    const unsigned uiSize = pStream->GetSize();
    Z<char>* pBuffer = new (std::nothrow) Z<char>(0);
    // The 32 extra bytes are zeroed, so the text is terminated even when the file fills its part
    // completely.
    char* pBytes = pBuffer ? new (std::nothrow) char[static_cast<size_t>(uiSize) + 32]() : nullptr;
    if (!pBytes) {
        MVRPrintln("XML: cannot hold %s (%u bytes)", pFileName, uiSize);
        delete pBuffer;
        fclose(pStream);
        return nullptr;
    }
    pBuffer->p = pBytes;
    // The recorded size includes the padding and so exceeds the file size by 32.
    pBuffer->is = uiSize + 32;
    if (!pTransform) {
        pStream->Read(pBytes, 1, uiSize);
    } else {
        std::vector<char> Raw(static_cast<size_t>(uiSize) + 32, 0);
        pStream->Read(Raw.data(), 1, uiSize);
        const size_t n = pTransform->Decode(Raw.data(), uiSize, 0, pBytes, uiSize, pData);
        // When the decoded text is shorter than the file, the rest is cleared so that the parser
        // does not read leftover bytes as text.
        if (n < static_cast<size_t>(uiSize)) memset(pBytes + n, 0, uiSize - n);
    }
    fclose(pStream);
    return pBuffer;
}

// Returns 1 on every path, even when the file is missing; ParseStatus reports parse problems.
// Clear runs before pSource is read, so pSource must not point into text that this document owns.
int XML::Load(const char* pSource, XML_LOAD_MODE eLoadMode, XMLTransform* pTransform, XMLTransformData* pData) {
    Clear();
    m_iStatus = 0;
    std::vector<char> Work;
    Z<char>* pFile = nullptr;
    char* pText = nullptr;
    if (eLoadMode == XML_LOAD_MODE_LOCAL_FILE) {
        // The name is recorded before the read and is kept when the read fails, in which case the
        // document becomes the default one.
        if (pSource) m_pFileName = Dup(pSource);
        pFile = pSource ? ReadToZ(pSource, pTransform, pData) : nullptr;
        if (!pFile) {
            SetDefault();
            return 1;
        }
        pText = pFile->p;
    } else if (eLoadMode == XML_LOAD_MODE_MEMORY_BUFFER) {
        if (!pSource || !*pSource) {
            SetDefault();
            return 1;
        }
        const size_t n = strlen(pSource);
        try {
            // The parser writes terminators into the text, so it needs a copy of its own. The
            // extra zeroed bytes terminate it.
            Work.assign(n + 100, 0);
        } catch (const std::bad_alloc&) {
            MVRPrintln("XML: cannot hold a text of %zu bytes", n);
            SetDefault();
            return 1;
        }
        memcpy(Work.data(), pSource, n);
        pText = Work.data();
    } else {
        SetDefault();
        return 1;
    }
    // Without a file name, Clear never writes a document loaded through a transform back to its
    // file.
    if (pTransform) {
        delete[] m_pFileName;
        m_pFileName = nullptr;
    }
    char* pBody = pText;
    // Everything up to and including the first "?>" becomes the header text, with anything that
    // stands before the declaration, such as a byte order mark.
    if (char* pDeclarationEnd = FindText(pText, "?>")) {
        m_pHeader = new XMLHeader(std::string(pText, pDeclarationEnd + 2).c_str());
        pBody = pDeclarationEnd + 2;
    } else {
        // No declaration was found. The document is still parsed from the start of the text, but
        // with its file name dropped it will not be written back. The header is the default one
        // behind a UTF-8 byte order mark.
        m_iStatus = XML_PARSE_NO_HEADER;
        delete[] m_pFileName;
        m_pFileName = nullptr;
        m_pHeader = new XMLHeader((std::string("\xEF\xBB\xBF") + g_acDefaultDeclaration).c_str());
    }
    char* pFirst = FindChar(pBody, '<');
    // Text without a single tag gets an empty root, so the document can still be used.
    if (!pFirst) {
        m_iStatus = XML_PARSE_NO_HEADER;
        delete[] m_pFileName;
        m_pFileName = nullptr;
        m_pRoot = new XMLElement(nullptr, "root");
    } else {
        t_iDepth = 0;
        // The root can be null afterwards, for instance when the body holds only comments. A parse
        // error overwrites the missing-header status set above.
        m_pRoot = XMLHelper::ParseElementTree(m_pHeader, nullptr, pFirst, nullptr, m_iStatus);
    }
    // Freed only now because pText and pBody point into this buffer during the parse.
    if (pFile) {
        delete pFile;
    }
    return 1;
}

int XML::LoadText(const char* pText) {
    Load(pText, XML_LOAD_MODE_MEMORY_BUFFER);
    return 1;
}

int XML::LoadText(const wchar_t*) { return 0; }

// Takes ownership of pElement and deletes the previous root. Passing the current root again is
// harmless, and null leaves the document without one.
XMLElement* XML::SetRootElement(XMLElement* pElement) {
    if (m_pRoot != pElement) delete m_pRoot;
    return m_pRoot = pElement;
}

// Ownership works as in SetRootElement.
XMLHeader* XML::SetHeader(XMLHeader* pHeader) {
    if (m_pHeader != pHeader) delete m_pHeader;
    return m_pHeader = pHeader;
}

// The caller becomes the owner of the returned element, which may be null. A new root takes its
// place in the document.
XMLElement* XML::RemoveRootElementAndKeep() {
    XMLElement* pOld = m_pRoot;
    m_pRoot = new XMLElement(nullptr, "<root/>");
    return pOld;
}

int XML::ParseStatus(int* piSecond) const {
    if (piSecond) *piSecond = m_iStatus2;
    return m_iStatus;
}

void XML::Version(XML_VERSION_INFO* pInfo) {
    if (!pInfo) return;
    pInfo->VersionHigh = 1;
    pInfo->VersionLow = 96;
    // RDate must have room for 11 bytes, ten characters and the terminator.
    strcpy(pInfo->RDate, "19-06-2010");
}

// Covers both elements and attributes below the root, and returns the sum of the two results.
int XML::RemoveTemporalElements() {
    if (!m_pRoot) return 0;
    return m_pRoot->RemoveTemporalElements(true) + m_pRoot->RemoveTemporalVariables(true);
}

size_t XML::MemoryUsage() const {
    return (m_pRoot ? m_pRoot->MemoryUsage() : 0) + (m_pHeader ? m_pHeader->MemoryUsage() : 0);
}

void XML::CompressMemory() {
    if (m_pRoot) m_pRoot->CompressMemory();
    if (m_pHeader) m_pHeader->CompressMemory();
}

int XML::Compare(XML* pOther) {
    if (!pOther) return 1;
    int iRoot = 0;
    if (m_pRoot && pOther->m_pRoot) {
        iRoot = m_pRoot->Compare(pOther->m_pRoot);
    } else {
        // At least one root is missing here, so the pointers are equal only when both are null.
        iRoot = m_pRoot != pOther->m_pRoot;
    }
    // A header difference returns 1 whatever the roots gave; only with matching headers does the
    // root's own result reach the caller.
    if (m_pHeader && pOther->m_pHeader) {
        if (m_pHeader->Compare(pOther->m_pHeader)) return 1;
    } else if (m_pHeader != pOther->m_pHeader) {
        return 1;
    }
    return iRoot;
}

bool XML::IntegrityTest() {
    // Both parts must exist. A document whose parse produced no root fails here.
    if (!m_pHeader || !m_pRoot) return false;
    if (!m_pHeader->IntegrityTest()) return false;
    return m_pRoot->IntegrityTest();
}

// Parses the text in a temporary document and returns a copy of its root without a parent, owned
// by the caller. The copy is needed because Temporary deletes its own tree on return.
XMLElement* XML::Paste(const char* pText) {
    if (!pText) return nullptr;
    XML Temporary;
    Temporary.Load(pText, XML_LOAD_MODE_MEMORY_BUFFER);
    // Only a real parse error is refused. A fragment normally has no declaration, so the
    // missing-header status is accepted; text without any tag therefore gives a copy of the
    // default root.
    if (Temporary.ParseStatus() == XML_PARSE_ERROR || !Temporary.GetRootElement()) return nullptr;
    return Temporary.GetRootElement()->Duplicate(nullptr);
}
