#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in a
# second build folder (build-asan) and runs the whole test suite there. Every
# report, a leak at exit included, ends its test with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
export ZIBBO_BUILD_DIR=${ZIBBO_SANITIZE_BUILD_DIR:-build-asan}
scripts/setup.sh -DZIBBO_SANITIZE=address,undefined -DZIBBO_BUILD_BENCHMARKS=OFF
ctest --test-dir "$ZIBBO_BUILD_DIR" --output-on-failure --timeout 600
