#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers and runs
# every test. Benchmarks are built as well, but not timed here.
set -eu
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" "$@"
