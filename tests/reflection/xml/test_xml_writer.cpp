// The XML writer: line shapes, CR LF and tab indentation, the inline-content
// option, item positions among children, save modes, targets and headers.
#include <gtest/gtest.h>

#include "XMLTestFiles.h"
#include "reflection/MVRTextStream.h"
#include "reflection/xml/XML.h"

namespace {

// Exports one element into a fresh string; the defaults write it with its children in the escaping
// mode.
std::string Text(XMLElement* e, int iDeep = 1, XML_SAVE_MODE eMode = XML_SAVE_MODE_DEFAULT) {
    std::string s;
    e->Export(&s, iDeep, eMode, XML_TARGET_MODE_MEMORY);
    return s;
}

TEST(XMLWriter, LineShapes) {
    XMLElement Empty(nullptr, "<e a=\"1\" b=\"x\"/>");
    // With neither children nor contents the element closes itself on one line, and that line ends
    // in CR LF too.
    EXPECT_EQ(Text(&Empty), "<e a=\"1\" b=\"x\"/>\r\n");

    XML Doc("<?xml?><object type=\"T\"><Member name=\"m\" type=\"int\"><value>5</value></Member></object>",
            XML_LOAD_MODE_MEMORY_BUFFER);
    std::string s;
    Doc.Save(&s, XML_SAVE_MODE_DEFAULT);
    EXPECT_EQ(s,
              "<?xml?>\r\n"
              "<object type=\"T\">\r\n"
              "\t<Member name=\"m\" type=\"int\">\r\n"
              "\t\t<value>\r\n"
              "\t\t\t5\r\n"
              "\t\t</value>\r\n"
              "\t</Member>\r\n"
              "</object>\r\n");
    // Deep off: children are not written, an element holding only children is empty.
    EXPECT_EQ(Text(Doc.GetRootElement(), 0), "<object type=\"T\"/>\r\n");

    XML Mixed("<?xml?><r><!--c--><k/>t<![CDATA[d]]></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    // Items at the same position are grouped by kind, not kept in source order: the text t stood
    // before the CDATA section but is written after it.
    EXPECT_EQ(Text(Mixed.GetRootElement()), "<r>\r\n\t<!--c-->\r\n\t<k/>\r\n\t<![CDATA[d]]>\r\n\tt\r\n</r>\r\n");
}

TEST(XMLWriter, PositionsAmongChildren) {
    XMLElement r(nullptr, "r");
    r.AddElement("a");
    r.AddElement("b");
    r.AddElement("c");
    // The number is the index of the child the item is written before, whatever the order of the
    // calls. Position 5 lies past the three children, so "late" goes to the end, while 2 puts the
    // CDATA section between b and c.
    r.AddComment("late", 5);
    r.AddComment("one", 1);
    r.AddContent("zero", 0);
    r.AddCData("two", 2);
    EXPECT_EQ(Text(&r),
              "<r>\r\n\tzero\r\n\t<a/>\r\n\t<!--one-->\r\n\t<b/>\r\n\t<![CDATA[two]]>\r\n\t<c/>\r\n\t<!--late-->\r\n</r>\r\n");
}

TEST(XMLWriter, FormattingOptions) {
    XML Doc("<?xml?><r><a>x</a><b>y<!--c--></b><d>1<k/>2</d></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    XMLEXPORTFORMAT Format;
    Format.ElementsNoBreak = true;
    // Set on the document, the format also applies when a single child is exported, as the next
    // lines do.
    Doc.SetExportFormatting(&Format);
    XMLElement* r = Doc.GetRootElement();
    EXPECT_EQ(Text(r->GetChildren()[0]), "<a>x</a>\r\n");
    // Only plain text is written inline. The comment keeps its own indented line, and y follows
    // without indentation, right before the closing tag.
    EXPECT_EQ(Text(r->GetChildren()[1]), "<b>\r\n\t<!--c-->\r\ny</b>\r\n");
    // The child k keeps its tab, which now comes after the inline "1".
    EXPECT_EQ(Text(r->GetChildren()[2]), "<d>\r\n1\t<k/>\r\n2</d>\r\n");

    XMLEXPORTFORMAT Spaces;
    Spaces.UseSpace = true;
    Spaces.nId = 80;
    Doc.SetExportFormatting(&Spaces);
    // The indentation width is capped: 80 is stored as 50, and one level is then 50 spaces.
    EXPECT_EQ(r->GetChildren()[0]->GetExportFormatting().nId, 50);
    // The new format replaces the old one as a whole, so x is back on a line of its own.
    EXPECT_EQ(Text(r->GetChildren()[0]), "<a>\r\n" + std::string(50, ' ') + "x\r\n</a>\r\n");
}

TEST(XMLWriter, SaveModesAndStreams) {
    XMLElement e(nullptr, "e");
    e.AddVariable("q", "a<b & \"c\"");
    e.AddContent("1 < 2", 0);
    EXPECT_EQ(Text(&e), "<e q=\"a&lt;b &amp; &quot;c&quot;\">\r\n\t1 &lt; 2\r\n</e>\r\n");
    // This mode writes the values unescaped, so the output need not be well-formed XML.
    EXPECT_EQ(Text(&e, 1, XML_SAVE_MODE_ZERO), "<e q=\"a<b & \"c\"\">\r\n\t1 < 2\r\n</e>\r\n");

    MVRTextStream Stream;
    e.Export(&Stream, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_FILE);
    // The file target gives the same bytes as the memory target. The raw data is read as a C
    // string, so the stream has to end it with a zero.
    EXPECT_EQ(std::string(static_cast<char*>(Stream.GetRawData())), Text(&e));
    // No output and the UTF-16 target write nothing.
    std::string s;
    e.Export(&s, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_NONE);
    e.Export(&s, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_UTF16FILE);
    EXPECT_EQ(s, "");
}

TEST(XMLWriter, DocumentSaveAndHeaders) {
    xmltest::DiskFiles Files;
    XML Doc("<?xml version=\"1.0\"?><!--lead--><r v=\"1\"><k>t</k></r><!--trail-->", XML_LOAD_MODE_MEMORY_BUFFER);
    std::string s;
    EXPECT_EQ(Doc.Save(&s, XML_SAVE_MODE_DEFAULT), 1);
    // Comments outside the root belong to the header and are written back on their side of the
    // root, one before and one after it.
    EXPECT_EQ(s, "<?xml version=\"1.0\"?>\r\n<!--lead-->\r\n<r v=\"1\">\r\n\t<k>\r\n\t\tt\r\n\t</k>\r\n</r>\r\n<!--trail-->\r\n");
    EXPECT_STREQ(*Doc.GetHeader(), "<?xml version=\"1.0\"?>");  // memory keeps the header

    EXPECT_EQ(Doc.Save("out.xml"), 1);
    const std::string strFile = Files.Read("out.xml");
    // Saving to a file puts the standard declaration in place of the document's own, which the
    // save to memory kept.
    EXPECT_EQ(strFile.substr(0, strFile.find("\r\n")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>");
    // What was written reads back as the same tree.
    XML Back("out.xml");
    EXPECT_EQ(Back.ParseStatus(), 0);
    EXPECT_EQ(Back.GetRootElement()->Compare(Doc.GetRootElement()), 0);
    EXPECT_EQ(Back.GetHeader()->GetCommentsNum(), 2u);

    // The document was parsed from memory, and the earlier save to out.xml did not make that its
    // file name.
    EXPECT_EQ(Doc.Save(), 0);  // no path and no file name
    EXPECT_EQ(Doc.Save("x.xml", XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_NONE), 0);
    EXPECT_EQ(Doc.Save("u16.xml", XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_UTF16FILE), 0);
    EXPECT_FALSE(Files.Exists("u16.xml"));
    Files.m_bRefuseWrites = true;
    EXPECT_EQ(Doc.Save("refused.xml"), 0);
    // Back was loaded from out.xml and remembers the name, so Save without a path has a target; it
    // fails only because writes are refused.
    EXPECT_EQ(Back.Save(), 0);
    Files.m_bRefuseWrites = false;
    EXPECT_EQ(Back.Save(), 1);  // to its own file name
}

TEST(XMLWriter, SaveOnClose) {
    xmltest::DiskFiles Files;
    Files.Write("s.xml", "<?xml version=\"1.0\"?><r/>");
    {
        // The inner scope matters: the destructor does the saving, so Doc must be gone before Back
        // reads the file.
        XML Doc("s.xml");
        Doc.GetRootElement()->AddVariable("k", "v");
        Doc.SaveOnClose(true);
    }
    XML Back("s.xml");
    // The assertion guards the index [0] in the next line.
    ASSERT_EQ(Back.GetRootElement()->GetVariableNum(), 1u);
    EXPECT_EQ(Back.GetRootElement()->GetVariables()[0]->GetValue(), "v");
    // A copy has no file name: clearing it writes nothing.
    XML Copy;
    Copy = Back;
    Copy.SaveOnClose(true);
    // The extra attribute would make an unwanted write visible: s.xml would then hold two
    // attributes, not one.
    Copy.GetRootElement()->AddVariable("k2", "v2");
    Copy.Clear();
    XML Again("s.xml");
    EXPECT_EQ(Again.GetRootElement()->GetVariableNum(), 1u);
}

}  // namespace
