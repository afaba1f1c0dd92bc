#include "Summary.h"

#include <algorithm>
#include <cstdio>

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A time in the unit that keeps it readable.
std::string duration(double seconds)
{
    char text[32];
    if (seconds >= 1)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
    return text;
}

std::string bytes(double value)
{
    char text[32];
    if (value >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MB", value / (1024 * 1024));
    else if (value >= 1024)
        std::snprintf(text, sizeof text, "%.1f KB", value / 1024);
    else
        std::snprintf(text, sizeof text, "%.0f B", value);
    return text;
}

} // namespace

void SummaryReporter::ReportRuns(const std::vector<Run> &runs)
{
    std::vector<Run> aggregates;
    for (const Run &run : runs) {
        if (run.run_type == Run::RT_Aggregate) {
            aggregates.push_back(run);
            continue;
        }
        if (run.error_occurred || run.iterations == 0)
            continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        Figure &figure = m_figures[name];
        figure.seconds.push_back(run.real_accumulated_time / double(run.iterations));
        for (const auto &[key, value] : run.counters)
            figure.counters[key].push_back(value.value);
    }
    // One line per repetition would bury the table; errors are shown as they come.
    for (const Run &run : runs) {
        if (run.error_occurred)
            aggregates.push_back(run);
    }
    if (!aggregates.empty())
        ConsoleReporter::ReportRuns(aggregates);
}

double SummaryReporter::seconds(const std::string &name) const
{
    const auto it = m_figures.find(name);
    return it == m_figures.end() ? 0 : median(it->second.seconds);
}

double SummaryReporter::counter(const std::string &name, const std::string &counter) const
{
    const auto it = m_figures.find(name);
    if (it == m_figures.end())
        return 0;
    const auto c = it->second.counters.find(counter);
    return c == it->second.counters.end() ? 0 : median(c->second);
}

void SummaryReporter::printRatio(const char *title, const char *what, const std::string &name,
                                 const char *against, const std::string &baseline, double target) const
{
    const double a = seconds(name);
    const double b = seconds(baseline);
    std::printf("%s\n", title);
    std::printf("  %-40s %12s\n", what, duration(a).c_str());
    std::printf("  %-40s %12s\n", against, duration(b).c_str());
    if (a > 0 && b > 0 && target > 0)
        std::printf("  %-40s %11.2fx   target <= %.2fx: %s\n\n", "ratio", a / b, target,
                    a / b <= target ? "met" : "NOT MET");
    else if (a > 0 && b > 0)
        std::printf("  %-40s %11.2fx\n\n", "ratio", a / b);
    else
        std::printf("  %-40s %12s\n\n", "ratio", "not measured");
}

void SummaryReporter::printReport() const
{
    std::printf("Rendering the exam report (page layout)\n");
    for (int periods : {1, 10, 40}) {
        const std::string name = "Report_Render/" + std::to_string(periods);
        char label[64];
        std::snprintf(label, sizeof label, "%d period%s, %.0f page%s", periods, periods == 1 ? "" : "s",
                      counter(name, "pages"), counter(name, "pages") == 1 ? "" : "s");
        std::printf("  %-40s %12s\n", label, duration(seconds(name)).c_str());
    }
    std::printf("\n");
}

void SummaryReporter::printAppointments() const
{
    std::printf("Opening the appointments table (diary grid bound)\n");
    std::printf("  %-10s %12s %12s %12s %12s\n", "records", "open", "per record", "heap", "per record");
    const int sizes[] = {1000, 10000, 100000};
    double time[3], heap[3];
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Appointments_Open/" + std::to_string(sizes[i]);
        time[i] = seconds(name);
        heap[i] = counter(name, "bytes");
        std::printf("  %-10d %12s %12s %12s %12s\n", sizes[i], duration(time[i]).c_str(),
                    duration(time[i] / sizes[i]).c_str(), bytes(heap[i]).c_str(), bytes(heap[i] / sizes[i]).c_str());
    }
    // Linear growth: each record added costs the same, whatever the size;
    // what an open costs whatever the size is left out by taking differences.
    const double timeBefore = (time[1] - time[0]) / (sizes[1] - sizes[0]);
    const double timeAfter = (time[2] - time[1]) / (sizes[2] - sizes[1]);
    const double heapBefore = (heap[1] - heap[0]) / (sizes[1] - sizes[0]);
    const double heapAfter = (heap[2] - heap[1]) / (sizes[2] - sizes[1]);
    if (timeBefore > 0 && heapBefore > 0) {
        const bool linear = timeAfter <= 1.5 * timeBefore && heapAfter <= 1.5 * heapBefore;
        std::printf("  each record added: %s and %s from 1,000 to 10,000, %s and %s from 10,000 to "
                    "100,000\n  growth linear (within 1.5x): %s\n\n",
                    duration(timeBefore).c_str(), bytes(heapBefore).c_str(), duration(timeAfter).c_str(),
                    bytes(heapAfter).c_str(), linear ? "yes" : "NO");
    }
}

void SummaryReporter::printFrames() const
{
    // What the eye sees as instant: the action and its painting within one
    // frame of a 60 Hz screen.
    const double frame = 16e-3;
    const struct
    {
        const char *what;
        const char *name;
    } actions[] = {
        {"moving the week bar (one key)", "Frame_WeekBar"},
        {"picking a new last-period date", "Frame_NewDate"},
        {"opening and closing the setup window", "Frame_SetupWindow"},
        {"opening the preview of one period", "Frame_Preview"},
        {"opening the diary, 10,000 appointments", "Frame_Diary"},
    };
    std::printf("Every user action within one 16 ms frame (the action and its painting, median)\n");
    for (const auto &action : actions) {
        const double t = seconds(action.name);
        std::printf("  %-40s %12s   %s\n", action.what, t > 0 ? duration(t).c_str() : "not measured",
                    t <= 0 ? "" : t <= frame ? "fits" : "DOES NOT FIT");
    }
    std::printf("\n");
}

void SummaryReporter::printSummary() const
{
    std::printf("\n");
    printRatio("Week change: both tables re-filtered, the five panels refreshed",
               "Nidora, week bar (TBSettimaneChange)", "WeekChange_Nidora",
               "QSqlTableModel + QDataWidgetMapper", "WeekChange_QDataWidgetMapper", 0.6);
    printRatio("  for reference: against the filters alone, no widget filled",
               "Nidora, week bar (TBSettimaneChange)", "WeekChange_Nidora",
               "QSqlTableModel setFilter + select", "WeekChange_QSqlTableModel", 0);
    printRatio("  the same without the panels: both tables filtered, five fields read",
               "Nidora tables alone, setFiltered", "WeekChange_TablesAlone",
               "QSqlTableModel setFilter + select", "WeekChange_QSqlTableModel", 0);
    printRatio("Posting a note: one durable transaction, synchronous=FULL", "Nidora, Table::post",
               "Post_Nidora", "bare sqlite3 UPDATE + COMMIT", "Post_BareSqlite3", 1.2);
    printRatio("Showing the main window: a week note of one line of 1,000,000 characters",
               "that note in the week shown", "NoteShow_OneLine1MB", "the shipped notes", "NoteShow_Shipped", 0);
    printRatio("Typing at the end of the week note, one key painted", "the note of one 1,000,000-character line",
               "NoteKey_OneLine1MB", "the shipped note", "NoteKey_Shipped", 0);
    printReport();
    printAppointments();
    printFrames();
}
