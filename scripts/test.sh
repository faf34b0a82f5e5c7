#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer
# and UndefinedBehaviorSanitizer, warnings as errors) and runs every test
# through CTest, the fuzz targets' seed corpora included; then the unit test
# programs of the optimised run configuration (scripts/test-run-config.sh).
#
# The run configuration is built beside the sanitizer suite, in the idle
# scheduling class: it is given only the processor time the suite leaves
# unused (its entries' waits on windows and services, the tail where fewer
# entries than cores are left), so on a machine of few cores most of that
# build costs the run no time. Its unit programs run once the suite is done.
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache share results between clones of the tree: paths below the
# source folder are hashed relative to it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
source scripts/lib/test-config.sh
source scripts/lib/ctest-run.sh
scripts/install-deps.sh
qeb_test_configure build/test >/dev/null
cmake --build build/test

# The run configuration's build, in a session of its own so that a run
# ended early (a failed suite, an interrupt) ends the whole build with it.
# Two compiles at a time at most: each holds its memory while the suite
# runs, and an optimising compile of a unity unit takes up to 2 GB.
mkdir -p build
run_build_log=build/run-tests-build.log
run_build_jobs=$(($(nproc) < 2 ? 1 : 2))
setsid --wait chrt --idle 0 scripts/test-run-config.sh --build-only -j "$run_build_jobs" >"$run_build_log" 2>&1 &
run_build=$!
# Ninja gives each compile a process group of its own: the session holds
# them all.
stop_run_build() {
  pkill -TERM -s "$run_build" 2>/dev/null || kill -- -"$run_build" 2>/dev/null || true
}
trap stop_run_build EXIT

qeb_ctest build/test -j "$(nproc)" --output-on-failure

# Then the unit test programs once more, optimised, when their build is
# done.
echo "test.sh: waiting for the run configuration's build (log: $run_build_log)"
if ! wait "$run_build"; then
  tail -n 60 "$run_build_log"
  echo "test.sh: the run configuration's build failed (whole log: $run_build_log)" >&2
  exit 1
fi
trap - EXIT
echo "test.sh: the run configuration is built"
scripts/test-run-config.sh --tests-only
