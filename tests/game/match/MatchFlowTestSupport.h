// Shared set-up of the match flow tests: the match harness, and a fixture
// with a round opened under it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/profiler/LevelProfiler.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/match/MatchFlowHarness.h"

namespace matchflow_test {

// A round pair opened under a harness, one local user per team, as the
// match logic would leave it; torn down after each test.
class OpenRoundTest : public ::testing::Test {
 protected:
  // Builds the MatchSpec (then lets adjust change it), makes a round of
  // local teams, waits for it to be built and opens it.
  void Start(const SpecOptions& options, const std::function<void()>& adjust = {});
  void TearDown() override;
  // Ticks until done answers true (false when the budget is spent).
  bool TickUntil(const std::function<bool()>& done, uint32_t uBudget = 3000);

  // When set, Start calls it once while the round is being built: after
  // the tick that made the main physics manager and the payload manager,
  // before the physics table takes no more entities (what a launcher that
  // makes its payloads by class does at that point).
  std::function<void()> m_OnRoundBuilding;
  QebAssertCapture m_Asserts;
  std::unique_ptr<FlowHarness> m_pHarness;
  QebPtr<BaseRoundEnder> m_pEnder;
  QebPtr<BaseRoundLogic> m_pRound;
};

// A profiler that neither reads nor writes the profile database.
class ScopedProfiler {
 public:
  ScopedProfiler() {
    LevelProfiler::Destroy();
    LevelProfiler::SetDatabaseFile("");
    m_pProfiler = LevelProfiler::Create();
  }
  ~ScopedProfiler() {
    LevelProfiler::Destroy();
    LevelProfiler::SetDatabaseFile(LevelProfiler::kDatabaseName);
  }
  LevelProfiler* operator->() const { return m_pProfiler; }

 private:
  LevelProfiler* m_pProfiler;
};

// Hurts a creature every 97 ticks and sets up and hurts a parked vehicle of
// the next kind every 131 ticks, so a computer match has deaths of both.
void HurtCreaturesAndVehiclesNowAndThen(uint32_t uTick);

}  // namespace matchflow_test
