// In a test program the equipment data the payload test worlds keep between
// worlds is dropped at the end of each test suite, so a suite that reads its
// own files finds nothing loaded. Kept apart from the world's header, which
// the benchmarks share and which stays free of the test framework.
#include <gtest/gtest.h>

#include "tests/game/equipment/PayloadTestWorld.h"

namespace {

class KeptEquipDataDropper : public ::testing::EmptyTestEventListener {
  void OnTestSuiteEnd(const ::testing::TestSuite&) override {
    payload_test_world::KeptEquipData::Get().Drop();
  }
};

const bool g_bKeptEquipDataDropperAdded = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new KeptEquipDataDropper);
  return true;
}();

}  // namespace
