# The test configuration's CMake arguments, shared by scripts/test.sh and
# scripts/build-timing.sh so that what is timed is what CI builds:
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors,
# line tables only (-g1: reports still name file and line, the tree is smaller),
# tests and fuzz seed replays, libraries at -O1 and test code at -O0, 64
# sources to a unity unit (fewer headers parsed again than at the default
# 16: the cold build's CPU time is the larger part of a two-core CI run).
QEB_TEST_CMAKE_ARGS=(
  -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
  -DQEB_SANITIZE=ON -DQEB_WERROR=ON -DQEB_BUILD_TESTS=ON -DQEB_BUILD_FUZZ=ON
  -DQEB_UNITY_BATCH=64
)
