// Asset package reads: opening a stored 8 MB entry against a plain memcpy of
// the same bytes, opening a compressed entry against zlib's uncompress of the
// same stream alone, and Find over a 10,000-entry table.

#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "foundation/MVRFilePackage.h"
#include "foundation/MVRFileSystem.h"

namespace {

const size_t kEntrySize = 8u << 20;

// Writes the low byte first whatever the host's byte order: 532, or 0x214, becomes 14 02 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// size is the length after unpacking and stored holds the bytes as they lie in the package, so the
// two lengths agree for an uncompressed entry.
struct Entry {
    std::string name;  // sorted by the caller
    std::string stored;
    uint32_t size;
};

// Lays out a 20-byte header, one 256-byte record for each entry and then the data. The header's
// last number is where the data starts: 20 + 2 x 256 = 532 for two entries. A record is a 244-byte
// name field padded with zeros and three 4-byte numbers, so names must be shorter than the field.
std::string BuildPackage(const std::vector<Entry>& entries) {
    std::string out = "MVPK";
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(entries.size()));
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(20 + 256 * entries.size()));
    std::string data;
    for (const Entry& e : entries) {
        std::string field(244, '\0');
        memcpy(&field[0], e.name.data(), e.name.size());
        out += field;
        // The offset counts from the start of the data block, not of the package: the first entry
        // has 0 and the second has the first one's stored length.
        PutU32(out, static_cast<uint32_t>(data.size()));
        PutU32(out, e.size);
        PutU32(out, static_cast<uint32_t>(e.stored.size()));
        data += e.stored;
    }
    return out + data;
}

// Incompressible bytes for the stored entry, text-like bytes for the
// compressed one (words from a small vocabulary, about 3.5:1 with zlib).
struct Data {
    std::string random;
    std::string text;
    std::string packedText;
    std::string package;

    Data() {
        // A fixed seed gives the same bytes in each run, so results can be compared between runs.
        std::mt19937 gen(42);
        random.resize(kEntrySize);
        for (char& c : random) c = static_cast<char>(gen() & 0xff);
        static const char* const words[] = {"vertex", "matrix", "float", "color", "index", "mesh", "light",
                                            "shader", "axis", "label", "tick", "series", "0.25", "1024"};
        // The last word can overshoot the size, which the resize below trims to exactly 8 MB.
        while (text.size() < kEntrySize) {
            text += words[gen() % (sizeof words / sizeof words[0])];
            text += (gen() % 8 == 0) ? '\n' : ' ';
        }
        text.resize(kEntrySize);
        // len goes into compress as the room available, here zlib's worst case, and comes back as
        // the length used, to which packedText is then cut.
        uLongf len = compressBound(text.size());
        packedText.resize(len);
        compress(reinterpret_cast<Bytef*>(&packedText[0]), &len, reinterpret_cast<const Bytef*>(text.data()),
                 text.size());
        packedText.resize(len);
        package = BuildPackage({{"compressed.txt", packedText, static_cast<uint32_t>(text.size())},
                                {"stored.bin", random, static_cast<uint32_t>(random.size())}});
        // The order matters: the file system has to be up before the buffer is registered, and the
        // buffer has a name to mount only after that. The package string must then stay unchanged,
        // as the registration was given its storage.
        MVRFileSystem::InitFileSystem();
        MVRFileSystem::RegisterBufferFileStream("bench.pkg", &package[0], static_cast<unsigned>(package.size()));
        MVRFileSystem::MountFilePackage("bench.pkg");
    }
};

// Built on the first call and shared by the benchmarks that use it, so the package is made and
// mounted once. It's deliberately kept until the process ends, which keeps the registered bytes
// alive. Callers fetch it before their timed loop.
Data& Shared() {
    static Data* s_pData = new Data();
    return *s_pData;
}

void BM_Memcpy8MB(benchmark::State& state) {
    const std::string& src = Shared().random;
    std::vector<char> dst(src.size());
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        // Makes the compiler assume the copied bytes are read, so the memcpy can't be removed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}

void BM_OpenStoredEntry8MB(benchmark::State& state) {
    // Called for its effect: without it the package might not be mounted yet.
    Shared();
    for (auto _ : state) {
        MVRFileStream* pStream = MVRFileSystem::OpenFileStream("stored.bin", "rb");
        benchmark::DoNotOptimize(pStream->GetRawData());
        // Closing is part of the timed work, so an iteration covers the stream's whole life.
        fclose(pStream);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}

void BM_Uncompress8MB(benchmark::State& state) {
    const Data& d = Shared();
    std::vector<Bytef> dst(d.text.size());
    for (auto _ : state) {
        // uncompress reads len as the room in dst and overwrites it with the length produced, so
        // it's set again in each iteration.
        uLongf len = dst.size();
        uncompress(dst.data(), &len, reinterpret_cast<const Bytef*>(d.packedText.data()), d.packedText.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}

void BM_OpenCompressedEntry8MB(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        MVRFileStream* pStream = MVRFileSystem::OpenFileStream("compressed.txt", "rb");
        benchmark::DoNotOptimize(pStream->GetRawData());
        fclose(pStream);
    }
    // Counts unpacked bytes, as the zlib reference does, so the two rates can be compared
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}

void BM_Find10000(benchmark::State& state) {
    std::vector<Entry> entries;
    char name[64];
    for (int i = 0; i < 10000; ++i) {
        // The five-digit number keeps name order equal to number order. The product wraps at 32
        // bits, so i = 2 gives effect00002.3c6ef362.
        snprintf(name, sizeof name, "cache/shaders/effect%05d.%08x.gles2.shader", i, i * 2654435761u);
        entries.push_back({name, "x", 1});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Static, so the bytes outlive the package object that is initialized from them.
    static std::string s_Package;
    s_Package = BuildPackage(entries);
    MVRFilePackage package;
    package.Initialize(&s_Package[0], static_cast<int>(s_Package.size()));
    std::vector<std::string> keys;
    for (const Entry& e : entries) keys.push_back(e.name);
    // Shuffled lookups jump about the table instead of walking it in order. The reference shuffles
    // the same names with the same seed, so both search for the same keys in the same sequence.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(package.Find(keys[i].c_str()));
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The reference: a binary search with strcmp over the same sorted names.
void BM_BinarySearch10000(benchmark::State& state) {
    std::vector<std::string> names;
    char name[64];
    for (int i = 0; i < 10000; ++i) {
        snprintf(name, sizeof name, "cache/shaders/effect%05d.%08x.gles2.shader", i, i * 2654435761u);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // These pointers lead into names, which therefore mustn't change from here on. The keys are
    // separate copies.
    std::vector<const char*> sorted;
    for (const std::string& n : names) sorted.push_back(n.c_str());
    std::vector<std::string> keys = names;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
    size_t i = 0;
    for (auto _ : state) {
        const char* pKey = keys[i].c_str();
        // lower_bound finds the first name not less than the key. Each key is in the table, so
        // that is the match and no test for equality is needed.
        benchmark::DoNotOptimize(std::lower_bound(sorted.begin(), sorted.end(), pKey, [](const char* a, const char* b) {
            return std::strcmp(a, b) < 0;
        }));
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_Memcpy8MB);
BENCHMARK(BM_OpenStoredEntry8MB);
BENCHMARK(BM_Uncompress8MB);
BENCHMARK(BM_OpenCompressedEntry8MB);
BENCHMARK(BM_Find10000);
BENCHMARK(BM_BinarySearch10000);

MVR_BENCH_RATIO(BM_OpenStoredEntry8MB, BM_Memcpy8MB, 0, "a stored entry against a copy of its bytes");
MVR_BENCH_RATIO(BM_OpenCompressedEntry8MB, BM_Uncompress8MB, 0, "a compressed entry against zlib alone");
MVR_BENCH_RATIO(BM_Find10000, BM_BinarySearch10000, 0, "against std::lower_bound with strcmp");

MVR_BENCHMARK_MAIN();
