// Finding things in an XML tree: subtree collection, the condition query
// language, wildcard matching, full names, values by section path, and the
// INI-style get and set functions on documents and files.
#include <cctype>
#include <cstdlib>
#include <memory>

#include "reflection/xml/MimeCoder.h"
#include "reflection/xml/XML.h"
#include "reflection/xml/XMLInternal.h"

using namespace xmlinternal;

namespace {
// This depth value means no limit. Deeper hands it on unchanged, while a finite depth drops by one
// per level.
const unsigned kNoLimit = 0xFFFFFFFFu;
// Callers must stop at depth 0 first, since 0 - 1 would wrap round to kNoLimit and turn a finished
// walk into an endless one.
unsigned Deeper(unsigned uiDepth) { return uiDepth == kNoLimit ? uiDepth : uiDepth - 1; }
}  // namespace

// ---------------------------------------------------------------------------
// Subtrees and queries

void XMLElement::GetAllChildren(std::vector<XMLElement*>& rOut, unsigned uiDepth) {
    // Depth 1 collects the direct children only: each child is visited with depth 0 and returns
    // here at once.
    if (uiDepth == 0) return;
    for (unsigned i = 0; i < m_uiChildrenNum; i++) {
        XMLElement* pChild = m_ppChildren[i];
        if (!pChild) continue;
        // Descendants go in before the child itself, so the list is in post-order. A root holding
        // a (with child b) and then c gives b, a, c.
        pChild->GetAllChildren(rOut, Deeper(uiDepth));
        rOut.push_back(pChild);
    }
}

// Pass null for ppOut to learn the count, then call again with an array of at least that many
// pointers. The elements still belong to the tree.
int XMLElement::GetAllChildren(XMLElement** ppOut, unsigned uiDepth) {
    std::vector<XMLElement*> All;
    GetAllChildren(All, uiDepth);
    if (ppOut)
        for (size_t i = 0; i < All.size(); i++) ppOut[i] = All[i];
    return static_cast<int>(All.size());
}

int XMLElement::GetAllChildrenNum(unsigned uiDepth) const {
    int n = static_cast<int>(m_uiChildrenNum);
    if (uiDepth == 0 || m_uiChildrenNum == 0) return n;
    for (unsigned i = 0; i < m_uiChildrenNum; i++)
        if (m_ppChildren[i]) n += m_ppChildren[i]->GetAllChildrenNum(Deeper(uiDepth));
    return n;
}

// The conditions are joined by "and": every candidate starts as a match and each condition can
// only clear its flag. With a null or empty expression, or one without a complete condition, all
// candidates are returned. Results keep the post-order of GetAllChildren.
int XMLElement::XMLQuery(const char* pExpression, std::vector<XMLElement*>& rOut, unsigned uiDepth) {
    rOut.clear();
    std::vector<XMLElement*> Candidates;
    GetAllChildren(Candidates, uiDepth);
    std::vector<char> Match(Candidates.size(), 1);
    // Conditions: field, blank, operator, blank, value ("..." may hold blanks).
    const std::string strExpression = pExpression ? pExpression : "";
    size_t i = 0;
    // Each pass reads one condition. For level >= 10 ? == "Item*" the first pass takes level, >=
    // and 10, then sets i past the blank, and the second takes ?, == and the quoted pattern. A
    // tail with fewer than two blanks left is ignored.
    for (;;) {
        const size_t uiFieldEnd = strExpression.find(' ', i);
        if (uiFieldEnd == std::string::npos) break;
        const std::string strField = strExpression.substr(i, uiFieldEnd - i);
        const size_t uiOperatorEnd = strExpression.find(' ', uiFieldEnd + 1);
        if (uiOperatorEnd == std::string::npos) break;
        const std::string strOperator = strExpression.substr(uiFieldEnd + 1, uiOperatorEnd - uiFieldEnd - 1);
        const size_t uiValueStart = uiOperatorEnd + 1;
        size_t uiValueEnd;
        // A quoted value runs to its closing quote, so blanks inside it do not end the condition.
        // The quotes stay in strValue because TestMatch uses the leading one to choose text
        // matching over number comparison.
        if (uiValueStart < strExpression.size() && strExpression[uiValueStart] == '"') {
            const size_t q = strExpression.find('"', uiValueStart + 1);
            uiValueEnd = q == std::string::npos ? strExpression.size() : q + 1;
        } else {
            const size_t b = strExpression.find(' ', uiValueStart);
            uiValueEnd = b == std::string::npos ? strExpression.size() : b;
        }
        const std::string strValue = strExpression.substr(uiValueStart, uiValueEnd - uiValueStart);
        for (size_t c = 0; c < Candidates.size(); c++) {
            if (!Match[c]) continue;
            XMLElement* pCandidate = Candidates[c];
            // The tested text stays empty when the content or variable is missing. A quoted !=
            // condition such as != "x" then holds, whereas a numeric condition fails, even with
            // !=.
            std::string strTested;
            // The field selects what is tested: ? is the element name, ! the full path below the
            // root, ~n the content with index n, and anything else the name of a variable.
            if (strField == "?") {
                strTested = pCandidate->GetElementName();
            } else if (strField == "!") {
                strTested = pCandidate->GetElementFullName(0);
            } else if (!strField.empty() && strField[0] == '~') {
                // The index counts from 0, so ~1 is the second content. atoi gives 0 when no
                // digits follow, which makes a bare ~ the first content.
                const int iIndex = atoi(strField.c_str() + 1);
                if (iIndex >= 0 && static_cast<unsigned>(iIndex) < pCandidate->m_uiContentsNum)
                    strTested = pCandidate->m_ppContents[iIndex]->GetValue();
            } else {
                const int iVariable = pCandidate->FindVariable(strField.c_str());
                if (iVariable >= 0) strTested = pCandidate->m_ppVariables[iVariable]->GetValue();
            }
            if (!XML::TestMatch(strTested.c_str(), strOperator.c_str(), strValue.c_str())) Match[c] = 0;
        }
        if (uiValueEnd >= strExpression.size()) break;
        // uiValueEnd is the position just after the value, so one more step skips the separating
        // blank.
        i = uiValueEnd + 1;
    }
    for (size_t c = 0; c < Candidates.size(); c++)
        if (Match[c]) rOut.push_back(Candidates[c]);
    return static_cast<int>(rOut.size());
}

// As with GetAllChildren, a null ppOut only counts. Otherwise the array must have room for every
// match, and the number of descendants within uiDepth is an upper bound.
int XMLElement::XMLQuery(const char* pExpression, XMLElement** ppOut, unsigned uiDepth) {
    std::vector<XMLElement*> Found;
    XMLQuery(pExpression, Found, uiDepth);
    if (ppOut)
        for (size_t i = 0; i < Found.size(); i++) ppOut[i] = Found[i];
    return static_cast<int>(Found.size());
}

// Recursion climbs to the root and adds names on the way back. The root has no parent and
// contributes nothing, so b inside a under the root yields a\b. A nonzero iRaw takes the name as
// stored instead of through GetElementName.
std::string XMLElement::GetElementFullName(int iRaw) const {
    if (!m_pParent) return std::string();
    std::string s = m_pParent->GetElementFullName(iRaw);
    if (!s.empty()) s += '\\';
    s += iRaw ? std::string(m_pName ? m_pName : "") : GetElementName();
    return s;
}

// The return value is the length without the terminating zero, so the buffer needs one byte more.
// A null buffer only measures.
int XMLElement::GetElementFullName(char* pBuffer, int iRaw) const {
    if (!m_pParent) return 0;
    const std::string s = GetElementFullName(iRaw);
    if (pBuffer) memcpy(pBuffer, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size());
}

int XML::XMLQuery(const char* pSection, const char* pExpression, std::vector<XMLElement*>& rOut, unsigned uiDepth) {
    // Clearing comes before the section lookup, so a missing root or section leaves an empty list
    // and not the results of an earlier call.
    rOut.clear();
    XMLElement* pElement = m_pRoot ? m_pRoot->GetElementInSection(pSection) : nullptr;
    if (!pElement) return 0;
    return pElement->XMLQuery(pExpression, rOut, uiDepth);
}

// With no root or no such section this returns 0 and does not touch ppOut.
int XML::XMLQuery(const char* pSection, const char* pExpression, XMLElement** ppOut, unsigned uiDepth) {
    XMLElement* pElement = m_pRoot ? m_pRoot->GetElementInSection(pSection) : nullptr;
    if (!pElement) return 0;
    return pElement->XMLQuery(pExpression, ppOut, uiDepth);
}

// ---------------------------------------------------------------------------
// Matching

int XML::DoMatch(const char* pText, const char* pPattern, bool bExact) {
    for (; *pPattern; ++pPattern, ++pText) {
        // This test comes before the ? case, so ? needs a real character and cannot match the end
        // of the text.
        if (!*pText && *pPattern != '*') return -1;
        if (*pPattern == '?') continue;
        if (*pPattern == '*') {
            ++pPattern;
            // A star at the end of the pattern accepts whatever text remains, including none.
            if (!*pPattern) return 1;
            // The rest of the pattern is tried at each remaining position. For Item12 against
            // Item*2, the tail 2 fails at "12" with 0 and succeeds at "2", giving 1.
            for (; *pText; ++pText) {
                const int r = DoMatch(pText, pPattern, false);
                if (r != 0) return r;
            }
            return -1;
        }
        // toupper is defined only for unsigned char values and EOF, so plain char bytes above 127
        // have to be converted first.
        const unsigned char a = static_cast<unsigned char>(*pText), b = static_cast<unsigned char>(*pPattern);
        if (bExact ? a != b : toupper(a) != toupper(b)) return 0;
    }
    // Text left over after the pattern is 0 and not -1, so that an enclosing star can still move
    // on to a later start.
    return *pText ? 0 : 1;
}

bool XML::VMatching(const char* pText, const char* pPattern, bool bExact) {
    if (!pText || !pPattern) return false;
    if (strcmp(pPattern, "*") == 0) return true;
    // The comparison with 1 is needed because -1 would also count as true.
    return DoMatch(pText, pPattern, bExact) == 1;
}

// The first character of the pattern decides the kind of test. A quote means wildcard text
// matching without regard to case, for == and != only. Anything else is compared as whole numbers.
// An operator that the chosen kind does not know lets the element through.
bool XML::TestMatch(const char* pText, const char* pOperator, const char* pPattern) {
    if (!pText || !pOperator || !pPattern) return false;
    if (pPattern[0] == '"') {
        std::string strPattern(pPattern + 1);
        // The value may be a lone quote, and pop_back on an empty string is undefined.
        if (!strPattern.empty()) strPattern.pop_back();
        const bool bAll = strPattern == "*";
        if (strcmp(pOperator, "==") == 0) return bAll || DoMatch(pText, strPattern.c_str(), false) == 1;
        if (strcmp(pOperator, "!=") == 0) return !bAll && DoMatch(pText, strPattern.c_str(), false) != 1;
        return true;
    }
    // atoi reads leading digits only, so 2.7 counts as 2 and passes == 2.
    const int v = atoi(pText), p = atoi(pPattern);
    // atoi returns 0 both for "0" and for text that is no number. The first character tells them
    // apart: "abc" fails here for every operator, "0" goes on to the comparison.
    if (v == 0 && pText[0] != '0') return false;
    if (p == 0 && pPattern[0] != '0') return false;
    if (strcmp(pOperator, "==") == 0) return v == p;
    if (strcmp(pOperator, "!=") == 0) return v != p;
    if (strcmp(pOperator, ">=") == 0) return v >= p;
    if (strcmp(pOperator, "<=") == 0) return v <= p;
    if (strcmp(pOperator, "<") == 0) return v < p;
    if (strcmp(pOperator, ">") == 0) return v > p;
    return true;
}

// ---------------------------------------------------------------------------
// Values by section path

size_t XML::XMLGetValue(const char* pSection, const char* pKey, char* pBuffer, size_t uiBufferSize) {
    if (!m_pRoot || !pKey) return 0;
    XMLElement* pElement = m_pRoot->GetElementInSection(XMLEncode(pSection ? pSection : "").c_str());
    if (!pElement) return 0;
    const int i = pElement->FindVariable(XMLEncode(pKey).c_str());
    if (i < 0) return 0;
    const std::string strValue = pElement->GetVariables()[i]->GetValue();
    if (pBuffer && strValue.size() + 1 <= uiBufferSize) memcpy(pBuffer, strValue.c_str(), strValue.size() + 1);
    return strValue.size();
}

// A null pValue removes the variable, and a null pKey removes the whole section element. Elements
// missing along the path are created in every case, removals included.
int XML::XMLSetValue(const char* pSection, const char* pKey, const char* pValue) {
    if (!m_pRoot) m_pRoot = new XMLElement(nullptr, "root");
    XMLElement* pElement = m_pRoot;
    const std::string strSection = pSection ? pSection : "";
    size_t i = 0;
    // strSection does not change inside the loop, so this test only sends an empty section
    // straight to the root. The walk ends at the break after the last name: a\b handles a, sets i
    // to 2, then handles b.
    while (!strSection.empty()) {
        const size_t uiEnd = strSection.find('\\', i);
        const std::string strName = strSection.substr(i, uiEnd == std::string::npos ? std::string::npos : uiEnd - i);
        const int iChild = pElement->FindElement(strName.c_str());
        if (iChild >= 0) {
            pElement = pElement->GetChildren()[iChild];
        } else {
            pElement = pElement->AddElement(strName.c_str());
            // A name the start-tag rule cannot keep ends the operation.
            if (pElement->GetElementName() != strName) return 0;
        }
        if (uiEnd == std::string::npos) break;
        i = uiEnd + 1;
    }
    if (!pKey) {
        // The root itself is not removed. A null key with an empty section changes nothing and
        // still returns 1.
        if (pElement != m_pRoot && pElement->GetParent()) pElement->GetParent()->RemoveElement(pElement);
        return 1;
    }
    XMLVariable* pVariable = pElement->FindVariableZ(pKey, true, "");
    if (pValue) {
        pVariable->SetValue(pValue);
    } else {
        pElement->RemoveVariable(pVariable);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// INI-style functions

namespace {

// The caller's document, or the file loaded into a temporary one.
class Target {
public:
    // A document given by the caller wins over the file name. With neither, Get returns null and
    // the callers must check for it. Given only a file name, each INI-style call loads the file
    // afresh, so a series of changes is cheaper on one document.
    Target(const char* pFileName, XML* pDocument) : m_pDocument(pDocument) {
        if (!m_pDocument && pFileName) {
            m_pOwned.reset(new XML(pFileName, XML_LOAD_MODE_LOCAL_FILE));
            m_pDocument = m_pOwned.get();
        }
    }
    XML* Get() { return m_pDocument; }
    // A loaded file goes back to disk (a document given by the caller is not
    // written); false when the file could not be written.
    bool WriteBack(const char* pFileName) {
        if (!m_pOwned) return true;
        return m_pOwned->GetFileName() && m_pOwned->WriteBack(pFileName);
    }

private:
    XML* m_pDocument;
    // Set only for a document loaded here, which it deletes at the end of the call. It also tells
    // WriteBack whether there is a file to write.
    std::unique_ptr<XML> m_pOwned;
};

std::string GetText(const char* pSection, const char* pKey, const char* pDefault, const char* pFileName,
                    XML* pDocument) {
    Target Doc(pFileName, pDocument);
    std::string strValue;
    if (XML* p = Doc.Get()) {
        // The first call measures and the second copies into a buffer of n + 1 bytes, the least
        // XMLGetValue accepts for a value of length n.
        const size_t n = p->XMLGetValue(pSection, pKey, nullptr, 0);
        if (n > 0) {
            std::vector<char> Buffer(n + 1, 0);
            p->XMLGetValue(pSection, pKey, Buffer.data(), Buffer.size());
            strValue.assign(Buffer.data(), n);
        }
    }
    // An empty stored value is treated like a missing one and gives the default.
    if (strValue.empty()) strValue = pDefault ? pDefault : "";
    return strValue;
}

}  // namespace

// The return value is the full length of the value or default, so a result of uiOutSize or more
// tells the caller that the buffer was too small.
size_t XMLGetString(const char* pSection, const char* pKey, const char* pDefault, char* pOut, size_t uiOutSize,
                    const char* pFileName, XML* pDocument) {
    Target Doc(pFileName, pDocument);
    const size_t n = Doc.Get() ? Doc.Get()->XMLGetValue(pSection, pKey, pOut, pOut ? uiOutSize : 0) : 0;
    if (n > 0) return n;  // copied when it fitted with its zero
    // The default stands in, cut to the buffer.
    const std::string strDefault = pDefault ? pDefault : "";
    if (pOut && uiOutSize > 0) {
        // One byte is kept for the zero: the default hello in a buffer of 4 becomes hel, and 5 is
        // returned.
        const size_t m = strDefault.size() < uiOutSize ? strDefault.size() : uiOutSize - 1;
        memcpy(pOut, strDefault.data(), m);
        pOut[m] = 0;
    }
    return strDefault.size();
}

// Null values and keys reach XMLSetValue unchanged, so this function also deletes variables and
// sections.
int XMLSetString(const char* pSection, const char* pKey, const char* pValue, const char* pFileName,
                 XML* pDocument) {
    Target Doc(pFileName, pDocument);
    if (!Doc.Get()) return 0;
    Doc.Get()->XMLSetValue(pSection, pKey, pValue);
    return Doc.WriteBack(pFileName) ? 1 : 0;
}

int XMLRenameElement(const char* pSection, const char* pNewName, const char* pFileName, XML* pDocument) {
    Target Doc(pFileName, pDocument);
    if (!Doc.Get() || !Doc.Get()->GetRootElement()) return 0;
    // Unlike the setters, this does not create a missing section but returns 0 and leaves the file
    // unwritten.
    XMLElement* pElement = Doc.Get()->GetRootElement()->GetElementInSection(pSection);
    if (!pElement) return 0;
    pElement->SetElementName(pNewName);
    return Doc.WriteBack(pFileName) ? 1 : 0;
}

unsigned int XMLGetUInt(const char* pSection, const char* pKey, unsigned int uiDefault, const char* pFileName,
                        XML* pDocument) {
    // The default travels as text and is parsed like a stored value. It applies only when the
    // value is missing or empty; stored text that is no number gives 0.
    const std::string s = GetText(pSection, pKey, std::to_string(uiDefault).c_str(), pFileName, pDocument);
    unsigned int uiValue = 0;
    if (sscanf(s.c_str(), "%u", &uiValue) != 1) return 0;
    return uiValue;
}

int XMLGetInt(const char* pSection, const char* pKey, int iDefault, const char* pFileName, XML* pDocument) {
    return atoi(GetText(pSection, pKey, std::to_string(iDefault).c_str(), pFileName, pDocument).c_str());
}

float XMLGetFloat(const char* pSection, const char* pKey, float fDefault, const char* pFileName, XML* pDocument) {
    // %f keeps six decimals, so a default of 0.0000001 passes through as 0.000000 and comes back
    // as 0.
    const std::string strDefault = Format("%f", static_cast<double>(fDefault));
    return static_cast<float>(strtod(GetText(pSection, pKey, strDefault.c_str(), pFileName, pDocument).c_str(), nullptr));
}

// Undoes XMLSetBinaryData. The default goes through the same decoding, so it has to be Base64 text
// too. The output gets no terminating zero, and a null pOut returns 0 instead of the size.
size_t XMLGetBinaryData(const char* pSection, const char* pKey, const char* pDefault, char* pOut, unsigned uiMaximum,
                        const char* pFileName, XML* pDocument) {
    std::string s = GetText(pSection, pKey, pDefault, pFileName, pDocument);
    if (s.empty()) return 0;
    // Writing i + 1 < s.size() keeps the look at the next character inside the string.
    for (size_t i = 0; i + 1 < s.size(); i++) {
        if (s[i] == '_' && s[i + 1] == '_') {
            s[i] = '\r';
            s[i + 1] = '\n';
            // Skips the second half of the pair, so that three underscores turn into one line
            // break and a single underscore.
            i++;
        }
    }
    const std::string strBytes = XMLBase64Decode(s.data(), s.size());
    const size_t n = strBytes.size() < uiMaximum ? strBytes.size() : uiMaximum;
    if (pOut && n) memcpy(pOut, strBytes.data(), n);
    return pOut ? n : 0;
}

int XMLSetUInt(const char* pSection, const char* pKey, unsigned int uiValue, const char* pFileName, XML* pDocument) {
    return XMLSetString(pSection, pKey, std::to_string(uiValue).c_str(), pFileName, pDocument);
}

int XMLSetInt(const char* pSection, const char* pKey, int iValue, const char* pFileName, XML* pDocument) {
    return XMLSetString(pSection, pKey, std::to_string(iValue).c_str(), pFileName, pDocument);
}

int XMLSetFloat(const char* pSection, const char* pKey, float fValue, const char* pFileName, XML* pDocument) {
    return XMLSetString(pSection, pKey, Format("%f", static_cast<double>(fValue)).c_str(), pFileName, pDocument);
}

int XMLSetBinaryData(const char* pSection, const char* pKey, const char* pData, int iSize, const char* pFileName,
                     XML* pDocument) {
    // Null or empty data stores an empty string, which does not delete the variable. Reading it
    // back then gives the default.
    const std::string s = pData && iSize > 0 ? XMLBase64Encode(pData, static_cast<size_t>(iSize)) : std::string();
    std::string strValue;
    for (size_t i = 0; i < s.size(); i++) {
        // Line breaks in the Base64 text are stored as two underscores, since XML parsers may turn
        // a raw line break in an attribute into blanks. QUJD, CR LF, REVG becomes QUJD__REVG. The
        // encoder itself must not produce a double underscore.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            strValue += "__";
            i++;
        } else {
            strValue.push_back(s[i]);
        }
    }
    return XMLSetString(pSection, pKey, strValue.c_str(), pFileName, pDocument);
}

// The two lists run in parallel: rValues[i] belongs to rNames[i]. A return of 0 can mean an empty
// section as well as a missing one.
int XMLGetAllVariables(const char* pSection, std::vector<std::string>& rNames, std::vector<std::string>& rValues,
                       const char* pFileName) {
    rNames.clear();
    rValues.clear();
    XML Doc(pFileName, XML_LOAD_MODE_LOCAL_FILE);
    XMLElement* pElement = Doc.GetRootElement() ? Doc.GetRootElement()->GetElementInSection(pSection) : nullptr;
    if (!pElement) return 0;
    for (unsigned i = 0; i < pElement->GetVariableNum(); i++) {
        rNames.push_back(pElement->GetVariables()[i]->GetName());
        rValues.push_back(pElement->GetVariables()[i]->GetValue());
    }
    return static_cast<int>(pElement->GetVariableNum());
}

int XMLGetAllItems(const char* pSection, std::vector<std::string>& rNames, const char* pFileName) {
    rNames.clear();
    XML Doc(pFileName, XML_LOAD_MODE_LOCAL_FILE);
    XMLElement* pElement = Doc.GetRootElement() ? Doc.GetRootElement()->GetElementInSection(pSection) : nullptr;
    if (!pElement) return 0;
    for (unsigned i = 0; i < pElement->GetChildrenNum(); i++)
        if (XMLElement* pChild = pElement->GetChildren()[i]) rNames.push_back(pChild->GetElementName());
    // Empty child slots are skipped, so the count is taken from the list and not from
    // GetChildrenNum.
    return static_cast<int>(rNames.size());
}
