#!/usr/bin/env bash
# Builds the benchmarks in Release and prints every figure beside what it is
# measured against, with the ratio and its target. Targets are shown, never
# enforced: the script fails only when a benchmark cannot run. Figures without
# a target are kept for reference.
#   bench/run.sh [STARTUP_RUNS] [-- google-benchmark flags...]
# NIDORA_BENCH_BUILD names the build folder (build/bench by default).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${NIDORA_BENCH_BUILD:-$src/build/bench}"
runs=21
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    runs="$1"
    shift
fi
[ "${1:-}" = "--" ] && shift

"$src/scripts/deps.sh" bench
options=(-DCMAKE_BUILD_TYPE=Release -DNIDORA_BUILD_BENCH=ON -DNIDORA_BUILD_TESTS=OFF)
if [ ! -f "$build/CMakeCache.txt" ]; then
    command -v ninja >/dev/null && options+=(-G Ninja)
    command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$src" -B "$build" "${options[@]}" >/dev/null
log="$(mktemp)"
if ! cmake --build "$build" -j"$(nproc)" --target nidora_startup samecontent_startup text_startup bare_startup startup_compare nidora_bench \
        $(grep -q '^NIDORA_XCB_LIBRARY:FILEPATH=/' "$build/CMakeCache.txt" && echo startup_mapped) \
        >"$log" 2>&1; then
    cat "$log"
    exit 1
fi
rm -f "$log"

# No display is needed: the program and what it is compared with draw offscreen, in
# the Italian locale the program reads from the environment (set through env,
# so that this shell does not try to switch to it).
measure() {
    env QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" LC_ALL=it_IT.UTF-8 XDG_RUNTIME_DIR="$work/runtime" "$@"
}

echo "Nidora benchmarks: commit $(git -C "$src" rev-parse --short HEAD 2>/dev/null || echo unknown)," \
     "$(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo

# The program starts in a folder of its own, where its first start makes the tables.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# A 1920 x 1080 screen at 96 dpi, where the main window opens at the size it
# was drawn for (the offscreen platform's own screen is smaller).
echo '{"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]}' >"$work/screen.json"
cd "$work"
# Start-up against a window showing what the main window shows, with nothing
# behind it (target: 1.10x the time), a window showing one line of text in the
# main window's font (targets: 1.25x the time, 1.5x the memory), and a bare
# window; then the same-content window itself against the text window.
measure "$build/bench/startup_compare" "$runs" "Nidora=$build/bench/nidora_startup" \
    "same-content window=$build/bench/samecontent_startup=1.10,0" \
    "text window=$build/bench/text_startup=1.25,1.5" "bare window=$build/bench/bare_startup"
# The same as the X server sees it, where Xvfb and the X client library are
# installed: exec until the window is mapped, on a screen of its own.
if command -v Xvfb >/dev/null && [ -x "$build/bench/startup_mapped" ]; then
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
    read -r -t 10 -u "$displayfd" display
    env DISPLAY=":$display" QT_QPA_PLATFORM=xcb LC_ALL=it_IT.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
        "$build/bench/startup_mapped" "$runs" "Nidora=$build/bench/nidora_startup" \
        "same-content window=$build/bench/samecontent_startup" "text window=$build/bench/text_startup" \
        "bare window=$build/bench/bare_startup"
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
fi
measure "$build/bench/nidora_bench" "$@"
