// Reflected-object persistence: 10,000 screen modes saved and loaded in the
// binary form, against fwrite and fread of the same bytes (a memory FILE, as
// the binary form writes to a memory stream); the XML form of the same
// objects beside it. Each benchmark times its reference in the same run and
// reports the ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/MVRFileStream.h"
#include "graphics/MVRScreenMode.h"
#include "reflection/MVRDatabaseSystem.h"
#include "reflection/xml/XML.h"

namespace {

constexpr int kObjects = 10000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Gives neighbouring objects different values, so object 3 is 643 x 483 and windowed. Members not
// set here keep what the default constructor gave them.
std::vector<MVRScreenMode> MakeObjects() {
    std::vector<MVRScreenMode> objects(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        objects[i].m_uiWidth = 640 + i;
        objects[i].m_uiHeight = 480 + i;
        objects[i].m_bIsWindowed = (i & 1) != 0;
    }
    return objects;
}

// The bytes the binary form writes for the objects.
std::vector<char> BinaryBytes(std::vector<MVRScreenMode>& rObjects) {
    // 64 bytes an object is ample: the members that ReferenceWriteRead lists take 1 + 4 + 4 + 4 +
    // 1 = 14.
    MVRBufferFileStream stream(kObjects * 64);
    for (MVRScreenMode& rObject : rObjects) rObject.SaveBinary(&stream);
    const char* p = static_cast<const char*>(stream.GetRawData());
    // After the last save the position is the number of bytes written, so the copy leaves out the
    // unused rest of the buffer. It's made while the stream that owns the data is still alive.
    return std::vector<char>(p, p + stream.GetPosition());
}

// fwrite of every object's bytes as the binary form lays them out (one call
// per member), then fread back: the plain-C cost of the same traffic.
void ReferenceWriteRead(FILE* pFile, std::vector<MVRScreenMode>& rObjects, std::vector<MVRScreenMode>& rOut) {
    // Going back to the start makes each round overwrite the same bytes, so the memory file
    // doesn't grow with the iterations.
    std::rewind(pFile);
    for (MVRScreenMode& o : rObjects) {
        std::fwrite(&o.m_bIsWindowed, 1, 1, pFile);
        std::fwrite(&o.m_uiWidth, 4, 1, pFile);
        std::fwrite(&o.m_uiHeight, 4, 1, pFile);
        std::fwrite(&o.m_uiSamplesCountForMSAA, 4, 1, pFile);
        std::fwrite(&o.m_bBackBufferUsesDesktopResolution, 1, 1, pFile);
    }
    // Pushes the buffered writes into the memory file before the same stream turns to reading; an
    // update stream needs a flush or a seek between the two.
    std::fflush(pFile);
    std::rewind(pFile);
    for (MVRScreenMode& o : rOut) {
        // A short read ends the whole loop and leaves the remaining objects as they were.
        if (std::fread(&o.m_bIsWindowed, 1, 1, pFile) != 1) break;
        if (std::fread(&o.m_uiWidth, 4, 1, pFile) != 1) break;
        if (std::fread(&o.m_uiHeight, 4, 1, pFile) != 1) break;
        if (std::fread(&o.m_uiSamplesCountForMSAA, 4, 1, pFile) != 1) break;
        if (std::fread(&o.m_bBackBufferUsesDesktopResolution, 1, 1, pFile) != 1) break;
    }
}

void BM_Binary10000AgainstFwriteFread(benchmark::State& state) {
    // Done before the first save and outside the timing, so this one-off step isn't charged to the
    // binary form.
    MVRDatabaseSystem::ResolveAllTypesMembers();
    std::vector<MVRScreenMode> objects = MakeObjects();
    std::vector<MVRScreenMode> loaded(kObjects);
    const std::vector<char> bytes = BinaryBytes(objects);
    // The spare 64 bytes leave room for the null byte that fmemopen can write after the data on a
    // flush.
    std::vector<char> memory(bytes.size() + 64);
    FILE* pFile = fmemopen(memory.data(), memory.size(), "w+b");
    double fSubject = 0, fReference = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        // A new stream is made in each iteration, so its allocation counts in the binary form's
        // time, while the reference reuses one memory file.
        MVRBufferFileStream stream(static_cast<unsigned>(bytes.size()));
        for (MVRScreenMode& rObject : objects) rObject.SaveBinary(&stream);
        // Saving leaves the position at the end; loading has to begin at the first object's bytes.
        stream.Seek(0, 0);
        for (MVRScreenMode& rObject : loaded) rObject.LoadBinary(&stream);
        const Clock::time_point t1 = Clock::now();
        // Starts at the same t1 that closes the subject's time, so both are measured under the
        // same conditions within one iteration.
        ReferenceWriteRead(pFile, objects, loaded);
        const Clock::time_point t2 = Clock::now();
        fSubject += Seconds(t0, t1);
        fReference += Seconds(t1, t2);
        benchmark::DoNotOptimize(loaded.data());
    }
    std::fclose(pFile);
    if (loaded[kObjects - 1].m_uiWidth != objects[kObjects - 1].m_uiWidth) state.SkipWithError("round trip differs");
    // A ratio of summed times, not a mean of ratios: 3 ms against 2 ms gives 1.5, and above 1 the
    // binary form is the slower.
    state.counters["ratio"] = fSubject / fReference;
    state.counters["binary_us"] = 1e6 * fSubject / static_cast<double>(state.iterations());
    state.counters["fwrite_fread_us"] = 1e6 * fReference / static_cast<double>(state.iterations());
}

// The timed part is the full round trip: building the element tree, exporting it to text, parsing
// the text and loading the objects from the new tree.
void BM_XML10000AgainstFwriteFread(benchmark::State& state) {
    MVRDatabaseSystem::ResolveAllTypesMembers();
    std::vector<MVRScreenMode> objects = MakeObjects();
    std::vector<MVRScreenMode> loaded(kObjects);
    // Sized from the object count, since no binary form is made here to measure: 640,000 bytes for
    // the reference's 140,000.
    std::vector<char> memory(kObjects * 64);
    FILE* pFile = fmemopen(memory.data(), memory.size(), "w+b");
    double fSubject = 0, fReference = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        XMLElement root(nullptr, "objects", 1);
        for (MVRScreenMode& rObject : objects) rObject.Save(&root);
        std::string strText;
        root.Export(&strText, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_MEMORY);
        XML document;
        document.LoadText(strText.c_str());
        XMLElement* pRoot = document.GetRootElement();
        // Stops at the smaller of the two counts, and a document without a root loads nothing.
        for (unsigned i = 0; pRoot != nullptr && i < pRoot->GetChildrenNum() && i < loaded.size(); ++i)
            loaded[i].Load(pRoot->GetChildren()[i]);
        const Clock::time_point t1 = Clock::now();
        ReferenceWriteRead(pFile, objects, loaded);
        const Clock::time_point t2 = Clock::now();
        fSubject += Seconds(t0, t1);
        fReference += Seconds(t1, t2);
    }
    std::fclose(pFile);
    state.counters["ratio"] = fSubject / fReference;
    state.counters["xml_us"] = 1e6 * fSubject / static_cast<double>(state.iterations());
}

}  // namespace

// The reported time covers the subject and its reference together, so the counters are what tell
// them apart.
BENCHMARK(BM_Binary10000AgainstFwriteFread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XML10000AgainstFwriteFread)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
