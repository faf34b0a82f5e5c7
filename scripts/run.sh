#!/usr/bin/env bash
# Installs what is missing, builds the run configuration (optimised, with
# debug info) and runs the program's main job. Extra arguments go to zarns.
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache share results between clones of the tree: paths below the
# source folder are hashed relative to it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQEB_BUILD_TESTS=OFF -DQEB_BUILD_FUZZ=OFF -DQEB_BUILD_BENCH=ON >/dev/null
cmake --build build/run
exec build/run/shell/zarns "$@"
