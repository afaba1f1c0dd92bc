#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// Shows Google Benchmark's table of aggregates while it runs, keeps every
// repetition, and afterwards prints the figures side by side with their
// ratios and targets.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override;
    void printSummary() const;

private:
    struct Figure
    {
        std::vector<double> seconds; // per iteration, one per repetition
        std::map<std::string, std::vector<double>> counters;
    };

    // Median over the repetitions; 0 when the benchmark did not run.
    double seconds(const std::string &name) const;
    double counter(const std::string &name, const std::string &counter) const;
    // Two figures and their ratio, with its target unless that is 0.
    void printRatio(const char *title, const char *what, const std::string &name, const char *against,
                    const std::string &baseline, double target) const;
    void printReport() const;
    void printAppointments() const;
    void printFrames() const;

    std::map<std::string, Figure> m_figures; // by name, e.g. "Report_Render/10"
};
