// The creature selection's state machine and block, without a team: the
// match tests choose real creatures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "qeb/xbase/QebPtr.h"

namespace {

using gadgettest::GadgetManFixture;
using namespace GadgetInputEvents;

TEST_F(GadgetManFixture, TheSelectionArmsWaitsForFireAndStops) {
  ZarnSelectHelper* pHelper = m_pMan->GetZarnSelectHelper();
  ASSERT_NE(pHelper, nullptr);
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Idle);
  // A stop before the first start removes no activity.
  m_pMan->StopZarnSelection();
  EXPECT_FALSE(pHelper->HasActivity());
  m_pMan->StartZarnSelection(0, 1);
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Armed);
  EXPECT_FALSE(m_pMan->IsZarnSelectionActive());
  // "FuseNext" means nothing while armed; every input lasts one tick.
  gadgettest::Send(kPositive, "FuseNext");
  m_pMan->UpdateZarnSelection();
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Armed);
  m_pMan->StopZarnSelection();
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Idle);
  EXPECT_EQ(m_pMan->GetSelectedZarn(), -1);
}

TEST_F(GadgetManFixture, AnImmediateStartSelectsAtOnceAndRestoresTheFlags) {
  ZarnSelectHelper* pHelper = m_pMan->GetZarnSelectHelper();
  m_pMan->StartZarnSelectionAutomatic(0, 0);
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Selecting);
  EXPECT_TRUE(m_pMan->IsZarnSelectionActive());
  EXPECT_EQ(pHelper->GetFlags(), 0);
  m_pMan->SetZarnSelectionFlags(true);
  EXPECT_EQ(pHelper->GetFlags(), ZarnSelectHelper::kFlag_Immediate | ZarnSelectHelper::kFlag_Second);
  m_pMan->SetZarnSelectionFlags(false);
  EXPECT_EQ(pHelper->GetFlags(), 0);
}

// A thinking player's selection gadget does nothing beyond the base
// update: the selection helper is the real match's alone, and one handed
// to a simulation's gadget is reported and left untouched.
TEST_F(GadgetManFixture, ASimulationsSelectionGadgetHasNoHelperAndReportsOneHandedToIt) {
  QebPtr<GadgetMan> pSimMan = new GadgetMan;
  pSimMan->SetSimulationID(3);
  pSimMan->Initialize();
  BaseGadget* pGadget = pSimMan->GetGadget(GadgetMan::kGadget_ZarnSelect);
  ASSERT_NE(pGadget, nullptr);
  GadgetParams params = gadgettest::StandingParams();
  m_Asserts.Clear();
  pGadget->UpdateGadget(params);
  EXPECT_TRUE(m_Asserts.HasExpression("!IsInSimulation()"));
  EXPECT_FALSE(m_Asserts.HasExpression("m_ZarnSelectHelper == nullptr"));
  ZarnSelectHelper* pHelper = m_pMan->GetZarnSelectHelper();
  pGadget->SetZarnSelectHelper(pHelper);
  m_Asserts.Clear();
  params = gadgettest::StandingParams();
  pGadget->UpdateGadget(params);
  EXPECT_TRUE(m_Asserts.HasExpression("m_ZarnSelectHelper == nullptr"));
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Idle);
  pSimMan->OnRemoved();
}

TEST_F(GadgetManFixture, TheSelectionBlockKeepsItsUnwrittenBytesAndRefusesABadState) {
  ZarnSelectHelper* pHelper = m_pMan->GetZarnSelectHelper();
  ASSERT_EQ(pHelper->GetDataSize(), ZarnSelectHelper::kOwnDataSize + 1);
  std::vector<uint8_t> block(pHelper->GetDataSize());
  pHelper->SaveData(block.data());
  // The reserved bytes keep the fill of a new engine object.
  for (uint32_t i = 61; i < 68; ++i) EXPECT_EQ(block[i], 0xCD) << i;
  EXPECT_EQ(block[55], 0);  // the padding after the filter bits
  m_pMan->StartZarnSelection(1, 2);
  std::vector<uint8_t> armed(pHelper->GetDataSize());
  pHelper->SaveData(armed.data());
  pHelper->RestoreData(block.data());
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Idle);
  std::vector<uint8_t> bad = armed;
  const int32_t iBad = 3;
  std::memcpy(bad.data() + 72, &iBad, 4);
  pHelper->RestoreData(bad.data());
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Idle);
  pHelper->RestoreData(armed.data());
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Armed);
}

}  // namespace
