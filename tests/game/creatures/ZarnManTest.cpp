// The creature manager's current creature and its snapshot checks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/creatures/ZarnMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/creatures/ZarnWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Each test gets a fresh manager over two teams of two. The match spec is opened before the
// manager is created and killed only after the manager's pointer is cleared.
class ZarnManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn_world_test::OpenTwoTeamsOfTwo();
    m_pZarns = new ZarnMan;
    m_pZarns->Initialize();
  }
  void TearDown() override {
    m_pZarns = nullptr;
    MatchSpec::Kill();
  }
  // As a member it is constructed before SetUp runs, so reports raised during setup are captured
  // too.
  QebAssertCapture m_Asserts;
  QebPtr<ZarnMan> m_pZarns;
};

TEST_F(ZarnManTest, OneCreatureAtATimePlaysTheTurn) {
  EXPECT_EQ(m_pZarns->GetCurrentZarn(), -1);
  m_pZarns->BeginZarnTurn(1);
  EXPECT_EQ(m_pZarns->GetCurrentZarn(), 1);
  m_pZarns->BeginZarnTurn(2);
  EXPECT_EQ(m_pZarns->GetCurrentZarn(), 2);
  EXPECT_FALSE(m_pZarns->IsCurrent(1));
  EXPECT_EQ(m_pZarns->GetCurrentZarn(3), -1);  // an AI simulation's copy
  m_pZarns->EndCurrentTurn();
  EXPECT_EQ(m_pZarns->GetCurrentZarn(), -1);
  // An index outside the creatures is reported and changes nothing.
  m_pZarns->BeginZarnTurn(0);
  // Four creatures give indices 0 to 3, so 4 is the first index past the end.
  m_pZarns->BeginZarnTurn(4);
  EXPECT_TRUE(m_Asserts.HasExpression("OUT-OF-BOUNDS zarn index requested"));
  EXPECT_EQ(m_pZarns->GetCurrentZarn(), 0);
  // A current creature that dies is no longer current.
  m_pZarns->AddPendingDamage(0, 500);
  m_pZarns->ApplyAllPendingDamage();
  m_pZarns->ScheduleZarnDeath(0);
  // The inclusive bound runs kDeathTicks + 1 updates.
  for (int32_t i = 0; i <= ZarnMan::kDeathTicks; ++i) m_pZarns->LogicUpdate(0.0f);
  EXPECT_EQ(m_pZarns->GetCurrentZarn(), -1);
}

TEST_F(ZarnManTest, ASnapshotWithABadCreatureRecordIsRefusedWhole) {
  m_pZarns->BeginZarnTurn(3);
  std::vector<uint8_t> block(m_pZarns->GetDataSize());
  m_pZarns->SaveData(block.data());
  // Moving the turn from 3 to 1 after saving lets the checks tell a refused restore (still 1) from
  // an accepted one (back to 3).
  m_pZarns->BeginZarnTurn(1);
  std::vector<uint8_t> bad = block;
  const size_t uCurrentOfFirst = 16 + offsetof(ZarnMan::ZarnRecord, m_Current);
  bad[uCurrentOfFirst] = 7;
  m_pZarns->RestoreData(bad.data());
  // The bad copy differs from the saved block in one byte.
  EXPECT_EQ(m_pZarns->GetCurrentZarn(), 1);
  m_pZarns->RestoreData(block.data());
  // The unaltered block is accepted, so that byte alone caused the refusal.
  EXPECT_EQ(m_pZarns->GetCurrentZarn(), 3);
}

}  // namespace
