#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer
# and UndefinedBehaviorSanitizer, warnings as errors) and runs every test
# through CTest. When clang is present the fuzz targets are also built as
# real libFuzzer programs and replay their seed corpora first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQEB_BUILD_TESTS=OFF -DQEB_BUILD_FUZZ=ON -DQEB_SANITIZE=ON >/dev/null
  cmake --build build/fuzz --target fuzz_targets
  ctest --test-dir build/fuzz -L fuzz -j "$jobs" --output-on-failure
fi

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DQEB_SANITIZE=ON -DQEB_WERROR=ON -DQEB_BUILD_TESTS=ON -DQEB_BUILD_FUZZ=ON >/dev/null
cmake --build build/test
ctest --test-dir build/test -j "$jobs" --output-on-failure
