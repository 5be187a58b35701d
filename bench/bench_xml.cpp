// XML document library: parsing a 10 MB document (many elements, attributes
// and contents) into the document model against libxml2's tree parser
// (xmlReadMemory) on the same bytes, and writing the model back to a file
// stream against fwrite of the same bytes. Each pair runs in this process;
// compare the times of a pair.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "foundation/MVRFileStream.h"
#include "reflection/xml/XML.h"

namespace {

// Text of about 10 MB: series of points, each point an element with four
// attributes (one escaped) and a text content, with a few comments.
const std::string& Document() {
    static const std::string s = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataset name=\"benchmark\" version=\"2\">\n";
        int iPoint = 0;
        for (int iSeries = 0; t.size() < (10u << 20); iSeries++) {
            t += "  <!-- series " + std::to_string(iSeries) + " -->\n";
            t += "  <series id=\"" + std::to_string(iSeries) + "\" name=\"Series " + std::to_string(iSeries) +
                 "\" colour=\"#3366cc\">\n";
            for (int i = 0; i < 500; i++, iPoint++) {
                t += "    <point x=\"" + std::to_string(iPoint * 0.25) + "\" y=\"" + std::to_string(i * 1.5) +
                     "\" z=\"" + std::to_string(iSeries) + "\" label=\"p&amp;q " + std::to_string(i) +
                     "\">value " + std::to_string(iPoint) + "</point>\n";
            }
            t += "  </series>\n";
        }
        return t + "</dataset>\n";
    }();
    return s;
}

void BM_ParseDocumentModel(benchmark::State& state) {
    const std::string& s = Document();
    for (auto _ : state) {
        XML Doc(s.c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
        benchmark::DoNotOptimize(Doc.GetRootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}

void BM_ParseLibxml2Tree(benchmark::State& state) {
    const std::string& s = Document();
    for (auto _ : state) {
        xmlDocPtr pDoc = xmlReadMemory(s.data(), static_cast<int>(s.size()), "bench.xml", nullptr, 0);
        benchmark::DoNotOptimize(pDoc);
        xmlFreeDoc(pDoc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}

// A stream onto a C file, as a platform file system gives one.
class FileStream : public MVRFileStream {
public:
    explicit FileStream(FILE* pFile) : m_pFile(pFile) {}
    void Read(void*, unsigned, unsigned) override {}
    void Write(const void* pSource, unsigned uiSize, unsigned uiCount) override {
        fwrite(pSource, uiSize, uiCount, m_pFile);
    }
    bool ReadLine(char*, unsigned) override { return false; }
    bool EndOfData() override { return true; }
    void Close() override {}
    bool IsBuffer() override { return false; }
    unsigned GetSize() override { return 0; }
    void* GetRawData() override { return nullptr; }
    void Seek(unsigned, unsigned) override {}

private:
    FILE* m_pFile;
};

XML& Parsed() {
    static XML* pDoc = new XML(Document().c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
    return *pDoc;
}

std::string WrittenText() {
    std::string s;
    Parsed().Save(&s, XML_SAVE_MODE_DEFAULT);
    return s;
}

void BM_WriteDocumentModel(benchmark::State& state) {
    XML& Doc = Parsed();
    const size_t uiBytes = WrittenText().size();
    FILE* pFile = tmpfile();
    for (auto _ : state) {
        rewind(pFile);
        FileStream Stream(pFile);
        Doc.GetRootElement()->Export(&Stream, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_FILE, Doc.GetHeader());
        fflush(pFile);
    }
    fclose(pFile);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uiBytes));
}

void BM_WriteSameBytesFwrite(benchmark::State& state) {
    const std::string s = WrittenText();
    FILE* pFile = tmpfile();
    for (auto _ : state) {
        rewind(pFile);
        fwrite(s.data(), 1, s.size(), pFile);
        fflush(pFile);
    }
    fclose(pFile);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}

}  // namespace

BENCHMARK(BM_ParseDocumentModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLibxml2Tree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocumentModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSameBytesFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
