// String tools and memory tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MVRMemory.h"
#include "foundation/MVRString.h"

namespace {

using Strings = std::vector<std::string>;

// Feeds literal inputs to static string and memory helpers and compares the complete result, so
// stray extra output fails as surely as missing output. Most string tests walk a local table of
// cases, and SCOPED_TRACE puts the failing row's input into the message. The helpers are called
// without an object, and the tests hand them local strings, vectors and byte arrays, so the order
// of the tests does not matter. The one thing set outside a test's own locals is the static memory
// tracking flag, which its test leaves switched off.
TEST(StringTools, SplitIntoTokens) {
    struct Case {
        std::string text;
        Strings tokens;
    };
    // The fifth row gives the length 7 (a, space, b, NUL, c, space, d) because building the string
    // from the bare literal would already cut it at the NUL and the splitter would never see the
    // rest. In the last row the hex escape ends at A0 only because 'y' is not a hex digit.
    const Case cases[] = {
        {"  a\tb  c \n", {"a", "b", "c"}},
        {"", {}},
        {" \t\r\n\v\f ", {}},
        {"one", {"one"}},
        {std::string("a b\0c d", 7), {"a", "b"}},  // stops at the NUL
        {"x\xA0y", {"x\xA0y"}},                     // only the six C white spaces split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The output vector starts with a stale entry, so each row also proves that the call
        // replaces the old contents instead of appending. For the empty text the result must be an
        // empty vector, not {"earlier"}.
        Strings tokens = {"earlier"};
        MVRStringTools::SplitIntoTokens(c.text, tokens);
        EXPECT_EQ(tokens, c.tokens);
    }
}

TEST(StringTools, SplitIntoLinesWithTabs) {
    struct Case {
        const char* text;
        Strings lines;
    };
    // Only '\n' ends a line, so the '\r' of a "\r\n" pair stays at the end of its line. Empty
    // lines are dropped, and a final '\n' adds no extra entry. Each tab turns into five spaces:
    // "\ty\r" becomes five spaces, 'y' and '\r'.
    const Case cases[] = {
        {"x\n\n\ty\r\nz", {"x", "     y\r", "z"}},
        {"", {}},
        {"\n\n", {}},
        {"\t", {"     "}},
        {"a\n", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Strings lines = {"earlier"};
        MVRStringTools::SplitIntoLinesWithTabs(c.text, lines);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(StringTools, StartsAndEndsWith) {
    const std::string text = "shaders/base.fx";
    EXPECT_TRUE(MVRStringTools::StartsWith(text, "shaders/"));
    EXPECT_TRUE(MVRStringTools::StartsWith(text, ""));
    EXPECT_TRUE(MVRStringTools::StartsWith(text, text.c_str()));
    EXPECT_FALSE(MVRStringTools::StartsWith(text, "base"));
    // The prefix has 16 characters and the text 15, so they agree up to the end of the text and
    // the answer must still be false. The suffix "/shaders/base.fx" below is the same case from
    // the other end.
    EXPECT_FALSE(MVRStringTools::StartsWith(text, "shaders/base.fx!"));
    EXPECT_TRUE(MVRStringTools::EndsWith(text, ".fx"));
    EXPECT_TRUE(MVRStringTools::EndsWith(text, ""));
    EXPECT_FALSE(MVRStringTools::EndsWith(text, ".FX"));
    EXPECT_FALSE(MVRStringTools::EndsWith(text, "/shaders/base.fx"));
    EXPECT_FALSE(MVRStringTools::StartsWith(std::string(), "a"));
}

// Both flag values must give the same answers. If the flag ever switched on case folding, "abc"
// against "ABC" would return 0 and the first check would fail for one of the two passes.
TEST(StringTools, CompareIsStrcmpWhateverTheFlag) {
    for (bool flag : {false, true}) {
        EXPECT_NE(MVRStringTools::Compare("abc", "ABC", flag), 0);
        EXPECT_EQ(MVRStringTools::Compare("abc", "abc", flag), 0);
        EXPECT_LT(MVRStringTools::Compare("abc", "abd", flag), 0);
        EXPECT_GT(MVRStringTools::Compare("b", "abc", flag), 0);
        // The shorter string ends in a 0 byte that is compared with 0x80. Read as a signed char,
        // 0x80 would be -128 and the order would flip.
        EXPECT_LT(MVRStringTools::Compare("a", "a\x80", flag), 0);
        EXPECT_GT(MVRStringTools::Compare("\x80", "a", flag), 0);  // bytes compare unsigned
    }
}

TEST(StringTools, FilenameExtensions) {
    struct Case {
        const char* path;
        const char* changed;  // extension "pvr"
        const char* extension;
        const char* without;
    };
    // A path without a dot gets ".pvr" appended, while "name." has its empty extension replaced
    // and so does not end up with two dots. Both report an empty extension, so that answer alone
    // does not tell whether a dot was there.
    const Case cases[] = {
        {"textures/wood.dds", "textures/wood.pvr", "dds", "textures/wood"},
        {"textures/wood", "textures/wood.pvr", "", "textures/wood"},
        {"set.2/wood", "set.pvr", "2/wood", "set"},  // the last '.' of the whole path
        {"a.b.c", "a.b.pvr", "c", "a.b"},
        {"name.", "name.pvr", "", "name"},
        {"", ".pvr", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // ChangeFilenameExtension edits its argument, so it works on a copy and the two getters
        // below still see the path of the table.
        std::string path = c.path;
        MVRStringTools::ChangeFilenameExtension(path, "pvr");
        EXPECT_EQ(path, c.changed);
        EXPECT_EQ(MVRStringTools::GetFilenameExtension(c.path), c.extension);
        EXPECT_EQ(MVRStringTools::GetFilenameWithoutExtension(c.path), c.without);
    }
}

// Slash, backslash and dot each become one underscore, and underscores already present stay. The
// mapping cannot be reversed: "c.d" and "c_d" come out alike.
TEST(StringTools, NormalizedUnderscored) {
    EXPECT_EQ(MVRStringTools::NormalizedUnderscored("shaders/base.fx"), "shaders_base_fx");
    EXPECT_EQ(MVRStringTools::NormalizedUnderscored("a\\b/c.d_e"), "a_b_c_d_e");
    EXPECT_EQ(MVRStringTools::NormalizedUnderscored(""), "");
}

TEST(StringTools, ReplaceStringInPlace) {
    struct Case {
        const char* subject;
        const char* search;
        const char* replacement;
        const char* result;
        int count;
    };
    // The count is the number of replacements made, not of characters. In the first row each of
    // the three 'a' becomes "aa", and the search goes on behind the inserted text; searching it
    // again would find a new 'a' each time and never finish.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa", 3},  // inserted text is not searched again
        {"a.b.c", ".", "", "abc", 2},
        {"hello world", "o w", "-", "hell-orld", 1},
        {"abc", "x", "y", "abc", 0},
        {"abab", "abab", "", "", 1},
        {"abc", "", "x", "abc", 0},  // an empty search replaces nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject + std::string(" / ") + c.search);
        std::string subject = c.subject;
        EXPECT_EQ(MVRStringTools::ReplaceStringInPlace(subject, c.search, c.replacement), c.count);
        EXPECT_EQ(subject, c.result);
    }
}

TEST(MemoryTools, MemCopy) {
    const uint8_t src[5] = {1, 2, 3, 4, 5};
    // The sixth byte is a guard: it must still be 9 after a copy of 5 bytes.
    uint8_t dst[6] = {9, 9, 9, 9, 9, 9};
    MVRMemoryTools::MemCopy(dst, src, 5);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 9}));
    MVRMemoryTools::MemCopy(nullptr, nullptr, 0);  // nothing to copy
}

TEST(MemoryTools, MemCopySwapPixelsRGB) {
    const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The count is in pixels of 4 bytes. Bytes 0 and 2 of a pixel change places while 1 and 3
    // stay, so 1 2 3 4 becomes 3 2 1 4. The destination has room for a third pixel, whose zeros
    // show that two pixels write exactly 8 bytes.
    uint8_t dst[12] = {};
    MVRMemoryTools::MemCopySwapPixelsRGB(dst, src, 2);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 12), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 0, 0, 0, 0}));
    // Zero and negative counts must write nothing. A count of -3 taken as unsigned would run far
    // past both arrays.
    uint8_t untouched[4] = {9, 9, 9, 9};
    MVRMemoryTools::MemCopySwapPixelsRGB(untouched, src, 0);
    MVRMemoryTools::MemCopySwapPixelsRGB(untouched, src, -3);
    EXPECT_EQ(std::vector<uint8_t>(untouched, untouched + 4), (std::vector<uint8_t>{9, 9, 9, 9}));
}

TEST(MemoryTools, TrackingSwitchAndTotal) {
    MVRMemoryTools::SetMemoryTrackingEnabled(true);
    EXPECT_TRUE(MVRMemoryTools::s_bMemoryTrackingEnabled);
    // The flag is static and outlives the test, so the test ends with tracking off. The total is
    // checked in that state and must be 0.
    MVRMemoryTools::SetMemoryTrackingEnabled(false);
    EXPECT_FALSE(MVRMemoryTools::s_bMemoryTrackingEnabled);
    EXPECT_EQ(MVRMemoryTools::GetTotalAllocatedMemory(), 0u);
}

}  // namespace
