// The headless match tests of the gadgets: their land (MatchLandSupport.h),
// a fixture that owns it, and the comparison of two runs tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/app/GameJobPool.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "tests/game/gadgets/MatchLandSupport.h"
#include "tests/game/input/LogicalGuiInputFeed.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace gadgettest {

// Two runs of a scripted match agree on the tree's checksum on every tick.
inline void ExpectSameTicks(const std::vector<uint32_t>& first, const std::vector<uint32_t>& second) {
  ASSERT_FALSE(first.empty()) << "no tick was summed: the runs compare nothing";
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "tick " << i;
}

// Every creature of the round stands still in a row on land whose top is at
// world y fTop: the first at legacy x fFirstX, each next one fStep further.
inline void StandZarnsInARow(float fFirstX, float fStep, float fTop) {
  ZarnMan* pZarns = ZarnMan::GetInstance();
  for (int32_t i = 0; pZarns != nullptr && i < pZarns->GetNumZarns(); ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    if (p == nullptr) continue;
    p->SetLegacyPositionXY(fFirstX + fStep * static_cast<float>(i), -fTop - 20.0f);
    p->SetVelocityXY(0.0f, 0.0f);
    p->Wake();
  }
}

// A headless round on land the test builds: the land, its masks and the
// options the test set go with the test.
class LandMatchTest : public matchflow_test::OpenRoundTest {
 protected:
  static constexpr float kTop = 500.0f;  // the land's top, well above the water

  void TearDown() override {
    OpenRoundTest::TearDown();
    m_pMasks = nullptr;
    ClearMatchLand();
    EndMatchRun();
  }
  // One slab 20 high from x -fHalfWidth to fHalfWidth, its top at kTop;
  // without bLand a world without land.
  void BuildSlab(float fHalfWidth, bool bLand = true) {
    m_pMasks = BuildMatchLand([fHalfWidth, bLand](WS_CollisionManager& collision) {
      if (bLand) collision.FillGirder(0.0f, kTop - 20.0f, fHalfWidth, 20.0f, 0.0f);
    });
  }

  QebPtr<CollisionMasks> m_pMasks;
};

// A round on built land driven by the logical input feed; a test that
// compares runs keeps the tree's checksum after every tick (KeepSums). The
// others take none: a snapshot of the whole tree each tick was half of a
// short round's time, and nothing else reads it.
class FedLandMatchTest : public LandMatchTest {
 protected:
  // Every tick from here on adds the tree's checksum to m_Sums.
  void KeepSums() { m_bKeepSums = true; }
  // Input as the GUI's pump delivers it to the focus, in the next tick.
  static void Feed(int32_t iKind, const char* pszChannel, float fValue) {
    const int32_t iChannel = InputSystem::FindChannel(pszChannel);
    EXPECT_GE(iChannel, 0) << pszChannel;
    logicalinputtest::Send(iKind, iChannel, fValue);
  }
  void Tick(int32_t n = 1) {
    for (int32_t i = 0; i < n; ++i) {
      m_pHarness->Tick();
      if (m_bKeepSums) m_Sums.push_back(m_pHarness->TreeChecksum());
      if (GameJobPool::GetLastRunThreads() > m_uMostJobThreads) m_uMostJobThreads = GameJobPool::GetLastRunThreads();
    }
  }
  bool TickUntil(const std::function<bool()>& done, int32_t iBudget) {
    for (int32_t i = 0; i < iBudget && !done(); ++i) Tick();
    return done();
  }

  std::vector<uint32_t> m_Sums;
  bool m_bKeepSums = false;
  // The most threads one tick's job-pool step ran on.
  uint32_t m_uMostJobThreads = 0;
};

}  // namespace gadgettest
