# The test configuration's CMake arguments, shared by scripts/test.sh and
# scripts/build-timing.sh so that what is timed is what CI builds:
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors,
# line tables only (-g1: reports still name file and line, the tree is smaller),
# tests and fuzz seed replays, libraries at -O2 and test code at -O0, 64
# sources to a unity unit (fewer headers parsed again than at the default
# 16: the cold build's CPU time is the larger part of a two-core CI run).
# The libraries' -O2 costs the cold build nothing it shows: without the
# compiler cache, on two cores each at the same minutes, the whole tree took
# 1,357 CPU-s at -O1 and 1,395 at -O2, and its 93 library units compiled one
# after another 648 and 618; and the code the suite runs is faster (a unit
# program such as test_game_frontend 2.96 -> 2.62 CPU-s, five alternated
# pairs; a headless match on one job thread 23.2 -> 21.4, lower in four of
# four pairs). A start-up, mostly llvmpipe and page faults, costs the same.
# It is built with clang (installed by scripts/install-deps.sh): cold, with
# the same flags, its build took 56 % of gcc's CPU time (904 CPU-s against
# 1,621) and its tree half the disk, and its suite ran in the same CPU time;
# the run configuration (scripts/test-run-config.sh) stays with gcc, so
# both compilers build the tree and the unit programs run from both. The
# fuzz targets stay seed replays (QEB_LIBFUZZER=OFF): libFuzzer's coverage
# instrumentation of every library would slow every test; scripts/fuzz.sh
# builds the libFuzzer programs.
QEB_TEST_CMAKE_ARGS=(
  -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g1"
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DQEB_SANITIZE=ON -DQEB_WERROR=ON -DQEB_BUILD_TESTS=ON -DQEB_BUILD_FUZZ=ON
  -DQEB_LIBFUZZER=OFF -DQEB_UNITY_BATCH=64
)

# Configures a build folder of the test configuration (the source folder is
# the current one). A folder that another compiler configured (a build/test
# of the days of gcc) starts from a fresh cache: on a change of compiler
# CMake drops the cache by itself, and with it every other setting above.
qeb_test_configure() {
  local dir=$1
  shift
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$dir/CMakeCache.txt"; then
    echo "test-config: $dir was configured with another compiler; configuring it afresh for clang" >&2
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S . -B "$dir" "${QEB_TEST_CMAKE_ARGS[@]}" "$@"
}
