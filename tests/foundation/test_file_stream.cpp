/*
 * Runs the fixed-size memory stream through reads, writes, line reads, seeks and closing, mostly
 * on small local arrays so that each expected byte and cursor position is known. One cursor is
 * shared by all operations of a stream: reading, writing and seeking move it, and it stays between
 * 0 and the block size. A stream either borrows the caller's block or allocates its own, and that
 * choice decides what Close does to it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/MVRFileStream.h"

namespace {

TEST(BufferFileStream, ReadAdvancesAndReportsEnd) {
    char block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MVRBufferFileStream s(block, sizeof block);
    char out[16] = {};
    // Four bytes times two items moves the cursor from 0 to 8 in a block of 10, so two bytes
    // remain.
    s.Read(out, 4, 2);
    EXPECT_EQ(s.GetPosition(), 8u);
    EXPECT_FALSE(s.EndOfData());
    EXPECT_EQ(out[7], 7);
    // The end is reported as soon as the cursor equals the size; no failed read is needed first.
    s.Read(out, 2, 1);
    EXPECT_TRUE(s.EndOfData());
}

TEST(BufferFileStream, ReadPastEndCopiesOnlyWhatExists) {
    char block[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    MVRBufferFileStream s(block, sizeof block);
    s.Seek(4, 0);
    char out[8];
    memset(out, '#', sizeof out);
    s.Read(out, 4, 2);  // asks for 8, 2 exist
    EXPECT_EQ(std::string(out, 3), "ef#");
    EXPECT_TRUE(s.EndOfData());
    EXPECT_EQ(s.GetPosition(), 6u);
    // size * count overflowing 32 bits is still bounded by the block
    s.Seek(0, 0);
    // The product is 0x100010000, which would be 0x10000 if cut to 32 bits. Both exceed the 6
    // bytes present, and out has room for only 8.
    s.Read(out, 0x10000u, 0x10001u);
    EXPECT_EQ(std::string(out, 6), "abcdef");
}

TEST(BufferFileStream, WriteNeverPassesFixedSize) {
    char guard[12];
    memset(guard, 'G', sizeof guard);
    // The stream covers the middle 8 of 12 bytes, so a write outside it on either side would
    // change a guard letter.
    MVRBufferFileStream s(guard + 2, 8);
    s.Write("0123456789", 1, 10);
    EXPECT_EQ(std::string(guard, 12), "GG01234567GG");
    EXPECT_TRUE(s.EndOfData());
    s.Write("x", 1, 1);  // at the end: nothing
    EXPECT_EQ(guard[10], 'G');
}

TEST(BufferFileStream, ReadLineSkipsEmptyLinesAndEndsWithEmptyString) {
    char block[] = {'\n', '\n', 'a', 'b', '\n', 'c', 'd'};
    MVRBufferFileStream s(block, sizeof block);
    char buf[16];
    ASSERT_TRUE(s.ReadLine(buf, 16));
    EXPECT_STREQ(buf, "ab");
    ASSERT_TRUE(s.ReadLine(buf, 16));
    EXPECT_STREQ(buf, "cd");
    // With no data left the call still returns true and gives an empty string, so a reading loop
    // has to stop on EndOfData, not on the result.
    ASSERT_TRUE(s.ReadLine(buf, 16));
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(s.EndOfData());
}

TEST(BufferFileStream, ReadLineSplitsLinesLongerThanTheBuffer) {
    struct Case { const char* text; unsigned max; bool first; const char* firstText; const char* rest; };
    const Case cases[] = {
        {"abc\nz", 4, true, "abc", "z"},    // exactly max-1 bytes: whole, true
        {"abcd\nz", 4, false, nullptr, "d"}, // max bytes: false after max-1, then the last byte
        {"abcd", 4, false, nullptr, "d"},    // same at the end of the data
        {"ab\r\ncd", 8, true, "ab\r", "cd"}, // Windows line ends keep the '\r'
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        MVRBufferFileStream s(&text[0], static_cast<unsigned>(text.size()));
        char buf[16];
        // A false result means the line goes on: for "abcd" with a maximum of 4 the first call
        // consumes "abc", and the next one returns the remaining "d".
        bool r = s.ReadLine(buf, c.max);
        EXPECT_EQ(r, c.first) << c.text;
        if (c.first) {
            EXPECT_STREQ(buf, c.firstText) << c.text;
        }
        ASSERT_TRUE(s.ReadLine(buf, c.max)) << c.text;
        EXPECT_STREQ(buf, c.rest) << c.text;
    }
}

TEST(BufferFileStream, SeekOriginsAndClamping) {
    char block[10] = {};
    MVRBufferFileStream s(block, sizeof block);
    s.Seek(3, 0);
    EXPECT_EQ(s.GetPosition(), 3u);
    s.Seek(4, 1);
    EXPECT_EQ(s.GetPosition(), 7u);
    // The offset is unsigned, so a step back is passed as its wrapped value: 7 plus 4294967294 is
    // 5 modulo 2^32.
    s.Seek(static_cast<unsigned>(-2), 1);  // backwards from the cursor
    EXPECT_EQ(s.GetPosition(), 5u);
    s.Seek(12345, 2);  // offset ignored
    EXPECT_EQ(s.GetPosition(), 10u);
    EXPECT_TRUE(s.EndOfData());
    s.Seek(1, 0);
    s.Seek(7, 3);  // unknown origin: nothing
    EXPECT_EQ(s.GetPosition(), 1u);
    s.Seek(100, 0);
    EXPECT_EQ(s.GetPosition(), 10u);
    // A step back past the start, here from 10 by 100, stops at 0 instead of wrapping to a huge
    // position.
    s.Seek(static_cast<unsigned>(-100), 1);
    EXPECT_EQ(s.GetPosition(), 0u);
}

TEST(BufferFileStream, CloseFreesOnlyOwnedBlocks) {
    char block[4] = {'w', 'x', 'y', 'z'};
    MVRBufferFileStream borrowed(block, 4);
    borrowed.Seek(2, 0);
    borrowed.Close();
    EXPECT_EQ(borrowed.GetRawData(), block);
    EXPECT_EQ(borrowed.GetSize(), 4u);
    EXPECT_TRUE(borrowed.IsBuffer());

    // An unsigned argument alone selects the constructor that allocates a block of that size,
    // which Close then releases.
    MVRBufferFileStream owned(16u);
    ASSERT_NE(owned.GetRawData(), nullptr);
    owned.Write("hello", 1, 5);
    owned.Close();
    EXPECT_EQ(owned.GetRawData(), nullptr);
    EXPECT_TRUE(owned.EndOfData());
    char out[4] = {'-', '-', '-', '-'};
    owned.Read(out, 1, 4);  // nothing to read once closed
    EXPECT_EQ(out[0], '-');
    // the destructor must not free the block again (ASan would see it)
}

}  // namespace
