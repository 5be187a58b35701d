#pragma once

#include <string>
#include <vector>

// Small text operations used across the engine: tokens, lines, name
// comparison and file-name extensions.
class MVRStringTools {
public:
    // Clears tokens, then appends every maximal run of non-white-space
    // characters (space, \t, \n, \v, \f, \r) in order; the scan stops at the
    // text's first NUL byte.
    static void SplitIntoTokens(const std::string& strText, std::vector<std::string>& tokens);

    // An empty prefix or suffix matches; a longer one does not.
    static bool StartsWith(const std::string& strText, const char* pPrefix);
    static bool EndsWith(const std::string& strText, const char* pSuffix);

    // Clears lines and splits the text at '\n' (empty lines are skipped); a
    // '\t' becomes five spaces, every other byte ('\r' too) is kept.
    static void SplitIntoLinesWithTabs(const char* pText, std::vector<std::string>& lines);

    // strcmp of a and b (byte-wise, case-sensitive); the flag changes nothing.
    static int Compare(const char* pA, const char* pB, bool bFlag);

    // The last '.' of the whole path (folder names included) delimits the
    // extension. ChangeFilenameExtension cuts from that '.' on, if there is
    // one, then appends "." and the extension.
    static void ChangeFilenameExtension(std::string& strPath, const char* pExtension);
    static std::string GetFilenameExtension(const std::string& strPath);          // "" without '.'
    static std::string GetFilenameWithoutExtension(const std::string& strPath);  // the path without '.'

    // A copy with every '.', '/' and '\\' replaced by '_'.
    static std::string NormalizedUnderscored(const char* pText);

    // Replaces every occurrence of search, left to right, never searching the
    // inserted text again; answers the number of replacements. An empty
    // search text replaces nothing.
    static int ReplaceStringInPlace(std::string& strSubject, const std::string& strSearch,
                                    const std::string& strReplacement);
};
