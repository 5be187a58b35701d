// mvr_variantcheck: fails the build when a shader manifest lacks a variant
// that the library asks for. Each --manifest names a manifest and the
// --table after it the variant table it must hold ("engine": the engine's
// effects, MVREngineEffectVariants; "chart": the chart toolkit's,
// PLXChartEffectVariants). Every missing variant is printed; on success the
// --stamp file is written.
//
//   mvr_variantcheck --manifest assets/shaders/manifest.txt --table engine
//                    --manifest assets/chart/manifest.txt --table chart
//                    --stamp variantcheck.stamp

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chart/draw/PLXEffectVariants.h"
#include "engine/MVREffectVariants.h"

namespace {

using Variant = std::pair<std::string, uint32_t>;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The (effect, flags) pairs a manifest lists: "<effect> <macro file> <flags>..."
// a line, '#' starting a comment. False when the file cannot be read or a
// flags word is not a number.
bool ReadManifest(const std::string& strPath, std::set<Variant>& out) {
    std::ifstream in(strPath);
    if (!in) {
        std::fprintf(stderr, "mvr_variantcheck: cannot read %s\n", strPath.c_str());
        return false;
    }
    std::string strLine;
    int iLine = 0;
    while (std::getline(in, strLine)) {
        ++iLine;
        const size_t uiHash = strLine.find('#');
        if (uiHash != std::string::npos) strLine.erase(uiHash);
        std::istringstream words(strLine);
        std::string strEffect, strMacros, strFlags;
        if (!(words >> strEffect >> strMacros)) continue;
        while (words >> strFlags) {
            char* pEnd = nullptr;
            const unsigned long ulFlags = std::strtoul(strFlags.c_str(), &pEnd, 0);
            if (pEnd == strFlags.c_str() || *pEnd != '\0' || ulFlags > 0xFFFFFFFFul) {
                std::fprintf(stderr, "mvr_variantcheck: %s:%d: \"%s\" is not a flags value\n", strPath.c_str(),
                             iLine, strFlags.c_str());
                return false;
            }
            out.insert({Lower(strEffect), static_cast<uint32_t>(ulFlags)});
        }
    }
    return true;
}

bool TableOf(const std::string& strName, std::vector<Variant>& out) {
    if (strName == "engine") {
        for (const MVREffectVariant& v : MVREngineEffectVariants()) out.push_back({Lower(v.m_strFile), v.m_uiFlags});
        return true;
    }
    if (strName == "chart") {
        for (const PLXEffectVariant& v : PLXChartEffectVariants()) out.push_back({Lower(v.m_strFile), v.m_uiFlags});
        return true;
    }
    std::fprintf(stderr, "mvr_variantcheck: unknown table \"%s\" (engine or chart)\n", strName.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> checks;   // manifest, table
    std::string strStamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string strOption = argv[i], strValue = argv[i + 1];
        if (strOption == "--manifest") {
            checks.push_back({strValue, ""});
        } else if (strOption == "--table" && !checks.empty()) {
            checks.back().second = strValue;
        } else if (strOption == "--stamp") {
            strStamp = strValue;
        } else {
            std::fprintf(stderr, "mvr_variantcheck: unexpected argument %s\n", strOption.c_str());
            return 2;
        }
    }
    if (checks.empty() || (argc % 2) == 0) {
        std::fprintf(stderr, "usage: mvr_variantcheck (--manifest <file> --table engine|chart)... [--stamp <file>]\n");
        return 2;
    }
    int iMissing = 0;
    for (const auto& check : checks) {
        std::set<Variant> listed;
        std::vector<Variant> asked;
        if (!ReadManifest(check.first, listed) || !TableOf(check.second, asked)) return 1;
        for (const Variant& v : asked) {
            if (listed.count(v)) continue;
            std::fprintf(stderr, "mvr_variantcheck: %s lacks %s 0x%x, which the library asks for\n",
                         check.first.c_str(), v.first.c_str(), v.second);
            ++iMissing;
        }
    }
    if (iMissing > 0) {
        std::fprintf(stderr, "mvr_variantcheck: %d variant(s) missing\n", iMissing);
        return 1;
    }
    if (!strStamp.empty()) {
        std::ofstream stamp(strStamp);
        stamp << "every variant of the tables is in the manifests\n";
        if (!stamp) return 1;
    }
    return 0;
}
