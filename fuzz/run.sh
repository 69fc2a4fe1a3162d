#!/bin/sh
# Runs every fuzz target under libFuzzer for a fixed time each:
#   sh fuzz/run.sh [SECONDS_PER_TARGET [JOBS]]     (defaults: 60 and 1)
# Builds build-fuzz/ with clang, all code instrumented for coverage and
# checked by AddressSanitizer and UndefinedBehaviorSanitizer, starts each
# target from its seeds (see skimbrel_add_fuzzer in fuzz/CMakeLists.txt)
# and prints one line per target. A failing input is kept as
# build-fuzz/fuzz/findings/NAME/crash-* (or leak-*, timeout-*, oom-*).
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
JOBS="${2:-1}"

if ! command -v clang++ >/dev/null; then
    if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends clang
fi

SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$SAN" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz --parallel "${BUILD_JOBS:-6}" --target fuzzers

cd build-fuzz/fuzz
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1"

# One target: a fresh working corpus from its seeds, then libFuzzer.
run_one() {
    name="$1"
    work="corpus/$name" findings="findings/$name"
    rm -rf "$work" "$findings"
    mkdir -p "$work" "$findings"
    while IFS= read -r seed; do
        [ -n "$seed" ] || continue
        if [ -d "$seed" ]; then cp "$seed"/* "$work"/; else cp "$seed" "$work"/; fi
    done <"$name.seeds"
    log="findings/$name.log"
    # Options of the target's own, such as a larger -max_len (skimbrel_add_fuzzer).
    options=""
    [ ! -f "$name.options" ] || options=$(cat "$name.options")
    # shellcheck disable=SC2086
    if ./"fuzz_$name" -max_total_time="$SECONDS_EACH" -timeout=10 -print_final_stats=1 \
        $options -artifact_prefix="$findings/" "$work" >"$log" 2>&1; then
        result="no fault"
    else
        # shellcheck disable=SC2012 # the fuzzer names its files itself
        result="FAULT: $(ls "$findings" | head -1)"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    # shellcheck disable=SC2012 # the fuzzer names its files itself
    printf '%-12s %5ss %10s runs  %-10s corpus %4s  %5s MB  %s\n' "$name" "$SECONDS_EACH" \
        "${runs:-?}" "${cov:-}" "$(ls "$work" | wc -l)" "${rss:-?}" "$result"
}

mkdir -p findings
names=$(for f in *.seeds; do basename "$f" .seeds; done)
i=0
for name in $names; do
    run_one "$name" >"findings/$name.line" &
    i=$((i + 1))
    [ $((i % JOBS)) -ne 0 ] || wait
done
wait
for name in $names; do cat "findings/$name.line"; done
! grep -q FAULT findings/*.line
