// Logging through the real liblog: priorities, tag, the enabled switch, and
// bounded formatting of over-long messages.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/MVRLog.h"
#include "support/LogCapture.h"

namespace {

// Every test leaves logging switched on, as it is at load.
class Log : public ::testing::Test {
protected:
    void TearDown() override { MVRSetLoggingEnabled(true); }
};

}  // namespace

TEST_F(Log, EachFunctionWritesItsPriorityUnderTheTag) {
    mvrtest::LogCapture cap;
    MVRPrintln("a %d", 5);
    MVRPrint("x%sy", "-");
    MVRFatalError("bad %s %u", "thing", 7u);
    AndroidPrintInfo("100% %d as is");
    AndroidError("err %s as is");
    const auto& recs = cap.Stop();
    ASSERT_EQ(recs.size(), 5u);
    const char prio[] = {'I', 'I', 'E', 'I', 'E'};
    const char* text[] = {"a 5\n", "x-y", "bad thing 7", "100% %d as is", "err %s as is"};
    for (size_t i = 0; i < recs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recs[i].tag, "libmalvorn");
        EXPECT_EQ(recs[i].priority, prio[i]);
        EXPECT_EQ(recs[i].message, text[i]);
    }
}

TEST_F(Log, SwitchedOffOnlyErrorsAndTheAndroidFunctionsWrite) {
    mvrtest::LogCapture cap;
    MVRSetLoggingEnabled(false);
    MVRPrint("hidden %d", 1);
    MVRPrintln("hidden %d", 2);
    MVRFatalError("fatal %d", 3);
    AndroidPrintInfo("info");
    AndroidError("error");
    MVRSetLoggingEnabled(true);
    MVRPrintln("back");
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{"fatal 3", "info", "error", "back"}));
    EXPECT_EQ(cap.Raw().find("hidden"), std::string::npos);
}

TEST_F(Log, WarnWritesNothing) {
    mvrtest::LogCapture cap;
    MVRWarn("warning %d", 1);
    EXPECT_TRUE(cap.Raw().empty());
}

// Messages far longer than the formatting buffers are cut, never overflow
// (the ASan tree checks the latter). liblog itself keeps 1023 characters of a
// message, so that is what reaches the log from each function.
TEST_F(Log, OverLongMessagesAreCut) {
    struct Case {
        const char* name;
        void (*log)(const std::string&);
        size_t length;
    };
    const Case cases[] = {
        {"print", [](const std::string& s) { MVRPrint("%s", s.c_str()); }, 20 * 1024},
        {"println", [](const std::string& s) { MVRPrintln("%s", s.c_str()); }, 20 * 1024},
        {"println at its buffer", [](const std::string& s) { MVRPrintln("%s", s.c_str()); }, 4095},
        {"fatal", [](const std::string& s) { MVRFatalError("%s", s.c_str()); }, 20 * 1024},
        {"fatal at its buffer", [](const std::string& s) { MVRFatalError("%s", s.c_str()); }, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        mvrtest::LogCapture cap;
        c.log(text);
        MVRPrintln("after");  // logging goes on normally
        const auto& recs = cap.Stop();
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0].message, text.substr(0, 1023));
        EXPECT_EQ(recs[1].message, "after\n");
    }
}

// A format that expands far beyond the buffers from small arguments.
TEST_F(Log, ExpandingFormatIsBounded) {
    mvrtest::LogCapture cap;
    MVRPrintln("%20000d|", 1);
    MVRFatalError("%5000s|%d", "x", 2);
    const auto& recs = cap.Stop();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].message, std::string(1023, ' '));
    EXPECT_EQ(recs[1].message, std::string(1023, ' '));
}

TEST(LogRegistry, LoggersKeepOrderAndDuplicates) {
    struct Logger : MVRLoggerInterface {};
    Logger a, b;
    const std::vector<MVRLoggerInterface*> before = g_apMVRLoggers;
    MVRRegisterLogger(&a);
    MVRRegisterLogger(&b);
    MVRRegisterLogger(&a);
    MVRUnregisterLogger(&a);  // the first occurrence goes
    std::vector<MVRLoggerInterface*> expected = before;
    expected.push_back(&b);
    expected.push_back(&a);
    EXPECT_EQ(g_apMVRLoggers, expected);
    Logger absent;
    MVRUnregisterLogger(&absent);
    EXPECT_EQ(g_apMVRLoggers, expected);
    MVRUnregisterLogger(&b);
    MVRUnregisterLogger(&a);
    EXPECT_EQ(g_apMVRLoggers, before);
}

TEST(LogRegistry, FileNameIsReplacedAndSurvivesSelfAssignment) {
    EXPECT_EQ(g_strLoggingFilename, "log.txt");
    MVRSetLoggingFileName("other.txt");
    EXPECT_EQ(g_strLoggingFilename, "other.txt");
    MVRSetLoggingFileName(g_strLoggingFilename);
    EXPECT_EQ(g_strLoggingFilename, "other.txt");
    MVRSetLoggingFileName("log.txt");
}

// Two threads logging at once (the engine's thread and a finalizer's delete
// refusals): every line arrives whole, as its own thread wrote it.
TEST_F(Log, LinesFromTwoThreadsArriveWhole) {
    const std::string strA(200, 'a'), strB(200, 'b');
    constexpr int kLines = 400;
    mvrtest::LogCapture cap;
    auto write = [](const std::string& strText, bool bLine) {
        for (int i = 0; i < kLines; ++i) {
            if (bLine)
                MVRPrintln("%s", strText.c_str());
            else
                MVRPrint("%s\n", strText.c_str());
        }
    };
    std::thread a(write, strA, true), b(write, strB, false);
    a.join();
    b.join();
    const std::vector<std::string> lines = cap.Lines();
    ASSERT_EQ(lines.size(), 2u * kLines);
    size_t uiA = 0, uiB = 0;
    for (const std::string& strLine : lines) {
        if (strLine == strA)
            ++uiA;
        else if (strLine == strB)
            ++uiB;
        else
            ADD_FAILURE() << "a mixed line: " << strLine;
    }
    EXPECT_EQ(uiA, size_t(kLines));
    EXPECT_EQ(uiB, size_t(kLines));
}
