/*
 * Lays a package out in memory as a 20-byte header, a table of 256-byte entries and then the
 * stored bytes. The entry helpers fill in matching sizes, but BuildPackage writes the values it is
 * given without comparing them with the data.
 */
#include "PackageWriter.h"

#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace mvrtest {

namespace {

// Least significant byte first on any host: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::string Compress(const std::string& strBytes) {
    uLongf len = compressBound(strBytes.size());
    std::string out(len, '\0');
    if (compress(reinterpret_cast<Bytef*>(&out[0]), &len, reinterpret_cast<const Bytef*>(strBytes.data()),
                 strBytes.size()) != Z_OK)
        throw std::runtime_error("compress failed");
    // compress has replaced the worst-case bound in len with the real length.
    out.resize(len);
    return out;
}

CraftedEntry StoredEntry(const std::string& strName, const std::string& strBytes) {
    return {strName, strBytes, static_cast<uint32_t>(strBytes.size())};
}

CraftedEntry CompressedEntry(const std::string& strName, const std::string& strBytes) {
    return {strName, Compress(strBytes), static_cast<uint32_t>(strBytes.size())};
}

std::string BuildPackage(const CraftedPackage& rPackage) {
    const size_t count = rPackage.entries.size();
    // Two entries put the data at 20 + 512 = 532. An override changes only the number in the
    // header; the bytes still follow the table.
    const uint32_t dataBase = rPackage.dataBase >= 0 ? static_cast<uint32_t>(rPackage.dataBase)
                                                     : static_cast<uint32_t>(20 + 256 * count);
    std::string out = rPackage.magic.substr(0, 4);
    out.resize(4, '\0');
    PutU32(out, 0);
    PutU32(out, rPackage.entryCount >= 0 ? static_cast<uint32_t>(rPackage.entryCount) : static_cast<uint32_t>(count));
    PutU32(out, 0);
    PutU32(out, dataBase);
    std::string data;
    for (const CraftedEntry& e : rPackage.entries) {
        std::string field(244, '\0');
        memcpy(&field[0], e.name.data(), e.name.size() < 244 ? e.name.size() : 244);
        out += field;
        // Taken before this entry's bytes are appended: entries of 5 and 7 bytes get offsets 0 and
        // 5.
        PutU32(out, e.offset >= 0 ? static_cast<uint32_t>(e.offset) : static_cast<uint32_t>(data.size()));
        PutU32(out, e.size);
        PutU32(out, static_cast<uint32_t>(e.stored.size()));
        data += e.stored;
    }
    return out + data;
}

}  // namespace mvrtest
