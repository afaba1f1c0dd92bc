#!/usr/bin/env bash
# Compares two builds of the benchmarks in one run, e.g. before and after a
# change: start-up of both programs in turn beside the same-content window, the text window and the
# bare window, then the in-process benchmarks of each build, the two
# processes alternating ROUNDS times (taking medians is left to the reader).
#   bench/compare.sh OLD_BUILD NEW_BUILD [RUNS] [ROUNDS] [-- google-benchmark flags...]
# Both builds are made by bench/run.sh (or configured like it) beforehand.
set -euo pipefail
old="$(cd "$1" && pwd)"
new="$(cd "$2" && pwd)"
shift 2
runs=21
rounds=3
[[ "${1:-}" =~ ^[0-9]+$ ]] && { runs="$1"; shift; }
[[ "${1:-}" =~ ^[0-9]+$ ]] && { rounds="$1"; shift; }
[ "${1:-}" = "--" ] && shift

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# A 1920 x 1080 screen, where the main window opens at the size it was drawn for.
echo '{"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]}' >"$work/screen.json"
cd "$work"
measure() {
    env QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" LC_ALL=it_IT.UTF-8 XDG_RUNTIME_DIR="$work/runtime" "$@"
}

echo "Comparing $old (old) with $new (new), $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
measure "$new/bench/startup_compare" --each "$runs" "Nidora new=$new/bench/nidora_startup" \
    "Nidora old=$old/bench/nidora_startup" "same-content window=$new/bench/samecontent_startup=1.10,0" \
    "text window=$new/bench/text_startup=1.25,1.5" \
    "bare window=$new/bench/bare_startup"
for ((round = 1; round <= rounds; ++round)); do
    for build in old new; do
        dir=$old
        [ $build = new ] && dir=$new
        echo "== round $round, $build build"
        measure "$dir/bench/nidora_bench" "$@" 2>/dev/null | sed -n '/^Week change/,$p'
    done
done
