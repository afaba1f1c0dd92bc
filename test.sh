#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# first a normal build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
src="$(cd "$(dirname "$0")" && pwd)"
"$src/scripts/deps.sh" test
jobs="$(nproc)"

run_suite() {
    local dir="$1"; shift
    cmake -S "$src" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && ctest --output-on-failure -j"$jobs")
}

run_suite "$src/build/tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${NIDORA_SKIP_SANITIZERS:-0}" != 1 ]; then
    # Leaks are looked for too, but LeakSanitizer stops the process's threads
    # with ptrace: where that is not allowed (some containers) the pass runs
    # without it.
    leaks=1
    probe="$(mktemp -d)"
    echo 'int main() { return 0; }' >"$probe/probe.cpp"
    if ! { c++ -fsanitize=address "$probe/probe.cpp" -o "$probe/probe" \
           && ASAN_OPTIONS=detect_leaks=1 "$probe/probe"; } >/dev/null 2>&1; then
        leaks=0
        echo "LeakSanitizer cannot run here: the sanitizer pass goes without leak detection" >&2
    fi
    rm -rf "$probe"
    ASAN_OPTIONS=detect_leaks=$leaks \
    UBSAN_OPTIONS=print_stacktrace=1 \
        run_suite "$src/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DNIDORA_SANITIZE=ON
fi
