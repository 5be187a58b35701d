// Subtree collection, the query language, full names and the INI-style
// settings functions on documents and files.
#include <gtest/gtest.h>

#include "XMLTestFiles.h"
#include "reflection/xml/XML.h"

namespace {

// Joins the names in vector order with a space after each, so a single string comparison checks
// both which elements were found and their order.
std::string Names(const std::vector<XMLElement*>& a) {
    std::string s;
    for (XMLElement* e : a) s += e->GetElementName() + " ";
    return s;
}

TEST(XMLQuery, SubtreesInPostOrder) {
    XML Doc("<?xml?><r><A><A1/></A><B/></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    XMLElement* r = Doc.GetRootElement();
    std::vector<XMLElement*> a;
    // A depth of 2 takes in grandchildren. A1 stands before A because an element is added only
    // after its own subtree, and the root itself is not listed.
    r->GetAllChildren(a, 2);
    EXPECT_EQ(Names(a), "A1 A B ");
    a.clear();
    r->GetAllChildren(a, 1);
    EXPECT_EQ(Names(a), "A B ");
    XMLElement* apOut[8] = {};
    // The array form takes the same depth limit: 0 collects nothing, and the largest unsigned
    // value takes in the whole subtree.
    EXPECT_EQ(r->GetAllChildren(apOut, 0), 0);
    EXPECT_EQ(r->GetAllChildren(apOut, 0xFFFFFFFFu), 3);
    EXPECT_EQ(apOut[0]->GetElementName(), "A1");
    // GetAllChildrenNum counts its depth from one level lower: 0 already covers the two direct
    // children, and 1 adds A1 to make three.
    EXPECT_EQ(r->GetAllChildrenNum(0), 2);
    EXPECT_EQ(r->GetAllChildrenNum(1), 3);

    XMLElement* pA1 = r->GetChildren()[0]->GetChildren()[0];
    // The full name starts below the root, so r does not appear: A, one backslash and A1 make four
    // characters.
    EXPECT_EQ(pA1->GetElementFullName(), "A\\A1");
    char acName[16];
    EXPECT_EQ(pA1->GetElementFullName(acName), 4);
    EXPECT_STREQ(acName, "A\\A1");
    // A null buffer still gives the length, which lets a caller size the buffer first. For the
    // root that length is 0.
    EXPECT_EQ(pA1->GetElementFullName(nullptr), 4);
    EXPECT_EQ(r->GetElementFullName(acName), 0);
    EXPECT_EQ(pA1->GetDeep(), 2);
    // The search by pointer covers direct children only, so the grandchild A1 is not found from r.
    EXPECT_EQ(r->FindElementZ(r->GetChildren()[1]), r->GetChildren()[1]);
    EXPECT_EQ(r->FindElementZ(pA1), nullptr);
}

TEST(XMLQuery, Conditions) {
    XML Doc("<?xml?><r><item n=\"12\"/><Iter n=\"9\"/><x n=\"abc\">first</x><it n=\"10\"><sub n=\"100\"/></it></r>",
            XML_LOAD_MODE_MEMORY_BUFFER);
    std::vector<XMLElement*> a;
    // "?" stands for the element name. The pattern ignores case, which is why Iter matches "it*"
    // too. Each query replaces what the vector held before.
    EXPECT_EQ(Doc.XMLQuery("", "? == \"it*\"", a), 3);
    EXPECT_EQ(Names(a), "item Iter it ");
    EXPECT_EQ(Doc.XMLQuery("", "? < \"it*\"", a), 5);
    // The last argument limits the depth; with 0 not even the direct children are looked at.
    EXPECT_EQ(Doc.XMLQuery("", "? == \"it*\"", a, 0), 0);
    // The comparison is numeric: as text "9" would sort after "10" and Iter would be found. The
    // element sub comes before its parent it, in post-order.
    EXPECT_EQ(Doc.XMLQuery("", "n >= 10", a), 3);
    EXPECT_EQ(Names(a), "item sub it ");
    // Conditions in a row must all hold: Iter fails on 9 >= 10, and sub passes on its number but
    // fails on its name.
    EXPECT_EQ(Doc.XMLQuery("", "? == \"it*\" n >= 10", a), 2);
    EXPECT_EQ(Names(a), "item it ");
    // "~0" addresses the first content of an element, here "first" in x, again compared without
    // regard to case.
    EXPECT_EQ(Doc.XMLQuery("", "~0 == \"FIRST\"", a), 1);
    EXPECT_EQ(Names(a), "x ");
    // "!" compares the full name below the root, so a nested element can be picked by its path.
    EXPECT_EQ(Doc.XMLQuery("", "! == \"it\\sub\"", a), 1);
    EXPECT_EQ(Names(a), "sub ");
    // The first argument names the section to search in. Only what lies under it is tested, which
    // leaves sub with 100; an unknown section gives no results.
    EXPECT_EQ(Doc.XMLQuery("it", "n > 50", a), 1);
    EXPECT_EQ(Doc.XMLQuery("missing", "n > 0", a), 0);
    XMLElement* apOut[16] = {};
    // Iter (9), sub (100) and it (10) differ from 12. The x element is left out because "abc" is
    // not a number and fails even "!=".
    EXPECT_EQ(Doc.XMLQuery("", "n != 12", apOut), 3);
    EXPECT_EQ(apOut[0]->GetElementName(), "Iter");
    // A field without operator and value is no condition.
    EXPECT_EQ(Doc.XMLQuery("", "n", a), 5);

    EXPECT_FALSE(XML::TestMatch("anything", "!=", "\"*\""));
    EXPECT_TRUE(XML::TestMatch("anything", "==", "\"*\""));
    // An operand that is neither quoted nor a number makes the test false whatever the operator,
    // "!=" included.
    for (const char* pOperator : {"==", "!=", ">=", "<=", "<", ">", "??"})
        EXPECT_FALSE(XML::TestMatch("5", pOperator, "five")) << pOperator;
    // Text without digits must not count as zero, or "x" would equal "0".
    EXPECT_TRUE(XML::TestMatch("0", "==", "0"));
    EXPECT_FALSE(XML::TestMatch("x", "==", "0"));
    EXPECT_TRUE(XML::TestMatch("-3", "<", "2"));
}

TEST(XMLQuery, SettingsInADocument) {
    XML Doc;
    Doc.LoadText("<settings/>");
    char acOut[32];
    // Nothing exists at this path yet, so the default is copied and its length returned.
    EXPECT_EQ(XMLGetString("a\\b", "key", "default", acOut, sizeof(acOut), nullptr, &Doc), 7u);
    EXPECT_STREQ(acOut, "default");
    // Setting creates the missing elements a and b on the way.
    EXPECT_EQ(XMLSetString("a\\b", "key", "v & w", nullptr, &Doc), 1);
    EXPECT_EQ(XMLGetString("a\\b", "key", "default", acOut, sizeof(acOut), nullptr, &Doc), 5u);
    EXPECT_STREQ(acOut, "v & w");
    // A value that does not fit leaves the buffer alone and gives its length;
    // a default is cut to the buffer.
    char acSmall[3] = {'x', 'y', 0};
    // Five characters and the terminator need six bytes, and the buffer has three.
    EXPECT_EQ(XMLGetString("a\\b", "key", "", acSmall, sizeof(acSmall), nullptr, &Doc), 5u);
    EXPECT_STREQ(acSmall, "xy");
    // The result is the full length, 12, although only "lo" and the terminator fit; a result not
    // below the buffer size tells the caller that text is missing.
    EXPECT_EQ(XMLGetString("a\\b", "none", "long default", acSmall, sizeof(acSmall), nullptr, &Doc), 12u);
    EXPECT_STREQ(acSmall, "lo");
    XMLSetInt("n", "i", -42, nullptr, &Doc);
    // The value is above INT_MAX (2147483647), so the unsigned pair must not pass through int.
    XMLSetUInt("n", "u", 4000000000u, nullptr, &Doc);
    XMLSetFloat("n", "f", 2.25f, nullptr, &Doc);
    EXPECT_EQ(XMLGetInt("n", "i", 0, nullptr, &Doc), -42);
    EXPECT_EQ(XMLGetUInt("n", "u", 0, nullptr, &Doc), 4000000000u);
    EXPECT_FLOAT_EQ(XMLGetFloat("n", "f", 0, nullptr, &Doc), 2.25f);
    EXPECT_EQ(XMLGetInt("n", "missing", 7, nullptr, &Doc), 7);
    EXPECT_FLOAT_EQ(XMLGetFloat("n", "missing", 0.5f, nullptr, &Doc), 0.5f);
    EXPECT_EQ(XMLGetUInt("n", "missing", 9, nullptr, &Doc), 9u);

    std::string strBytes(54, '\0');
    // The products wrap past 255 (52 * 5 = 260 is stored as 4), and the first byte is zero, so the
    // data cannot be handled as a C string.
    for (int i = 0; i < 54; i++) strBytes[i] = static_cast<char>(i * 5);
    XMLSetBinaryData("bin", "data", strBytes.data(), 54, nullptr, &Doc);
    char acData[64] = {};
    // Unlike the string getter, the binary one fills a short buffer with the leading bytes and
    // returns how many it wrote.
    EXPECT_EQ(XMLGetBinaryData("bin", "data", "", acData, 10, nullptr, &Doc), 10u);
    EXPECT_EQ(std::string(acData, 10), strBytes.substr(0, 10));
    EXPECT_EQ(XMLGetBinaryData("bin", "data", "", acData, 64, nullptr, &Doc), 54u);
    EXPECT_EQ(std::string(acData, 54), strBytes);
    // The default is Base64 text as well: "YWJj" decodes to the three bytes "abc".
    EXPECT_EQ(XMLGetBinaryData("bin", "none", "YWJj", acData, 64, nullptr, &Doc), 3u);
    EXPECT_EQ(XMLGetBinaryData("bin", "none", "", acData, 64, nullptr, &Doc), 0u);

    EXPECT_EQ(XMLRenameElement("a\\b", "c", nullptr, &Doc), 1);
    // The first call moved the element to a\c, so the old path no longer leads anywhere.
    EXPECT_EQ(XMLRenameElement("a\\b", "c", nullptr, &Doc), 0);
    EXPECT_NE(Doc.GetRootElement()->GetElementInSection("a\\c"), nullptr);
}

TEST(XMLQuery, SettingsInFiles) {
    xmltest::DiskFiles Files;
    EXPECT_EQ(XMLSetInt("app\\window", "width", 640, "ini.xml"), 1);
    // The calls share only the file name, so the value must have gone through the file.
    EXPECT_EQ(XMLGetInt("app\\window", "width", 0, "ini.xml"), 640);
    EXPECT_EQ(XMLSetString("app\\window", "title", "Chart <1>", "ini.xml"), 1);
    const std::string strFile = Files.Read("ini.xml");
    // rfind limited to position 0 is a starts-with test.
    EXPECT_EQ(strFile.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n", 0), 0u);
    EXPECT_NE(strFile.find("title=\"Chart &lt;1&gt;\""), std::string::npos);

    std::vector<std::string> Names, Values;
    EXPECT_EQ(XMLGetAllVariables("app\\window", Names, Values, "ini.xml"), 2);
    EXPECT_EQ(Names, (std::vector<std::string>{"width", "title"}));
    EXPECT_EQ(Values, (std::vector<std::string>{"640", "Chart <1>"}));
    // A section that is not found empties the lists instead of leaving the earlier names in them.
    EXPECT_EQ(XMLGetAllVariables("app\\none", Names, Values, "ini.xml"), 0);
    EXPECT_TRUE(Names.empty());
    XMLSetInt("app\\view", "zoom", 2, "ini.xml");
    EXPECT_EQ(XMLGetAllItems("app", Names, "ini.xml"), 2);
    EXPECT_EQ(Names, (std::vector<std::string>{"window", "view"}));

    // Renaming through a file name writes the file back.
    EXPECT_EQ(XMLRenameElement("app\\view", "camera", "ini.xml"), 1);
    EXPECT_EQ(XMLGetInt("app\\camera", "zoom", 0, "ini.xml"), 2);
    EXPECT_EQ(XMLRenameElement("app\\view", "x", "ini.xml"), 0);

    // A missing file reads as the defaults; a file that cannot be written
    // stays as it was.
    char acOut[16];
    EXPECT_EQ(XMLGetString("s", "k", "dflt", acOut, sizeof(acOut), "missing.xml"), 4u);
    Files.m_bRefuseWrites = true;
    EXPECT_EQ(XMLSetInt("app\\window", "width", 1, "ini.xml"), 0);  // reported, not taken for success
    EXPECT_EQ(XMLRenameElement("app\\window", "w", "ini.xml"), 0);
    Files.m_bRefuseWrites = false;
    // Reading 640 under the old path shows that neither the refused set nor the refused rename
    // reached the file.
    EXPECT_EQ(XMLGetInt("app\\window", "width", 0, "ini.xml"), 640);
}

// Texts far beyond the sizes the settings and query functions once kept in
// fixed buffers come through whole.
TEST(XMLQuery, LongTexts) {
    XML Doc;
    Doc.LoadText("<r/>");
    XMLElement* e = Doc.GetRootElement();
    const std::string strName(120, 'n');
    for (int i = 0; i < 60; i++) e = e->AddElement(strName.c_str());
    // Each of the 60 levels adds 120 characters and a separator, less one since none leads: 60 *
    // 121 - 1 = 7259.
    EXPECT_EQ(e->GetElementFullName().size(), 60u * 121u - 1u);
    EXPECT_EQ(static_cast<size_t>(e->GetElementFullName(nullptr)), 60u * 121u - 1u);

    const std::string strValue = "7" + std::string(6000, '0');
    XMLSetString("s", "long", strValue.c_str(), nullptr, &Doc);
    // One byte more for the terminator; without it the value would not fit and the buffer would
    // stay untouched.
    std::vector<char> Out(strValue.size() + 1);
    EXPECT_EQ(XMLGetString("s", "long", "", Out.data(), Out.size(), nullptr, &Doc), strValue.size());
    EXPECT_EQ(std::string(Out.data()), strValue);
    // The number sits behind 202 characters of padding, and its leading zeros must not make it
    // octal, which would give 34.
    XMLSetString("s", "n", ("  " + std::string(200, '0') + "42").c_str(), nullptr, &Doc);
    EXPECT_EQ(XMLGetInt("s", "n", -1, nullptr, &Doc), 42);
    EXPECT_EQ(XMLGetUInt("s", "n", 0, nullptr, &Doc), 42u);

    const std::string strPattern(700, 'x');
    XMLElement* s = Doc.GetRootElement()->GetElementInSection("s");
    s->AddElement(("<" + strPattern + "/>").c_str());
    std::vector<XMLElement*> a;
    EXPECT_EQ(Doc.XMLQuery("s", ("? == \"" + strPattern + "\"").c_str(), a), 1);
    // One character more must not match; a pattern cut to some shorter length would hit in both
    // queries.
    EXPECT_EQ(Doc.XMLQuery("s", ("? == \"" + strPattern + "y\"").c_str(), a), 0);
}

}  // namespace
