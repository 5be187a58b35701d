// The XML document model: elements built from start tags, array growth,
// memory accounting, compaction, sorting, removal of items, unique strings,
// the root hand-over and the wide-text conversion.
#include <gtest/gtest.h>

#include "reflection/xml/XML.h"

namespace {

// Gives the names in stored order, so that both parsing and sorting can be checked by it.
std::vector<std::string> AttributeNames(XMLElement& e) {
    std::vector<std::string> a;
    for (unsigned i = 0; i < e.GetVariableNum(); i++) a.push_back(e.GetVariables()[i]->GetName());
    return a;
}

TEST(XMLModel, ElementFromStartTag) {
    XMLElement Empty;
    EXPECT_EQ(Empty.GetElementName(), "");
    EXPECT_EQ(Empty.GetVariableNum(), 0u);

    // Blanks around the equals sign of b belong to neither the name nor the value.
    XMLElement Item(nullptr, "<item a=\"1\" b = \"2\">");
    EXPECT_EQ(Item.GetElementName(), "item");
    ASSERT_EQ(Item.GetVariableNum(), 2u);
    EXPECT_EQ(AttributeNames(Item), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Item.GetVariables()[0]->GetValue(), "1");
    EXPECT_EQ(Item.GetVariables()[1]->GetValue(), "2");
    EXPECT_EQ(Item.GetVariables()[1]->GetOwnerElement(), &Item);

    // A last attribute without its closing quote is dropped.
    XMLElement Open(nullptr, "<x a=\"1\" b=\"2>");
    ASSERT_EQ(Open.GetVariableNum(), 1u);
    EXPECT_EQ(Open.GetVariables()[0]->GetValue(), "1");

    // Type 1 takes the text as the name.
    XMLElement Verbatim(nullptr, "<item a=\"1\">", 1);
    EXPECT_EQ(Verbatim.GetElementName(), "<item a=\"1\">");
    EXPECT_EQ(Verbatim.GetVariableNum(), 0u);

    // Names written before a line break (as real files do) end there.
    XMLElement Broken(nullptr, "entry\n\tcode=\"AF\"\r\n\tname=\"x\"");
    EXPECT_EQ(Broken.GetElementName(), "entry");
    EXPECT_EQ(AttributeNames(Broken), (std::vector<std::string>{"code", "name"}));

    // Parsed attributes: replacing the name keeps the value and the other way round.
    XMLElement Parsed(nullptr, "<p first=\"one\" second=\"two\">");
    // Name and value come from one start tag, so each setter must leave the other half intact. The
    // first variable changes its name before its value and the second its value before its name.
    XMLVariable* pFirst = Parsed.GetVariables()[0];
    pFirst->SetName("renamed");
    EXPECT_EQ(pFirst->GetValue(), "one");
    pFirst->SetValue("uno");
    EXPECT_EQ(pFirst->GetName(), "renamed");
    XMLVariable* pSecond = Parsed.GetVariables()[1];
    pSecond->SetValue("dos");
    EXPECT_EQ(pSecond->GetName(), "second");
    pSecond->SetName("zweite");
    EXPECT_EQ(pSecond->GetValue(), "dos");
    XMLElement Parsed2(nullptr, "<q k=\"v\">");
    XMLVariable Copy(*Parsed2.GetVariables()[0]);
    // Deleting the originals shows that the copy holds its own text and does not point into
    // theirs.
    Parsed2.RemoveAllVariables();
    EXPECT_EQ(Copy.GetName(), "k");
    EXPECT_EQ(Copy.GetValue(), "v");

    // Stored values are kept as written and decoded on access.
    XMLElement Escaped(nullptr, "<e v=\"a &amp; b\"/>");
    char acStored[32];
    // The flag 1 asks for the text as stored, without decoding.
    Escaped.GetVariables()[0]->GetValue(acStored, 1);
    EXPECT_STREQ(acStored, "a &amp; b");
    EXPECT_EQ(Escaped.GetVariables()[0]->GetValue(), "a & b");
    // With no buffer the result is the stored length: "a &amp; b" has nine characters, though it
    // decodes to five. A buffer sized by it, plus the zero, holds either form.
    EXPECT_EQ(Escaped.GetVariables()[0]->GetValue(nullptr), 9u);
}

TEST(XMLModel, ArraysGrowByTheirSteps) {
    XMLElement e(nullptr, "e");
    EXPECT_EQ(e.GetChildrenCapacity(), 20u);
    EXPECT_EQ(e.GetVariablesCapacity(), 20u);
    EXPECT_EQ(e.GetCommentsCapacity(), 10u);
    EXPECT_EQ(e.GetContentsCapacity(), 4u);
    EXPECT_EQ(e.GetCDatasCapacity(), 10u);
    // One more than the 20 slots forces a single growth by 20. The contents below go from 4 to 8
    // with the fifth item, and the comments from 10 to 20 with the eleventh.
    for (int i = 0; i < 21; i++) e.AddVariable(("v" + std::to_string(i)).c_str(), "x");
    EXPECT_EQ(e.GetVariablesCapacity(), 40u);
    for (int i = 0; i < 5; i++) e.AddContent("c", 0);
    EXPECT_EQ(e.GetContentsCapacity(), 8u);
    for (int i = 0; i < 11; i++) e.AddComment("k", 0);
    EXPECT_EQ(e.GetCommentsCapacity(), 20u);
    // Every item survived the moves between arrays.
    EXPECT_EQ(e.GetVariables()[20]->GetName(), "v20");
    EXPECT_EQ(e.GetContents()[4]->GetValue(), "c");

    XMLElement r(nullptr, "r");
    // The result is the new capacity, which is larger than the 100 asked for. The 45 children
    // added below fit without another growth.
    EXPECT_EQ(r.ReserveSpaceForElements(100), 110);
    EXPECT_EQ(r.GetChildrenCapacity(), 110u);
    for (int i = 0; i < 45; i++) r.AddElement(("c" + std::to_string(i)).c_str());
    EXPECT_EQ(r.GetChildrenNum(), 45u);
    EXPECT_EQ(r.GetChildren()[44]->GetElementName(), "c44");

    XMLHeader h;
    EXPECT_EQ(h.GetCommentCapacity(), 5);
    // The header starts with 5 slots, and the sixth comment adds 10 more, so its growth step
    // differs from its starting size.
    for (int i = 0; i < 6; i++) h.AddComment(new XMLComment(nullptr, 0, "c"), 0);
    EXPECT_EQ(h.GetCommentCapacity(), 15);
}

TEST(XMLModel, MemoryUsageAndCompaction) {
    XMLElement Root(nullptr, "root");
    // The 4 is the length of "root", and 64 equals the sum of the five starting capacities, 20 +
    // 20 + 10 + 4 + 10. The total is thus tied to the capacities and changes with them.
    EXPECT_EQ(Root.MemoryUsage(), 368u);  // 108 + 4 + 4 * 64
    Root.AddVariable("ab", "cde");        // 16 + 2 + 3
    Root.AddContent("xyz", 0);            // 12 + 3
    EXPECT_EQ(Root.MemoryUsage(), 368u + 21u + 15u);
    Root.AddElement("kid");
    // An element counts its children in full: kid adds 108, 3 for its name and 256 for its own
    // arrays, 367 in all.
    EXPECT_EQ(Root.MemoryUsage(), 368u + 21u + 15u + 108u + 3u + 256u);
    // The arrays for comments, variables and children shrink to what is used but keep at least one
    // slot, as the empty comments show. Those for contents and CDATA keep their size.
    Root.CompressMemory();
    EXPECT_EQ(Root.GetCommentsCapacity(), 1u);
    EXPECT_EQ(Root.GetVariablesCapacity(), 1u);
    EXPECT_EQ(Root.GetChildrenCapacity(), 1u);
    EXPECT_EQ(Root.GetContentsCapacity(), 4u);
    EXPECT_EQ(Root.GetCDatasCapacity(), 10u);
    // Growing again after compaction works from the small array.
    Root.AddElement("kid2");
    // The second child does not fit the single slot left, so the usual step of 20 is added to 1.
    EXPECT_EQ(Root.GetChildrenCapacity(), 21u);
    EXPECT_EQ(Root.GetChildren()[0]->GetElementName(), "kid");

    XML Doc;
    Doc.LoadText("<?xml version=\"1.0\"?><a/>");
    EXPECT_EQ(Doc.MemoryUsage(), Doc.GetRootElement()->MemoryUsage() + Doc.GetHeader()->MemoryUsage());
    // The 20 matches the header's five comment slots at 4 each, and the rest is the length of its
    // text.
    EXPECT_EQ(Doc.GetHeader()->MemoryUsage(), 16u + 20u + strlen("<?xml version=\"1.0\"?>"));
}

TEST(XMLModel, SortingAndRemoval) {
    XMLElement e(nullptr, "<e b=\"1\" a=\"2\" C=\"3\">");
    // Names sort by character code, so capitals come before small letters: C before a, and Mu
    // before alpha.
    e.SortVariables();
    EXPECT_EQ(AttributeNames(e), (std::vector<std::string>{"C", "a", "b"}));
    e.AddElement("zeta");
    e.AddElement("alpha");
    e.AddElement("Mu");
    e.SortElements();
    EXPECT_EQ(e.GetChildren()[0]->GetElementName(), "Mu");
    EXPECT_EQ(e.GetChildren()[2]->GetElementName(), "zeta");

    e.AddComment("one", 0);
    e.AddComment("two", 0);
    e.AddComment("three", 0);
    // Index 3 is out of range, so all three comments stay. Removing index 0 then moves the others
    // down and sets the freed slot to null.
    EXPECT_EQ(e.RemoveComment(3), 3);
    EXPECT_EQ(e.RemoveComment(0), 2);
    EXPECT_STREQ(*e.GetComments()[0], "two");
    EXPECT_STREQ(*e.GetComments()[1], "three");
    EXPECT_EQ(e.GetComments()[2], nullptr);
}

TEST(XMLModel, UniqueStringsDepthAndRootHandOver) {
    XML Doc;
    Doc.LoadText("<r><a><x/><y/></a><b/></r>");
    XMLElement* pRoot = Doc.GetRootElement();
    XMLElement* pY = pRoot->GetChildren()[0]->GetChildren()[1];
    char acBuffer[64] = "pre:";
    // The path is appended to the text already in the buffer, and the result is the whole length:
    // "pre:" and "0-1-" make 8. a is child 0 of the root and y is child 1 of a.
    EXPECT_EQ(pY->GetElementUniqueString(acBuffer), 8);
    EXPECT_STREQ(acBuffer, "pre:0-1-");
    // The root has no index of its own, so it appends nothing and the length stays at 8.
    EXPECT_EQ(pRoot->GetElementUniqueString(acBuffer), 8);
    EXPECT_STREQ(acBuffer, "pre:0-1-");
    // Without a buffer the result must leave room for "0-1-" and its zero, which take five bytes.
    EXPECT_GE(pY->GetElementUniqueString(nullptr), 5);
    EXPECT_EQ(pY->GetDeepLevel(), 2);
    EXPECT_EQ(pRoot->GetElementIndex(pRoot->GetChildren()[1]), 1);
    // Only direct children have an index, so the grandchild y gives -1.
    EXPECT_EQ(pRoot->GetElementIndex(pY), -1);

    // The caller now owns the old tree and must delete it. The document gets a new empty root at
    // once and is not left without one.
    XMLElement* pOld = Doc.RemoveRootElementAndKeep();
    ASSERT_NE(Doc.GetRootElement(), nullptr);
    EXPECT_EQ(Doc.GetRootElement()->GetElementName(), "root");
    EXPECT_EQ(Doc.GetRootElement()->GetChildrenNum(), 0u);
    EXPECT_EQ(pOld->GetChildrenNum(), 2u);
    delete pOld;

    XML_VERSION_INFO Info;
    XML::Version(&Info);
    EXPECT_EQ(Info.VersionHigh, 1);
    EXPECT_EQ(Info.VersionLow, 96);
    EXPECT_STREQ(Info.RDate, "19-06-2010");
}

TEST(XMLModel, WideTextBecomesUTF8) {
    // The narrow text is null, so the wide argument supplies the name. The accented letter takes
    // two bytes in UTF-8; the two characters of the value below take three and four.
    XMLElement e(nullptr, nullptr, 0, false, L"caf\u00e9");
    EXPECT_EQ(e.GetElementName(), "caf\xC3\xA9");
    e.AddVariable(nullptr, nullptr, L"k", L"\u20ac\U0001F600");
    EXPECT_EQ(e.GetVariables()[0]->GetValue(), "\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Wide text is escaped like narrow text after its conversion, so the stored form holds &lt;.
    e.AddContent(nullptr, 0, 0, L"a<b");
    EXPECT_STREQ(e.GetContents()[0]->GetStoredText(), "a&lt;b");
    XMLElement* pChild = e.AddElement(nullptr, L"kid");
    EXPECT_EQ(pChild->GetElementName(), "kid");
    e.AddComment(nullptr, 0, L"\u00fc");
    EXPECT_STREQ(*e.GetComments()[0], "\xC3\xBC");

    // Names are stored encoded; the no-decode flag gives them as stored.
    pChild->SetElementName("a<b");
    char acName[16];
    // The stored name takes six characters, since &lt; counts as four, while the decoded name
    // takes three. Without a buffer the stored length comes back, which is enough for both.
    EXPECT_EQ(pChild->GetElementName(acName, 1), 6u);
    EXPECT_STREQ(acName, "a&lt;b");
    EXPECT_EQ(pChild->GetElementName(acName), 3u);
    EXPECT_STREQ(acName, "a<b");
    EXPECT_EQ(pChild->GetElementName(nullptr), 6u);
}

}  // namespace
