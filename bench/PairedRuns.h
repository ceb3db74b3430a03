#pragma once
// Subject and baseline measured pair by pair in one run, and a reporter that
// prints each benchmark's median ratio with its quartiles after the table.

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace vt27::bench {

inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1) + 0.5)];
}

// Runs the subject and its baseline on the same block of work, block after
// block, the order swapped from block to block, so that whatever else the machine is
// doing slows both alike; every block pair gives one ratio. The reported time
// is the subject's; the counters give the median ratio with its quartiles, by
// wall time and by the thread's CPU time (user and system, so the file system
// work stays in; on a busy shared machine the wall times also hold waits for a
// core and for the disk, the CPU times do not).
//
// Blocks are numbered on from round to round (block n is part n % blocks of
// round n / blocks), so that a writer can spread its rounds over several
// folders. `warmUpRounds` untimed rounds come first: the timed ones then find
// every file in the page cache and replace files that exist.
//
// `warm`, when given, runs untimed before each side of a pair (reading the
// block's files again), so that neither side finds them in the processor's
// caches just because the other side has read them a moment before.
template <typename Subject, typename Baseline, typename Warm = void (*)(int)>
void runPaired(benchmark::State &state, int blocks, int warmUpRounds, Subject subject, Baseline baseline,
               Warm warm = [](int) {})
{
    using Clock = std::chrono::steady_clock;
    int n = 0;
    for (; n < warmUpRounds * blocks; ++n) {
        subject(n);
        baseline(n);
    }
    std::vector<double> ratios, cpuRatios;
    double baselineTotal = 0;
    for (auto _ : state) {
        double subjectTime = 0;
        for (int b = 0; b < blocks; ++b, ++n) {
            double times[2] = {0, 0};   // subject, baseline
            double cpu[2] = {0, 0};
            // Every block goes first as often as second over the rounds.
            const bool subjectFirst = (n % blocks + n / blocks) % 2 == 0;
            for (int k = 0; k < 2; ++k) {
                const bool runSubject = (k == 0) == subjectFirst;
                warm(n);
                const auto start = Clock::now();
                const double cpuStart = threadCpuSeconds();
                if (runSubject)
                    subject(n);
                else
                    baseline(n);
                cpu[runSubject ? 0 : 1] = threadCpuSeconds() - cpuStart;
                times[runSubject ? 0 : 1] = std::chrono::duration<double>(Clock::now() - start).count();
            }
            subjectTime += times[0];
            baselineTotal += times[1];
            if (times[1] > 0)
                ratios.push_back(times[0] / times[1]);
            if (cpu[1] > 0)
                cpuRatios.push_back(cpu[0] / cpu[1]);
        }
        state.SetIterationTime(subjectTime);
    }
    state.counters["baseline_ms"] = baselineTotal * 1e3 / std::max<double>(1, double(state.iterations()));
    state.counters["ratio"] = quantile(ratios, 0.5);
    state.counters["ratio_q1"] = quantile(ratios, 0.25);
    state.counters["ratio_q3"] = quantile(ratios, 0.75);
    state.counters["cpu_ratio"] = quantile(cpuRatios, 0.5);
    state.counters["cpu_q1"] = quantile(cpuRatios, 0.25);
    state.counters["cpu_q3"] = quantile(cpuRatios, 0.75);
    state.counters["pairs"] = double(ratios.size());
}

// Prints the ratios again after the table, one line each.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const auto value = [&r](const char *name) {
                const auto it = r.counters.find(name);
                return it == r.counters.end() ? 0.0 : it->second.value;
            };
            if (r.error_occurred || r.counters.find("ratio") == r.counters.end())
                continue;
            char line[256];
            std::snprintf(line, sizeof line, "%-24s / baseline = %.2f [%.2f, %.2f] (cpu %.2f [%.2f, %.2f]) over %.0f pairs",
                          r.run_name.function_name.c_str(), value("ratio"), value("ratio_q1"), value("ratio_q3"),
                          value("cpu_ratio"), value("cpu_q1"), value("cpu_q3"), value("pairs"));
            m_lines.push_back(line);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string &l : m_lines)
            std::printf("ratio %s\n", l.c_str());
    }

private:
    std::vector<std::string> m_lines;
};

}  // namespace vt27::bench
