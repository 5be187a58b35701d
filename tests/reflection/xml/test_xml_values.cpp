// Typed and binary values of attributes and contents.
#include <gtest/gtest.h>

#include <climits>

#include "reflection/xml/XML.h"

namespace {

TEST(XMLValues, TypedAttributes) {
    XMLVariable v("n", "");
    // One variable serves the whole test: each setter replaces the stored text, and the getters
    // parse that text anew.
    v.SetValueInt(-5);
    EXPECT_STREQ(v.GetStoredValue(), "-5");
    EXPECT_EQ(v.GetValueInt(), -5);
    v.SetValueFloat(1.5f);
    EXPECT_STREQ(v.GetStoredValue(), "1.500000");
    EXPECT_FLOAT_EQ(v.GetValueFloat(), 1.5f);
    // The extremes of the 64-bit types would not survive a detour through int or double.
    v.SetValueUInt64(ULLONG_MAX);
    EXPECT_STREQ(v.GetStoredValue(), "18446744073709551615");
    EXPECT_EQ(v.GetValueUInt64(), ULLONG_MAX);
    v.SetValueInt64(LLONG_MIN);
    EXPECT_EQ(v.GetValueInt64(), LLONG_MIN);
    v.SetValueUInt(4000000000u);
    EXPECT_EQ(v.GetValueUInt(), 4000000000u);
    // Parsing stops at the first character that is not part of the number; text without leading
    // digits gives 0.
    v.SetValue("12abc");
    EXPECT_EQ(v.GetValueInt(), 12);
    EXPECT_EQ(v.GetValueUInt(), 12u);
    v.SetValue("abc");
    EXPECT_EQ(v.GetValueInt(), 0);
    EXPECT_EQ(v.GetValueUInt(), 0u);
    EXPECT_EQ(v.GetValueInt64(), 0);
    EXPECT_EQ(v.GetValueFloat(), 0.0f);
    // Escaping comes after formatting, so the brackets of the format string itself are stored as
    // entities.
    v.SetFormattedValue("%s<%d>", "x", 7);
    EXPECT_STREQ(v.GetStoredValue(), "x&lt;7&gt;");
    const std::string strLong(20000, 'z');
    v.SetFormattedValue("%s", strLong.c_str());
    EXPECT_EQ(v.GetValue(), strLong);  // long output is kept whole
}

TEST(XMLValues, BinaryAttributes) {
    XMLVariable v("b", "");
    EXPECT_EQ(v.SetBinaryValue("abc", 3), 4u);
    EXPECT_STREQ(v.GetStoredValue(), "YWJj");
    // The length argument decides, not a terminator: a single zero byte is encoded as "AA==".
    v.SetBinaryValue("\0", 1);
    EXPECT_STREQ(v.GetStoredValue(), "AA==");
    const std::string s54(54, '\x7F'), s55(55, '\x80');
    v.SetBinaryValue(s54.data(), 54);
    // 54 bytes make 72 Base64 characters, one full line, and an attribute closes a full line with
    // "__": 74 in all.
    EXPECT_EQ(std::string(v.GetStoredValue()).size(), 74u);
    EXPECT_EQ(std::string(v.GetStoredValue()).substr(72), "__");
    EXPECT_EQ(v.GetBinaryValue(nullptr), 54u);
    v.SetBinaryValue(s55.data(), 55);
    const std::string strStored = v.GetStoredValue();
    // The 55th byte starts a second group after the separator: two characters and two "=" for
    // padding.
    EXPECT_EQ(strStored.substr(72, 2), "__");
    EXPECT_EQ(strStored.substr(74).size(), 4u);
    EXPECT_EQ(strStored.substr(76), "==");
    std::vector<char> Out(55);
    EXPECT_EQ(v.GetBinaryValue(Out.data()), 55u);
    EXPECT_EQ(std::string(Out.data(), 55), s55);
    XMLVariable Empty("e", "");
    EXPECT_EQ(Empty.GetBinaryValue(Out.data()), 0u);

    XMLElement e(nullptr, "e");
    std::string strBytes;
    // 300 bytes run through all 256 byte values and over several encoded lines.
    for (int i = 0; i < 300; i++) strBytes.push_back(static_cast<char>(i));
    EXPECT_EQ(e.AddBinaryVariable("blob", strBytes.data(), 300), 1);
    // The call with null gives the decoded size, which sizes the vector before the second call
    // fills it.
    std::vector<char> Back(e.GetVariables()[0]->GetBinaryValue(nullptr));
    ASSERT_EQ(Back.size(), 300u);
    e.GetVariables()[0]->GetBinaryValue(Back.data());
    EXPECT_EQ(std::string(Back.data(), 300), strBytes);
    // XML parsers turn literal line breaks in attribute values into spaces, so the encoded lines
    // must not be separated by them.
    EXPECT_EQ(std::string(e.GetVariables()[0]->GetStoredValue()).find('\r'), std::string::npos);
}

TEST(XMLValues, BinaryContentsSurviveTheFileForm) {
    std::string strBytes(54, '\0');
    for (int i = 0; i < 54; i++) strBytes[i] = static_cast<char>(255 - i);
    XML Doc;
    Doc.LoadText("<r/>");
    XMLElement* r = Doc.GetRootElement();
    r->AddContent(strBytes.data(), 0, 54);
    const std::string strStored = r->GetContents()[0]->GetStoredText();
    // Contents end a full line with CR LF where attributes use "__", so the length is again 72 +
    // 2.
    EXPECT_EQ(strStored.size(), 74u);
    EXPECT_EQ(strStored.substr(72), "\r\n");
    char* pData = nullptr;
    int iSize = 0;
    // The call allocates the bytes with new[] and the caller must delete[] them. One zero byte
    // follows the data and is not counted in iSize.
    ASSERT_TRUE(r->GetContents()[0]->GetBinaryValue(&pData, &iSize));
    EXPECT_EQ(iSize, 54);
    EXPECT_EQ(std::string(pData, 54), strBytes);
    EXPECT_EQ(pData[54], 0);
    delete[] pData;
    EXPECT_FALSE(r->GetContents()[0]->GetBinaryValue(nullptr, &iSize));
    XMLContent NoText;
    EXPECT_FALSE(NoText.GetBinaryValue(&pData, &iSize));

    // Written and parsed again, the content still decodes to the bytes.
    std::string strText;
    Doc.Save(&strText, XML_SAVE_MODE_DEFAULT);
    XML Back(strText.c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
    // pData still holds the freed pointer here, so the assertion has to stop the test before a
    // failed call lets it be read.
    ASSERT_TRUE(Back.GetRootElement()->GetContents()[0]->GetBinaryValue(&pData, &iSize));
    EXPECT_EQ(std::string(pData, static_cast<size_t>(iSize)), strBytes);
    delete[] pData;
}

TEST(XMLValues, CipherIsRefused) {
    XML Doc("<?xml?><r a=\"1\"><k>t</k></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    // Duplicate hands over ownership of the copy, which keeps the state from before the calls.
    std::unique_ptr<XMLElement> Before(Doc.GetRootElement()->Duplicate());
    XMLElement* r = Doc.GetRootElement();
    EXPECT_NE(r->Encrypt("pw"), 0);
    EXPECT_NE(r->Decrypt("pw"), 0);
    EXPECT_NE(r->EncryptElement(0, "pw"), 0);
    EXPECT_NE(r->DecryptElement(0, "pw"), 0);
    // Compare gives 0 for equal trees: the four calls not only return an error but leave the
    // element as it was.
    EXPECT_EQ(r->Compare(Before.get()), 0);
}

}  // namespace
