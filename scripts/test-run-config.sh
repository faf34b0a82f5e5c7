#!/usr/bin/env bash
# Builds the run configuration (optimised, no sanitizers) with its tests and
# runs the unit test programs through CTest. The program runs (the shell's
# test_shell_* entries, which start zarns and play whole matches) are the
# sanitizer suite's: here they would only repeat it, slower to build than to
# learn from. What this adds is the optimiser's view of the same code:
# uninitialised reads, undefined behaviour and order faults that -O0/-O1
# with sanitizers hides show here as differing results.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Benchmarks are left out: on a two-core machine their links would add
# minutes to every CI run for programs that run no check.
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQEB_BUILD_TESTS=ON -DQEB_BUILD_FUZZ=OFF -DQEB_BUILD_BENCH=OFF >/dev/null
cmake --build build/run
ctest --test-dir build/run -j "$(nproc)" --output-on-failure -E '^test_shell_'
