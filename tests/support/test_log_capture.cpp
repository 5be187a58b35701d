// The capture fixture itself: later tests trust it to see every log line.
#include <gtest/gtest.h>

#include <android/log.h>

#include "support/LogCapture.h"

// Checks the log parser on a fixed text, then the capture on a line written through the platform's
// own log call.
TEST(LogCapture, ParsesRecordsWithMultiLineMessages) {
    const std::string raw =
        "libmalvorn I 12-21 17:14:30  3630  3630 a 5\n\n"
        "libmalvorn I 12-21 17:14:30  3630  3630 two\nlines\n\n"
        "other E 12-21 17:14:30  3630  3631 err\n";
    auto recs = mvrtest::ParseLogOutput(raw);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].tag, "libmalvorn");
    EXPECT_EQ(recs[0].priority, 'I');
    // The newline that ends the record is dropped and the message's own is kept: "a 5\n\n" gives
    // "a 5\n", while "err\n" below gives "err".
    EXPECT_EQ(recs[0].message, "a 5\n");
    EXPECT_EQ(recs[1].message, "two\nlines\n");
    EXPECT_EQ(recs[2].tag, "other");
    EXPECT_EQ(recs[2].priority, 'E');
    EXPECT_EQ(recs[2].message, "err");
}

TEST(LogCapture, SeesTheRealLiblog) {
    mvrtest::LogCapture cap;
    __android_log_print(ANDROID_LOG_ERROR, "captest", "%s %d", "value", 42);
    const auto& recs = cap.Stop();
    // Exactly one record, so a stray line caught by the capture fails the test too.
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].tag, "captest");
    EXPECT_EQ(recs[0].priority, 'E');
    EXPECT_EQ(recs[0].message, "value 42");
}
