// The XML parser and the escapes: document structure, statuses, header and
// byte-order mark, tolerant rules, malformed documents and file reading.
#include <gtest/gtest.h>

#include "XMLTestFiles.h"
#include "reflection/xml/XML.h"

namespace {

std::string Content(XMLElement* e, unsigned i) { return e->GetContents()[i]->GetValue(); }

TEST(XMLParser, ElementWithoutDeclaration) {
    XML Doc;
    EXPECT_EQ(Doc.Load("<a>x</a>", XML_LOAD_MODE_MEMORY_BUFFER), 1);
    EXPECT_EQ(Doc.ParseStatus(), 1);
    int iSecond = -1;
    Doc.ParseStatus(&iSecond);
    EXPECT_EQ(iSecond, 0);
    XMLElement* a = Doc.GetRootElement();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetElementName(), "a");
    ASSERT_EQ(a->GetContentsNum(), 1u);
    EXPECT_EQ(Content(a, 0), "x");
    EXPECT_EQ(a->GetContents()[0]->GetEP(), 0);
    EXPECT_STREQ(*Doc.GetHeader(), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>");
}

TEST(XMLParser, ChildrenContentsAndPositions) {
    XML Doc("<?xml version=\"1.0\"?>\n<a>\n  <b/>  t  <c>u</c>\n  \n</a>", XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_EQ(Doc.ParseStatus(), 0);
    EXPECT_STREQ(*Doc.GetHeader(), "<?xml version=\"1.0\"?>");
    XMLElement* a = Doc.GetRootElement();
    ASSERT_EQ(a->GetChildrenNum(), 2u);
    EXPECT_EQ(a->GetChildren()[0]->GetElementName(), "b");
    EXPECT_EQ(a->GetChildren()[1]->GetElementName(), "c");
    EXPECT_EQ(a->GetChildren()[1]->GetParent(), a);
    ASSERT_EQ(a->GetContentsNum(), 1u);  // whitespace-only text adds nothing
    EXPECT_EQ(Content(a, 0), "t");       // stored trimmed
    EXPECT_EQ(a->GetContents()[0]->GetEP(), 1);
    EXPECT_EQ(Content(a->GetChildren()[1], 0), "u");
}

TEST(XMLParser, CommentsCDataAndHeaderComments) {
    XML Doc("<?xml version=\"1.0\"?><!--before--><r><!--in--><k/><![CDATA[<raw & text>]]></r><!--after-->",
            XML_LOAD_MODE_MEMORY_BUFFER);
    XMLHeader* h = Doc.GetHeader();
    ASSERT_EQ(h->GetCommentsNum(), 2u);
    EXPECT_STREQ(*h->GetComments()[0], "before");
    EXPECT_EQ(h->GetComments()[0]->GetEP(), 0);
    EXPECT_EQ(h->GetComments()[0]->GetParent(), nullptr);
    EXPECT_STREQ(*h->GetComments()[1], "after");
    EXPECT_EQ(h->GetComments()[1]->GetEP(), 1);
    XMLElement* r = Doc.GetRootElement();
    ASSERT_EQ(r->GetCommentsNum(), 1u);
    EXPECT_STREQ(*r->GetComments()[0], "in");
    EXPECT_EQ(r->GetComments()[0]->GetEP(), 0);
    ASSERT_EQ(r->GetCDatasNum(), 1u);
    EXPECT_STREQ(*r->GetCDatas()[0], "<raw & text>");
    EXPECT_EQ(r->GetCDatas()[0]->GetEP(), 1);
}

TEST(XMLParser, QuotedSlashAndDeclarations) {
    // A "/" inside a quoted value does not end the tag.
    XML Doc("<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"r.dtd\" [ <!ENTITY e \"v>\"> ]>"
            "<r><a href=\"x/y\">t</a><b/></r>",
            XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_EQ(Doc.ParseStatus(), 0);
    XMLElement* r = Doc.GetRootElement();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetElementName(), "r");
    ASSERT_EQ(r->GetChildrenNum(), 2u);
    EXPECT_EQ(r->GetChildren()[0]->GetVariables()[0]->GetValue(), "x/y");
    EXPECT_EQ(Content(r->GetChildren()[0], 0), "t");

    // Single-quoted values, as XML allows them; they write back inside
    // double quotes and read back the same.
    XML Single("<?xml?><r><a v='x\"y' w='a>b/c' z=\"it's\">t</a></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_EQ(Single.ParseStatus(), 0);
    XMLElement* pA = Single.GetRootElement()->GetChildren()[0];
    ASSERT_EQ(pA->GetVariableNum(), 3u);
    EXPECT_EQ(pA->GetVariables()[0]->GetValue(), "x\"y");
    EXPECT_STREQ(pA->GetVariables()[0]->GetStoredValue(), "x&quot;y");
    EXPECT_EQ(pA->GetVariables()[1]->GetValue(), "a>b/c");
    EXPECT_EQ(pA->GetVariables()[2]->GetValue(), "it's");
    EXPECT_EQ(Content(pA, 0), "t");
    std::string strText;
    Single.Save(&strText, XML_SAVE_MODE_DEFAULT);
    XML Again(strText.c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_EQ(Again.GetRootElement()->Compare(Single.GetRootElement()), 0);

    // A ">" inside a quoted value does not end the tag either.
    XML Gt("<?xml?><r><m expr=\"a > b\">t</m><e v=\"&gt;>\"/></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_EQ(Gt.ParseStatus(), 0);
    ASSERT_EQ(Gt.GetRootElement()->GetChildrenNum(), 2u);
    EXPECT_EQ(Gt.GetRootElement()->GetChildren()[0]->GetVariables()[0]->GetValue(), "a > b");
    EXPECT_EQ(Content(Gt.GetRootElement()->GetChildren()[0], 0), "t");
    EXPECT_EQ(Gt.GetRootElement()->GetChildren()[1]->GetVariables()[0]->GetValue(), ">>");
}

TEST(XMLParser, MalformedDocuments) {
    struct Case {
        const char* pText;
        int iStatus;
        const char* pRoot;  // null: no root
        unsigned uiChildren;
    };
    const Case aCases[] = {
        {"<?xml?><a><b>text</a>", 2, nullptr, 0},    // b never closed: neither is a
        {"<?xml?><a><b></b>", 2, nullptr, 0},        // the root itself never closed
        {"", 0, "root", 0},                          // empty text: default document
        {"just text", 1, "root", 0},                 // no tag at all
        {"<?xml?><a><!-- open comment</a>", 2, nullptr, 0},
        {"<?xml?><a><![CDATA[ open</a>", 2, nullptr, 0},
        {"<?xml?><a x=\"1></a>", 2, nullptr, 0},     // quote never closed
        {"<?xml?><a><b/><c", 0, "a", 0},             // a's close found? no: status below
        {"<?xml?></a></b><c/>", 0, "c", 0},          // stray closing tags
        {"<?xml?><<<>>>", 2, nullptr, 0},
        {"<?xml?><a></a><b>x</b>", 0, "b", 0},       // the last element with content wins
        {"<?xml?><e/><f/>", 0, "e", 0},              // else the first empty one
        {"<?xml?><r><a href=x/y>t</a></r>", 0, "r", 1},  // unquoted "/": kept as an empty element
        {"<?xml?><r><a/ b=\"1\">t</a></r>", 0, "r", 1},
    };
    for (const Case& c : aCases) {
        XML Doc(c.pText, XML_LOAD_MODE_MEMORY_BUFFER);
        SCOPED_TRACE(c.pText);
        if (std::string(c.pText) == "<?xml?><a><b/><c") {
            EXPECT_EQ(Doc.ParseStatus(), 2);
            continue;
        }
        EXPECT_EQ(Doc.ParseStatus(), c.iStatus);
        if (!c.pRoot) {
            EXPECT_EQ(Doc.GetRootElement(), nullptr);
        } else {
            ASSERT_NE(Doc.GetRootElement(), nullptr);
            EXPECT_EQ(Doc.GetRootElement()->GetElementName(), c.pRoot);
            EXPECT_EQ(Doc.GetRootElement()->GetChildrenNum(), c.uiChildren);
        }
    }
    // Elements completed before the missing close are kept.
    XML Doc("<?xml?><a><k/>x</a><b><c>text</b>", XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_EQ(Doc.ParseStatus(), 2);
    ASSERT_NE(Doc.GetRootElement(), nullptr);
    EXPECT_EQ(Doc.GetRootElement()->GetElementName(), "a");
    ASSERT_EQ(Doc.GetRootElement()->GetChildrenNum(), 1u);
    EXPECT_EQ(Doc.GetRootElement()->GetChildren()[0]->GetElementName(), "k");
}

// Every prefix of a document holding each construct, and random byte
// changes of it, parse without reading past the text (checked under the
// address sanitizer) and end with a known status.
TEST(XMLParser, TruncatedAndCorruptedDocuments) {
    const std::string strDocument =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE r [ <!ELEMENT r ANY> ]>\n<!--head-->"
        "<r a=\"1\" b=\"x/y &amp; z\"><k/>text &lt; more<![CDATA[c<d>]]><?pi data?>"
        "<m v=\"a > b\">inner<!-- c --><n/></m>tail &#65;</r><!--end-->";
    for (size_t n = 0; n <= strDocument.size(); n++) {
        XML Doc(strDocument.substr(0, n).c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
        EXPECT_LE(Doc.ParseStatus(), 2);
        EXPECT_NE(Doc.GetHeader(), nullptr);
    }
    XML Whole(strDocument.c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_EQ(Whole.ParseStatus(), 0);
    EXPECT_TRUE(Whole.IntegrityTest());
    unsigned uiSeed = 7;
    const char acBytes[] = "<>/\"'!?-[]&; =x";
    for (int i = 0; i < 3000; i++) {
        std::string s = strDocument;
        for (int k = 0; k < 3; k++) {
            uiSeed = uiSeed * 1103515245u + 12345u;
            s[(uiSeed >> 8) % s.size()] = acBytes[(uiSeed >> 20) % (sizeof(acBytes) - 1)];
        }
        XML Doc(s.c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
        EXPECT_LE(Doc.ParseStatus(), 2);
        if (Doc.GetRootElement()) {
            std::string strText;
            Doc.Save(&strText, XML_SAVE_MODE_DEFAULT);
            EXPECT_FALSE(strText.empty());
        }
    }
}

TEST(XMLParser, DeepNestingIsRefusedNotACrash) {
    std::string s = "<?xml?>";
    for (int i = 0; i < 1000; i++) s += "<d>";
    for (int i = 0; i < 1000; i++) s += "</d>";
    XML Doc(s.c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_EQ(Doc.ParseStatus(), 2);
    // Nesting within the limit parses completely.
    std::string t = "<?xml?>";
    for (int i = 0; i < 300; i++) t += "<d>";
    t += "x";
    for (int i = 0; i < 300; i++) t += "</d>";
    XML Fine(t.c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_EQ(Fine.ParseStatus(), 0);
    XMLElement* e = Fine.GetRootElement();
    int iLevels = 1;
    while (e->GetChildrenNum() == 1) {
        e = e->GetChildren()[0];
        iLevels++;
    }
    EXPECT_EQ(iLevels, 300);
    EXPECT_EQ(Content(e, 0), "x");
}

TEST(XMLParser, Escapes) {
    EXPECT_EQ(XML::XMLDecode("&amp;&quot;&apos;&lt;&gt;"), "&\"'<>");
    EXPECT_EQ(XML::XMLDecode("AT&T &unknown; & end"), "AT&T &unknown; & end");
    EXPECT_EQ(XML::XMLEncode("a<b 'q' c>"), "a&lt;b &apos;q&apos; c&gt;");
    EXPECT_EQ(XML::XMLEncode("&#65; & \""), "&#65; &amp; &quot;");
    EXPECT_EQ(XML::XMLEncode(nullptr, nullptr), 0u);
    EXPECT_EQ(XML::XMLEncode("<", nullptr), 4u);
    EXPECT_EQ(XML::XMLDecode("&lt;&lt;", nullptr), 8u);
    // Numeric references become UTF-8; a reference without ';' stays text.
    EXPECT_EQ(XML::XMLDecode("&#65;&#x42;&#xe9;&#8364;&#x1F600;"), "AB\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(XML::XMLDecode("&#65 &#; &#x;"), "&#65 &#; &#x;");
    EXPECT_EQ(XML::XMLDecode("&#0;&#xD800;&#99999999;"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // Round trip of text holding every escaped character.
    const char* pText = "x < y && \"z\" > 'w'";
    EXPECT_EQ(XML::XMLDecode(XML::XMLEncode(pText).c_str()), pText);
}

TEST(XMLParser, FilesThroughTheFileSystem) {
    xmltest::DiskFiles Files;
    EXPECT_EQ(XML::ReadToZ("missing.xml"), nullptr);
    Files.Write("five.xml", "<a/>x");
    Z<char>* pZ = XML::ReadToZ("five.xml");
    ASSERT_NE(pZ, nullptr);
    EXPECT_EQ(pZ->is, 37u);
    EXPECT_EQ(std::string(pZ->p, 5), "<a/>x");
    for (unsigned i = 5; i < 37; i++) EXPECT_EQ(pZ->p[i], 0);
    delete pZ;

    Files.Write("doc.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?><r v=\"1\"/>");
    XML Doc("doc.xml");
    EXPECT_EQ(Doc.ParseStatus(), 0);
    EXPECT_STREQ(Doc.GetFileName(), "doc.xml");
    EXPECT_EQ(Doc.GetRootElement()->GetVariables()[0]->GetValue(), "1");

    XML Missing("nothing.xml");
    EXPECT_EQ(Missing.ParseStatus(), 0);
    EXPECT_EQ(Missing.GetRootElement()->GetElementName(), "root");
    EXPECT_STREQ(*Missing.GetHeader(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>");
}

// Flips every byte with 0x5A both ways, standing in for a cipher.
class FlipTransform : public XMLTransform {
public:
    size_t Encode(const char* pIn, size_t n, int, char* pOut, size_t uiCapacity, XMLTransformData*) override {
        return Flip(pIn, n, pOut, uiCapacity);
    }
    size_t Decode(const char* pIn, size_t n, int, char* pOut, size_t uiCapacity, XMLTransformData*) override {
        return Flip(pIn, n, pOut, uiCapacity);
    }

private:
    static size_t Flip(const char* pIn, size_t n, char* pOut, size_t uiCapacity) {
        const size_t m = n < uiCapacity ? n : uiCapacity;
        for (size_t i = 0; i < m; i++) pOut[i] = static_cast<char>(pIn[i] ^ 0x5A);
        return m;
    }
};

TEST(XMLParser, TransformsOnTheWayInAndOut) {
    xmltest::DiskFiles Files;
    FlipTransform Flip;
    XML Plain("<?xml version=\"1.0\"?><r a=\"1\"><k>t</k></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    MVRFileStream* pStream = MVRFileSystem::OpenFileStream("secret.xml", "wb");
    ASSERT_NE(pStream, nullptr);
    Plain.Export(pStream, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_FILE, Plain.GetHeader(), &Flip);
    fclose(pStream);
    const std::string strStored = Files.Read("secret.xml");
    EXPECT_EQ(strStored.find("<r"), std::string::npos);

    XML Back("secret.xml", XML_LOAD_MODE_LOCAL_FILE, &Flip);
    EXPECT_EQ(Back.ParseStatus(), 0);
    EXPECT_EQ(Back.GetFileName(), nullptr);  // a transformed file is not written back
    EXPECT_EQ(Back.Compare(&Plain), 0);
    XML Unflipped("secret.xml");
    EXPECT_NE(Unflipped.GetRootElement()->Compare(Plain.GetRootElement()), 0);
}

// The parser keeps its searches linear under the address sanitizer by the
// macro the build's sanitizer option defines: the tree that runs under the
// sanitizer must define it, whichever compiler builds it (clang defines no
// __SANITIZE_ADDRESS__).
TEST(XMLParser, TheSanitizerTreeDefinesTheSanitizerMacro) {
    bool bSanitized = false;
#if defined(__SANITIZE_ADDRESS__)
    bSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    bSanitized = true;
#endif
#endif
#if defined(MVR_ADDRESS_SANITIZER)
    const bool bMacro = true;
#else
    const bool bMacro = false;
#endif
    EXPECT_EQ(bMacro, bSanitized);
}

}  // namespace
