// The write-only text stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reflection/MVRTextStream.h"

namespace {

std::string TextOf(MVRTextStream& s) {
    return std::string(static_cast<const char*>(s.GetRawData()), s.GetSize());
}

TEST(TextStream, WritesAppendAsText) {
    MVRTextStream s;
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_STREQ(static_cast<const char*>(s.GetRawData()), "");
    s.Write("ab", 1, 2);
    s.Write("cd", 2, 1);
    EXPECT_EQ(TextOf(s), "abcd");
    EXPECT_EQ(s.GetSize(), 4u);
    EXPECT_STREQ(static_cast<const char*>(s.GetRawData()), "abcd");  // zero-terminated
}

TEST(TextStream, ABlockIsTakenUpToItsFirstZero) {
    MVRTextStream s;
    s.Write("ab\0cd", 1, 5);
    EXPECT_EQ(TextOf(s), "ab");
    s.Write("", 1, 0);  // nothing
    EXPECT_EQ(TextOf(s), "ab");
    s.Write("\0x", 1, 2);
    EXPECT_EQ(TextOf(s), "ab");
}

// A long write, then a short one: the scratch buffer is reused, and the
// short write must not pick up the tail of the long one.
TEST(TextStream, ShortWriteAfterALongOne) {
    MVRTextStream s;
    const std::string longText(5000, 'x');
    s.Write(longText.data(), 1, static_cast<unsigned>(longText.size()));
    s.Write("yz", 1, 2);
    s.Write("0123456789", 5, 2);
    EXPECT_EQ(TextOf(s), longText + "yz" + "0123456789");
}

TEST(TextStream, ReadsSeeksAndCloseChangeNothing) {
    MVRTextStream s;
    s.Write("line\nnext", 1, 9);
    char buffer[16];
    memset(buffer, '#', sizeof(buffer));
    s.Seek(0, 0);
    EXPECT_FALSE(s.ReadLine(buffer, sizeof(buffer)));
    s.Read(buffer, 1, 4);
    EXPECT_EQ(buffer[0], '#');  // nothing was read
    EXPECT_FALSE(s.EndOfData());
    EXPECT_TRUE(s.IsBuffer());
    s.Close();
    EXPECT_EQ(TextOf(s), "line\nnext");
    s.Write("!", 1, 1);  // the stream goes on after Close
    EXPECT_EQ(TextOf(s), "line\nnext!");
}

}  // namespace
