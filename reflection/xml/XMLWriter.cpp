// The XML writer: documents and element subtrees back to text, one item per
// line with CR LF line ends and tab (or blank) indentation.
#include <algorithm>

#include "foundation/MVRFileSystem.h"
#include "reflection/xml/XML.h"
#include "reflection/xml/XMLInternal.h"

using namespace xmlinternal;

namespace {

// Items of one kind in the order the walk meets them: by position (items of
// the same position in array order). Items added in order (as the parser
// adds them) need no sorting: a cursor over the array is the whole state.
template <typename T>
struct ItemOrder {
    // One step down in position is enough to switch to the index list. Positions 2, 0, 1 give the
    // order 1, 2, 0, while the item array itself is not rearranged.
    ItemOrder(T** ppItems, unsigned uiCount) : m_ppItems(ppItems), m_uiCount(uiCount) {
        for (unsigned i = 1; i < uiCount && m_bSorted; i++)
            if (Position(i) < Position(i - 1)) m_bSorted = false;
        if (m_bSorted) return;
        m_Order.resize(uiCount);
        for (unsigned i = 0; i < uiCount; i++) m_Order[i] = i;
        // The sort must be stable, or items sharing a position would lose their array order.
        std::stable_sort(m_Order.begin(), m_Order.end(),
                         [this](unsigned a, unsigned b) { return Position(a) < Position(b); });
        m_Written.assign(uiCount, 0);
    }
    // Negative positions count as 0, so an item at -1 after one at 0 does not force a sort. UpTo
    // lets both through at child 0.
    int Position(unsigned i) const { return std::max(m_ppItems[i]->GetEP(), 0); }
    unsigned At(unsigned n) const { return m_bSorted ? n : m_Order[n]; }
    // Calls f for every unwritten item whose position is at most iChild.
    template <typename F>
    void UpTo(int iChild, F f) {
        // Items come in rising position, so the first one beyond iChild ends the search and the
        // cursor waits there for the next child.
        while (m_uiNext < m_uiCount && m_ppItems[At(m_uiNext)]->GetEP() <= iChild) {
            const unsigned i = At(m_uiNext++);
            // Marked by array index, not by place in the order, because Rest walks the array. The
            // list has entries only in the unsorted case.
            if (!m_bSorted) m_Written[i] = 1;
            f(m_ppItems[i]);
        }
    }
    // Calls f for the rest, in array order.
    template <typename F>
    void Rest(F f) {
        // In the sorted case everything before the cursor is written already. Nothing is marked
        // here, so Rest must be the last call, made once.
        for (unsigned i = m_bSorted ? m_uiNext : 0; i < m_uiCount; i++)
            if (m_bSorted || !m_Written[i]) f(m_ppItems[i]);
    }
    T** m_ppItems;
    unsigned m_uiCount;
    bool m_bSorted = true;
    std::vector<unsigned> m_Order;
    std::vector<char> m_Written;
    unsigned m_uiNext = 0;
};

// Stored text keeps its entities and goes out as it is, except in XML_SAVE_MODE_ZERO. Without an &
// there is no entity to decode, which saves building a string.
void PutText(XMLSink& rSink, const char* pStored, XML_SAVE_MODE eSaveMode) {
    if (!pStored) return;
    if (eSaveMode == XML_SAVE_MODE_ZERO && strchr(pStored, '&')) {
        rSink.Put(XML::XMLDecode(pStored));
    } else {
        rSink.Put(pStored);
    }
}

}  // namespace

void XMLElement::WriteTo(XMLSink& rSink, int iDepth, int iDeep, XML_SAVE_MODE eSaveMode) {
    // Has to run before the item counts and arrays are read, so that an unloaded element is not
    // written as an empty one.
    ReloadAllElements();
    if (!rSink.Active()) {
        // No output: the walk still brings every unloaded child back.
        if (iDeep)
            for (unsigned i = 0; i < m_uiChildrenNum; i++)
                if (m_ppChildren[i]) m_ppChildren[i]->WriteTo(rSink, iDepth + 1, iDeep, eSaveMode);
        return;
    }
    // A negative value converted to size_t would become a huge fill count. With nId 2, an element
    // at depth 3 is indented by 6 characters.
    const size_t uiUnit = static_cast<size_t>(std::max(m_Format.nId, 0));
    const char cUnit = m_Format.UseSpace ? ' ' : '\t';
    auto Indent = [&](int iLevels) { rSink.Fill(cUnit, uiUnit * static_cast<size_t>(iLevels)); };
    Indent(iDepth);
    rSink.Put("<", 1);
    PutText(rSink, m_pName, eSaveMode);
    for (unsigned i = 0; i < m_uiVariablesNum; i++) {
        rSink.Put(" ", 1);
        PutText(rSink, m_ppVariables[i]->GetStoredName(), eSaveMode);
        rSink.Put("=\"", 2);
        PutText(rSink, m_ppVariables[i]->GetStoredValue(), eSaveMode);
        rSink.Put("\"", 1);
    }
    // iDeep works as a switch, not a counter: it is passed down unchanged, so nonzero writes all
    // levels. At 0 an element with nothing but children is closed as an empty tag.
    const bool bChildren = iDeep && m_uiChildrenNum > 0;
    if (!m_uiCommentsNum && !m_uiContentsNum && !m_uiCDatasNum && !bChildren) {
        rSink.Put("/>\r\n", 4);
        return;
    }
    // Only an element whose single item is one content stays on one line, as in <a>text</a>. Any
    // other item needs the line break after the opening tag.
    const bool bInline = m_Format.ElementsNoBreak && m_uiContentsNum == 1 && !m_uiCommentsNum && !m_uiCDatasNum &&
                         m_uiChildrenNum == 0;
    rSink.Put(bInline ? ">" : ">\r\n");

    auto WriteComment = [&](XMLComment* p) {
        Indent(iDepth + 1);
        rSink.Put("<!--", 4);
        if (const char* t = *p) rSink.Put(t);
        rSink.Put("-->\r\n", 5);
    };
    auto WriteContent = [&](XMLContent* p) {
        if (m_Format.ElementsNoBreak) {
            PutText(rSink, p->GetStoredText(), eSaveMode);
            return;
        }
        Indent(iDepth + 1);
        PutText(rSink, p->GetStoredText(), eSaveMode);
        rSink.Put("\r\n", 2);
    };
    auto WriteCData = [&](XMLCData* p) {
        Indent(iDepth + 1);
        rSink.Put("<![CDATA[", 9);
        if (const char* t = *p) rSink.Put(t);
        rSink.Put("]]>\r\n", 5);
    };
    ItemOrder<XMLComment> Comments(m_ppComments, m_uiCommentsNum);
    ItemOrder<XMLContent> Contents(m_ppContents, m_uiContentsNum);
    ItemOrder<XMLCData> CDatas(m_ppCDatas, m_uiCDatasNum);
    if (iDeep) {
        // An item's position is the index of the child it precedes: position 0 goes before the
        // first child. At the same child comments come first, then contents, then CDATA sections.
        for (unsigned i = 0; i < m_uiChildrenNum; i++) {
            Comments.UpTo(static_cast<int>(i), WriteComment);
            Contents.UpTo(static_cast<int>(i), WriteContent);
            CDatas.UpTo(static_cast<int>(i), WriteCData);
            if (m_ppChildren[i]) m_ppChildren[i]->WriteTo(rSink, iDepth + 1, iDeep, eSaveMode);
        }
    }
    // Takes the items placed after the last child, or all of them when iDeep is 0. CDATA sections
    // come before contents here, the reverse of the order inside the loop.
    Comments.Rest(WriteComment);
    CDatas.Rest(WriteCData);
    Contents.Rest(WriteContent);
    // An inline element has its closing tag right after the text, where indentation would become
    // part of the content.
    if (!bInline) Indent(iDepth);
    rSink.Put("</", 2);
    PutText(rSink, m_pName, XML_SAVE_MODE_ZERO);  // closing tags carry the decoded name
    rSink.Put(">\r\n", 3);
}

void XMLElement::printc(XMLOutput Out, XMLElement* pElement, int iDepth, int iDeep, XML_SAVE_MODE eSaveMode,
                        XML_TARGET_MODE eTarget) {
    if (!pElement) return;
    XMLSink Sink(Out, eTarget);
    pElement->WriteTo(Sink, iDepth, iDeep, eSaveMode);
}

// The header is exported in two parts, 0 before the elements and 1 after them. Out may be a stream
// or a string, with eTarget saying which.
int XMLElement::Export(XMLOutput Out, int iDeep, XML_SAVE_MODE eSaveMode, XML_TARGET_MODE eTarget,
                       XMLHeader* pHeader, XMLTransform* pTransform, XMLTransformData* pData) {
    ReloadAllElements();
    if (!pTransform) {
        if (pHeader) pHeader->Export(Out, 0, eTarget);
        printc(Out, this, 0, iDeep, eSaveMode, eTarget);
        if (pHeader) pHeader->Export(Out, 1, eTarget);
        return 1;
    }
    // The whole text is built in memory and handed to the transform.
    std::string strText;
    // The text is collected in memory whatever the caller's target is. eTarget matters only for
    // the final sink that takes the encoded bytes.
    if (pHeader) pHeader->Export(&strText, 0, XML_TARGET_MODE_MEMORY);
    printc(&strText, this, 0, iDeep, eSaveMode, XML_TARGET_MODE_MEMORY);
    if (pHeader) pHeader->Export(&strText, 1, XML_TARGET_MODE_MEMORY);
    // Room for the transform to grow the text: 100 bytes get a buffer of 1424. The min below keeps
    // a larger returned size from reading past it.
    std::vector<char> Encoded(strText.size() * 4 + 1024, 0);
    size_t n = pTransform->Encode(strText.data(), strText.size(), 0, Encoded.data(), Encoded.size(), pData);
    n = std::min(n, Encoded.size());
    XMLSink Sink(Out, eTarget);
    Sink.Put(Encoded.data(), n);
    return 1;
}

void XMLElement::SetExportFormatting(const XMLEXPORTFORMAT* pFormat) {
    if (!pFormat) return;
    m_Format = *pFormat;
    // The width is held between 0 and 50 before it is passed on, so the children receive the
    // corrected copy. A null format changes nothing.
    if (m_Format.nId > 50) m_Format.nId = 50;
    if (m_Format.nId < 0) m_Format.nId = 0;
    for (unsigned i = 0; i < m_uiChildrenNum; i++)
        if (m_ppChildren[i]) m_ppChildren[i]->SetExportFormatting(&m_Format);
}

// ---------------------------------------------------------------------------
// Document output

bool XML::WriteBack(const char* pFileName) {
    if (!pFileName) return false;
    // Opening with "wb" empties an existing file at once, so the name is checked before.
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pFileName, "wb");
    if (!pStream) return false;
    // A header created here stays with the document and appears in later output as well.
    if (!m_pHeader) m_pHeader = new XMLHeader();
    m_pHeader->SetEncoding("UTF-8");
    if (m_pRoot) m_pRoot->Export(pStream, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_FILE, m_pHeader);
    fclose(pStream);
    return true;
}

int XML::Save(const char* pPath, XML_SAVE_MODE eSaveMode, XML_TARGET_MODE eTarget, XMLTransform* pTransform,
              XMLTransformData* pData) {
    // Only UTF-8 files are written (no UTF-16 writer); memory output goes
    // through the string overload.
    if (eTarget != XML_TARGET_MODE_FILE) return 0;
    // An explicit path wins over the document's own file name and does not replace it.
    const char* pName = pPath ? pPath : m_pFileName;
    if (!pName) return 0;
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pName, "wb");
    if (!pStream) return 0;
    if (!m_pHeader) m_pHeader = new XMLHeader();
    m_pHeader->SetEncoding("UTF-8");
    if (m_pRoot) {
        m_pRoot->Export(pStream, 1, eSaveMode, XML_TARGET_MODE_FILE, m_pHeader, pTransform, pData);
    } else {
        // Without a root both header parts are still written, in the same order as Export uses.
        m_pHeader->Export(pStream, 0, XML_TARGET_MODE_FILE);
        m_pHeader->Export(pStream, 1, XML_TARGET_MODE_FILE);
    }
    fclose(pStream);
    return 1;
}

// Unlike the file overload, this neither creates a header nor sets its encoding. A document with
// no root and no header adds nothing and still returns 1.
int XML::Save(std::string* pBuffer, XML_SAVE_MODE eSaveMode, XML_TARGET_MODE eTarget, XMLTransform* pTransform,
              XMLTransformData* pData) {
    if (eTarget != XML_TARGET_MODE_MEMORY || !pBuffer) return 0;
    if (m_pRoot) {
        m_pRoot->Export(pBuffer, 1, eSaveMode, XML_TARGET_MODE_MEMORY, m_pHeader, pTransform, pData);
    } else if (m_pHeader) {
        m_pHeader->Export(pBuffer, 0, XML_TARGET_MODE_MEMORY);
        m_pHeader->Export(pBuffer, 1, XML_TARGET_MODE_MEMORY);
    }
    return 1;
}

// Uses only the header passed in. The document's own header is left out unless the caller hands it
// over.
void XML::Export(XMLOutput Out, XML_SAVE_MODE eSaveMode, XML_TARGET_MODE eTarget, XMLHeader* pHeader,
                 XMLTransform* pTransform, XMLTransformData* pData) {
    if (m_pRoot) m_pRoot->Export(Out, 1, eSaveMode, eTarget, pHeader, pTransform, pData);
}

void XML::SetExportFormatting(const XMLEXPORTFORMAT* pFormat) {
    if (m_pRoot) m_pRoot->SetExportFormatting(pFormat);
}
