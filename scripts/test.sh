#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer
# and UndefinedBehaviorSanitizer, warnings as errors) and runs every test
# through CTest, the fuzz targets' seed corpora included; then the unit test
# programs of the optimised run configuration (scripts/test-run-config.sh).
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
# One entry a core: each entry holds as many of the machine's cores (the
# configuration lists them in cores.json) as it counts processors, and the
# entries that mostly wait on the wall clock hold none, so CTest may start
# twice as many entries as there are cores without more than that keeping
# the cores busy.
qeb_ctest build/test -j "$((2 * $(nproc)))" --resource-spec-file "$PWD/build/test/cores.json" --output-on-failure
# Then the unit test programs once more, optimised.
scripts/test-run-config.sh
