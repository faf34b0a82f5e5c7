#!/usr/bin/env bash
# Measures a cold build of the test configuration: a scratch build folder,
# the compiler cache off, the build held to N cores (default 2, as on the
# smallest CI machine). Prints wall time, CPU time (user + system of every
# process the build ran) and the ten slowest build steps from Ninja's log.
#
#   scripts/build-timing.sh [-j N] [--test] [--keep] [--warm] [-- CMAKE_ARGS...]
#   scripts/build-timing.sh --ci [--hog] [-j N] [--first-core K] [--keep]
#     --ci    what CI does on a small machine: a fresh clone of this tree's
#             HEAD in a scratch folder, the README's test command
#             (scripts/test.sh) pinned to N cores with the compiler cache
#             off; prints each stage's wall time (the sanitizer build, its
#             CTest, the run configuration's build and its unit programs),
#             the ten slowest tests and the machine's load over the run;
#             a failed run leaves its log and CTest's logs in build/ci-failed.*
#     --hog   with --ci: a CPU hog (`yes`) on each of the pinned cores for
#             the whole run, as on a machine busy with other work
#     -j N    cores to use (taskset) and Ninja's job count; default 2
#     --first-core K  pin to cores K..K+N-1 (default 0), so that two timings
#             can run side by side on separate cores
#     --test  run the whole test suite afterwards (same cores)
#     --keep  keep the scratch build folder (printed at the end)
#     --warm  leave the compiler cache on (a warm rebuild: reports ccache's
#             hits and misses for the build)
#     -- ...  more configuration arguments, e.g. -- -DQEB_UNITY=OFF to time
#             the build without unity batches
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/test-config.sh

jobs=2 first=0 run_tests=0 keep=0 warm=0 ci=0 hog=0 extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --) shift; extra=("$@"); break ;;
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --first-core) first="$2"; shift 2 ;;
    --test) run_tests=1; shift ;;
    --keep) keep=1; shift ;;
    --warm) warm=1; shift ;;
    --ci) ci=1; shift ;;
    --hog) hog=1; shift ;;
    *) echo "build-timing: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "build-timing: -j wants a positive number, not '$jobs'" >&2; exit 2
fi
ncpu=$(nproc --all)
[[ "$first" =~ ^[0-9]+$ ]] || { echo "build-timing: --first-core wants a number" >&2; exit 2; }
[ $((first + jobs)) -le "$ncpu" ] || { echo "build-timing: only $ncpu cores here" >&2; exit 2; }

[ "$hog" = 0 ] || [ "$ci" = 1 ] || { echo "build-timing: --hog goes with --ci" >&2; exit 2; }

if [ "$ci" = 1 ]; then
  # Inside build/, as every build folder of the tree (never taken into it).
  mkdir -p build
  scratch=$(mktemp -d "$PWD/build/ci.XXXXXX")
  hogs=() sampler=""
  cleanup_ci() {
    local pid
    for pid in "${hogs[@]}" $sampler; do kill "$pid" 2>/dev/null || true; done
    # A failed run keeps what it needs to be understood: the whole log
    # (each failed test's output is in it) and CTest's own logs.
    if [ "$keep" = 0 ] && [ "${status:-1}" != 0 ] && [ -f "$scratch/test.log" ]; then
      logs=$(mktemp -d "$PWD/build/ci-failed.XXXXXX")
      cp "$scratch/test.log" "$logs/"
      cp "$scratch"/clone/build/*/Testing/Temporary/Last*.log "$logs/" 2>/dev/null || true
      echo "logs of the failed run: $logs"
    fi
    if [ "$keep" = 1 ]; then echo "clone: $scratch/clone"; else rm -rf "$scratch"; fi
  }
  trap cleanup_ci EXIT
  git clone -q --no-hardlinks "$PWD" "$scratch/clone"
  echo "build-timing: CI run of $(git -C "$scratch/clone" log -1 --format='%h %s' | cut -c1-72)"
  echo "build-timing: scripts/test.sh in a fresh clone on core(s) $first-$((first + jobs - 1)), compiler cache off$([ "$hog" = 1 ] && echo ', a CPU hog on each core')"
  if [ "$hog" = 1 ]; then
    for ((c = first; c < first + jobs; ++c)); do
      taskset -c "$c" yes >/dev/null &
      hogs+=($!)
    done
  fi
  # The machine's load (its one-minute average) every 30 s of the run: a
  # figure means little without it.
  ( while :; do cut -d' ' -f1 /proc/loadavg >>"$scratch/load.txt"; sleep 30; done ) &
  sampler=$!
  # Each line of the run is stamped as it comes. The stages end at the
  # lines that start the next: the sanitizer suite's CTest starts with its
  # first "Test project" line and ends with its "Total Test time"; the run
  # configuration's unit programs start with the second "Test project".
  start=$EPOCHREALTIME ctest_start="" ctest_end="" unit_start="" status=1
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$scratch/test.log"
    if [[ "$line" == "Test project "* ]]; then
      if [ -z "$ctest_start" ]; then ctest_start=$EPOCHREALTIME; elif [ -z "$unit_start" ]; then unit_start=$EPOCHREALTIME; fi
    fi
    if [ -n "$ctest_start" ] && [ -z "$ctest_end" ] && [[ "$line" == "Total Test time"* ]]; then ctest_end=$EPOCHREALTIME; fi
  done < <(cd "$scratch/clone" && CCACHE_DISABLE=1 taskset -c "$first-$((first + jobs - 1))" scripts/test.sh 2>&1; echo "exit status $?")
  end=$EPOCHREALTIME
  status=$(tail -1 "$scratch/test.log" | sed -n 's/^exit status //p')
  # A stage the run never reached ends where the run did.
  [ -n "$ctest_start" ] || ctest_start=$end
  [ -n "$ctest_end" ] || ctest_end=$end
  [ -n "$unit_start" ] || unit_start=$end
  minsec() { awk -v a="$1" -v b="$2" 'BEGIN { t = int(b - a + 0.5); printf "%d min %02d s", t / 60, t % 60 }'; }
  echo "sanitizer build:      $(minsec "$start" "$ctest_start") (install check, configuration and build)"
  echo "sanitizer CTest:      $(minsec "$ctest_start" "$ctest_end")"
  echo "run-config build:     $(minsec "$ctest_end" "$unit_start")"
  echo "run-config unit tests: $(minsec "$unit_start" "$end")"
  echo "whole run:            $(minsec "$start" "$end")"
  cut -d' ' -f1 /proc/loadavg >>"$scratch/load.txt"
  awk '{ s += $1; if (n == 0 || $1 < lo) lo = $1; if ($1 > hi) hi = $1; ++n }
       END { if (n) printf "load (1-minute average, %d samples): %.1f to %.1f, mean %.1f, on %d cores\n", n, lo, hi, s / n, '"$(nproc --all)"' }' \
    "$scratch/load.txt"
  grep -a "tests passed" "$scratch/test.log" || true
  sed -n '/The following tests FAILED/,$p' "$scratch/test.log" | grep -v '^exit status' || true
  echo "ten slowest tests (seconds):"
  costs="$scratch/clone/build/test/Testing/Temporary/CTestCostData.txt"
  if [ -f "$costs" ]; then
    # "name runs cost" lines up to the list of failed tests after "---".
    awk '/^---/ { exit } NF == 3 { printf "%8.1f  %s\n", $3, $1 }' "$costs" | sort -rn | sed -n 1,10p
  else
    echo "  (no CTest cost data: the build did not reach the tests)"
  fi
  exit "${status:-1}"
fi

scripts/install-deps.sh
# Inside build/, at the depth of build/test, so that a warm run hashes the
# same relative paths as the usual build folders and can hit their cache.
mkdir -p build
scratch=$(mktemp -d "$PWD/build/timing.XXXXXX")
cleanup() { [ "$keep" = 1 ] || rm -rf "$scratch"; }
trap cleanup EXIT

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if [ "$warm" = 1 ]; then
  export CCACHE_STATSLOG="$scratch/ccache-stats.log"
else
  export CCACHE_DISABLE=1
fi
pin=(taskset -c "$first-$((first + jobs - 1))")

qeb_test_configure "$scratch" "${extra[@]}" >/dev/null
echo "build-timing: cold build of the test configuration on $jobs core(s), compiler cache $([ "$warm" = 1 ] && echo on || echo off)"
start=$(date +%s.%N)
# The subshell's `times` gives the CPU time of the build's processes alone.
build_times=$( ( "${pin[@]}" cmake --build "$scratch" -j "$jobs" >"$scratch/build.log" 2>&1 \
                 || { tail -50 "$scratch/build.log" >&2; exit 1; }; times ) ) || exit 1
end=$(date +%s.%N)

# `times` prints the shell's own times, then its children's: user and system.
read -r _ _ cu cs <<<"$(tr '\n' ' ' <<<"$build_times")"
to_s() { awk -v t="$1" 'BEGIN { split(t, a, "m"); sub("s", "", a[2]); print a[1] * 60 + a[2] }'; }
cpu=$(awk -v u="$(to_s "$cu")" -v s="$(to_s "$cs")" 'BEGIN { printf "%.0f", u + s }')
wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }')
steps=$(grep -vc '^#' "$scratch/.ninja_log")

printf 'wall time:  %d min %02d s\n' $((wall / 60)) $((wall % 60))
printf 'CPU time:   %d min %02d s (user + system)\n' $((cpu / 60)) $((cpu % 60))
printf 'steps:      %d\n' "$steps"
echo "ten slowest steps (seconds):"
# sed reads all of sort's output: head would stop reading after ten lines,
# and sort, killed by the broken pipe, would fail the script (pipefail).
awk -F'\t' '!/^#/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$scratch/.ninja_log" \
  | sort -rn | sed -n 1,10p
if [ "$warm" = 1 ] && command -v ccache >/dev/null; then
  echo "compiler cache:"
  ccache --show-log-stats -v 2>/dev/null | grep -Ei 'hit|miss' || ccache --show-log-stats
fi

if [ "$run_tests" = 1 ]; then
  start=$(date +%s.%N)
  # The summary line and, on failure, the failed tests' names.
  "${pin[@]}" ctest --test-dir "$scratch" -j "$jobs" --output-on-failure >"$scratch/ctest.log" 2>&1 \
    || { sed -n '/tests passed/,$p' "$scratch/ctest.log"; exit 1; }
  grep -a "tests passed" "$scratch/ctest.log"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "tests:      %.0f s wall\n", b - a }'
fi
[ "$keep" = 1 ] && echo "build folder: $scratch"
exit 0
