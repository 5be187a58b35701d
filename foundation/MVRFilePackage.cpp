#include "foundation/MVRFilePackage.h"

#include <climits>
#include <cstring>
#include <new>
#include <string_view>

#include "foundation/MVRCompression.h"
#include "foundation/MVRFileStream.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"

std::vector<uint8_t>* MVRFilePackage::s_apTempDecompressionBuffer = nullptr;

namespace {

const char kMagic[4] = {'M', 'V', 'P', 'K'};

// Deflate cannot expand data by more than 1032:1 (a 258-byte match costs at
// least two bits), so a zlib stream of n bytes never inflates to more than
// 1032 * n bytes. An entry claiming more cannot be valid and is refused at
// once; below that the claim is still only a claim, and the output grows with
// what the stream yields.
const uint64_t kMaxInflateRatio = 1032;

std::string_view NameOf(const MVRFilePackageEntry& rEntry) {
    return std::string_view(rEntry.m_acName, strnlen(rEntry.m_acName, MVRFilePackageEntry::NAME_SIZE));
}

// The logged refusal of an entry whose bytes cannot be allocated.
MVRBufferFileStream* RefuseForMemory(int iIndex, const MVRFilePackageEntry* pEntry, uint32_t uiBytes) {
    MVRPrintln("MVRFilePackage::Open : entry %d (%s) needs %u bytes: out of memory", iIndex,
               pEntry->GetName().c_str(), uiBytes);
    return nullptr;
}

}  // namespace

bool MVRFilePackageEntry::operator<(const MVRFilePackageEntry& rOther) const {
    return NameOf(*this).compare(NameOf(rOther)) < 0;
}

std::string MVRFilePackageEntry::GetName() const { return std::string(NameOf(*this)); }

MVRFilePackage::MVRFilePackage() : m_Header(), m_pStream(nullptr) {}

MVRFilePackage::~MVRFilePackage() {
    if (m_pStream) fclose(m_pStream);
    m_pStream = nullptr;
}

bool MVRFilePackage::Initialize(const char* pPath) {
    if (m_pStream) fclose(m_pStream);
    m_aEntries.clear();
    m_pStream = MVRFileSystem::OpenFileStream(pPath, "r+b");
    if (!m_pStream) return false;
    return ReadHeaderAndTable(pPath);
}

bool MVRFilePackage::Initialize(void* pMemory, int iSize) {
    if (m_pStream) fclose(m_pStream);
    m_aEntries.clear();
    m_pStream = new MVRBufferFileStream(pMemory, iSize > 0 ? static_cast<unsigned>(iSize) : 0u);
    return ReadHeaderAndTable("(memory)");
}

bool MVRFilePackage::ReadHeaderAndTable(const char* pWhat) {
    memset(&m_Header, 0, sizeof m_Header);
    m_pStream->Seek(0, 0);
    m_pStream->Read(&m_Header, sizeof m_Header, 1);
    if (memcmp(m_Header.m_acMagic, kMagic, sizeof kMagic) != 0) {
        fclose(m_pStream);
        m_pStream = nullptr;
        return false;
    }
    // The table must lie inside the file; a shorter file is damaged and the
    // package keeps no entries.
    const uint64_t tableEnd = sizeof(MVRFilePackageHeader) +
                              static_cast<uint64_t>(sizeof(MVRFilePackageEntry)) * m_Header.m_uiEntryCount;
    const unsigned fileSize = m_pStream->GetSize();
    if (tableEnd > fileSize) {
        MVRPrintln("MVRFilePackage::Initialize : %s is damaged (a table of %u entries does not fit in %u bytes)",
                   pWhat, m_Header.m_uiEntryCount, fileSize);
        fclose(m_pStream);
        m_pStream = nullptr;
        return false;
    }
    m_aEntries.resize(m_Header.m_uiEntryCount);
    if (!m_aEntries.empty())
        m_pStream->Read(m_aEntries.data(), sizeof(MVRFilePackageEntry), m_Header.m_uiEntryCount);
    return true;
}

int MVRFilePackage::Find(const char* pName) const {
    const std::string_view key(pName);
    // Lower bound over the sorted table.
    size_t first = 0;
    size_t count = m_aEntries.size();
    while (count > 0) {
        const size_t half = count / 2;
        const size_t mid = first + half;
        if (NameOf(m_aEntries[mid]).compare(key) < 0) {
            first = mid + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    if (first >= m_aEntries.size()) return -1;
    return NameOf(m_aEntries[first]) == key ? static_cast<int>(first) : -1;
}

MVRFilePackageEntry* MVRFilePackage::GetEntryInfo(int iIndex) {
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_aEntries.size()) return nullptr;
    return &m_aEntries[static_cast<size_t>(iIndex)];
}

MVRBufferFileStream* MVRFilePackage::Open(int iIndex, bool bTextMode) {
    // Every entry gets one 0 byte after its data (outside the stream's size),
    // so text readers find a terminated string whether the entry was stored
    // or compressed, and no data byte is given up for it.
    (void)bTextMode;
    const MVRFilePackageEntry* pEntry = GetEntryInfo(iIndex);
    if (!m_pStream || !pEntry) return nullptr;

    const uint32_t size = pEntry->m_uiSize;
    const uint32_t storedSize = pEntry->m_uiStoredSize;
    const uint64_t begin = static_cast<uint64_t>(m_Header.m_uiDataBase) + pEntry->m_uiOffset;
    if (begin + storedSize > m_pStream->GetSize()) {
        MVRPrintln("MVRFilePackage::Open : entry %d (%s) lies outside the package", iIndex,
                   pEntry->GetName().c_str());
        return nullptr;
    }
    const bool compressed = storedSize != size;
    if (compressed && (size > INT_MAX || storedSize > INT_MAX ||
                       static_cast<uint64_t>(size) > kMaxInflateRatio * storedSize)) {
        MVRPrintln("MVRFilePackage::Open : Decompression failed!");
        return nullptr;
    }

    m_pStream->Seek(static_cast<unsigned>(begin), 0);
    uint8_t* pData = nullptr;
    if (!compressed) {
        // The stored bytes are in the package: their size is proven.
        pData = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1];
        if (!pData) return RefuseForMemory(iIndex, pEntry, size);
        pData[size] = 0;
        m_pStream->Read(pData, storedSize, 1);
    } else {
        if (!s_apTempDecompressionBuffer) s_apTempDecompressionBuffer = new std::vector<uint8_t>();
        std::vector<uint8_t>& scratch = *s_apTempDecompressionBuffer;
        try {
            if (scratch.size() < storedSize) scratch.resize(storedSize);
        } catch (const std::bad_alloc&) {
            return RefuseForMemory(iIndex, pEntry, storedSize);
        }
        m_pStream->Read(scratch.data(), storedSize, 1);
        // The declared size is only a claim: the output grows with what the
        // stream yields, up to that size.
        bool bOutOfMemory = false;
        pData = MVRCompression::DecompressToNewBuffer(scratch.data(), storedSize, size, bOutOfMemory);
        if (bOutOfMemory) return RefuseForMemory(iIndex, pEntry, size);
        if (!pData) {
            MVRPrintln("MVRFilePackage::Open : Decompression failed!");
            return nullptr;
        }
    }
    return new MVRBufferFileStream(pData, size, true);
}

bool MVRFilePackage::InspectPackageDetails(const std::string& strPath) {
    MVRFilePackage package;
    if (!package.Initialize(strPath.c_str())) {
        MVRPrintln("Invalid MVR package");
        return false;
    }
    MVRPrintln("Package Name : %s", strPath.c_str());
    MVRPrintln("Number of entries : %d", static_cast<int>(package.m_Header.m_uiEntryCount));
    uint64_t total = 0;
    for (size_t i = 0; i < package.m_aEntries.size(); ++i) {
        const MVRFilePackageEntry& e = package.m_aEntries[i];
        MVRPrintln("Entry %-4d : %-68s size : %-8d", static_cast<int>(i), e.GetName().c_str(),
                   static_cast<int>(e.m_uiSize));
        total += e.m_uiSize;
    }
    MVRPrintln("Total size : %d bytes", static_cast<int>(total));
    return true;
}

void MVRFilePackage::DeallocateTempDecompressionBuffer() {
    delete s_apTempDecompressionBuffer;
    s_apTempDecompressionBuffer = nullptr;
}
