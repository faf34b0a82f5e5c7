#!/usr/bin/env bash
# Builds the run configuration (optimised, no sanitizers) with its tests and
# runs the unit test programs through CTest. The program runs (the shell's
# test_shell_* entries, which start zarns and play whole matches) are the
# sanitizer suite's: here they would only repeat it, slower to build than to
# learn from. What this adds is another compiler's optimiser on the same
# code, without the sanitizers' redzones and fills: uninitialised reads,
# undefined behaviour and order faults that the sanitizer build hides show
# here as differing results.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
source scripts/lib/ctest-run.sh
# Its own folder, beside build/run (scripts/run.sh's, with debug info and
# benchmarks): the same optimised code generation, but no debug info, which
# is a third of every compile's time, and no benchmarks, whose links would
# add minutes to every CI run on a two-core machine for programs that run
# no check. The tests' own code is built at -O0, as in the sanitizer build:
# the code under test keeps -O2, and the tests' large GoogleTest functions
# are most of what this build compiles (cold, without the compiler cache, at
# -j 4: 1,097 CPU-s with them at -O1, 922 at -O0; the 82 unit entries then
# take 246 CPU-s where they took 235). Its unity units hold 64 sources, as
# the test configuration's do (cold, as above: 892 CPU-s at 16, 836 at 64,
# the same warnings; the unit entries pass).
# gcc's first garbage collection of a unit waits for 1 GB of heap
# (QEB_GCC_GC_HEAP_MB, cmake/QebBuild.cmake).
cmake -S . -B build/run-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
      -DQEB_TEST_CODE_OPT_RELEASE=-O0 -DQEB_UNITY_BATCH=64 -DQEB_GCC_GC_HEAP_MB=1024 \
      -DQEB_BUILD_TESTS=ON -DQEB_BUILD_FUZZ=OFF -DQEB_BUILD_BENCH=OFF >/dev/null
# Only what the unit programs need, not test_shell (whose entries are left
# out below: the program runs are the sanitizer suite's, and would only be
# compiled a second time here).
# The editor is test_editor's own subject, with the shell library it builds
# on, and zarns (its main.cpp and a link, about 1.3 s) plays the editor's
# round trip, whose tick sums are checked here optimised too.
cmake --build build/run-tests --target unit_tests
qeb_ctest build/run-tests -j "$(nproc)" --output-on-failure -E '^test_shell_'
