// Reads back what the library wrote to the Android log.
//
// Debian's liblog prints every record to standard error as
//   "<tag> <P> <MM-DD> <HH:MM:SS> <pid> <tid> <message>\n"
// so a capture redirects file descriptor 2 into a temporary file for its
// lifetime and parses the records when it is stopped.
#pragma once

#include <string>
#include <vector>

namespace mvrtest {

struct LogRecord {
    std::string tag;
    char priority = '?';   // 'I' information, 'E' error, ...
    std::string message;   // the text as handed to the log (a trailing '\n' kept)
};

class LogCapture {
public:
    LogCapture();          // starts capturing
    ~LogCapture();         // stops if still running
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Stops capturing (once) and returns the records written meanwhile.
    const std::vector<LogRecord>& Stop();

    // Records so far (stops the capture first).
    const std::vector<LogRecord>& Records() { return Stop(); }

    // Messages only, in order; the trailing newline of each is removed.
    std::vector<std::string> Lines();

    // Number of records whose message (trailing newline removed) equals text.
    size_t Count(const std::string& text);
    // True when some record's message contains the text.
    bool Contains(const std::string& text);

    // The raw bytes written to standard error meanwhile.
    const std::string& Raw() { Stop(); return m_raw; }

private:
    int m_savedFd = -1;
    int m_fileFd = -1;
    bool m_running = false;
    std::string m_raw;
    std::vector<LogRecord> m_records;
};

// Parses liblog's standard-error form into records.
std::vector<LogRecord> ParseLogOutput(const std::string& raw);

}  // namespace mvrtest
