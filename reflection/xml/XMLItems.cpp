// Items of the XML document library: the wide-text conversion, comments,
// CDATA sections, contents, attributes (with their typed and binary values)
// and the document header.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "reflection/xml/MimeCoder.h"
#include "reflection/xml/XML.h"
#include "reflection/xml/XMLInternal.h"

// ---------------------------------------------------------------------------
// XMLU: UTF-32 wide text to UTF-8

XMLU::XMLU(const wchar_t* pWide) {
    // A null pointer adds nothing, so Pick can hand over a null pWide without testing it first.
    if (!pWide) return;
    for (const wchar_t* p = pWide; *p; ++p) {
        // Where wchar_t is signed, a negative unit becomes a huge unsigned number here and is
        // caught by the range test below.
        uint32_t c = static_cast<uint32_t>(*p);
        // Values past U+10FFFF and surrogates have no valid UTF-8 form and become U+FFFD.
        // Surrogates are not joined into pairs, so two in a row give two replacement characters.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        xmlinternal::AppendUTF8(m_strNarrow, c);
    }
}

// The narrow text wins when both are given. The result is empty both for null and for empty input,
// so callers that must store a null pointer for "no text" read the difference from pbNull.
std::string XMLU::Pick(const char* pNarrow, const wchar_t* pWide, bool* pbNull) {
    if (pbNull) *pbNull = !pNarrow && !pWide;
    if (pNarrow) return pNarrow;
    return XMLU(pWide).bc();
}

namespace xmlinternal {

// Splits c into groups of six bits behind a lead byte that tells the length. U+00E9 gives 0xC0 | 3
// = 0xC3 and 0x80 | 0x29 = 0xA9. The function checks no range itself: the caller must already have
// replaced surrogates and values past U+10FFFF.
void AppendUTF8(std::string& rOut, uint32_t c) {
    if (c < 0x80) {
        rOut.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        rOut.push_back(static_cast<char>(0xC0 | (c >> 6)));
        rOut.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        rOut.push_back(static_cast<char>(0xE0 | (c >> 12)));
        rOut.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        rOut.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        rOut.push_back(static_cast<char>(0xF0 | (c >> 18)));
        rOut.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        rOut.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        rOut.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A null pointer stays null, which lets the items keep "no text" apart from "empty text". The
// caller owns the copy and frees it with delete[].
char* Dup(const char* p) {
    if (!p) return nullptr;
    const size_t n = strlen(p);
    char* pCopy = new char[n + 1];
    memcpy(pCopy, p, n + 1);
    return pCopy;
}

// Takes exactly n bytes and adds the terminator itself, so p may point into the middle of a longer
// text.
char* Dup(const char* p, size_t n) {
    char* pCopy = new char[n + 1];
    memcpy(pCopy, p, n);
    pCopy[n] = 0;
    return pCopy;
}

// Never returns null: an empty string becomes an allocation that holds just the terminator.
char* Dup(const std::string& s) { return Dup(s.data(), s.size()); }

// Returns an escaped copy that the caller owns, or null for null. The scan must stop at the same
// characters that XMLEncode escapes; one known only to XMLEncode would be stored raw by the fast
// path.
char* EncodeDup(const char* p) {
    if (!p) return nullptr;
    // Most texts need no escape: copy them at once.
    const char* q = p;
    for (; *q; ++q) {
        const char c = *q;
        // An "&" followed by "#" starts a numeric reference and is left alone, so references
        // already in the text survive. Reading q[1] stays in bounds because *q is not the
        // terminator.
        if (c == '"' || c == '\'' || c == '<' || c == '>' || (c == '&' && q[1] != '#')) break;
    }
    // The loop ran to the terminator, so q - p is the full length and no second strlen is needed.
    if (!*q) return Dup(p, static_cast<size_t>(q - p));
    // The first pass, without a destination, only measures; the second writes n bytes and the
    // terminator.
    const size_t n = XML::XMLEncode(p, nullptr);
    char* pOut = new char[n + 1];
    XML::XMLEncode(p, pOut);
    return pOut;
}

// Without a buffer it returns the stored length even when decoding is asked for. That is an upper
// bound, since decoding never lengthens a text: a stored "&lt;" reports 4 and decodes to 1
// character. The caller provides that length plus one for the terminator.
size_t CopyOut(const char* pStored, char* pBuffer, int iNoDecode) {
    if (!pStored) {
        if (pBuffer) pBuffer[0] = 0;
        return 0;
    }
    if (!pBuffer) return strlen(pStored);
    if (iNoDecode) {
        const size_t n = strlen(pStored);
        memcpy(pBuffer, pStored, n + 1);
        return n;
    }
    return XML::XMLDecode(pStored, pBuffer);
}

// Null and empty both come back as an empty string; a caller that needs the difference tests the
// stored pointer, as the Duplicate methods do.
std::string Decoded(const char* pStored) {
    if (!pStored) return std::string();
    return XML::XMLDecode(pStored);
}

size_t Length(const char* p) { return p ? strlen(p) : 0; }

}  // namespace xmlinternal

using namespace xmlinternal;

// ---------------------------------------------------------------------------
// Comments and CDATA sections: verbatim text

XMLComment::XMLComment(XMLElement* pParent, int iPosition, const char* pText, const wchar_t* pWide)
    : m_pParent(pParent), m_pText(nullptr), m_iEP(iPosition) {
    bool bNull = false;
    const std::string s = XMLU::Pick(pText, pWide, &bNull);
    // The text stays null when neither argument was given; an empty text gets an allocation of its
    // own.
    if (!bNull) m_pText = Dup(s);
}
// The text pointer starts as null because the assignment frees whatever it finds there.
XMLComment::XMLComment(const XMLComment& rOther) : m_pParent(nullptr), m_pText(nullptr), m_iEP(0) { *this = rOther; }
XMLComment& XMLComment::operator=(const XMLComment& rOther) {
    // Without this test, assigning an object to itself would free the text before copying it.
    if (this == &rOther) return *this;
    delete[] m_pText;
    m_pParent = rOther.m_pParent;
    m_iEP = rOther.m_iEP;
    m_pText = Dup(rOther.m_pText);
    return *this;
}
XMLComment::~XMLComment() { delete[] m_pText; }
// The copy is made before the old text is freed, so pText may point into the current text.
void XMLComment::SetComment(const char* pText) {
    char* pNew = Dup(pText);
    delete[] m_pText;
    m_pText = pNew;
}
// Records the parent and position only; it does not insert the comment into any list of the
// parent.
int XMLComment::SetParent(XMLElement* pParent, int iPosition) {
    m_pParent = pParent;
    return m_iEP = iPosition;
}
// The caller owns the copy. It names the same parent and position but is not entered in the
// parent.
XMLComment* XMLComment::Duplicate() const { return new XMLComment(m_pParent, m_iEP, m_pText); }
// Only the texts count; parent and position are ignored. pOther must not be null.
int XMLComment::Compare(const XMLComment* pOther) const { return TextsDiffer(m_pText, pOther->m_pText); }
// An estimate from a fixed share plus the text length, leaving out the terminator.
size_t XMLComment::MemoryUsage() const { return 12 + Length(m_pText); }

// Text handling and ownership follow XMLComment: a private copy stored verbatim, null kept apart
// from empty.
XMLCData::XMLCData(XMLElement* pParent, int iPosition, const char* pText, const wchar_t* pWide)
    : m_pParent(pParent), m_pText(nullptr), m_iEP(iPosition) {
    bool bNull = false;
    const std::string s = XMLU::Pick(pText, pWide, &bNull);
    if (!bNull) m_pText = Dup(s);
}
XMLCData::XMLCData(const XMLCData& rOther) : m_pParent(nullptr), m_pText(nullptr), m_iEP(0) { *this = rOther; }
XMLCData& XMLCData::operator=(const XMLCData& rOther) {
    if (this == &rOther) return *this;
    delete[] m_pText;
    m_pParent = rOther.m_pParent;
    m_iEP = rOther.m_iEP;
    m_pText = Dup(rOther.m_pText);
    return *this;
}
XMLCData::~XMLCData() { delete[] m_pText; }
// As in SetComment, copying first lets pText alias the stored text.
void XMLCData::SetCData(const char* pText) {
    char* pNew = Dup(pText);
    delete[] m_pText;
    m_pText = pNew;
}
int XMLCData::SetParent(XMLElement* pParent, int iPosition) {
    m_pParent = pParent;
    return m_iEP = iPosition;
}
XMLCData* XMLCData::Duplicate() const { return new XMLCData(m_pParent, m_iEP, m_pText); }
int XMLCData::Compare(const XMLCData* pOther) const { return TextsDiffer(m_pText, pOther->m_pText); }
size_t XMLCData::MemoryUsage() const { return 12 + Length(m_pText); }

// ---------------------------------------------------------------------------
// Contents: entity-encoded text or Base64 text

XMLContent::XMLContent(XMLElement* pParent, int iPosition, const char* pText, int iNoEncode, int iBinarySize,
                       const wchar_t* pWide)
    : m_pParent(pParent), m_pText(nullptr), m_iEP(iPosition) {
    // A positive binary size selects the Base64 path even with a null pText; SetValue then refuses
    // and the content stays without text. The wide text is used only when neither narrow nor
    // binary input is given.
    if (pText || iBinarySize > 0) {
        SetValue(pText, iNoEncode, iBinarySize);
    } else if (pWide) {
        SetValue(XMLU(pWide).bc(), iNoEncode, 0);
    }
}
XMLContent::XMLContent(const XMLContent& rOther) : m_pParent(nullptr), m_pText(nullptr), m_iEP(0) { *this = rOther; }
XMLContent& XMLContent::operator=(const XMLContent& rOther) {
    if (this == &rOther) return *this;
    delete[] m_pText;
    m_pParent = rOther.m_pParent;
    m_iEP = rOther.m_iEP;
    m_pText = Dup(rOther.m_pText);
    return *this;
}
XMLContent::~XMLContent() { delete[] m_pText; }

size_t XMLContent::GetValue(char* pBuffer, int iNoDecode) const { return CopyOut(m_pText, pBuffer, iNoDecode); }
std::string XMLContent::GetValue() const { return Decoded(m_pText); }

// Builds the new text completely before replacing the old one, so a refused binary call returns
// false and leaves the old value in place. With no text at all and no binary size, the value
// becomes null and the call still succeeds.
bool XMLContent::SetValue(const char* pText, int iNoEncode, int iBinarySize, const wchar_t* pWide) {
    char* pNew = nullptr;
    if (iBinarySize > 0) {
        if (!pText) return false;
        // Base64 is stored as it comes, without the entity step; its alphabet holds none of the
        // characters that need an escape.
        pNew = Dup(XMLBase64Encode(pText, static_cast<size_t>(iBinarySize)));
    } else {
        bool bNull = false;
        const std::string s = XMLU::Pick(pText, pWide, &bNull);
        // With iNoEncode set the caller vouches that the text is already in its stored, escaped
        // form.
        if (!bNull) pNew = iNoEncode ? Dup(s) : EncodeDup(s.c_str());
    }
    delete[] m_pText;
    m_pText = pNew;
    return true;
}

// On success the caller owns *ppData and frees it with delete[]. On failure both outputs are left
// untouched.
bool XMLContent::GetBinaryValue(char** ppData, int* piSize) const {
    if (!ppData || !piSize || !m_pText) return false;
    const std::string strBytes = XMLBase64Decode(m_pText, strlen(m_pText));
    // One extra zeroed byte follows the data and is not counted in *piSize. It also means an empty
    // result still yields a valid pointer.
    char* pData = new char[strBytes.size() + 1]();
    memcpy(pData, strBytes.data(), strBytes.size());
    *ppData = pData;
    *piSize = static_cast<int>(strBytes.size());
    return true;
}

int XMLContent::SetParent(XMLElement* pParent, int iPosition) {
    m_pParent = pParent;
    return m_iEP = iPosition;
}
// Null text needs a branch of its own, because Decoded would turn it into an empty string and the
// copy would no longer be null.
XMLContent* XMLContent::Duplicate() const {
    // Decoded and encoded again; Base64 text passes both unchanged.
    if (!m_pText) return new XMLContent(m_pParent, m_iEP);
    return new XMLContent(m_pParent, m_iEP, Decoded(m_pText).c_str());
}
int XMLContent::Compare(const XMLContent* pOther) const { return TextsDiffer(m_pText, pOther->m_pText); }
size_t XMLContent::MemoryUsage() const { return 12 + Length(m_pText); }

// ---------------------------------------------------------------------------
// Attributes

XMLVariable::XMLVariable(const char* pName, const char* pValue, int iNoEncode, bool bTemporal,
                         const wchar_t* pWideName, const wchar_t* pWideValue)
    : m_pName(nullptr), m_pValue(nullptr), m_pOwner(nullptr), m_bTemporal(bTemporal) {
    // Both setters free the previous text, which is why the pointers are set to null first.
    SetName(pName, iNoEncode, pWideName);
    SetValue(pValue, iNoEncode, pWideValue);
}
XMLVariable::XMLVariable(const XMLVariable& rOther)
    : m_pName(nullptr), m_pValue(nullptr), m_pOwner(nullptr), m_bTemporal(false) {
    *this = rOther;
}
XMLVariable& XMLVariable::operator=(const XMLVariable& rOther) {
    if (this == &rOther) return *this;
    // Clear knows whether the value is joined to the name, and leaves the flag off. The two Dup
    // calls below make separate allocations, so a copy is never joined even when its source is.
    Clear();
    m_pOwner = rOther.m_pOwner;
    m_bTemporal = rOther.m_bTemporal;
    m_pName = Dup(rOther.m_pName);
    m_pValue = Dup(rOther.m_pValue);
    return *this;
}
XMLVariable::~XMLVariable() { Clear(); }
// When m_bJoined is set, the value lies inside the allocation of the name, and deleting the name
// releases both. Deleting m_pValue as well would then free a pointer that new[] never returned.
void XMLVariable::Clear() {
    delete[] m_pName;
    if (!m_bJoined) delete[] m_pValue;
    m_pName = m_pValue = nullptr;
    m_bJoined = false;
}

size_t XMLVariable::GetName(char* pBuffer, int iNoDecode) const { return CopyOut(m_pName, pBuffer, iNoDecode); }
size_t XMLVariable::GetValue(char* pBuffer, int iNoDecode) const { return CopyOut(m_pValue, pBuffer, iNoDecode); }
std::string XMLVariable::GetName() const { return Decoded(m_pName); }
std::string XMLVariable::GetValue() const { return Decoded(m_pValue); }

// Replaces the name with trailing spaces removed: "id  " is stored as "id". Only spaces are cut,
// not tabs or line breaks.
void XMLVariable::SetName(const char* pName, int iNoEncode, const wchar_t* pWideName) {
    bool bNull = false;
    const std::string s = XMLU::Pick(pName, pWideName, &bNull);
    char* pNew = nullptr;
    if (!bNull) {
        pNew = iNoEncode ? Dup(s) : EncodeDup(s.c_str());
        size_t n = strlen(pNew);
        while (n > 0 && pNew[n - 1] == ' ') pNew[--n] = 0;
    }
    // This must come before the name is deleted, because a joined value points into the block
    // about to be freed.
    if (m_bJoined) {
        // The value moves to an allocation of its own.
        m_pValue = Dup(m_pValue);
        m_bJoined = false;
    }
    delete[] m_pName;
    m_pName = pNew;
}

// The input is held in s before anything is freed, so pValue may point into the current value.
void XMLVariable::SetValue(const char* pValue, int iNoEncode, const wchar_t* pWideValue) {
    bool bNull = false;
    const std::string s = XMLU::Pick(pValue, pWideValue, &bNull);
    char* pNew = nullptr;
    if (!bNull) pNew = iNoEncode ? Dup(s) : EncodeDup(s.c_str());
    if (!m_bJoined) delete[] m_pValue;  // a joined value goes with the name
    // The new value is a separate allocation. The old joined text stays inside the name's block
    // until the name itself is replaced or cleared.
    m_bJoined = false;
    m_pValue = pNew;
}

// Text that does not begin with a number gives 0, the same as a stored zero or a missing value.
int XMLVariable::GetValueInt() const { return atoi(GetValue().c_str()); }
unsigned int XMLVariable::GetValueUInt() const {
    unsigned int uiValue = 0;
    // sscanf reports 0 when no digits are found and EOF for empty text; both lead to 0. Reading
    // stops at the first character that does not fit, so "12px" gives 12.
    if (sscanf(GetValue().c_str(), "%u", &uiValue) != 1) return 0;
    return uiValue;
}
long long XMLVariable::GetValueInt64() const {
    long long llValue = 0;
    if (sscanf(GetValue().c_str(), "%lld", &llValue) != 1) return 0;
    return llValue;
}
unsigned long long XMLVariable::GetValueUInt64() const {
    unsigned long long ullValue = 0;
    if (sscanf(GetValue().c_str(), "%llu", &ullValue) != 1) return 0;
    return ullValue;
}
// strtod follows the C locale for its decimal point and returns 0 when there is no number.
float XMLVariable::GetValueFloat() const { return static_cast<float>(strtod(GetValue().c_str(), nullptr)); }

void XMLVariable::SetValueInt(int iValue) { SetValue(std::to_string(iValue).c_str()); }
void XMLVariable::SetValueUInt(unsigned int uiValue) { SetValue(std::to_string(uiValue).c_str()); }
void XMLVariable::SetValueInt64(long long llValue) { SetValue(std::to_string(llValue).c_str()); }
void XMLVariable::SetValueUInt64(unsigned long long ullValue) { SetValue(std::to_string(ullValue).c_str()); }
// "%f" writes six decimals: 0.5 is stored as "0.500000", and finer digits are rounded away.
void XMLVariable::SetValueFloat(float fValue) { SetValue(Format("%f", static_cast<double>(fValue)).c_str()); }

void XMLVariable::SetFormattedValue(const char* pFormat, ...) {
    va_list Args;
    va_start(Args, pFormat);
    // The text is fully formatted before SetValue frees the old value, so an argument may point
    // into that value.
    const std::string s = FormatV(pFormat, Args);
    va_end(Args);
    SetValue(s.c_str());
}

// Null data or a size of zero or less stores an empty value, not a null one. The return value is
// the length of the stored text, not the number of input bytes.
size_t XMLVariable::SetBinaryValue(const char* pData, int iSize) {
    std::string s = iSize > 0 && pData ? XMLBase64Encode(pData, static_cast<size_t>(iSize)) : std::string();
    // In an attribute each line break is written as "__".
    std::string strValue;
    // A line break and its mark are both two characters long, so the result has exactly the size
    // of s.
    strValue.reserve(s.size());
    for (size_t i = 0; i < s.size(); i++) {
        // Only the full pair is replaced; a lone carriage return or line feed is copied as it is.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            strValue += "__";
            i++;
        } else {
            strValue.push_back(s[i]);
        }
    }
    SetValue(strValue.c_str());
    return strValue.size();
}

// Undoes SetBinaryValue. Call it with null to learn the byte count, then with a buffer of at least
// that size; no terminator is written. Both calls decode the whole value.
size_t XMLVariable::GetBinaryValue(char* pData) const {
    if (!m_pValue || !m_pValue[0]) return 0;
    std::string s = GetValue();
    // Writing the test as i + 1 < size keeps it right for an empty string, where size - 1 would
    // wrap. Pairs are taken from the left, so three underscores give one line break and one
    // underscore.
    for (size_t i = 0; i + 1 < s.size(); i++) {
        if (s[i] == '_' && s[i + 1] == '_') {
            s[i] = '\r';
            s[i + 1] = '\n';
            i++;
        }
    }
    const std::string strBytes = XMLBase64Decode(s.data(), s.size());
    if (pData) memcpy(pData, strBytes.data(), strBytes.size());
    return strBytes.size();
}

// Swaps the pointer and returns the previous owner; neither element's attribute list is touched.
XMLElement* XMLVariable::SetOwnerElement(XMLElement* pElement) {
    XMLElement* pOld = m_pOwner;
    m_pOwner = pElement;
    return pOld;
}

// The temporary strings live until the constructor returns, so their pointers stay valid for it.
// Null name or value stays null. Unlike the copy constructor, this passes on neither the owner nor
// the temporal flag.
XMLVariable* XMLVariable::Duplicate() const {
    return new XMLVariable(m_pName ? GetName().c_str() : nullptr, m_pValue ? GetValue().c_str() : nullptr);
}

// Compares the stored, escaped forms; owner and temporal flag play no part.
int XMLVariable::Compare(const XMLVariable* pOther) const {
    if (TextsDiffer(m_pName, pOther->m_pName)) return 1;
    return TextsDiffer(m_pValue, pOther->m_pValue);
}

size_t XMLVariable::MemoryUsage() const { return 16 + Length(m_pName) + Length(m_pValue); }

// ---------------------------------------------------------------------------
// Header

XMLHeader::XMLHeader(const char* pText, const wchar_t* pWide)
    : m_iCommentCapacity(5), m_pText(nullptr), m_iCommentCount(0), m_ppComments(new XMLComment*[5]()) {
    // Pick gets no null flag here, so a header built without text holds an empty string.
    // IntegrityTest depends on that, since it rejects a null text.
    m_pText = Dup(XMLU::Pick(pText, pWide));
}

XMLHeader::XMLHeader(const XMLHeader& rOther)
    : m_iCommentCapacity(0), m_pText(nullptr), m_iCommentCount(0), m_ppComments(nullptr) {
    *this = rOther;
}

// A deep copy: each comment is rebuilt from its position and text, so the two headers share no
// pointers.
XMLHeader& XMLHeader::operator=(const XMLHeader& rOther) {
    if (this == &rOther) return *this;
    Clear();
    m_pText = Dup(rOther.m_pText);
    // The array must exist with its capacity set before AddComment runs; more than five comments
    // make it grow there.
    m_ppComments = new XMLComment*[5]();
    m_iCommentCapacity = 5;
    for (int i = 0; i < rOther.m_iCommentCount; i++) {
        const XMLComment* pSource = rOther.m_ppComments[i];
        AddComment(new XMLComment(nullptr, pSource->GetEP(), *pSource), pSource->GetEP());
    }
    return *this;
}

XMLHeader::~XMLHeader() { Clear(); }

// The header owns its comments and deletes them here. The emptied state, a null array with
// capacity 0, is valid: the next AddComment allocates again.
void XMLHeader::Clear() {
    delete[] m_pText;
    m_pText = nullptr;
    for (int i = 0; i < m_iCommentCount; i++) delete m_ppComments[i];
    delete[] m_ppComments;
    m_ppComments = nullptr;
    m_iCommentCount = 0;
    m_iCommentCapacity = 0;
}

// Replaces the whole stored header text, including whatever stood before the declaration. Version
// and standalone are fixed; only the encoding name varies.
void XMLHeader::SetEncoding(const char* pEncoding) {
    const std::string s = std::string("<?xml version=\"1.0\" encoding=\"") + (pEncoding ? pEncoding : "") +
                          "\" standalone=\"yes\" ?>";
    delete[] m_pText;
    m_pText = Dup(s);
}

// Makes room for n more comments and returns the number of free slots. Growth is by 10, or to
// exactly count + n when that is not enough: with 5 of 5 slots used, n = 1 gives capacity 15, and
// n = 20 gives 25.
int XMLHeader::SpaceForComment(unsigned n) {
    const unsigned uiFree = static_cast<unsigned>(m_iCommentCapacity - m_iCommentCount);
    if (uiFree >= n) return static_cast<int>(uiFree);
    unsigned uiNew = static_cast<unsigned>(m_iCommentCapacity) + 10;
    if (uiNew - static_cast<unsigned>(m_iCommentCount) < n) uiNew = static_cast<unsigned>(m_iCommentCount) + n;
    XMLComment** ppNew = new XMLComment*[uiNew]();
    // Only the pointers move to the new array; the comments stay where they are.
    for (int i = 0; i < m_iCommentCount; i++) ppNew[i] = m_ppComments[i];
    delete[] m_ppComments;
    m_ppComments = ppNew;
    m_iCommentCapacity = static_cast<int>(uiNew);
    return m_iCommentCapacity - m_iCommentCount;
}

// Takes ownership of pComment, which must not be null. iPosition is the place that Export filters
// by, not an index: the comment always goes to the end of the array.
int XMLHeader::AddComment(XMLComment* pComment, int iPosition) {
    SpaceForComment(1);
    m_ppComments[m_iCommentCount++] = pComment;
    pComment->SetParent(nullptr, iPosition);
    return m_iCommentCount;
}

// An index out of range changes nothing and returns the current count; a negative argument
// converts to a huge unsigned one and is refused likewise.
int XMLHeader::RemoveComment(unsigned uiIndex) {
    if (uiIndex >= static_cast<unsigned>(m_iCommentCount)) return m_iCommentCount;
    delete m_ppComments[uiIndex];
    for (unsigned i = uiIndex + 1; i < static_cast<unsigned>(m_iCommentCount); i++) m_ppComments[i - 1] = m_ppComments[i];
    m_ppComments[--m_iCommentCount] = nullptr;
    return m_iCommentCount;
}

// Keeps the array and its capacity for reuse, where Clear releases them.
int XMLHeader::RemoveAllComments() {
    for (int i = m_iCommentCount - 1; i >= 0; i--) {
        delete m_ppComments[i];
        m_ppComments[i] = nullptr;
    }
    m_iCommentCount = 0;
    return 0;
}

XMLHeader* XMLHeader::Duplicate() const { return new XMLHeader(*this); }

int XMLHeader::Compare(const XMLHeader* pOther) const {
    if (TextsDiffer(m_pText, pOther->m_pText)) return 1;
    // Equal counts must be settled first, because the loop indexes both arrays with one bound.
    // Comments are matched in order, and their positions are not compared.
    if (m_iCommentCount != pOther->m_iCommentCount) return 1;
    for (int i = 0; i < m_iCommentCount; i++)
        if (m_ppComments[i]->Compare(pOther->m_ppComments[i])) return 1;
    return 0;
}

bool XMLHeader::IntegrityTest() const {
    if (!m_pText) return false;
    for (int i = 0; i < m_iCommentCount; i++)
        if (!m_ppComments[i]->IntegrityTest()) return false;
    return true;
}

size_t XMLHeader::MemoryUsage() const {
    // Counts the slots by capacity rather than by use, so CompressMemory lowers the figure.
    size_t n = 16 + 4 * static_cast<size_t>(m_iCommentCapacity) + Length(m_pText);
    for (int i = 0; i < m_iCommentCount; i++) n += m_ppComments[i]->MemoryUsage();
    return n;
}

void XMLHeader::CompressMemory() {
    // At least one slot is kept, so the array is not left empty when there are no comments.
    const int iNew = m_iCommentCount > 0 ? m_iCommentCount : 1;
    XMLComment** ppNew = new XMLComment*[static_cast<size_t>(iNew)]();
    for (int i = 0; i < m_iCommentCount; i++) ppNew[i] = m_ppComments[i];
    delete[] m_ppComments;
    m_ppComments = ppNew;
    m_iCommentCapacity = iNew;
}

// Called once per place: position 0 writes the header text and the comments before the root,
// position 1 the comments the parser met after an element. Targets other than file and memory get
// no output.
void XMLHeader::Export(XMLOutput Out, int iPosition, XML_TARGET_MODE eTarget, XMLTransform*, XMLTransformData*) {
    if (eTarget != XML_TARGET_MODE_FILE && eTarget != XML_TARGET_MODE_MEMORY) return;
    XMLSink Sink(Out, eTarget);
    if (iPosition == 0 && m_pText) {
        Sink.Put(m_pText);
        Sink.Put("\r\n", 2);
    }
    for (int i = 0; i < m_iCommentCount; i++) {
        if (m_ppComments[i]->GetEP() != iPosition) continue;
        Sink.Put("<!--", 4);
        // A comment with null text is written as an empty comment instead of being left out.
        if (const char* p = *m_ppComments[i]) Sink.Put(p);
        Sink.Put("-->\r\n", 5);
    }
}
