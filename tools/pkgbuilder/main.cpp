// mvr_pkgbuilder: writes an asset package file (".pkg").
//
//   mvr_pkgbuilder -o <package> [--dir <folder>]... [--list <file>]... [<name>=<file>]...
//
// --dir adds every regular file below the folder under its path relative to
// the folder; --list adds the lines "<name>\t<file>" of a list file (empty
// lines and lines starting with '#' are skipped; a relative file is taken
// from the list file's folder); <name>=<file> adds one file.
//
// Entry names are normalised as the file system looks them up (lower case,
// no leading "./", no doubled '/') and must then be at most 243 characters
// and unique. The table is sorted by strcmp; an entry is zlib-compressed only
// when that makes it smaller; the reserved header words are 0. The package
// is written to a temporary file that replaces the target when complete.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/MVRCompression.h"
#include "foundation/MVRFilePackage.h"
#include "foundation/MVRFileSystem.h"

namespace fs = std::filesystem;

namespace {

struct Input {
    std::string name;    // as given
    fs::path file;
    std::string origin;  // where it was given, for messages
};

struct Entry {
    std::string key;     // normalised name
    std::vector<uint8_t> stored;
    uint32_t size = 0;
};

[[noreturn]] void Fail(const std::string& strMessage) { throw std::runtime_error(strMessage); }

std::vector<uint8_t> ReadFile(const fs::path& rPath, const std::string& strOrigin) {
    std::ifstream in(rPath, std::ios::binary);
    if (!in) Fail("cannot read " + rPath.string() + " (" + strOrigin + ")");
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) Fail("cannot read " + rPath.string() + " (" + strOrigin + ")");
    return data;
}

void AddFolder(const fs::path& rFolder, std::vector<Input>& rInputs) {
    std::error_code ec;
    if (!fs::is_directory(rFolder, ec)) Fail("no such folder: " + rFolder.string());
    std::vector<Input> found;
    for (fs::recursive_directory_iterator it(rFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        found.push_back({fs::relative(it->path(), rFolder).generic_string(), it->path(), "folder " + rFolder.string()});
    }
    if (ec) Fail("cannot list " + rFolder.string() + ": " + ec.message());
    std::sort(found.begin(), found.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    rInputs.insert(rInputs.end(), found.begin(), found.end());
}

void AddList(const fs::path& rList, std::vector<Input>& rInputs) {
    std::ifstream in(rList);
    if (!in) Fail("cannot read list " + rList.string());
    const fs::path base = rList.parent_path();
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        const std::string origin = rList.string() + ":" + std::to_string(lineNo);
        if (tab == std::string::npos) Fail("expected \"<name>\\t<file>\" at " + origin);
        fs::path file = line.substr(tab + 1);
        if (file.is_relative()) file = base / file;
        rInputs.push_back({line.substr(0, tab), file, origin});
    }
}

std::vector<Entry> MakeEntries(const std::vector<Input>& rInputs) {
    std::map<std::string, std::string> seen;  // key -> origin
    std::vector<Entry> entries;
    for (const Input& input : rInputs) {
        Entry e;
        e.key = MVRFileSystem::NormalizeFileName(input.name.c_str());
        const std::string where = " (\"" + input.name + "\", " + input.origin + ")";
        if (e.key.empty()) Fail("empty entry name" + where);
        if (e.key.size() >= MVRFilePackageEntry::NAME_SIZE)
            Fail("entry name longer than " + std::to_string(MVRFilePackageEntry::NAME_SIZE - 1) +
                 " characters" + where);
        // The reader normalises each lookup once, so a stored name must be
        // its own normal form to be found ("a///b" would keep a "//").
        if (MVRFileSystem::NormalizeFileName(e.key.c_str()) != e.key)
            Fail("entry name does not normalise to a plain path: " + e.key + where);
        auto [it, isNew] = seen.emplace(e.key, input.origin);
        if (!isNew) Fail("entry " + e.key + " given twice" + where + ", first at " + it->second);

        std::vector<uint8_t> data = ReadFile(input.file, input.origin);
        if (data.size() > INT32_MAX) Fail("file too large for a package entry: " + input.file.string());
        e.size = static_cast<uint32_t>(data.size());
        // Compressed only when that makes the entry smaller.
        if (!data.empty()) {
            int capacity = MVRCompression::GetCompressionBound(static_cast<int>(data.size()));
            std::vector<uint8_t> packed(static_cast<size_t>(capacity));
            int produced = capacity;
            if (MVRCompression::Compress(data.data(), static_cast<int>(data.size()), packed.data(), produced) &&
                static_cast<size_t>(produced) < data.size()) {
                packed.resize(static_cast<size_t>(produced));
                data.swap(packed);
            }
        }
        e.stored = std::move(data);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return strcmp(a.key.c_str(), b.key.c_str()) < 0; });
    return entries;
}

template <typename T>
void Put(std::ofstream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

void WritePackage(const fs::path& rOutput, const std::vector<Entry>& rEntries) {
    MVRFilePackageHeader header = {};
    memcpy(header.m_acMagic, "MVPK", 4);
    header.m_uiEntryCount = static_cast<uint32_t>(rEntries.size());
    const uint64_t dataBase = sizeof(MVRFilePackageHeader) + sizeof(MVRFilePackageEntry) * rEntries.size();
    header.m_uiDataBase = static_cast<uint32_t>(dataBase);

    std::vector<MVRFilePackageEntry> table(rEntries.size());
    uint64_t offset = 0;
    for (size_t i = 0; i < rEntries.size(); ++i) {
        MVRFilePackageEntry& t = table[i];
        memset(&t, 0, sizeof t);
        memcpy(t.m_acName, rEntries[i].key.data(), rEntries[i].key.size());
        t.m_uiOffset = static_cast<uint32_t>(offset);
        t.m_uiSize = rEntries[i].size;
        t.m_uiStoredSize = static_cast<uint32_t>(rEntries[i].stored.size());
        offset += rEntries[i].stored.size();
    }
    if (dataBase + offset > UINT32_MAX) Fail("package larger than 4 GB");

    if (rOutput.has_parent_path()) fs::create_directories(rOutput.parent_path());
    fs::path temporary = rOutput;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) Fail("cannot write " + temporary.string());
        Put(out, header);
        for (const MVRFilePackageEntry& t : table) Put(out, t);
        for (const Entry& e : rEntries)
            out.write(reinterpret_cast<const char*>(e.stored.data()), static_cast<std::streamsize>(e.stored.size()));
        out.close();
        if (!out) Fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, rOutput);
}

int Usage() {
    std::cerr << "usage: mvr_pkgbuilder -o <package> [--dir <folder>]... [--list <file>]... [<name>=<file>]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path output;
    std::vector<Input> inputs;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const bool hasValue = i + 1 < argc;
            if (arg == "-o" && hasValue) {
                output = argv[++i];
            } else if (arg == "--dir" && hasValue) {
                AddFolder(argv[++i], inputs);
            } else if (arg == "--list" && hasValue) {
                AddList(argv[++i], inputs);
            } else if (arg.size() > 1 && arg[0] != '-' && arg.find('=') != std::string::npos) {
                const size_t eq = arg.find('=');
                inputs.push_back({arg.substr(0, eq), arg.substr(eq + 1), "argument " + std::to_string(i)});
            } else {
                return Usage();
            }
        }
        if (output.empty()) return Usage();
        WritePackage(output, MakeEntries(inputs));
    } catch (const std::exception& e) {
        std::cerr << "mvr_pkgbuilder: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
