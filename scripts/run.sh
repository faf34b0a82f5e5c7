#!/usr/bin/env bash
# Installs what is missing, builds the run configuration (optimised, with
# debug info) and runs the program's main job. Extra arguments go to zarns.
# When they choose online play (/ONLINEHOST:<slots>, /ONLINEFIND) and no
# store service answers, a loopback store service is started for the run
# and stopped by its pid at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache share results between clones of the tree: paths below the
# source folder are hashed relative to it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQEB_BUILD_TESTS=OFF -DQEB_BUILD_FUZZ=OFF -DQEB_BUILD_BENCH=ON >/dev/null
cmake --build build/run
online=0
for arg in "$@"; do
  case "${arg^^}" in /ONLINEHOST:* | /ONLINEFIND) online=1 ;; esac
done
if [[ $online == 0 ]] || build/run/tools/storeservice/zarns_storesvc --probe 2>/dev/null; then
  exec build/run/shell/zarns "$@"
fi
build/run/tools/storeservice/zarns_storesvc &
service=$!
trap 'kill "$service" 2>/dev/null; wait "$service" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  build/run/tools/storeservice/zarns_storesvc --probe 2>/dev/null && break
  kill -0 "$service" 2>/dev/null || { echo "run.sh: the store service did not start; the run is offline" >&2; break; }
  sleep 0.1
done
status=0
build/run/shell/zarns "$@" || status=$?
exit $status
