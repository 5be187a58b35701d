// Copies of items, headers and documents, pasting text as an element,
// comparison of trees and the integrity test.
#include <gtest/gtest.h>

#include "XMLTestFiles.h"
#include "reflection/xml/XML.h"

namespace {

// Checks that copies of XML items and whole documents compare equal to their source yet can be
// changed independently, and which differences Compare reports or ignores. It also covers building
// an element from text and the conditions under which the integrity test fails. Most document
// tests parse this one text, whose root r has two child elements: k at index 0, with an attribute,
// text, a comment and CDATA, and the empty m at index 1. The tests reach into the tree by those
// indexes, so reordering the children would break them.
const char* g_pDocument =
    "<?xml version=\"1.0\"?><!--lead--><r a=\"x &amp; y\"><k n=\"1\">t &lt; u<!--c--><![CDATA[raw]]></k><m/></r>";

TEST(XMLDuplication, ItemsAndHeaders) {
    XMLVariable v("name", "a & b");
    // The temporal flag and the owner are set on the source so that the checks below can show that
    // Duplicate leaves both behind.
    v.SetTemporal(true);
    XMLElement Owner(nullptr, "o");
    v.SetOwnerElement(&Owner);
    std::unique_ptr<XMLVariable> pCopy(v.Duplicate());
    // The stored form is already escaped; escaping it again while copying would give "a &amp;amp;
    // b".
    EXPECT_STREQ(pCopy->GetStoredValue(), "a &amp; b");
    EXPECT_EQ(pCopy->GetOwnerElement(), nullptr);
    EXPECT_FALSE(pCopy->IsTemporal());
    EXPECT_EQ(pCopy->Compare(&v), 0);

    XMLVariable Ten("n", "10"), Hundred("n", "100"), Ten2("n", "10");
    // "10" is a prefix of "100", so a comparison that stopped at the shorter length would wrongly
    // find them equal.
    EXPECT_EQ(Ten.Compare(&Hundred), 1);
    EXPECT_EQ(Ten.Compare(&Ten2), 0);

    XMLElement Parent(nullptr, "p");
    XMLContent c(&Parent, 3, "1 < 2");
    std::unique_ptr<XMLContent> pContent(c.Duplicate());
    EXPECT_STREQ(pContent->GetStoredText(), "1 &lt; 2");
    EXPECT_EQ(pContent->GetEP(), 3);
    // Unlike a variable's owner, the parent of a content item is carried over to its copy.
    EXPECT_EQ(pContent->GetParent(), &Parent);
    XMLComment k(&Parent, 2, "note");
    std::unique_ptr<XMLComment> pComment(k.Duplicate());
    EXPECT_STREQ(*pComment, "note");
    EXPECT_EQ(pComment->GetEP(), 2);

    XMLHeader h("<?xml version=\"1.0\"?>");
    h.AddComment(new XMLComment(nullptr, 0, "one"), 0);
    h.AddComment(new XMLComment(nullptr, 0, "two"), 1);
    std::unique_ptr<XMLHeader> pHeader(h.Duplicate());
    EXPECT_EQ(pHeader->Compare(&h), 0);
    EXPECT_EQ(pHeader->GetComments()[1]->GetEP(), 1);
    XMLHeader Assigned;
    Assigned = h;
    EXPECT_EQ(Assigned.Compare(&h), 0);
    Assigned.GetComments()[0]->SetComment("changed");
    EXPECT_EQ(Assigned.Compare(&h), 1);
    EXPECT_STREQ(*h.GetComments()[0], "one");  // independent copies
}

TEST(XMLDuplication, DocumentsAndElements) {
    XML Doc(g_pDocument, XML_LOAD_MODE_MEMORY_BUFFER);
    XML Copy(Doc);
    EXPECT_EQ(Copy.Compare(&Doc), 0);
    XML Assigned;
    // Gives the target a tree of its own first, so the assignment has to replace existing content
    // and not merely fill an empty document.
    Assigned.LoadText("<other/>");
    Assigned = Doc;
    EXPECT_EQ(Assigned.Compare(&Doc), 0);
    EXPECT_EQ(Assigned.GetFileName(), nullptr);
    EXPECT_EQ(Assigned.ParseStatus(), 0);
    Assigned.GetRootElement()->GetChildren()[0]->GetVariables()[0]->SetValue("2");
    EXPECT_EQ(Assigned.Compare(&Doc), 1);
    EXPECT_STREQ(Doc.GetRootElement()->GetChildren()[0]->GetVariables()[0]->GetStoredValue(), "1");

    // Positions are not compared; unloaded slots are skipped.
    XMLElement a(nullptr, "e"), b(nullptr, "e");
    a.AddComment("c", 0);
    b.AddComment("c", 5);
    EXPECT_EQ(a.Compare(&b), 0);
    b.AddContent("x", 0);
    EXPECT_EQ(a.Compare(&b), 1);

    // Declared before Left and Right, so it is destroyed after them and the file system stays
    // installed for as long as they exist.
    xmltest::DiskFiles Files;
    XML Left(g_pDocument, XML_LOAD_MODE_MEMORY_BUFFER), Right(g_pDocument, XML_LOAD_MODE_MEMORY_BUFFER);
    // The extra attribute goes on m, the same child that is unloaded next. The element comparison
    // then returns 0 only because that slot is skipped.
    Right.GetRootElement()->GetChildren()[1]->AddVariable("differs", "yes");
    ASSERT_TRUE(Right.GetRootElement()->UnloadElement(1));
    EXPECT_EQ(Left.GetRootElement()->Compare(Right.GetRootElement()), 0);
    // A header difference makes documents differ.
    Left.GetHeader()->SetEncoding("UTF-8");
    // The root elements still compare equal here, so the result of 1 comes from the header alone.
    EXPECT_EQ(Left.Compare(&Right), 1);
}

TEST(XMLDuplication, Paste) {
    std::unique_ptr<XMLElement> p(XML::Paste("<a x=\"1\"><b/>t</a>"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetElementName(), "a");
    EXPECT_EQ(p->GetParent(), nullptr);
    // Only b counts as a child; the text "t" is held as content.
    EXPECT_EQ(p->GetChildrenNum(), 1u);
    EXPECT_EQ(XML::Paste("<a><b>never closed</a>"), nullptr);
    EXPECT_EQ(XML::Paste(nullptr), nullptr);
    // Empty text is not an error like null: it yields an element with the default name "root".
    std::unique_ptr<XMLElement> pEmpty(XML::Paste(""));
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(pEmpty->GetElementName(), "root");
}

TEST(XMLDuplication, IntegrityTest) {
    XML Doc(g_pDocument, XML_LOAD_MODE_MEMORY_BUFFER);
    EXPECT_TRUE(Doc.IntegrityTest());
    // The empty CDATA is added and checked before the empty comment, since the comment makes every
    // later check on this tree fail.
    Doc.GetRootElement()->AddCData(new XMLCData(), 0);
    EXPECT_TRUE(Doc.GetRootElement()->IntegrityTest());  // CDATA is not examined
    Doc.GetRootElement()->AddComment(new XMLComment(), 0);
    EXPECT_FALSE(Doc.GetRootElement()->IntegrityTest());
    EXPECT_FALSE(Doc.IntegrityTest());

    XML Other(g_pDocument, XML_LOAD_MODE_MEMORY_BUFFER);
    // A null value is enough to fail the test, and placing it on k shows that the check descends
    // below the root.
    Other.GetRootElement()->GetChildren()[0]->AddVariable(new XMLVariable("only-name", nullptr));
    EXPECT_FALSE(Other.IntegrityTest());

    XML Headless(g_pDocument, XML_LOAD_MODE_MEMORY_BUFFER);
    // The element tree is left intact, so the failure comes from the cleared header.
    Headless.GetHeader()->Clear();
    EXPECT_FALSE(Headless.IntegrityTest());
    XML NoRoot;
    EXPECT_FALSE(NoRoot.IntegrityTest());
}

}  // namespace
