// Elements of the XML document library: construction from a start tag, the
// five item arrays and their growth, tree editing, borrowing, unloading to
// temporary files, duplication, comparison, integrity, sorting and memory
// accounting.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "reflection/xml/MimeCoder.h"
#include "reflection/xml/XML.h"
#include "reflection/xml/XMLInternal.h"

using namespace xmlinternal;

namespace {

// Initial capacities of the five arrays; each array is allocated when its
// first item arrives.
enum : unsigned { kChildrenCap = 20, kVariablesCap = 20, kCommentsCap = 10, kContentsCap = 4, kCDatasCap = 10 };

// Names of the temporary files this process has written and not yet taken
// back: only those are ever reloaded or deleted.
std::set<std::string>& WrittenTemporaryFiles() {
    // The set is allocated on first use and not destroyed at exit, so an element that dies in the
    // destructor of some static object can still look up its files here.
    static std::set<std::string>* pFiles = new std::set<std::string>();
    return *pFiles;
}

// Grows one item array so that it has room for n more entries (an array not
// allocated yet holds its initial capacity once allocated).
template <typename T>
int Grow(T**& rpArray, unsigned uiCount, unsigned& ruiCapacity, unsigned uiStep, unsigned n, bool bChildRule) {
    // The capacity is nominal while the array is null: a new element reports 20 child slots before
    // any exist. So enough free room alone is not a reason to return; the array must exist too,
    // otherwise it is allocated below at the unchanged capacity.
    const unsigned uiFree = ruiCapacity - uiCount;
    if (uiFree >= n && rpArray) return static_cast<int>(uiFree);
    unsigned uiNew = ruiCapacity;
    if (uiFree < n) {
        // One step is tried first, and the exact need is used when a step is too small. With 20 of
        // 20 children used, n = 1 gives 40 slots, while n = 50 gives 20 + 50 + 10 = 80; the 20
        // variables in the same case would give 70.
        uiNew = ruiCapacity + uiStep;
        if (uiNew - uiCount < n) uiNew = bChildRule ? uiCount + n + 10 : uiCount + n;
    }
    T** ppNew = new T*[uiNew]();
    // The array may still be null when nothing is stored, and memcpy must not be given a null
    // pointer even for zero bytes.
    if (uiCount) memcpy(ppNew, rpArray, uiCount * sizeof(T*));
    delete[] rpArray;
    rpArray = ppNew;
    ruiCapacity = uiNew;
    return static_cast<int>(uiNew - uiCount);
}

// Reallocates an array to exactly max(count, 1) slots.
template <typename T>
void Shrink(T**& rpArray, unsigned uiCount, unsigned& ruiCapacity) {
    // The one spare slot keeps the array non-null when it is empty. Capacity and array stay in
    // step, so a later Grow works from the shrunken size.
    const unsigned uiNew = uiCount ? uiCount : 1;
    T** ppNew = new T*[uiNew]();
    if (uiCount) memcpy(ppNew, rpArray, uiCount * sizeof(T*));
    delete[] rpArray;
    rpArray = ppNew;
    ruiCapacity = uiNew;
}

// Closes the gap and nulls the freed last slot. It deletes nothing, so the caller must have
// deleted or taken over the item, and uiIndex must be below the count, which would otherwise wrap
// at zero.
template <typename T>
void RemoveAt(T** ppArray, unsigned& ruiCount, unsigned uiIndex) {
    for (unsigned i = uiIndex + 1; i < ruiCount; i++) ppArray[i - 1] = ppArray[i];
    ppArray[--ruiCount] = nullptr;
}

bool NeedsDecoding(const char* p) { return p && strchr(p, '&') != nullptr; }

// Decoded name equals the text (most stored names hold no escape).
bool DecodedEquals(const char* pStored, const char* pText) {
    // The name is null after Clear, and such an element matches no text, not even an empty one.
    if (!pStored) return false;
    if (!NeedsDecoding(pStored)) return strcmp(pStored, pText) == 0;
    return XML::XMLDecode(pStored) == pText;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle

XMLElement::XMLElement(XMLElement* pParent, const char* pText, int iType, bool bTemporal, const wchar_t* pWide)
    : m_ullParam(0),
      m_iType(iType),
      m_pParent(pParent),
      m_pName(nullptr),
      m_ppChildren(nullptr), m_ppVariables(nullptr), m_ppComments(nullptr), m_ppContents(nullptr),
      m_ppCDatas(nullptr),
      m_uiChildrenNum(0), m_uiVariablesNum(0), m_uiCommentsNum(0), m_uiContentsNum(0), m_uiCDatasNum(0),
      m_uiChildrenMax(kChildrenCap), m_uiVariablesMax(kVariablesCap), m_uiCommentsMax(kCommentsCap),
      m_uiContentsMax(kContentsCap), m_uiCDatasMax(kCDatasCap),
      m_bTemporal(bTemporal),
      m_pBorrowed(nullptr),
      m_iBorrowedNum(0) {
    // Narrow text wins over wide text. With neither, the name becomes an empty string, whereas
    // Clear leaves it null.
    if (pText) {
        Reparse(pText, iType);
    } else if (pWide) {
        Reparse(XMLU(pWide).bc(), iType);
    } else {
        m_pName = Dup("");
    }
}

XMLElement::~XMLElement() {
    // Clear has to run first: it walks the arrays freed below, and it consults m_pBorrowed to tell
    // children that belong to another tree from those to delete.
    Clear();
    delete[] m_ppChildren;
    delete[] m_ppVariables;
    delete[] m_ppComments;
    delete[] m_ppContents;
    delete[] m_ppCDatas;
    delete m_pBorrowed;
}

void XMLElement::Reparse(const char* pText, int iType) {
    // The old attributes and the old name are freed before pText is read, so pText must not point
    // into this element's own stored strings. The start tag <item id="7"> leaves the name "item"
    // and one attribute, id with value 7.
    for (unsigned i = m_uiVariablesNum; i > 0; i--) {
        delete m_ppVariables[i - 1];
        m_ppVariables[i - 1] = nullptr;
    }
    m_uiVariablesNum = 0;
    RemoveAllElements();
    RemoveAllComments();
    delete[] m_pName;
    m_pName = nullptr;
    if (!pText) pText = "";
    // Type 1 takes the whole text as the name, blanks included, and looks for no attributes in it.
    if (iType == 1) {
        m_pName = Dup(pText);
        return;
    }
    // The name: up to the first blank, tab, line end, quote, '/' or '>',
    // leaving out every '<'.
    const char* p = pText;
    std::string strName;
    for (; *p; ++p) {
        const char c = *p;
        if (c == '\t' || c == ' ' || c == '\n' || c == '\r' || c == '"' || c == '/' || c == '>') break;
        if (c != '<') strName.push_back(c);
    }
    m_pName = EncodeDup(strName.c_str());
    // Attributes: name up to '=', value between the next two quotes (double,
    // or single as XML allows), both kept as written; a double quote inside a
    // single-quoted value is stored escaped so that the value writes back
    // inside double quotes.
    for (;;) {
        while (*p == '\t' || *p == '\n' || *p == '\r' || *p == ' ') ++p;
        // A '/' or '>' ends the list only here, between attributes. Inside a value it is ordinary
        // text, because the scan jumps from the opening quote straight to the closing one.
        if (!*p || *p == '/' || *p == '>') break;
        const char* pEquals = strchr(p, '=');
        // Text without a '=', an opening quote or a matching closing quote ends the scan quietly;
        // the attributes read up to there stay.
        if (!pEquals) break;
        const char* pOpen = strpbrk(pEquals, "\"'");
        if (!pOpen) break;
        // The value ends at the same kind of quote that opened it, so a double-quoted value may
        // contain an apostrophe.
        const char* pClose = strchr(pOpen + 1, *pOpen);
        if (!pClose) break;
        size_t uiNameLength = static_cast<size_t>(pEquals - p);
        while (uiNameLength > 0 && p[uiNameLength - 1] == ' ') uiNameLength--;
        // Name and value share one allocation until either is replaced.
        std::string strQuoted;
        const char* pValue = pOpen + 1;
        size_t uiValueLength = static_cast<size_t>(pClose - pOpen - 1);
        // For a='x"y' the three value characters are stored as the eight of x&quot;y. strQuoted is
        // declared outside this block because pValue points into it until the copy below.
        if (*pOpen == '\'' && memchr(pValue, '"', uiValueLength)) {
            for (const char* q = pValue; q < pClose; ++q) {
                if (*q == '"') strQuoted += "&quot;";
                else strQuoted.push_back(*q);
            }
            pValue = strQuoted.c_str();
            uiValueLength = strQuoted.size();
        }
        // The two extra bytes are the terminators. For id="7" the block has 2 + 1 + 2 = 5 bytes:
        // "id", a zero, "7", a zero.
        char* pJoined = new char[uiNameLength + uiValueLength + 2];
        memcpy(pJoined, p, uiNameLength);
        pJoined[uiNameLength] = 0;
        memcpy(pJoined + uiNameLength + 1, pValue, uiValueLength);
        pJoined[uiNameLength + 1 + uiValueLength] = 0;
        XMLVariable* pVariable = new XMLVariable();
        pVariable->m_pName = pJoined;
        pVariable->m_pValue = pJoined + uiNameLength + 1;
        // The flag records that m_pValue points into the middle of the name's block. Such a
        // pointer must not be passed to delete[] by itself, and the value dies with the name's
        // block.
        pVariable->m_bJoined = true;
        pVariable->m_pOwner = this;
        // Room is made before the array is indexed, since growing may replace m_ppVariables.
        SpaceForVariable(1);
        m_ppVariables[m_uiVariablesNum++] = pVariable;
        p = pClose + 1;
    }
}

void XMLElement::SetElementName(const char* pName, const wchar_t* pWideName) {
    bool bNull = false;
    // Pick returns a string of its own, so pName may be this element's present stored name
    // although that is freed below.
    const std::string s = XMLU::Pick(pName, pWideName, &bNull);
    char* pNew = EncodeDup(s.c_str());
    delete[] m_pName;
    m_pName = pNew;
}

size_t XMLElement::GetElementName(char* pBuffer, int iNoDecode) const { return CopyOut(m_pName, pBuffer, iNoDecode); }
std::string XMLElement::GetElementName() const { return Decoded(m_pName); }

// Empties the element but keeps the five arrays and their capacity, so items can be added again.
// Parent, type, parameter and temporal flag stay too. The name is null until it is set anew.
void XMLElement::Clear() {
    for (unsigned i = m_uiVariablesNum; i > 0; i--) {
        delete m_ppVariables[i - 1];
        m_ppVariables[i - 1] = nullptr;
    }
    m_uiVariablesNum = 0;
    // Children go while this element is still in place under its parent. The file name of an
    // unloaded child is built from the slot numbers on the way up to the root, and it is needed to
    // delete that file.
    RemoveAllElements();
    RemoveAllComments();
    RemoveAllContents();
    RemoveAllCDatas();
    delete[] m_pName;
    m_pName = nullptr;
}

// The array stays allocated with its capacity; the 0 returned is the number of comments left.
int XMLElement::RemoveAllComments() {
    for (unsigned i = m_uiCommentsNum; i > 0; i--) {
        delete m_ppComments[i - 1];
        m_ppComments[i - 1] = nullptr;
    }
    m_uiCommentsNum = 0;
    return 0;
}

int XMLElement::RemoveAllContents() {
    for (unsigned i = m_uiContentsNum; i > 0; i--) {
        delete m_ppContents[i - 1];
        m_ppContents[i - 1] = nullptr;
    }
    m_uiContentsNum = 0;
    return 0;
}

int XMLElement::RemoveAllCDatas() {
    for (unsigned i = m_uiCDatasNum; i > 0; i--) {
        delete m_ppCDatas[i - 1];
        m_ppCDatas[i - 1] = nullptr;
    }
    m_uiCDatasNum = 0;
    return 0;
}

// Returns the free slots there are afterwards, which may be more than n. Pointers previously got
// from GetChildren are stale once the array has been replaced.
int XMLElement::SpaceForElement(unsigned n) {
    return Grow(m_ppChildren, m_uiChildrenNum, m_uiChildrenMax, 20, n, true);
}
int XMLElement::SpaceForVariable(unsigned n) {
    return Grow(m_ppVariables, m_uiVariablesNum, m_uiVariablesMax, 20, n, false);
}
int XMLElement::SpaceForComment(unsigned n) {
    return Grow(m_ppComments, m_uiCommentsNum, m_uiCommentsMax, 10, n, false);
}
int XMLElement::SpaceForContent(unsigned n) {
    return Grow(m_ppContents, m_uiContentsNum, m_uiContentsMax, 4, n, false);
}
int XMLElement::SpaceForCData(unsigned n) {
    return Grow(m_ppCDatas, m_uiCDatasNum, m_uiCDatasMax, 10, n, false);
}

int XMLElement::AddComment(const char* pText, int iPosition, const wchar_t* pWide) {
    return AddComment(new XMLComment(this, iPosition, pText, pWide), iPosition);
}
int XMLElement::AddCData(const char* pText, int iPosition, const wchar_t* pWide) {
    return AddCData(new XMLCData(this, iPosition, pText, pWide), iPosition);
}
int XMLElement::AddContent(const char* pText, int iPosition, int iBinarySize, const wchar_t* pWide) {
    return AddContent(new XMLContent(this, iPosition, pText, 0, iBinarySize, pWide), iPosition);
}
// Takes ownership: the comment is deleted when it is removed or the element is cleared. It must
// not be null, as SetParent is called on it. The result is the new count, so the index of the
// comment is one less.
int XMLElement::AddComment(XMLComment* pComment, int iPosition) {
    SpaceForComment(1);
    m_ppComments[m_uiCommentsNum++] = pComment;
    pComment->SetParent(this, iPosition);
    return static_cast<int>(m_uiCommentsNum);
}
// Ownership and result are as for AddComment: the section now belongs to this element and the new
// count is returned.
int XMLElement::AddCData(XMLCData* pCData, int iPosition) {
    SpaceForCData(1);
    m_ppCDatas[m_uiCDatasNum++] = pCData;
    pCData->SetParent(this, iPosition);
    return static_cast<int>(m_uiCDatasNum);
}
// The content must be a heap object, since RemoveContent and RemoveAllContents free it with
// delete.
int XMLElement::AddContent(XMLContent* pContent, int iPosition) {
    SpaceForContent(1);
    m_ppContents[m_uiContentsNum++] = pContent;
    pContent->SetParent(this, iPosition);
    return static_cast<int>(m_uiContentsNum);
}

int XMLElement::RemoveComment(unsigned uiIndex) {
    // An index out of range changes nothing and still returns the count, so a caller sees a
    // removal only by the count going down.
    if (uiIndex >= m_uiCommentsNum) return static_cast<int>(m_uiCommentsNum);
    delete m_ppComments[uiIndex];
    RemoveAt(m_ppComments, m_uiCommentsNum, uiIndex);
    return static_cast<int>(m_uiCommentsNum);
}
int XMLElement::RemoveCData(unsigned uiIndex) {
    if (uiIndex >= m_uiCDatasNum) return static_cast<int>(m_uiCDatasNum);
    delete m_ppCDatas[uiIndex];
    RemoveAt(m_ppCDatas, m_uiCDatasNum, uiIndex);
    return static_cast<int>(m_uiCDatasNum);
}
int XMLElement::RemoveContent(unsigned uiIndex) {
    if (uiIndex >= m_uiContentsNum) return static_cast<int>(m_uiContentsNum);
    delete m_ppContents[uiIndex];
    RemoveAt(m_ppContents, m_uiContentsNum, uiIndex);
    return static_cast<int>(m_uiContentsNum);
}

// Sizes as the 32-bit target counts them (4-byte pointers).
size_t XMLElement::MemoryUsage() const {
    size_t n = 108 + Length(m_pName);
    // Capacities are counted even for arrays not yet allocated. A new element adds 4 * (20 + 20 +
    // 10 + 4 + 10) = 256 here.
    n += 4 * static_cast<size_t>(m_uiChildrenMax + m_uiVariablesMax + m_uiCommentsMax + m_uiContentsMax + m_uiCDatasMax);
    for (unsigned i = 0; i < m_uiVariablesNum; i++) n += m_ppVariables[i]->MemoryUsage();
    for (unsigned i = 0; i < m_uiCommentsNum; i++) n += m_ppComments[i]->MemoryUsage();
    for (unsigned i = 0; i < m_uiContentsNum; i++) n += m_ppContents[i]->MemoryUsage();
    for (unsigned i = 0; i < m_uiCDatasNum; i++) n += m_ppCDatas[i]->MemoryUsage();
    // An unloaded child is a null slot and adds only its four pointer bytes. A borrowed child is
    // counted in full, as an owned one is.
    for (unsigned i = 0; i < m_uiChildrenNum; i++)
        if (m_ppChildren[i]) n += m_ppChildren[i]->MemoryUsage();
    return n;
}

unsigned XMLElement::CompressMemory() {
    Shrink(m_ppComments, m_uiCommentsNum, m_uiCommentsMax);
    Shrink(m_ppVariables, m_uiVariablesNum, m_uiVariablesMax);
    Shrink(m_ppChildren, m_uiChildrenNum, m_uiChildrenMax);
    // The whole loaded subtree is compressed, including borrowed children, which are part of
    // another tree.
    for (unsigned i = 0; i < m_uiChildrenNum; i++)
        if (m_ppChildren[i]) m_ppChildren[i]->CompressMemory();
    return m_uiChildrenNum;
}

int XMLElement::XMLElementfcmp(const void* pA, const void* pB) {
    // qsort hands over the addresses of two slots, not the elements, hence the extra dereference.
    // A comparison function supplied by a caller gets the same kind of pointers.
    const XMLElement* a = *static_cast<XMLElement* const*>(pA);
    const XMLElement* b = *static_cast<XMLElement* const*>(pB);
    // Unloaded slots sort after every loaded child.
    if (!a || !b) return (a == nullptr) - (b == nullptr);
    // Decoded names are compared byte by byte, so "Zebra" comes before "apple".
    return strcmp(a->GetElementName().c_str(), b->GetElementName().c_str());
}

int XMLElement::XMLVariablefcmp(const void* pA, const void* pB) {
    const XMLVariable* a = *static_cast<XMLVariable* const*>(pA);
    const XMLVariable* b = *static_cast<XMLVariable* const*>(pB);
    return strcmp(a->GetName().c_str(), b->GetName().c_str());
}

void XMLElement::SortElements(int (*pCompare)(const void*, const void*)) {
    // qsort is not stable: children with equal names may change their order among themselves. A
    // comparison function passed in must cope with null elements if a child is unloaded.
    if (m_uiChildrenNum > 1)
        qsort(m_ppChildren, m_uiChildrenNum, sizeof(XMLElement*), pCompare ? pCompare : XMLElementfcmp);
}

void XMLElement::SortVariables(int (*pCompare)(const void*, const void*)) {
    if (m_uiVariablesNum > 1)
        qsort(m_ppVariables, m_uiVariablesNum, sizeof(XMLVariable*), pCompare ? pCompare : XMLVariablefcmp);
}

// ---------------------------------------------------------------------------
// Accessors

int XMLElement::GetDeepLevel() const {
    // The root has level 0, its children 1. A borrowed element counts along its own tree, since
    // borrowing leaves its parent pointer as it was.
    int n = 0;
    for (const XMLElement* p = m_pParent; p; p = p->m_pParent) n++;
    return n;
}

int XMLElement::GetElementIndex(const XMLElement* pElement) const {
    // Slots are compared by address only. A null pElement therefore finds the first unloaded
    // child, which is why FindElementZ and RemoveElement test the pointer as well.
    for (unsigned i = 0; i < m_uiChildrenNum; i++)
        if (m_ppChildren[i] == pElement) return static_cast<int>(i);
    return -1;
}

XMLElement* XMLElement::FindElementZ(const XMLElement* pElement) {
    const int i = GetElementIndex(pElement);
    return i < 0 || !pElement ? nullptr : m_ppChildren[i];
}

int XMLElement::FindVariable(const XMLVariable* pVariable) const {
    for (unsigned i = 0; i < m_uiVariablesNum; i++)
        if (m_ppVariables[i] == pVariable) return static_cast<int>(i);
    return -1;
}

XMLVariable* XMLElement::FindVariableZ(const XMLVariable* pVariable) {
    const int i = FindVariable(pVariable);
    return i < 0 ? nullptr : m_ppVariables[i];
}

std::string XMLElement::GetElementUniqueString() const {
    // Indices from the root down; the root itself contributes nothing.
    std::vector<int> aIndices;
    // The indices are collected from the element upwards and written out backwards. For the third
    // child of the root's first child, 2 and then 0 are collected and the text is "0-2-". An
    // element that its parent does not list, such as one not added yet, contributes -1.
    for (const XMLElement* p = this; p->m_pParent; p = p->m_pParent) aIndices.push_back(p->m_pParent->GetElementIndex(p));
    std::string s;
    for (size_t i = aIndices.size(); i > 0; i--) s += std::to_string(aIndices[i - 1]) + "-";
    return s;
}

int XMLElement::GetElementUniqueString(char* pBuffer) const {
    const std::string s = GetElementUniqueString();
    if (!pBuffer) {
        // The root gives 6 + 4 * 1 = 10 and an element two levels down 18. The real length plus
        // its zero takes over when large indices make it longer.
        const int iEstimate = 6 + 4 * (GetDeepLevel() + 1);
        return std::max(iEstimate, static_cast<int>(s.size()) + 1);
    }
    // The buffer must already hold a terminated string, if only an empty one, with room behind it
    // for the new text and its zero.
    const size_t n = strlen(pBuffer);
    memcpy(pBuffer + n, s.c_str(), s.size() + 1);
    return static_cast<int>(n + s.size());
}

bool XMLElement::IsBorrowed(const XMLElement* pElement) const {
    for (int i = 0; i < m_iBorrowedNum; i++)
        if (m_pBorrowed->p[i].Active && m_pBorrowed->p[i].pElement == pElement) return true;
    return false;
}

bool XMLElement::ReleaseBorrowEntry(const XMLElement* pElement) {
    for (int i = 0; i < m_iBorrowedNum; i++) {
        // Only the first active entry is released. An element borrowed twice has two entries, and
        // each removal uses up one of them. The entry is not taken out of the list but only
        // marked, so the other entries keep their places.
        if (m_pBorrowed->p[i].Active && m_pBorrowed->p[i].pElement == pElement) {
            m_pBorrowed->p[i].Active = false;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Adding and removing

void XMLElement::AppendChildRaw(XMLElement* pElement) {
    // The element's parent pointer is left alone. BorrowElement depends on this when it appends an
    // element that must keep its own parent.
    SpaceForElement(1);
    m_ppChildren[m_uiChildrenNum++] = pElement;
}

XMLElement* XMLElement::AddElement(const char* pName, const wchar_t* pWideName) {
    // The text is parsed as a start tag, so it may bring attributes with it. The new element
    // belongs to this one; the pointer returned is for use, not for deletion.
    XMLElement* pElement = new XMLElement(this, pName, 0, false, pWideName);
    AppendChildRaw(pElement);
    return pElement;
}

XMLElement* XMLElement::AddElement(XMLElement* pElement) {
    // Takes ownership but does not detach the element from an earlier parent. It must have been
    // removed there with RemoveElementAndKeep or the like, or two parents would delete it.
    if (!pElement) return nullptr;
    AppendChildRaw(pElement);
    pElement->m_pParent = this;
    return pElement;
}

XMLElement* XMLElement::InsertElement(unsigned uiIndex, XMLElement* pElement) {
    if (!pElement) return nullptr;
    if (uiIndex >= m_uiChildrenNum) return AddElement(pElement);
    SpaceForElement(1);
    // Moving starts at the end so that no pointer is overwritten before it is copied. Inserting X
    // at 1 into A, B, C gives A, X, B, C.
    for (unsigned i = m_uiChildrenNum; i > uiIndex; i--) m_ppChildren[i] = m_ppChildren[i - 1];
    m_ppChildren[uiIndex] = pElement;
    m_uiChildrenNum++;
    pElement->m_pParent = this;
    return pElement;
}

int XMLElement::AddVariable(const char* pName, const char* pValue, const wchar_t* pWideName,
                            const wchar_t* pWideValue) {
    return AddVariable(new XMLVariable(pName, pValue, 0, false, pWideName, pWideValue));
}

int XMLElement::AddVariable(XMLVariable* pVariable) {
    // Null adds nothing and returns the unchanged count. Otherwise the variable now belongs to
    // this element, and the new count is returned.
    if (!pVariable) return static_cast<int>(m_uiVariablesNum);
    SpaceForVariable(1);
    m_ppVariables[m_uiVariablesNum++] = pVariable;
    pVariable->SetOwnerElement(this);
    return static_cast<int>(m_uiVariablesNum);
}

// Frees what slot uiIndex holds: an unloaded child's temporary file is
// deleted, a borrowed child is only dropped, an owned one deleted.
void XMLElement::DisposeChild(unsigned uiIndex) {
    // The slot itself is left as it was and may hold a dangling pointer afterwards: RemoveElement
    // then closes it and RemoveAllElements nulls it. While the child is being deleted it must
    // still be in its slot, because its own unloaded children find their files through that slot
    // number.
    XMLElement* pChild = m_ppChildren[uiIndex];
    if (!pChild) {
        DeleteUnloadedElementFile(uiIndex);
    } else if (!ReleaseBorrowEntry(pChild)) {
        delete pChild;
    }
}

void XMLElement::DropChildSlot(unsigned uiIndex) { RemoveAt(m_ppChildren, m_uiChildrenNum, uiIndex); }

int XMLElement::RemoveElement(unsigned uiIndex) {
    if (uiIndex >= m_uiChildrenNum) return static_cast<int>(m_uiChildrenNum);
    // Disposal comes first because it needs the child's pointer and slot number; closing the gap
    // moves the following children down by one.
    DisposeChild(uiIndex);
    DropChildSlot(uiIndex);
    return static_cast<int>(m_uiChildrenNum);
}

int XMLElement::RemoveElement(XMLElement* pElement) {
    const int i = GetElementIndex(pElement);
    // -1 means that the element is not a child here, while a successful removal returns the
    // remaining count.
    if (i < 0 || !pElement) return -1;
    return RemoveElement(static_cast<unsigned>(i));
}

int XMLElement::RemoveAllElements() {
    for (unsigned i = m_uiChildrenNum; i > 0; i--) {
        // The slot is nulled only after disposal, as null would mean an unloaded child. The count
        // stays unchanged during the loop, so the slots not yet visited remain valid.
        DisposeChild(i - 1);
        m_ppChildren[i - 1] = nullptr;
    }
    m_uiChildrenNum = 0;
    return 0;
}

int XMLElement::RemoveElementAndKeep(unsigned uiIndex, XMLElement** ppOut) {
    if (ppOut) *ppOut = nullptr;
    if (uiIndex >= m_uiChildrenNum) return static_cast<int>(m_uiChildrenNum);
    // A child that cannot be brought back keeps its slot (and its file).
    if (!m_ppChildren[uiIndex] && !ReloadElement(uiIndex)) return static_cast<int>(m_uiChildrenNum);
    XMLElement* pChild = m_ppChildren[uiIndex];
    // Once the entry is released this element has no further claim on the child. An owned child
    // passes to the caller through ppOut, while a borrowed one still belongs to its own tree.
    ReleaseBorrowEntry(pChild);
    if (ppOut) *ppOut = pChild;
    DropChildSlot(uiIndex);
    return static_cast<int>(m_uiChildrenNum);
}

int XMLElement::RemoveVariable(unsigned uiIndex) {
    if (uiIndex >= m_uiVariablesNum) return static_cast<int>(m_uiVariablesNum);
    delete m_ppVariables[uiIndex];
    RemoveAt(m_ppVariables, m_uiVariablesNum, uiIndex);
    return static_cast<int>(m_uiVariablesNum);
}

int XMLElement::RemoveVariable(XMLVariable* pVariable) {
    const int i = FindVariable(pVariable);
    if (i < 0 || !pVariable) return -1;
    return RemoveVariable(static_cast<unsigned>(i));
}

int XMLElement::RemoveVariableAndKeep(unsigned uiIndex, XMLVariable** ppOut) {
    if (ppOut) *ppOut = nullptr;
    if (uiIndex >= m_uiVariablesNum) return static_cast<int>(m_uiVariablesNum);
    // The variable is either handed to the caller, who must then delete it, or deleted here when
    // there is nowhere to put it.
    if (ppOut) {
        *ppOut = m_ppVariables[uiIndex];
    } else {
        delete m_ppVariables[uiIndex];
    }
    RemoveAt(m_ppVariables, m_uiVariablesNum, uiIndex);
    return static_cast<int>(m_uiVariablesNum);
}

int XMLElement::RemoveAllVariables() {
    for (unsigned i = m_uiVariablesNum; i > 0; i--) {
        delete m_ppVariables[i - 1];
        m_ppVariables[i - 1] = nullptr;
    }
    m_uiVariablesNum = 0;
    return 0;
}

int XMLElement::RemoveTemporalElements(bool bDeep) {
    int n = 0;
    // Going backwards keeps the loop right while it removes: closing slot i - 1 moves only slots
    // that were already looked at.
    for (unsigned i = m_uiChildrenNum; i > 0; i--) {
        XMLElement* pChild = m_ppChildren[i - 1];
        // The flag is in the element itself, so an unloaded child is passed over and keeps its
        // slot.
        if (pChild && pChild->m_bTemporal) {
            RemoveElement(i - 1);
            n++;
        }
    }
    if (bDeep)
        for (unsigned i = 0; i < m_uiChildrenNum; i++)
            if (m_ppChildren[i]) n += m_ppChildren[i]->RemoveTemporalElements(false);
    return n;
}

int XMLElement::RemoveTemporalVariables(bool bDeep) {
    int n = 0;
    // Backwards for the same reason as with the elements: a removal shifts only variables already
    // tested.
    for (unsigned i = m_uiVariablesNum; i > 0; i--) {
        if (m_ppVariables[i - 1]->IsTemporal()) {
            RemoveVariable(i - 1);
            n++;
        }
    }
    if (bDeep)
        for (unsigned i = 0; i < m_uiChildrenNum; i++)
            if (m_ppChildren[i]) n += m_ppChildren[i]->RemoveTemporalVariables(false);
    return n;
}

// ---------------------------------------------------------------------------
// Rearranging and borrowing

bool XMLElement::ReplaceElement(unsigned uiIndex, XMLElement* pNew, XMLElement** ppOld) {
    // Cleared first, so that a caller finds null after either kind of failure.
    if (ppOld) *ppOld = nullptr;
    if (uiIndex >= m_uiChildrenNum) return false;
    // An unloaded child is read back before it is replaced, so there is an object to hand out or
    // delete and its temporary file is gone.
    if (!m_ppChildren[uiIndex] && !ReloadElement(uiIndex)) return false;
    XMLElement* pOld = m_ppChildren[uiIndex];
    // The result must be kept, because after the release nothing here tells any more that the old
    // child was borrowed and must not be deleted.
    const bool bBorrowed = ReleaseBorrowEntry(pOld);
    DropChildSlot(uiIndex);
    if (ppOld) {
        *ppOld = pOld;
    } else if (!bBorrowed) {
        delete pOld;
    }
    // With a null pNew the call only removes. If the old child was the last one, uiIndex now
    // equals the count and InsertElement appends, which is the same place.
    if (pNew) InsertElement(uiIndex, pNew);
    return true;
}

XMLElement* XMLElement::MoveElement(unsigned uiFrom, unsigned uiTo) {
    if (uiFrom >= m_uiChildrenNum || uiTo >= m_uiChildrenNum) return nullptr;
    XMLElement* pChild = m_ppChildren[uiFrom];
    // Only the gap is closed: the child is neither deleted nor struck from the borrow list.
    DropChildSlot(uiFrom);
    SpaceForElement(1);
    // uiTo is the position the child has after the move. Moving 0 to 2 in A, B, C first leaves B,
    // C with a count of 2, and writing at 2 gives B, C, A. Moving 2 to 0 gives C, A, B.
    if (uiTo >= m_uiChildrenNum) uiTo = m_uiChildrenNum;
    for (unsigned i = m_uiChildrenNum; i > uiTo; i--) m_ppChildren[i] = m_ppChildren[i - 1];
    m_ppChildren[uiTo] = pChild;
    m_uiChildrenNum++;
    if (pChild) pChild->m_pParent = this;
    // Null is returned for an unloaded child as well as for an index out of range, but in the
    // first case the move was done.
    return pChild;
}

int XMLElement::BorrowElement(XMLElement* pElement, unsigned uiIndex) {
    if (!pElement) return -1;
    // The list starts with one entry and grows by five when it is full, to 6, 11 and so on; Resize
    // keeps the entries already there. The entry is what later stops this element from deleting
    // the borrowed child.
    if (!m_pBorrowed) m_pBorrowed = new Z<XMLBORROWELEMENT>(1);
    if (static_cast<unsigned>(m_iBorrowedNum) >= m_pBorrowed->Size()) m_pBorrowed->Resize(m_pBorrowed->Size() + 5);
    m_pBorrowed->p[m_iBorrowedNum].Active = true;
    m_pBorrowed->p[m_iBorrowedNum].pElement = pElement;
    m_iBorrowedNum++;
    // The element keeps its own parent: it stays part of its tree.
    XMLElement* pOwnParent = pElement->m_pParent;
    // InsertElement makes this element the parent, so the old parent has to be put back
    // afterwards. The append below never touches it.
    if (uiIndex < m_uiChildrenNum) {
        InsertElement(uiIndex, pElement);
        pElement->m_pParent = pOwnParent;
        return static_cast<int>(uiIndex);
    }
    AppendChildRaw(pElement);
    // When appending, the result is the new child count, not an index as in the branch above.
    return static_cast<int>(m_uiChildrenNum);
}

int XMLElement::ReleaseBorrowedElements() {
    int n = 0;
    for (int e = 0; e < m_iBorrowedNum; e++) {
        XMLBORROWELEMENT& rEntry = m_pBorrowed->p[e];
        if (!rEntry.Active) continue;
        // Slots holding the element are closed without deleting it. An entry's pointer is not
        // null, so unloaded children are not hit by the comparison.
        for (unsigned i = m_uiChildrenNum; i > 0; i--)
            if (m_ppChildren[i - 1] == rEntry.pElement) DropChildSlot(i - 1);
        rEntry.Active = false;
        n++;
    }
    // The list's memory is kept and filled again from the start by the next borrow.
    m_iBorrowedNum = 0;
    return n;
}

// ---------------------------------------------------------------------------
// Finding

int XMLElement::FindElement(const char* pName) const {
    // The first match wins among children of the same name. pName is plain text, compared with the
    // decoded names, and unloaded children cannot be found because their names are only in their
    // files.
    if (!pName) return -1;
    for (unsigned i = 0; i < m_uiChildrenNum; i++)
        if (m_ppChildren[i] && DecodedEquals(m_ppChildren[i]->m_pName, pName)) return static_cast<int>(i);
    return -1;
}

int XMLElement::FindVariable(const char* pName) const {
    if (!pName) return -1;
    for (unsigned i = 0; i < m_uiVariablesNum; i++)
        if (DecodedEquals(m_ppVariables[i]->m_pName, pName)) return static_cast<int>(i);
    return -1;
}

XMLElement* XMLElement::FindElementZ(const char* pName, bool bCreate, const char* pCreateText, bool bTemporal) {
    const int i = FindElement(pName);
    if (i >= 0) return m_ppChildren[i];
    // A null pName finds nothing, so together with pCreateText it adds a new element at each call.
    if (!bCreate || (!pName && !pCreateText)) return nullptr;
    // pCreateText is a complete start tag. Its name should equal pName, since a later search for
    // pName would otherwise miss this element and create another.
    XMLElement* pElement = new XMLElement(this, pCreateText ? pCreateText : pName, 0, bTemporal);
    AppendChildRaw(pElement);
    return pElement;
}

XMLVariable* XMLElement::FindVariableZ(const char* pName, bool bCreate, const char* pDefault, bool bTemporal) {
    int i = FindVariable(pName);
    if (i >= 0) return m_ppVariables[i];
    if (!bCreate || !pName) return nullptr;
    // Only a newly made variable gets the default and the temporal flag; one found above is
    // returned unchanged.
    AddVariable(new XMLVariable(pName, pDefault ? pDefault : "", 0, bTemporal));
    i = FindVariable(pName);
    // The new variable was appended, so the last slot holds it even if its name does not match in
    // the second search.
    return i >= 0 ? m_ppVariables[i] : m_ppVariables[m_uiVariablesNum - 1];
}

XMLElement* XMLElement::GetElementInSection(const char* pSection) {
    XMLElement* pCurrent = this;
    // An empty path names the element itself.
    if (!pSection || !*pSection) return pCurrent;
    const char* p = pSection;
    for (;;) {
        // Each part up to a backslash is looked up among the children of the element reached so
        // far. "Video\Mode" goes to the child Video and then to its child Mode, and the first
        // missing part ends the search with null. A backslash at the end asks for a child with an
        // empty name.
        const char* pEnd = strchr(p, '\\');
        const std::string strName = pEnd ? std::string(p, static_cast<size_t>(pEnd - p)) : std::string(p);
        const int i = pCurrent->FindElement(strName.c_str());
        if (i < 0) return nullptr;
        pCurrent = pCurrent->m_ppChildren[i];
        if (!pEnd) return pCurrent;
        p = pEnd + 1;
    }
}

// ---------------------------------------------------------------------------
// Merging and copying

int XMLElement::UpdateElement(XMLElement* pSource, bool bUpdateValues) {
    // Merges attributes and children into this element. Where an element is already present, its
    // contents, comments and CDATA sections stay as they are. The source is not changed, and the
    // result is 0 in all cases.
    if (!pSource || pSource == this) return 0;
    for (unsigned i = 0; i < pSource->m_uiVariablesNum; i++) {
        XMLVariable* pSourceVariable = pSource->m_ppVariables[i];
        // Matching goes by decoded name. Missing attributes are copied, while present ones keep
        // their value unless bUpdateValues is set.
        XMLVariable* pPresent = FindVariableZ(pSourceVariable->GetName().c_str());
        if (!pPresent) {
            AddVariable(pSourceVariable->Duplicate());
        } else if (bUpdateValues) {
            pPresent->SetValue(pSourceVariable->GetValue().c_str());
        }
    }
    for (unsigned i = 0; i < pSource->m_uiChildrenNum; i++) {
        XMLElement* pSourceChild = pSource->m_ppChildren[i];
        if (!pSourceChild) continue;
        // Children are matched by name, not by position. If the source has two children "item" and
        // this element has none, the first is copied and the second is then merged into that copy.
        XMLElement* pPresent = FindElementZ(pSourceChild->GetElementName().c_str());
        if (!pPresent) {
            AddElement(pSourceChild->Duplicate(this));
        } else {
            pPresent->UpdateElement(pSourceChild, bUpdateValues);
        }
    }
    return 0;
}

XMLElement* XMLElement::Duplicate(XMLElement* pNewParent) {
    // Unloaded children are read back first so that the copy holds them too. One that cannot be
    // read back is left out by the null test in the child loop.
    ReloadAllElements();
    // The copy knows its new parent but is not in that parent's child array; the caller has to add
    // it. It starts with type 0 and as not temporal, whatever this element has.
    XMLElement* pCopy = new XMLElement(pNewParent);
    pCopy->SetElementName(GetElementName().c_str());
    for (unsigned i = 0; i < m_uiVariablesNum; i++) pCopy->AddVariable(m_ppVariables[i]->Duplicate());
    for (unsigned i = 0; i < m_uiContentsNum; i++)
        pCopy->AddContent(m_ppContents[i]->Duplicate(), m_ppContents[i]->GetEP());
    for (unsigned i = 0; i < m_uiCommentsNum; i++)
        pCopy->AddComment(m_ppComments[i]->Duplicate(), m_ppComments[i]->GetEP());
    for (unsigned i = 0; i < m_uiCDatasNum; i++) pCopy->AddCData(m_ppCDatas[i]->Duplicate(), m_ppCDatas[i]->GetEP());
    // Borrowed children are duplicated like the others, and the copy owns its duplicates.
    for (unsigned i = 0; i < m_uiChildrenNum; i++)
        if (m_ppChildren[i]) pCopy->AddElement(m_ppChildren[i]->Duplicate(pCopy));
    return pCopy;
}

// ---------------------------------------------------------------------------
// Unloading to temporary files

std::string XMLElement::GetUnloadedFileName(unsigned uiIndex) const {
    // For slot 3, an element at "0-2-" gives "0-2-3.xmltmp" and the root gives "3.xmltmp". The
    // name depends on the slot and on the position of every ancestor, so these must be the same
    // when the file is looked for again as when it was written.
    std::string s = GetElementUniqueString();
    if (!s.empty()) s.pop_back();
    s += s.empty() ? std::to_string(uiIndex) : "-" + std::to_string(uiIndex);
    return s + ".xmltmp";
}

bool XMLElement::UnloadElement(unsigned uiIndex) {
    if (uiIndex >= m_uiChildrenNum) return false;
    XMLElement* pChild = m_ppChildren[uiIndex];
    // A null slot means that the child is already unloaded, which counts as success.
    if (!pChild) return true;
    // Grandchildren that are unloaded themselves are fetched first, so that the file holds the
    // whole subtree and not just the loaded part.
    pChild->ReloadAllElements();
    const std::string strName = GetUnloadedFileName(uiIndex);
    // A file of that name that already exists is left alone and the child stays loaded.
    if (MVRFileStream* pExisting = MVRFileSystem::OpenFileStream(strName.c_str(), "rb")) {
        fclose(pExisting);
        return false;
    }
    // Created exclusively: a file that appears meanwhile is never overwritten.
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(strName.c_str(), "wbx");
    if (!pStream) return false;
    printc(pStream, pChild, 0, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_FILE);
    fclose(pStream);
    // This entry is what lets ReloadElement and DeleteUnloadedElementFile touch the file later.
    WrittenTemporaryFiles().insert(strName);
    // A borrowed child lives on in its own tree. What is reloaded into this slot later is a
    // separate copy, which this element owns.
    if (!ReleaseBorrowEntry(pChild)) delete pChild;
    m_ppChildren[uiIndex] = nullptr;
    return true;
}

bool XMLElement::ReloadElement(unsigned uiIndex) {
    if (uiIndex >= m_uiChildrenNum) return false;
    if (m_ppChildren[uiIndex]) return true;
    const std::string strName = GetUnloadedFileName(uiIndex);
    // Only a file this library wrote is taken back, read the way it was written.
    if (!WrittenTemporaryFiles().count(strName)) return false;
    Z<char>* pText = XML::ReadToZ(strName.c_str());
    if (!pText) return false;
    XML Temporary;
    Temporary.Load(pText->p, XML_LOAD_MODE_MEMORY_BUFFER);
    delete pText;
    // On failure the slot stays null and both the file and its entry are kept, so the reload can
    // be tried again.
    if (Temporary.ParseStatus() == XML_PARSE_ERROR || !Temporary.GetRootElement()) return false;
    // The root is taken out of Temporary, whose destructor would otherwise delete it at the end of
    // this function.
    XMLElement* pChild = Temporary.RemoveRootElementAndKeep();
    pChild->m_pParent = this;
    m_ppChildren[uiIndex] = pChild;
    // The file goes only after the child is in its slot. Dropping the name as well frees it for
    // the next unload, which refuses a file that is still there.
    MVRFileSystem::EraseFile(strName.c_str());
    WrittenTemporaryFiles().erase(strName);
    return true;
}

int XMLElement::ReloadAllElements() {
    // Failures are not reported: the result is 0 even if a child could not be read back, so a
    // caller that needs all of them must look for null slots. Children of the loaded children are
    // not visited.
    for (unsigned i = 0; i < m_uiChildrenNum; i++)
        if (!m_ppChildren[i]) ReloadElement(i);
    return 0;
}

int XMLElement::DeleteUnloadedElementFile(unsigned uiIndex) {
    // The name is built from the present position, so the slot must not have been closed yet. The
    // result is -1 when no such file is on record and 0 after deletion.
    const std::string strName = GetUnloadedFileName(uiIndex);
    // Never a file the library did not write.
    if (!WrittenTemporaryFiles().count(strName)) return -1;
    MVRFileSystem::EraseFile(strName.c_str());
    WrittenTemporaryFiles().erase(strName);
    return 0;
}

// ---------------------------------------------------------------------------
// Values

int XMLElement::AddBinaryVariable(const char* pName, const char* pData, int iSize) {
    // The variable starts with an empty value, which SetBinaryValue replaces with Base64 text. The
    // result is the new number of attributes, as with AddVariable.
    XMLVariable* pVariable = new XMLVariable(pName, "");
    pVariable->SetBinaryValue(pData, iSize);
    return AddVariable(pVariable);
}

namespace {
int RefuseCipher() {
    MVRPrintln("XML element encryption is not supported");
    return -1;
}
}  // namespace

int XMLElement::EncryptElement(unsigned int, const char*) { return RefuseCipher(); }
int XMLElement::DecryptElement(unsigned int, const char*) { return RefuseCipher(); }
int XMLElement::Encrypt(const char*) { return RefuseCipher(); }
int XMLElement::Decrypt(const char*) { return RefuseCipher(); }

// ---------------------------------------------------------------------------
// Comparison and integrity

int XMLElement::Compare(XMLElement* pOther) {
    // The result says only equal (0) or different (1) and gives no order, so it is no use for
    // sorting. Items are compared position by position: the same attributes in another order count
    // as different.
    if (!pOther) return 1;
    if (TextsDiffer(m_pName, pOther->m_pName)) return 1;
    // The counts are compared before the items, here and for the other arrays, so that index i is
    // valid on both sides.
    if (m_uiVariablesNum != pOther->m_uiVariablesNum) return 1;
    for (unsigned i = 0; i < m_uiVariablesNum; i++)
        if (m_ppVariables[i]->Compare(pOther->m_ppVariables[i])) return 1;
    if (m_uiCommentsNum != pOther->m_uiCommentsNum) return 1;
    for (unsigned i = 0; i < m_uiCommentsNum; i++)
        if (m_ppComments[i]->Compare(pOther->m_ppComments[i])) return 1;
    if (m_uiCDatasNum != pOther->m_uiCDatasNum) return 1;
    for (unsigned i = 0; i < m_uiCDatasNum; i++)
        if (m_ppCDatas[i]->Compare(pOther->m_ppCDatas[i])) return 1;
    if (m_uiContentsNum != pOther->m_uiContentsNum) return 1;
    for (unsigned i = 0; i < m_uiContentsNum; i++)
        if (m_ppContents[i]->Compare(pOther->m_ppContents[i])) return 1;
    if (m_uiChildrenNum != pOther->m_uiChildrenNum) return 1;
    for (unsigned i = 0; i < m_uiChildrenNum; i++) {
        XMLElement* a = m_ppChildren[i];
        XMLElement* b = pOther->m_ppChildren[i];
        // A pair is compared only when both children are loaded; an unloaded one on either side is
        // passed over without being fetched.
        if (a && b && a->Compare(b)) return 1;
    }
    return 0;
}

bool XMLElement::IntegrityTest() {
    for (unsigned i = 0; i < m_uiCommentsNum; i++)
        if (!m_ppComments[i]->IntegrityTest()) return false;
    for (unsigned i = 0; i < m_uiContentsNum; i++)
        if (!m_ppContents[i]->IntegrityTest()) return false;
    for (unsigned i = 0; i < m_uiVariablesNum; i++)
        if (!m_ppVariables[i]->IntegrityTest()) return false;
    // A null slot is a legal state, that of an unloaded child, and does not fail the test.
    for (unsigned i = 0; i < m_uiChildrenNum; i++)
        if (m_ppChildren[i] && !m_ppChildren[i]->IntegrityTest()) return false;
    return true;
}
