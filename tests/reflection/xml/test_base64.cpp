// The streaming Base64 coder: fixed cases, line breaks, piecewise feeding,
// skipped characters and padding, and agreement with Python's base64 module
// on random data.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "reflection/xml/MimeCoder.h"

namespace {

std::string Encode(const std::string& s) { return XMLBase64Encode(s.data(), s.size()); }
std::string Decode(const std::string& s) { return XMLBase64Decode(s.data(), s.size()); }

TEST(Base64, EncodesGroupsLinesAndPadding) {
    EXPECT_EQ(Encode("abc"), "YWJj");
    EXPECT_EQ(Encode("a"), "YQ==");
    EXPECT_EQ(Encode("ab"), "YWI=");
    EXPECT_EQ(Encode(""), "");
    EXPECT_EQ(Encode(std::string(1, '\0')), "AA==");
    const std::string s54 = Encode(std::string(54, 'x'));
    EXPECT_EQ(s54.size(), 74u);
    EXPECT_EQ(s54.substr(72), "\r\n");
    const std::string s108 = Encode(std::string(108, 'x'));
    EXPECT_EQ(s108.size(), 148u);
    EXPECT_EQ(s108.substr(72, 2), "\r\n");
    EXPECT_EQ(s108.substr(146), "\r\n");
    const std::string s57 = Encode(std::string(57, 'x'));
    EXPECT_EQ(s57.size(), 78u);
    EXPECT_EQ(s57.substr(72, 2), "\r\n");
    EXPECT_EQ(s57.find('\r', 74), std::string::npos);
}

TEST(Base64, PiecewiseFeedingAndReuse) {
    std::string strData;
    for (int i = 0; i < 200; i++) strData.push_back(static_cast<char>(i * 37));
    std::vector<char> Out(Base64Encoder<char*, char*>::EncodedBound(strData.size()) * 2);
    Base64Encoder<char*, char*> Encoder;
    char* p = Out.data();
    for (char& c : strData) p = Encoder.Filter(p, &c, &c + 1);
    p = Encoder.Finish(p);
    EXPECT_EQ(std::string(Out.data(), p), Encode(strData));
    // After Finish the coder starts again from nothing.
    char acAbc[] = "abc";
    char* q = Encoder.Finish(Encoder.Filter(Out.data(), acAbc, acAbc + 3));
    EXPECT_EQ(std::string(Out.data(), q), "YWJj");

    // The decoder keeps an incomplete group across calls.
    std::string strText = Encode(strData);
    std::vector<char> Bytes(strText.size());
    Base64Decoder<char*, char*> Decoder;
    char* d = Bytes.data();
    for (char& c : strText) d = Decoder.Filter(d, &c, &c + 1);
    d = Decoder.Finish(d);
    EXPECT_EQ(std::string(Bytes.data(), d), strData);
}

TEST(Base64, DecoderSkipsAndPads) {
    EXPECT_EQ(Decode("YWJj"), "abc");
    EXPECT_EQ(Decode("Y W\r\nJ\tj"), "abc");
    EXPECT_EQ(Decode("YQ==YWI="), "aab");   // two padded groups in a row
    EXPECT_EQ(Decode("=WJj"), "");          // a group starting with padding writes nothing
    EXPECT_EQ(Decode("Y=Jj"), "");
    EXPECT_EQ(Decode("YWJ"), "");           // incomplete group dropped by Finish
    EXPECT_EQ(Decode("YQ=x"), "a");         // third '=' ends the group at one byte
    EXPECT_EQ(Decode("!!YW@@Jj##"), "abc");
}

std::string ReadFile(const std::string& strPath) {
    std::ifstream In(strPath, std::ios::binary);
    std::stringstream ss;
    ss << In.rdbuf();
    return ss.str();
}

TEST(Base64, AgreesWithPython) {
    if (system("python3 -c 'import base64' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
    char acDir[] = "/tmp/mvr_b64_XXXXXX";
    ASSERT_NE(mkdtemp(acDir), nullptr);
    const std::string strDir = acDir;
    std::mt19937 Random(1234);
    const size_t aSizes[] = {0, 1, 2, 3, 53, 54, 55, 107, 108, 1000, 65537};
    std::string strList;
    for (size_t n : aSizes) {
        std::string strData(n, '\0');
        for (char& c : strData) c = static_cast<char>(Random() & 0xFF);
        std::ofstream(strDir + "/" + std::to_string(n) + ".bin", std::ios::binary) << strData;
    }
    // Python writes for each input its standard Base64 text (no line breaks)
    // and, decoding our text, the bytes it reads from it.
    for (size_t n : aSizes) {
        std::string strData = ReadFile(strDir + "/" + std::to_string(n) + ".bin");
        std::ofstream(strDir + "/" + std::to_string(n) + ".ours", std::ios::binary) << Encode(strData);
    }
    const std::string strScript =
        "import base64,sys,glob\n"
        "d=sys.argv[1]\n"
        "for f in glob.glob(d+'/*.bin'):\n"
        "  b=open(f,'rb').read()\n"
        "  open(f[:-4]+'.py','wb').write(base64.b64encode(b))\n"
        "  o=open(f[:-4]+'.ours','rb').read()\n"
        "  open(f[:-4]+'.back','wb').write(base64.b64decode(o.replace(b'\\r\\n',b''),validate=True))\n";
    std::ofstream(strDir + "/check.py") << strScript;
    ASSERT_EQ(system(("python3 " + strDir + "/check.py " + strDir).c_str()), 0);
    for (size_t n : aSizes) {
        SCOPED_TRACE(n);
        const std::string strBase = strDir + "/" + std::to_string(n);
        const std::string strData = ReadFile(strBase + ".bin");
        ASSERT_EQ(strData.size(), n);
        std::string strOurs = Encode(strData);
        // Our lines are 72 characters, each followed by CR LF.
        for (size_t i = 72; i < strOurs.size(); i += 74) EXPECT_EQ(strOurs.substr(i, 2), "\r\n");
        std::string strFlat;
        for (char c : strOurs)
            if (c != '\r' && c != '\n') strFlat.push_back(c);
        EXPECT_EQ(strFlat, ReadFile(strBase + ".py"));
        EXPECT_EQ(ReadFile(strBase + ".back"), strData);
        EXPECT_EQ(Decode(ReadFile(strBase + ".py")), strData);
    }
    system(("rm -rf '" + strDir + "'").c_str());
}

}  // namespace
