#pragma once
// Shared by the benchmarks that compare against a floor: runs every benchmark repeated (unless
// the command line says otherwise), keeps each benchmark's median and hands them to a summary
// that prints the side-by-side ratios.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

using Medians = std::map<std::string, double>; // benchmark name -> median, in its display unit

class MedianReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianReporter(std::function<void(Medians&)> summary) : m_summary(std::move(summary)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        m_summary(m_medians);
    }

private:
    std::function<void(Medians&)> m_summary;
    Medians m_medians;
};

inline void runWithMedians(int argc, char** argv, int repetitions, std::function<void(Medians&)> summary) {
    std::vector<char*> args(argv, argv + argc);
    bool given = false;
    for (char* a : args) given = given || std::string(a).starts_with("--benchmark_repetitions");
    std::string reps = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    if (!given) {
        args.push_back(reps.data());
        args.push_back(aggregatesOnly.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter(std::move(summary));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace bench
