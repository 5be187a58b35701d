/*
 * Splits, compares and edits text for names and paths. The functions keep no state between calls:
 * results go into the caller's string or vector, or come back as a new string. Paths are treated
 * as plain text, so no separator is given a meaning and the file system is not consulted.
 */
#include "foundation/MVRString.h"

#include <cstring>

namespace {

// The C library's isspace in the "C" locale, independent of the process's
// locale (the JVM sets one).
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

void MVRStringTools::SplitIntoTokens(const std::string& strText, std::vector<std::string>& tokens) {
    tokens.clear();
    const char* p = strText.c_str();
    while (*p) {
        while (*p && IsSpace(*p)) ++p;
        const char* pStart = p;
        while (*p && !IsSpace(*p)) ++p;
        // Trailing white space leaves p at the end with an empty run, which must not become a
        // token.
        if (p != pStart) tokens.emplace_back(pStart, p);
    }
}

bool MVRStringTools::StartsWith(const std::string& strText, const char* pPrefix) {
    const size_t n = strlen(pPrefix);
    return n <= strText.size() && strText.compare(0, n, pPrefix) == 0;
}

bool MVRStringTools::EndsWith(const std::string& strText, const char* pSuffix) {
    const size_t n = strlen(pSuffix);
    // The length test comes first because size() - n is unsigned and would wrap for a suffix
    // longer than the text.
    return n <= strText.size() && strText.compare(strText.size() - n, n, pSuffix) == 0;
}

void MVRStringTools::SplitIntoLinesWithTabs(const char* pText, std::vector<std::string>& lines) {
    lines.clear();
    std::string strLine;
    // Tells a line with content from an empty one. A '\r' counts as content, so a blank line
    // ending in "\r\n" yields the line "\r".
    bool bInLine = false;
    for (const char* p = pText; *p; ++p) {
        if (*p == '\n') {
            if (bInLine) lines.push_back(strLine);
            strLine.clear();
            bInLine = false;
        } else {
            if (*p == '\t')
                strLine += "     ";
            else
                strLine += *p;
            bInLine = true;
        }
    }
    // Text that does not end in '\n' still has its last line pending here.
    if (bInLine) lines.push_back(strLine);
}

int MVRStringTools::Compare(const char* pA, const char* pB, bool) { return strcmp(pA, pB); }

void MVRStringTools::ChangeFilenameExtension(std::string& strPath, const char* pExtension) {
    const size_t dot = strPath.rfind('.');
    // The search ignores separators: "dir.v2/name" with the extension "fx" becomes "dir.fx".
    if (dot != std::string::npos) strPath.erase(dot);
    strPath += '.';
    strPath += pExtension;
}

std::string MVRStringTools::GetFilenameExtension(const std::string& strPath) {
    const size_t dot = strPath.rfind('.');
    // A path that ends in '.' also gives an empty string, so the result does not tell it from a
    // path without '.'.
    return dot == std::string::npos ? std::string() : strPath.substr(dot + 1);
}

std::string MVRStringTools::GetFilenameWithoutExtension(const std::string& strPath) {
    const size_t dot = strPath.rfind('.');
    return dot == std::string::npos ? strPath : strPath.substr(0, dot);
}

std::string MVRStringTools::NormalizedUnderscored(const char* pText) {
    std::string strOut(pText);
    for (char& c : strOut)
        if (c == '.' || c == '/' || c == '\\') c = '_';
    return strOut;
}

int MVRStringTools::ReplaceStringInPlace(std::string& strSubject, const std::string& strSearch,
                                         const std::string& strReplacement) {
    if (strSearch.empty()) return 0;
    int iCount = 0;
    size_t pos = 0;
    while ((pos = strSubject.find(strSearch, pos)) != std::string::npos) {
        strSubject.replace(pos, strSearch.size(), strReplacement);
        // Skipping the inserted text keeps the loop finite when the replacement contains the
        // search text: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
        pos += strReplacement.size();
        ++iCount;
    }
    return iCount;
}
