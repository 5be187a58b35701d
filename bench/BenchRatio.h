// Every benchmark is read as a ratio against a reference run in the same
// process: MVR_BENCH_RATIO names a subject, its reference and (optionally) the
// ratio it should stay within; MVR_BENCHMARK_MAIN runs the benchmarks (three
// repetitions each unless the command line asks otherwise), prints the usual
// table and then one line per ratio, from the medians of the real time.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mvrbench {

// The CPU time of the calling thread, in seconds: for benchmarks whose work
// all runs on the calling thread (UseManualTime), so that other processes on
// a shared machine do not stretch the measure.
inline double ThreadSeconds() {
    timespec t = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Ratio {
    std::string subject, reference, note;
    double target;   // 0: no target
};

inline std::vector<Ratio>& Ratios() {
    static std::vector<Ratio> s_Ratios;
    return s_Ratios;
}

inline int AddRatio(const char* pSubject, const char* pReference, double target, const char* pNote) {
    Ratios().push_back({pSubject, pReference, pNote ? pNote : "", target});
    return 0;
}

// Keeps the real time of every run (seconds per iteration): the median of the
// repetitions when there are several, the run itself otherwise.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : benchmark::ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") m_Median[name] = seconds;
            } else {
                m_Single[name] = seconds;
            }
        }
    }

    bool Seconds(const std::string& name, double& seconds) const {
        auto it = m_Median.find(name);
        if (it == m_Median.end()) it = m_Single.find(name);
        if (it == m_Single.end()) return false;
        seconds = it->second;
        return true;
    }

    void PrintRatios() const {
        std::printf("\nRatios (median real time of the subject / of its reference, same process):\n");
        for (const Ratio& r : Ratios()) {
            double s = 0, ref = 0;
            if (!Seconds(r.subject, s) || !Seconds(r.reference, ref) || ref <= 0) {
                std::printf("  %s / %s: not run\n", r.subject.c_str(), r.reference.c_str());
                continue;
            }
            const double ratio = s / ref;
            if (r.target > 0)
                std::printf("  %s / %s = %.3f (target <= %.2f: %s)%s%s\n", r.subject.c_str(), r.reference.c_str(),
                            ratio, r.target, ratio <= r.target ? "met" : "MISSED", r.note.empty() ? "" : "  ",
                            r.note.c_str());
            else
                std::printf("  %s / %s = %.3f%s%s\n", r.subject.c_str(), r.reference.c_str(), ratio,
                            r.note.empty() ? "" : "  ", r.note.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_Median, m_Single;
};

inline int Main(int argc, char** argv) {
    // Three repetitions unless the command line says how many.
    bool bRepetitions = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) bRepetitions = true;
    std::vector<char*> args(argv, argv + argc);
    static char s_acRepetitions[] = "--benchmark_repetitions=3";
    if (!bRepetitions) args.push_back(s_acRepetitions);
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

// The usual reference of a data update: memcpy of uiBytes between two blocks
// that are already mapped (both written once before timing).
inline void MemcpyWarmBlocks(benchmark::State& state, size_t uiBytes) {
    std::unique_ptr<uint8_t[]> src(new uint8_t[uiBytes]), dst(new uint8_t[uiBytes]);
    std::memset(src.get(), 1, uiBytes);
    std::memset(dst.get(), 0, uiBytes);
    for (auto _ : state) {
        std::memcpy(dst.get(), src.get(), uiBytes);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uiBytes));
}

}  // namespace mvrbench

#define MVR_BENCH_RATIO_CAT2(a, b) a##b
#define MVR_BENCH_RATIO_CAT(a, b) MVR_BENCH_RATIO_CAT2(a, b)
// MVR_BENCH_RATIO(subject, reference, target, note): target 0 for none.
#define MVR_BENCH_RATIO(subject, reference, target, note)                 \
    static const int MVR_BENCH_RATIO_CAT(s_iRatio, __LINE__) =            \
        ::mvrbench::AddRatio(#subject, #reference, target, note)

#define MVR_BENCHMARK_MAIN() \
    int main(int argc, char** argv) { return ::mvrbench::Main(argc, argv); }
