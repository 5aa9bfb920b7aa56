#!/usr/bin/env bash
# Fuzzing by hand, with clang, libFuzzer, AddressSanitizer and UBSan, in the
# build folder build-fuzz.
#
#   scripts/fuzz.sh run <target> [seconds]   fuzz for a while (600 s unless given)
#   scripts/fuzz.sh merge <target>           shrink what was found into the kept corpus
#
# <target> is loadstate or editrun. New inputs collect in
# build-fuzz/found/<target>; a crash is written to build-fuzz/ as crash-*.
# The kept corpus is tests/fuzz/corpus/<target>, replayed by every test run.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
source scripts/packages.sh

mode=${1:-}
target=${2:-}
if [[ $mode != run && $mode != merge ]] || [[ $target != loadstate && $target != editrun ]]; then
    sed -n '2,10s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi

# libFuzzer comes with clang's runtime package, which clang only recommends.
ensure_packages clang libclang-rt-14-dev

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZIBBO_SANITIZE=address,undefined -DZIBBO_FUZZ=ON -DZIBBO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j2 --target "fuzz_$target"

fuzzer=$top/$build/bin/fuzz_$target
kept=$top/tests/fuzz/corpus/$target
found=$top/$build/found/$target
mkdir -p "$found"
inputs=("$kept")
[[ -d $top/tests/fuzz/regressions/$target ]] && inputs+=("$top/tests/fuzz/regressions/$target")
[[ $target == loadstate ]] && inputs+=("$top/tests/data/state")

# The same list of system-library leaks as the tests use.
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
cd "$build"
if [[ $mode == run ]]; then
    exec "$fuzzer" -max_total_time="${3:-600}" -timeout=10 -print_final_stats=1 \
        "$found" "${inputs[@]}"
fi

# Edge coverage only (no hit counts), so that the kept corpus stays a few
# dozen small files.
fresh=$(mktemp -d)
"$fuzzer" -merge=1 -use_counters=0 "$fresh" "$kept" "$found"
rm -f "$kept"/*
cp "$fresh"/* "$kept"/
rm -rf "$fresh"
echo "kept corpus: $(ls "$kept" | wc -l) files, $(du -sh "$kept" | cut -f1)"
