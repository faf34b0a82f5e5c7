#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (coverage-instrumented
# libraries, AddressSanitizer and UndefinedBehaviorSanitizer) and runs each
# for the given number of seconds (default 60) on a scratch copy of its
# seed corpus. A target name pattern may follow the seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
pattern=${2:-.}
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQEB_BUILD_TESTS=OFF -DQEB_BUILD_FUZZ=ON -DQEB_SANITIZE=ON >/dev/null
cmake --build build/fuzz --target fuzz_targets
# Each CTest entry of label "fuzz" names a target binary and its corpus.
ctest --test-dir build/fuzz -L fuzz --show-only=json-v1 \
  | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    cmd = t["command"]
    print(t["name"], cmd[0], cmd[-1])' \
  > build/fuzz/targets.txt
# Every target runs; findings go to build/fuzz/artifacts/ and fail the run.
mkdir -p build/fuzz/artifacts
failed=()
while read -r name binary corpus; do
  [[ "$name" =~ $pattern ]] || continue
  scratch=$(mktemp -d)
  cp -r "$corpus"/. "$scratch"/
  echo "== $name: ${seconds}s"
  # A dictionary of the format's keys, where the corpus has one beside it.
  dict=()
  [ -f "$corpus.dict" ] && dict=(-dict="$corpus.dict")
  if ! "$binary" -max_total_time="$seconds" -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="build/fuzz/artifacts/$name-" "$scratch" > "build/fuzz/$name.log" 2>&1; then
    failed+=("$name")
  fi
  tail -n 3 "build/fuzz/$name.log"
  rm -rf "$scratch"
done < build/fuzz/targets.txt
if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]} (inputs in build/fuzz/artifacts/, logs in build/fuzz/)"
  exit 1
fi
echo "No findings."
