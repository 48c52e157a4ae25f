/*
 * Passes each run on to the console reporter and keeps, per benchmark name, the lowest adjusted
 * real time of its iteration runs. At the end it prints, for each pair whose two names both match
 * a kept time, the measured time divided by the baseline time, with the pair's goal if it has one.
 * It then prints the note and the one-minute load average against the core count.
 */
#include "ratioreporter.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

RatioReporter::RatioReporter(std::string title, std::vector<Pair> pairs, std::string note)
    : title_(std::move(title)), pairs_(std::move(pairs)), note_(std::move(note))
{
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the fastest repetition counts: on a shared machine the
    // other loads only ever add time.
    for (const Run &r : runs) {
        // Aggregate rows (mean, median and the like) and runs without iterations are left out, so
        // only single repetitions are compared.
        if (r.run_type != Run::RT_Iteration || r.iterations <= 0)
            continue;
        const double t = r.GetAdjustedRealTime();
        auto it = seconds_.find(r.benchmark_name());
        if (it == seconds_.end())
            seconds_.emplace(r.benchmark_name(), t);
        else if (t < it->second)
            it->second = t;
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n%s\n", title_.c_str());
    for (const Pair &p : pairs_) {
        const double a = find(p.measured);
        const double b = find(p.baseline);
        if (a > 0 && b > 0)
            std::printf("  %-24s / %-24s %6.2f%s%s\n", p.measured.c_str(), p.baseline.c_str(), a / b,
                        p.goal.empty()     ? ""
                        : p.goal[0] == '(' ? "   "
                                           : "   goal: ",
                        p.goal.c_str());
    }
    if (!note_.empty())
        std::printf("%s\n", note_.c_str());
    // Ratios of threaded work mean little without the cores the run had to itself.
    double load = -1;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    if (load >= 0)
        std::printf("(%u cores, load average over the last minute %.1f: about %.0f free)\n", cores, load,
                    std::max(0.0, double(cores) - load));
}

double RatioReporter::find(const std::string &prefix) const
{
    // Matches on the start of the name, so the first kept name beginning with the prefix wins. A
    // return of 0 makes Finalize skip the pair.
    for (const auto &[name, t] : seconds_)
        if (name.compare(0, prefix.size(), prefix) == 0)
            return t;
    return 0;
}
