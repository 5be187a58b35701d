// Builds package files byte by byte, for tests that need packages the
// builder would never write (damaged tables, entries outside the file,
// names without their NUL, streams that do not inflate to their size).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mvrtest {

struct CraftedEntry {
    std::string name;         // copied into the 244-byte field as is (not NUL-terminated at 244 bytes)
    std::string stored;       // the stored bytes
    uint32_t size;            // the entry's size (== stored.size() for a stored entry)
    int64_t offset = -1;      // from the data base; -1: right after the previous entry's bytes
};

// Stored entry.
CraftedEntry StoredEntry(const std::string& strName, const std::string& strBytes);
// zlib-compressed entry (size = the bytes' size, whatever the stream's).
CraftedEntry CompressedEntry(const std::string& strName, const std::string& strBytes);

struct CraftedPackage {
    std::vector<CraftedEntry> entries;  // written in this order (sort them for lookups)
    int64_t entryCount = -1;            // the header's count; -1: entries.size()
    int64_t dataBase = -1;              // -1: right after the table
    std::string magic = "MVPK";
};

std::string BuildPackage(const CraftedPackage& rPackage);

// zlib stream of the bytes.
std::string Compress(const std::string& strBytes);

}  // namespace mvrtest
