/*
 * Redirects standard error into an unlinked temporary file and turns what was written there into
 * log records. Stop does the work once: it restores descriptor 2, reads the file whole and passes
 * it to ParseLogOutput. The query methods call Stop themselves, so the first query ends the
 * capture and later output is not seen.
 */
#include "LogCapture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <unistd.h>

namespace mvrtest {

LogCapture::LogCapture() {
    char path[] = "/tmp/mvrlogXXXXXX";
    m_fileFd = mkstemp(path);
    if (m_fileFd < 0) throw std::runtime_error("LogCapture: mkstemp failed");
    unlink(path);
    fflush(stderr);
    m_savedFd = dup(2);
    dup2(m_fileFd, 2);
    m_running = true;
}

LogCapture::~LogCapture() {
    Stop();
    if (m_fileFd >= 0) close(m_fileFd);
}

const std::vector<LogRecord>& LogCapture::Stop() {
    if (!m_running) return m_records;
    m_running = false;
    fflush(stderr);
    dup2(m_savedFd, 2);
    close(m_savedFd);
    m_savedFd = -1;
    off_t end = lseek(m_fileFd, 0, SEEK_END);
    m_raw.assign(static_cast<size_t>(end > 0 ? end : 0), '\0');
    if (end > 0) {
        ssize_t got = pread(m_fileFd, &m_raw[0], m_raw.size(), 0);
        m_raw.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    m_records = ParseLogOutput(m_raw);
    return m_records;
}

std::vector<std::string> LogCapture::Lines() {
    std::vector<std::string> out;
    for (const LogRecord& r : Stop()) {
        std::string m = r.message;
        // ParseLogOutput has already taken off the newline that liblog appends; this one was part
        // of the message itself.
        if (!m.empty() && m.back() == '\n') m.pop_back();
        out.push_back(m);
    }
    return out;
}

size_t LogCapture::Count(const std::string& text) {
    size_t n = 0;
    for (const std::string& l : Lines())
        if (l == text) ++n;
    return n;
}

bool LogCapture::Contains(const std::string& text) {
    for (const LogRecord& r : Stop())
        if (r.message.find(text) != std::string::npos) return true;
    return false;
}

std::vector<LogRecord> ParseLogOutput(const std::string& raw) {
    // A record starts at the beginning of a line with its header; whatever
    // follows up to the next header belongs to its message, minus the one
    // newline liblog appends.
    static const std::regex header(
        R"(^(\S+) ([VDIWEFS]) \d\d-\d\d \d\d:\d\d:\d\d +\d+ +\d+ )");
    std::vector<LogRecord> out;
    size_t pos = 0;
    while (pos < raw.size()) {
        size_t eol = raw.find('\n', pos);
        // A last line without a newline is still taken, up to the end of the text.
        size_t next = (eol == std::string::npos) ? raw.size() : eol + 1;
        std::string line = raw.substr(pos, next - pos);
        std::smatch m;
        // For "Tag I 01-02 03:04:05 12 34 hi" the groups give tag "Tag" and priority 'I', and what
        // follows the match, "hi", is the message.
        if (std::regex_search(line, m, header)) {
            LogRecord r;
            r.tag = m[1];
            r.priority = m[2].str()[0];
            r.message = line.substr(m[0].length());
            out.push_back(r);
        } else if (!out.empty()) {
            // Lines before the first header belong to no record and are dropped.
            out.back().message += line;
        }
        pos = next;
    }
    // Trimming waits until all lines are joined, as the inner newlines must stay: "a\nb\n" becomes
    // "a\nb".
    for (LogRecord& r : out)
        if (!r.message.empty() && r.message.back() == '\n') r.message.pop_back();
    return out;
}

}  // namespace mvrtest
