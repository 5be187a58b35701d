#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MVRFileStream;
class MVRBufferFileStream;

// An asset package file (".pkg"), little-endian throughout:
//   20-byte header, then entry count 256-byte entries sorted by name
//   (strcmp), then the entries' bytes, each at data base + its offset.
// An entry whose stored size equals its size is stored as is; otherwise its
// stored bytes are one zlib stream that inflates to exactly size bytes.
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "package records are read as little-endian structs"
#endif

#pragma pack(push, 1)
struct MVRFilePackageHeader {
    char m_acMagic[4];        // "MVPK"
    uint32_t m_uiReserved0;   // ignored (0 when we write it)
    uint32_t m_uiEntryCount;
    uint32_t m_uiReserved1;   // ignored (0 when we write it)
    uint32_t m_uiDataBase;    // file offset added to every entry's offset
};

struct MVRFilePackageEntry {
    enum { NAME_SIZE = 244 };
    // Normalised path, NUL-terminated (at most 243 characters), zero-filled.
    char m_acName[NAME_SIZE];
    uint32_t m_uiOffset;      // from the data base
    uint32_t m_uiSize;        // unpacked size
    uint32_t m_uiStoredSize;  // bytes in the file

    // Orders by name (strcmp); the table's order.
    bool operator<(const MVRFilePackageEntry& rOther) const;
    // The name, read no further than the field (a name without its NUL
    // ends at the field's end).
    std::string GetName() const;
};
#pragma pack(pop)

static_assert(sizeof(MVRFilePackageHeader) == 20, "package header is 20 bytes");
static_assert(sizeof(MVRFilePackageEntry) == 256, "package entry is 256 bytes");

// One mounted package. The file is opened through MVRFileSystem (so it may be
// a registered buffer or an entry of another package) and stays open while
// the package lives; the table is read once.
//
// The reader checks the file against what it states: a table that does not
// fit in the file makes the package invalid (logged, no entries), and an
// entry whose bytes lie outside the file, or whose stored bytes do not
// inflate to its size, is not opened (logged, null).
class MVRFilePackage {
public:
    MVRFilePackage();
    virtual ~MVRFilePackage();

    MVRFilePackage(const MVRFilePackage&) = delete;
    MVRFilePackage& operator=(const MVRFilePackage&) = delete;

    // Opens the package with MVRFileSystem::OpenFileStream (mode "r+b") and
    // reads header and table. False for a missing file, a wrong magic or a
    // table that does not fit; the package then has no entries.
    bool Initialize(const char* pPath);
    // The same over the caller's memory (not copied; kept alive by the caller).
    bool Initialize(void* pMemory, int iSize);

    // Index of the entry named exactly pName (a normalised key), or -1.
    int Find(const char* pName) const;
    // A new stream owning the entry's unpacked bytes, or null when the index
    // is out of range, the entry lies outside the file or does not inflate to
    // its size. In text mode one 0 byte follows the data (not counted in the
    // stream's size). The caller owns the stream.
    MVRBufferFileStream* Open(int iIndex, bool bTextMode);
    // The entry record, or null for an index out of range.
    MVRFilePackageEntry* GetEntryInfo(int iIndex);
    int GetEntryCount() const { return static_cast<int>(m_aEntries.size()); }

    // Lists the package at strPath to the log.
    static bool InspectPackageDetails(const std::string& strPath);

    // Frees the scratch buffer shared by all compressed opens.
    static void DeallocateTempDecompressionBuffer();

    // Scratch area the stored bytes of compressed entries are read into; made
    // on the first compressed open and only grown.
    static std::vector<uint8_t>* s_apTempDecompressionBuffer;

private:
    bool ReadHeaderAndTable(const char* pWhat);

    MVRFilePackageHeader m_Header;
    MVRFileStream* m_pStream;
    std::vector<MVRFilePackageEntry> m_aEntries;
};
