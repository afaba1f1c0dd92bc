// Start-up seen from the X server: runs a program and the programs it is
// compared with in turn, each as a fresh process on the display in DISPLAY,
// and times each from exec until the server maps its first top-level window
// (the first frame on screen follows at once), with the ratios program / other
// taken run by run. The others are given the main window's size, 1015x671.
// Each program ends itself when idle (QuitWhenIdle).
//
//   startup_mapped RUNS LABEL=PROGRAM LABEL=OTHER...
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char **environ;

namespace {

double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds from exec until the server maps a top-level window of the program,
// or a negative number when it ended without mapping one.
double timeToMap(xcb_connection_t *x, const std::string &path, bool other)
{
    while (xcb_generic_event_t *old = xcb_poll_for_event(x))
        std::free(old);
    char size[] = "1015x671";
    char *argv[] = {const_cast<char *>(path.c_str()), other ? size : nullptr, nullptr};
    // What the program prints is of no interest here.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const double start = now();
    const int spawned = posix_spawn(&pid, path.c_str(), &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    double mapped = -1;
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    int status = 0;
    while (mapped < 0 && waitpid(pid, &status, WNOHANG) == 0) {
        poll(&fd, 1, 5);
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect && mapped < 0)
                mapped = now() - start;
            std::free(event);
        }
    }
    if (mapped >= 0)
        waitpid(pid, &status, 0);
    return mapped;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS LABEL=PROGRAM LABEL=OTHER...\n", argv[0]);
        return 2;
    }
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    // Every window made on the root, the program's top-level ones, is reported.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<std::string> labels, paths;
    for (int i = 2; i < argc; ++i) {
        const std::string entry = argv[i];
        const size_t eq = entry.find('=');
        labels.push_back(entry.substr(0, eq));
        paths.push_back(entry.substr(eq + 1));
    }
    std::vector<std::vector<double>> times(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) // warm-up; the first start also makes the tables
        timeToMap(x, paths[i], i > 0);
    for (int r = 0; r < runs; ++r) {
        for (size_t k = 0; k < paths.size(); ++k) {
            const size_t i = (k + size_t(r)) % paths.size();
            const double t = timeToMap(x, paths[i], i > 0);
            if (t < 0) {
                std::fprintf(stderr, "%s ended without showing a window\n", labels[i].c_str());
                return 1;
            }
            times[i].push_back(t);
        }
    }
    std::printf("Start-up: exec until the X server maps the window (%d runs each, in turn)\n", runs);
    for (size_t i = 0; i < paths.size(); ++i)
        std::printf("  %-44s %9.1f ms  (min %.1f, max %.1f)\n", labels[i].c_str(), median(times[i]) * 1e3,
                    *std::min_element(times[i].begin(), times[i].end()) * 1e3,
                    *std::max_element(times[i].begin(), times[i].end()) * 1e3);
    for (size_t i = 0; i < paths.size(); ++i) {
        for (size_t j = i + 1; j < paths.size(); ++j) {
            std::vector<double> ratios;
            for (int r = 0; r < runs; ++r)
                ratios.push_back(times[i][r] / times[j][r]);
            std::printf("  %-44s %9.2fx\n", (labels[i] + " / " + labels[j]).c_str(), median(ratios));
        }
    }
    std::printf("\n");
    xcb_disconnect(x);
    return 0;
}
