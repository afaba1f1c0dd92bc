// Runs a program and the programs it is compared with in turn, each as a
// fresh process, and prints their start-up time and peak resident memory,
// with the ratios program / other taken run by run, so that a machine whose
// speed drifts during the run still compares like with like. Each prints
// "idle SECONDS WxH" when its event loop first has nothing to do
// (QuitWhenIdle); the others are given the size of the program's window.
//
//   startup_compare [--each] RUNS PROGRAM OTHER...
//
// PROGRAM and each OTHER are LABEL=PATH; an OTHER may add =TIME,MEMORY, the
// targets the program's ratios against it are held to (a peer). With --each,
// the entries listed before the first peer count as other builds of the
// program, and their ratios against each peer are printed too.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Sample
{
    double wall = 0;      // exec to exit
    double toIdle = 0;    // exec to the first idle event loop
    double cpu = 0;       // user + system
    double peakBytes = 0; // VmHWM
    std::string size;     // of the window shown
};

struct Entry
{
    std::string label;
    std::string path;
    double timeTarget = 0;   // 0: no target
    double memoryTarget = 0;
    std::vector<Sample> samples;
};

double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

Sample runOnce(const std::vector<std::string> &command)
{
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &arg : command)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    const double start = now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    close(out[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double end = now();
    posix_spawn_file_actions_destroy(&actions);

    Sample sample;
    double idle = 0;
    char size[64] = "";
    const size_t at = output.find("idle ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos
        || std::sscanf(output.c_str() + at, "idle %lf %63s", &idle, size) != 2) {
        std::fprintf(stderr, "%s did not start and end cleanly (status %d)\n", argv[0], status);
        std::exit(1);
    }
    sample.wall = end - start;
    sample.toIdle = idle - start;
    sample.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
                 + usage.ru_stime.tv_usec / 1e6;
    sample.peakBytes = usage.ru_maxrss * 1024.0;
    sample.size = size;
    return sample;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Entry parseEntry(const std::string &text)
{
    Entry entry;
    const size_t first = text.find('=');
    if (first == std::string::npos || first == 0) {
        std::fprintf(stderr, "expected LABEL=PATH[=TIME,MEMORY], got %s\n", text.c_str());
        std::exit(2);
    }
    entry.label = text.substr(0, first);
    entry.path = text.substr(first + 1);
    const size_t second = entry.path.find('=');
    if (second != std::string::npos) {
        const std::string targets = entry.path.substr(second + 1);
        entry.path.resize(second);
        if (std::sscanf(targets.c_str(), "%lf,%lf", &entry.timeTarget, &entry.memoryTarget) != 2) {
            std::fprintf(stderr, "expected TIME,MEMORY targets, got %s\n", targets.c_str());
            std::exit(2);
        }
    }
    return entry;
}

using Member = double Sample::*;

// The median of the ratios a / b, run by run.
double pairedRatio(const Entry &a, const Entry &b, Member member)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.samples.size(); ++i)
        ratios.push_back(a.samples[i].*member / (b.samples[i].*member));
    return median(ratios);
}

void printRatio(const Entry &a, const Entry &b, Member member, double target)
{
    const double ratio = pairedRatio(a, b, member);
    const std::string label = a.label + " / " + b.label;
    if (target > 0)
        std::printf("  %-44s %9.2fx    target <= %.2fx: %s\n", label.c_str(), ratio, target,
                    ratio <= target ? "met" : "NOT MET");
    else
        std::printf("  %-44s %9.2fx\n", label.c_str(), ratio);
}

// One figure of every entry, and the program's ratios against the others,
// held to the peers' targets given by target (none when null).
void printFigure(const char *title, const char *unit, double scale, const std::vector<Entry> &entries,
                 Member member, double Entry::*target, bool each)
{
    std::printf("%s\n", title);
    for (const Entry &entry : entries) {
        std::vector<double> v;
        for (const Sample &s : entry.samples)
            v.push_back(s.*member * scale);
        std::printf("  %-44s %9.1f %s  (min %.1f, max %.1f)\n", entry.label.c_str(), median(v), unit,
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    }
    for (size_t i = 1; i < entries.size(); ++i)
        printRatio(entries[0], entries[i], member, target ? entries[i].*target : 0);
    // Each peer against the peers after it, held to their targets: how far
    // one peer's content lies from a simpler one's.
    for (size_t i = 1; i < entries.size(); ++i) {
        for (size_t j = i + 1; j < entries.size() && entries[i].timeTarget > 0; ++j) {
            if (entries[j].timeTarget > 0)
                printRatio(entries[i], entries[j], member, target ? entries[j].*target : 0);
        }
    }
    if (each) {
        // The other programs are those listed before the first peer.
        for (size_t i = 1; i < entries.size() && entries[i].timeTarget <= 0; ++i) {
            for (size_t j = i + 1; j < entries.size(); ++j) {
                if (entries[j].timeTarget > 0)
                    printRatio(entries[i], entries[j], member, 0);
            }
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool each = false;
    if (!args.empty() && args.front() == "--each") {
        each = true;
        args.erase(args.begin());
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s [--each] RUNS LABEL=PROGRAM LABEL=OTHER[=TIME,MEMORY]...\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(args[0].c_str()));
    std::vector<Entry> entries;
    for (size_t i = 1; i < args.size(); ++i)
        entries.push_back(parseEntry(args[i]));

    // Warm-up: the first start creates the tables and fills the caches; it
    // also tells how large the program's window is.
    const std::string size = runOnce({entries[0].path}).size;
    auto command = [&](size_t i) {
        return i == 0 ? std::vector<std::string>{entries[0].path} : std::vector<std::string>{entries[i].path, size};
    };
    for (size_t i = 0; i < entries.size(); ++i)
        runOnce(command(i));

    for (int r = 0; r < runs; ++r) {
        // Rotate which goes first, so that none always follows another.
        for (size_t k = 0; k < entries.size(); ++k) {
            const size_t i = (k + size_t(r)) % entries.size();
            entries[i].samples.push_back(runOnce(command(i)));
        }
    }
    std::printf("Whole processes, %d runs each, in turn; every window is %s like the main window.\n\n", runs,
                size.c_str());
    printFigure("Start-up: exec until the main window is shown and idle, then quit (wall time)", "ms", 1e3,
                entries, &Sample::wall, &Entry::timeTarget, each);
    printFigure("  of which exec until idle (wall time)", "ms", 1e3, entries, &Sample::toIdle, nullptr, each);
    printFigure("  CPU time of the whole process (user + system)", "ms", 1e3, entries, &Sample::cpu, nullptr, each);
    printFigure("Peak memory (VmHWM) of the running program", "MB", 1.0 / (1024 * 1024), entries,
                &Sample::peakBytes, &Entry::memoryTarget, each);
    return 0;
}
