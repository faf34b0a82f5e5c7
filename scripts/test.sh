#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer
# and UndefinedBehaviorSanitizer, warnings as errors) and runs every test
# through CTest, the fuzz targets' seed corpora included.
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache share results between clones of the tree: paths below the
# source folder are hashed relative to it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DQEB_SANITIZE=ON -DQEB_WERROR=ON -DQEB_BUILD_TESTS=ON -DQEB_BUILD_FUZZ=ON >/dev/null
cmake --build build/test
ctest --test-dir build/test -j "$(nproc)" --output-on-failure
