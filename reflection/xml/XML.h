#pragma once

// The XML document library: a document (XML) holds a header (XMLHeader) and
// a root element (XMLElement); an element holds child elements, attributes
// (XMLVariable), comments (XMLComment), text contents (XMLContent) and CDATA
// sections (XMLCData) in five growable arrays of owned pointers. Element
// names, attribute names and values and contents are stored entity-encoded
// and decoded on access; comments, CDATA and the header text are verbatim.
//
// The library reports by return values (counts, indexes with -1 for not
// found, bools, null pointers) and throws nothing of its own.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class MVRFileStream;
class XML;
class XMLElement;
class XMLVariable;
class XMLComment;
class XMLContent;
class XMLCData;
class XMLHeader;

enum XML_LOAD_MODE { XML_LOAD_MODE_LOCAL_FILE = 0, XML_LOAD_MODE_MEMORY_BUFFER = 1, XML_LOAD_MODE_NONE = 2 };
enum XML_SAVE_MODE { XML_SAVE_MODE_ZERO = 0, XML_SAVE_MODE_DEFAULT = 1 };
enum XML_TARGET_MODE {
    XML_TARGET_MODE_FILE = 0,
    XML_TARGET_MODE_MEMORY = 1,
    XML_TARGET_MODE_NONE = 2,
    XML_TARGET_MODE_UTF16FILE = 3
};
enum XML_PARSE_STATUS { XML_PARSE_OK = 0, XML_PARSE_NO_HEADER = 1, XML_PARSE_ERROR = 2 };

struct XML_VERSION_INFO {
    int VersionHigh;
    int VersionLow;
    char RDate[20];
};

// A growable, zero-filled buffer of n elements.
template <typename T>
class Z {
public:
    explicit Z(unsigned n = 1) : p(n ? new T[n]() : nullptr), is(n) {}
    ~Z() { delete[] p; }
    Z(const Z&) = delete;
    Z& operator=(const Z&) = delete;
    // Keeps the first min(old, n) elements; the rest is zero.
    void Resize(unsigned n) {
        if (n == is) return;
        T* pNew = n ? new T[n]() : nullptr;
        for (unsigned i = 0; i < n && i < is; i++) pNew[i] = p[i];
        delete[] p;
        p = pNew;
        is = n;
    }
    operator T*() { return p; }
    unsigned Size() const { return is; }
    T* p;
    unsigned is;
};

// Caller-supplied byte transform (for example a cipher). The library never
// supplies one; a loaded file passes through Decode, exported text through
// Encode. Each returns the length it wrote (at most the output capacity).
class XMLTransformData {
public:
    virtual ~XMLTransformData() {}
};
class XMLTransform {
public:
    virtual ~XMLTransform() {}
    virtual size_t Encode(const char* pIn, size_t uiInLength, int iReserved, char* pOut, size_t uiOutCapacity,
                          XMLTransformData* pData) = 0;
    virtual size_t Decode(const char* pIn, size_t uiInLength, int iReserved, char* pOut, size_t uiOutCapacity,
                          XMLTransformData* pData) = 0;
};

// Where exported text goes: a stream (target 0) or a growing string to which
// the text is appended (target 1).
struct XMLOutput {
    XMLOutput() {}
    XMLOutput(std::nullptr_t) {}
    XMLOutput(MVRFileStream* pStream) : m_pStream(pStream) {}
    XMLOutput(std::string* pBuffer) : m_pBuffer(pBuffer) {}
    MVRFileStream* m_pStream = nullptr;
    std::string* m_pBuffer = nullptr;
};

struct XMLEXPORTFORMAT {
    bool UseSpace = false;       // indent with blanks instead of tabs
    int nId = 1;                 // indent units per level, at most 50
    bool ElementsNoBreak = false;  // one text content and nothing else: one line
};

struct XMLBORROWELEMENT {
    bool Active;
    XMLElement* pElement;
};

// Wide text (UTF-32 wchar_t) converted to UTF-8 for the wide overloads.
class XMLU {
public:
    explicit XMLU(const wchar_t* pWide);
    const char* bc() const { return m_strNarrow.c_str(); }
    // The narrow argument when given, else the converted wide one (may be null
    // when both are null).
    static std::string Pick(const char* pNarrow, const wchar_t* pWide, bool* pbNull = nullptr);

private:
    std::string m_strNarrow;
};

class XMLComment {
public:
    XMLComment(XMLElement* pParent = nullptr, int iPosition = 0, const char* pText = nullptr,
               const wchar_t* pWide = nullptr);
    XMLComment(const XMLComment& rOther);
    XMLComment& operator=(const XMLComment& rOther);
    ~XMLComment();
    operator const char*() const { return m_pText; }
    void SetComment(const char* pText);
    int SetParent(XMLElement* pParent, int iPosition);
    XMLElement* GetParent() const { return m_pParent; }
    int GetEP() const { return m_iEP; }
    XMLComment* Duplicate() const;
    int Compare(const XMLComment* pOther) const;
    bool IntegrityTest() const { return m_pText != nullptr; }
    size_t MemoryUsage() const;
    void CompressMemory() {}

private:
    XMLElement* m_pParent;
    char* m_pText;
    int m_iEP;
};

class XMLCData {
public:
    XMLCData(XMLElement* pParent = nullptr, int iPosition = 0, const char* pText = nullptr,
             const wchar_t* pWide = nullptr);
    XMLCData(const XMLCData& rOther);
    XMLCData& operator=(const XMLCData& rOther);
    ~XMLCData();
    operator const char*() const { return m_pText; }
    void SetCData(const char* pText);
    int SetParent(XMLElement* pParent, int iPosition);
    XMLElement* GetParent() const { return m_pParent; }
    int GetEP() const { return m_iEP; }
    XMLCData* Duplicate() const;
    int Compare(const XMLCData* pOther) const;
    bool IntegrityTest() const { return m_pText != nullptr; }
    size_t MemoryUsage() const;
    void CompressMemory() {}

private:
    XMLElement* m_pParent;
    char* m_pText;
    int m_iEP;
};

class XMLContent {
public:
    XMLContent(XMLElement* pParent = nullptr, int iPosition = 0, const char* pText = nullptr, int iNoEncode = 0,
               int iBinarySize = 0, const wchar_t* pWide = nullptr);
    XMLContent(const XMLContent& rOther);
    XMLContent& operator=(const XMLContent& rOther);
    ~XMLContent();
    // Null buffer: length of the stored text; otherwise the decoded text (or
    // the stored one with bNoDecode) is written; returns its length.
    size_t GetValue(char* pBuffer, int iNoDecode = 0) const;
    std::string GetValue() const;
    const char* GetStoredText() const { return m_pText; }
    // Binary size > 0: that many bytes at pText as Base64 text (CR LF kept);
    // otherwise the text, entity-encoded unless iNoEncode.
    bool SetValue(const char* pText, int iNoEncode = 0, int iBinarySize = 0, const wchar_t* pWide = nullptr);
    // A new zero-filled buffer (delete[]) holding the decoded bytes.
    bool GetBinaryValue(char** ppData, int* piSize) const;
    int SetParent(XMLElement* pParent, int iPosition);
    XMLElement* GetParent() const { return m_pParent; }
    int GetEP() const { return m_iEP; }
    XMLContent* Duplicate() const;
    int Compare(const XMLContent* pOther) const;
    bool IntegrityTest() const { return m_pText != nullptr; }
    size_t MemoryUsage() const;
    void CompressMemory() {}

private:
    friend class XMLHelper;
    XMLElement* m_pParent;
    char* m_pText;
    int m_iEP;
};

class XMLVariable {
    friend class XMLElement;

public:
    XMLVariable(const char* pName = nullptr, const char* pValue = nullptr, int iNoEncode = 0, bool bTemporal = false,
                const wchar_t* pWideName = nullptr, const wchar_t* pWideValue = nullptr);
    XMLVariable(const XMLVariable& rOther);
    XMLVariable& operator=(const XMLVariable& rOther);
    ~XMLVariable();
    void Clear();

    size_t GetName(char* pBuffer, int iNoDecode = 0) const;
    size_t GetValue(char* pBuffer, int iNoDecode = 0) const;
    std::string GetName() const;
    std::string GetValue() const;
    const char* GetStoredName() const { return m_pName; }
    const char* GetStoredValue() const { return m_pValue; }
    void SetName(const char* pName, int iNoEncode = 0, const wchar_t* pWideName = nullptr);
    void SetValue(const char* pValue, int iNoEncode = 0, const wchar_t* pWideValue = nullptr);

    int GetValueInt() const;
    unsigned int GetValueUInt() const;
    long long GetValueInt64() const;
    unsigned long long GetValueUInt64() const;
    float GetValueFloat() const;
    void SetValueInt(int iValue);
    void SetValueUInt(unsigned int uiValue);
    void SetValueInt64(long long llValue);
    void SetValueUInt64(unsigned long long ullValue);
    void SetValueFloat(float fValue);
    void SetFormattedValue(const char* pFormat, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Base64 with each CR LF written as "__"; returns the text's length.
    size_t SetBinaryValue(const char* pData, int iSize);
    // Number of decoded bytes; copied to the buffer when it is non-null.
    size_t GetBinaryValue(char* pData) const;

    void SetTemporal(bool bTemporal) { m_bTemporal = bTemporal; }
    bool IsTemporal() const { return m_bTemporal; }
    XMLElement* SetOwnerElement(XMLElement* pElement);
    XMLElement* GetOwnerElement() const { return m_pOwner; }

    XMLVariable* Duplicate() const;
    void Copy() {}
    int Compare(const XMLVariable* pOther) const;
    bool IntegrityTest() const { return m_pName && m_pValue; }
    size_t MemoryUsage() const;
    void CompressMemory() {}

private:
    char* m_pName;
    char* m_pValue;
    XMLElement* m_pOwner;
    bool m_bTemporal;
    bool m_bJoined = false;  // value stored inside the name's allocation
};

class XMLHeader {
public:
    XMLHeader(const char* pText = nullptr, const wchar_t* pWide = nullptr);
    XMLHeader(const XMLHeader& rOther);
    XMLHeader& operator=(const XMLHeader& rOther);
    ~XMLHeader();
    void Clear();
    operator const char*() const { return m_pText; }
    void SetEncoding(const char* pEncoding);
    XMLComment** GetComments() { return m_ppComments; }
    unsigned GetCommentsNum() const { return static_cast<unsigned>(m_iCommentCount); }
    int AddComment(XMLComment* pComment, int iPosition);
    int RemoveComment(unsigned uiIndex);
    int RemoveAllComments();
    int SpaceForComment(unsigned n);
    int GetCommentCapacity() const { return m_iCommentCapacity; }
    XMLHeader* Duplicate() const;
    int Compare(const XMLHeader* pOther) const;
    bool IntegrityTest() const;
    size_t MemoryUsage() const;
    void CompressMemory();
    // Position 0: the declaration line, then the comments before the root;
    // position 1: the comments after it.
    void Export(XMLOutput Out, int iPosition, XML_TARGET_MODE eTarget, XMLTransform* pTransform = nullptr,
                XMLTransformData* pData = nullptr);

private:
    int m_iCommentCapacity;
    char* m_pText;
    int m_iCommentCount;
    XMLComment** m_ppComments;
};

class XMLElement {
public:
    // pText: a start tag ("<name a="1">", brackets optional), or for type 1
    // the name itself. The element is not entered into the parent's children.
    XMLElement(XMLElement* pParent = nullptr, const char* pText = nullptr, int iType = 0, bool bTemporal = false,
               const wchar_t* pWide = nullptr);
    ~XMLElement();
    XMLElement(const XMLElement&) = delete;
    XMLElement& operator=(const XMLElement&) = delete;

    // --- lifecycle and storage
    void Reparse(const char* pText, int iType = 0);
    void SetElementName(const char* pName, const wchar_t* pWideName = nullptr);
    size_t GetElementName(char* pBuffer, int iNoDecode = 0) const;
    std::string GetElementName() const;
    const char* GetStoredName() const { return m_pName; }
    void Clear();
    int RemoveAllComments();
    int RemoveAllContents();
    int RemoveAllCDatas();
    int SpaceForElement(unsigned n);
    int ReserveSpaceForElements(unsigned n) { return SpaceForElement(n); }
    int SpaceForVariable(unsigned n);
    int SpaceForComment(unsigned n);
    int SpaceForContent(unsigned n);
    int SpaceForCData(unsigned n);
    int AddComment(const char* pText, int iPosition, const wchar_t* pWide = nullptr);
    int AddCData(const char* pText, int iPosition, const wchar_t* pWide = nullptr);
    int AddContent(const char* pText, int iPosition, int iBinarySize = 0, const wchar_t* pWide = nullptr);
    int AddComment(XMLComment* pComment, int iPosition);
    int AddCData(XMLCData* pCData, int iPosition);
    int AddContent(XMLContent* pContent, int iPosition);
    int RemoveComment(unsigned uiIndex);
    int RemoveCData(unsigned uiIndex);
    int RemoveContent(unsigned uiIndex);
    size_t MemoryUsage() const;
    unsigned CompressMemory();
    void SortElements(int (*pCompare)(const void*, const void*) = nullptr);
    void SortVariables(int (*pCompare)(const void*, const void*) = nullptr);
    static int XMLElementfcmp(const void* pA, const void* pB);
    static int XMLVariablefcmp(const void* pA, const void* pB);

    // --- accessors
    XMLElement** GetChildren() { return m_ppChildren; }
    unsigned GetChildrenNum() const { return m_uiChildrenNum; }
    XMLVariable** GetVariables() { return m_ppVariables; }
    unsigned GetVariableNum() const { return m_uiVariablesNum; }
    XMLComment** GetComments() { return m_ppComments; }
    unsigned GetCommentsNum() const { return m_uiCommentsNum; }
    XMLContent** GetContents() { return m_ppContents; }
    unsigned GetContentsNum() const { return m_uiContentsNum; }
    XMLCData** GetCDatas() { return m_ppCDatas; }
    unsigned GetCDatasNum() const { return m_uiCDatasNum; }
    unsigned GetChildrenCapacity() const { return m_uiChildrenMax; }
    unsigned GetVariablesCapacity() const { return m_uiVariablesMax; }
    unsigned GetCommentsCapacity() const { return m_uiCommentsMax; }
    unsigned GetContentsCapacity() const { return m_uiContentsMax; }
    unsigned GetCDatasCapacity() const { return m_uiCDatasMax; }
    XMLElement* operator[](int iIndex) { return m_ppChildren[iIndex]; }
    void SetElementParam(uint64_t ullParam) { m_ullParam = ullParam; }
    uint64_t GetElementParam() const { return m_ullParam; }
    void SetTemporal(bool bTemporal) { m_bTemporal = bTemporal; }
    bool IsTemporal() const { return m_bTemporal; }
    XMLElement* GetParent() const { return m_pParent; }
    void SetParent(XMLElement* pParent) { m_pParent = pParent; }
    int GetType() const { return m_iType; }
    int GetDeepLevel() const;
    int GetDeep() const { return GetDeepLevel(); }
    int GetElementIndex(const XMLElement* pElement) const;
    int FindElement(const XMLElement* pElement) const { return GetElementIndex(pElement); }
    XMLElement* FindElementZ(const XMLElement* pElement);
    int FindVariable(const XMLVariable* pVariable) const;
    XMLVariable* FindVariableZ(const XMLVariable* pVariable);
    // Appends "%i-" per ancestor below the root and for the element itself
    // to the text in the buffer; returns the total length. A null buffer
    // gives a size sufficient for the result of an empty buffer.
    int GetElementUniqueString(char* pBuffer) const;
    std::string GetElementUniqueString() const;
    bool IsBorrowed(const XMLElement* pElement) const;

    // --- editing
    XMLElement* AddElement(const char* pName, const wchar_t* pWideName = nullptr);
    XMLElement* AddElement(XMLElement* pElement);
    XMLElement* InsertElement(unsigned uiIndex, XMLElement* pElement);
    int AddVariable(const char* pName, const char* pValue, const wchar_t* pWideName = nullptr,
                    const wchar_t* pWideValue = nullptr);
    int AddVariable(XMLVariable* pVariable);
    int RemoveElement(unsigned uiIndex);
    int RemoveElement(XMLElement* pElement);
    int RemoveAllElements();
    int RemoveElementAndKeep(unsigned uiIndex, XMLElement** ppOut);
    int RemoveVariable(unsigned uiIndex);
    int RemoveVariable(XMLVariable* pVariable);
    int RemoveVariableAndKeep(unsigned uiIndex, XMLVariable** ppOut);
    int RemoveAllVariables();
    int RemoveTemporalElements(bool bDeep);
    int RemoveTemporalVariables(bool bDeep);
    bool ReplaceElement(unsigned uiIndex, XMLElement* pNew, XMLElement** ppOld);
    XMLElement* MoveElement(unsigned uiFrom, unsigned uiTo);
    int BorrowElement(XMLElement* pElement, unsigned uiIndex);
    int ReleaseBorrowedElements();
    int FindElement(const char* pName) const;
    int FindVariable(const char* pName) const;
    XMLElement* FindElementZ(const char* pName, bool bCreate = false, const char* pCreateText = nullptr,
                             bool bTemporal = false);
    XMLVariable* FindVariableZ(const char* pName, bool bCreate = false, const char* pDefault = nullptr,
                               bool bTemporal = false);
    XMLElement* GetElementInSection(const char* pSection);
    int UpdateElement(XMLElement* pSource, bool bUpdateValues = false);
    XMLElement* Duplicate(XMLElement* pNewParent = nullptr);
    void Copy() {}
    bool UnloadElement(unsigned uiIndex);
    bool ReloadElement(unsigned uiIndex);
    int ReloadAllElements();
    int DeleteUnloadedElementFile(unsigned uiIndex);
    // Name of the temporary file child slot uiIndex is unloaded to.
    std::string GetUnloadedFileName(unsigned uiIndex) const;

    // --- writing
    int Export(XMLOutput Out, int iDeep, XML_SAVE_MODE eSaveMode, XML_TARGET_MODE eTarget,
               XMLHeader* pHeader = nullptr, XMLTransform* pTransform = nullptr, XMLTransformData* pData = nullptr);
    static void printc(XMLOutput Out, XMLElement* pElement, int iDepth, int iDeep, XML_SAVE_MODE eSaveMode,
                       XML_TARGET_MODE eTarget);
    void SetExportFormatting(const XMLEXPORTFORMAT* pFormat);
    const XMLEXPORTFORMAT& GetExportFormatting() const { return m_Format; }
    void Write16String(MVRFileStream*, const char*) {}

    // --- values
    int AddBinaryVariable(const char* pName, const char* pData, int iSize);
    // Enciphering is not supported: these change nothing and answer -1.
    int EncryptElement(unsigned int uiIndex, const char* pPassword);
    int DecryptElement(unsigned int uiIndex, const char* pPassword);
    int Encrypt(const char* pPassword);
    int Decrypt(const char* pPassword);

    // --- comparison
    int Compare(XMLElement* pOther);
    bool IntegrityTest();

    // --- queries and paths
    int GetAllChildren(XMLElement** ppOut, unsigned uiDepth);
    void GetAllChildren(std::vector<XMLElement*>& rOut, unsigned uiDepth);
    int GetAllChildrenNum(unsigned uiDepth) const;
    int XMLQuery(const char* pExpression, XMLElement** ppOut, unsigned uiDepth = 0xFFFFFFFFu);
    int XMLQuery(const char* pExpression, std::vector<XMLElement*>& rOut, unsigned uiDepth = 0xFFFFFFFFu);
    int GetElementFullName(char* pBuffer, int iRaw = 0) const;
    std::string GetElementFullName(int iRaw = 0) const;

private:
    friend class XMLHelper;
    friend class XML;
    void AppendChildRaw(XMLElement* pElement);
    void DropChildSlot(unsigned uiIndex);
    void DisposeChild(unsigned uiIndex);
    bool ReleaseBorrowEntry(const XMLElement* pElement);
    void WriteTo(class XMLSink& rSink, int iDepth, int iDeep, XML_SAVE_MODE eSaveMode);

    uint64_t m_ullParam;
    int m_iType;
    XMLElement* m_pParent;
    char* m_pName;
    XMLElement** m_ppChildren;
    XMLVariable** m_ppVariables;
    XMLComment** m_ppComments;
    XMLContent** m_ppContents;
    XMLCData** m_ppCDatas;
    unsigned m_uiChildrenNum, m_uiVariablesNum, m_uiCommentsNum, m_uiContentsNum, m_uiCDatasNum;
    unsigned m_uiChildrenMax, m_uiVariablesMax, m_uiCommentsMax, m_uiContentsMax, m_uiCDatasMax;
    // The arrays are allocated (zero-filled, with the capacity above) when
    // their first item arrives; until then the pointers are null.
    bool m_bTemporal;
    Z<XMLBORROWELEMENT>* m_pBorrowed;  // made on the first borrow
    int m_iBorrowedNum;
    XMLEXPORTFORMAT m_Format;
};

class XML {
public:
    XML();
    XML(const char* pSource, XML_LOAD_MODE eLoadMode = XML_LOAD_MODE_LOCAL_FILE, XMLTransform* pTransform = nullptr,
        XMLTransformData* pData = nullptr);
    XML(const XML& rOther);
    XML& operator=(const XML& rOther);
    ~XML();
    void Init();

    int Load(const char* pSource, XML_LOAD_MODE eLoadMode = XML_LOAD_MODE_LOCAL_FILE,
             XMLTransform* pTransform = nullptr, XMLTransformData* pData = nullptr);
    int LoadText(const char* pText);
    int LoadText(const wchar_t* pText);
    void Clear();
    int Save(const char* pPath = nullptr, XML_SAVE_MODE eSaveMode = XML_SAVE_MODE_DEFAULT,
             XML_TARGET_MODE eTarget = XML_TARGET_MODE_FILE, XMLTransform* pTransform = nullptr,
             XMLTransformData* pData = nullptr);
    // Target 1: the document's text is appended to the string.
    int Save(std::string* pBuffer, XML_SAVE_MODE eSaveMode, XML_TARGET_MODE eTarget = XML_TARGET_MODE_MEMORY,
             XMLTransform* pTransform = nullptr, XMLTransformData* pData = nullptr);
    void Export(XMLOutput Out, XML_SAVE_MODE eSaveMode, XML_TARGET_MODE eTarget, XMLHeader* pHeader = nullptr,
                XMLTransform* pTransform = nullptr, XMLTransformData* pData = nullptr);
    void SetExportFormatting(const XMLEXPORTFORMAT* pFormat);

    XMLElement* GetRootElement() { return m_pRoot; }
    XMLHeader* GetHeader() { return m_pHeader; }
    XMLElement* SetRootElement(XMLElement* pElement);
    XMLHeader* SetHeader(XMLHeader* pHeader);
    XMLElement* RemoveRootElementAndKeep();
    int ParseStatus(int* piSecond = nullptr) const;
    const char* GetFileName() const { return m_pFileName; }
    static void Version(XML_VERSION_INFO* pInfo);
    void SetUnicode(bool) {}
    void Lock(bool) {}
    bool SaveOnClose(bool bSave) { return m_bSaveOnClose = bSave; }
    int RemoveTemporalElements();
    size_t MemoryUsage() const;
    void CompressMemory();
    int Compare(XML* pOther);
    bool IntegrityTest();
    static XMLElement* Paste(const char* pText);

    static size_t XMLEncode(const char* pSource, char* pDestination);
    static size_t XMLDecode(const char* pSource, char* pDestination);
    static std::string XMLEncode(const char* pSource);
    static std::string XMLDecode(const char* pSource);
    static Z<char>* ReadToZ(const char* pFileName, XMLTransform* pTransform = nullptr,
                            XMLTransformData* pData = nullptr, bool bFlag = false);

    // Length of the decoded value (0 when path, key or value is missing);
    // copied only when it fits with its zero in uiBufferSize.
    size_t XMLGetValue(const char* pSection, const char* pKey, char* pBuffer, size_t uiBufferSize);
    int XMLSetValue(const char* pSection, const char* pKey, const char* pValue);
    static int DoMatch(const char* pText, const char* pPattern, bool bExact);
    static bool VMatching(const char* pText, const char* pPattern, bool bExact);
    static bool TestMatch(const char* pText, const char* pOperator, const char* pPattern);
    int XMLQuery(const char* pSection, const char* pExpression, XMLElement** ppOut,
                 unsigned uiDepth = 0xFFFFFFFFu);
    int XMLQuery(const char* pSection, const char* pExpression, std::vector<XMLElement*>& rOut,
                 unsigned uiDepth = 0xFFFFFFFFu);

    static int PhantomElement(MVRFileStream*, XMLElement*, unsigned long long, unsigned long long) { return 0; }
    static int PhantomLoad(const char*) { return 1; }
    static int PartialLoad(const char*, const char*) { return 0; }
    static int PartialElement(const char*, const char*) { return 0; }

    // Writes the root with a UTF-8 header to the file; false when it cannot
    // be opened for writing.
    bool WriteBack(const char* pFileName);

private:
    void SetDefault();
    char* m_pFileName;
    XMLHeader* m_pHeader;
    XMLElement* m_pRoot;
    bool m_bSaveOnClose;
    int m_iStatus;
    int m_iStatus2;
};

class XMLHelper {
public:
    static XMLElement* ParseElementTree(XMLHeader* pHeader, XMLElement* pParent, char* pText, char* pUnused,
                                        int& riStatus);
    static char* FindXMLClose(char* pText);
    static void AddBlankVariable(XMLElement* pParent, char* pText, int iPosition);
    static int pow(int iBase, int iExponent);
};

// INI-style settings: attributes of the element a backslash section path
// names. With a document the functions work on it; otherwise on the file
// (loaded, and for the setters written back).
size_t XMLGetString(const char* pSection, const char* pKey, const char* pDefault, char* pOut, size_t uiOutSize,
                    const char* pFileName, XML* pDocument = nullptr);
int XMLSetString(const char* pSection, const char* pKey, const char* pValue, const char* pFileName,
                 XML* pDocument = nullptr);
int XMLRenameElement(const char* pSection, const char* pNewName, const char* pFileName, XML* pDocument = nullptr);
unsigned int XMLGetUInt(const char* pSection, const char* pKey, unsigned int uiDefault, const char* pFileName,
                        XML* pDocument = nullptr);
int XMLGetInt(const char* pSection, const char* pKey, int iDefault, const char* pFileName, XML* pDocument = nullptr);
float XMLGetFloat(const char* pSection, const char* pKey, float fDefault, const char* pFileName,
                  XML* pDocument = nullptr);
size_t XMLGetBinaryData(const char* pSection, const char* pKey, const char* pDefault, char* pOut,
                        unsigned uiMaximum, const char* pFileName, XML* pDocument = nullptr);
int XMLSetUInt(const char* pSection, const char* pKey, unsigned int uiValue, const char* pFileName,
               XML* pDocument = nullptr);
int XMLSetInt(const char* pSection, const char* pKey, int iValue, const char* pFileName, XML* pDocument = nullptr);
int XMLSetFloat(const char* pSection, const char* pKey, float fValue, const char* pFileName,
                XML* pDocument = nullptr);
int XMLSetBinaryData(const char* pSection, const char* pKey, const char* pData, int iSize, const char* pFileName,
                     XML* pDocument = nullptr);
int XMLGetAllVariables(const char* pSection, std::vector<std::string>& rNames, std::vector<std::string>& rValues,
                       const char* pFileName);
int XMLGetAllItems(const char* pSection, std::vector<std::string>& rNames, const char* pFileName);
