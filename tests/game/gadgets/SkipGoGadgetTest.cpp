// The skip-go gadget: a press in this tick skips, a held input does not, a
// creature in a vehicle skips without a press, and its block round-trips.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/SkipGoGadget.h"
#include "game/progression/CriteriaMan.h"
#include "tests/support/TestCriteria.h"
#include "game/progression/TallyMan.h"
#include "game/teams/TeamLogic.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

using namespace GadgetInputEvents;

class SkipGoGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void SetUp() override {
    GadgetManFixture::SetUp();
    m_Params.m_OwnerFlags.m_Bits = 1u << GadgetParams::kOwner_OnGround;
    m_Params.m_CreatureIndex = 0;
    m_Params.m_Input.m_CurrentTeamIndex = 0;
    m_Params.m_Input.m_CurrentUnitIndex = 0;
    ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_SkipGo, &m_Params));
    m_pSkip = static_cast<SkipGoGadget*>(m_pMan->GetCurrentGadget());
    ASSERT_TRUE(m_pSkip->GetClass()->IsKindOf(&SkipGoGadget::c_class));
  }
  GadgetParams m_Params;
  SkipGoGadget* m_pSkip = nullptr;
};

TEST_F(SkipGoGadgetTest, APressInThisTickSkipsAndTheAcceptSoundFollowsAtTheNextLogicUpdate) {
  m_pMan->UpdateGadget(m_Params);
  EXPECT_EQ(m_pSkip->GetDeploymentCount(), 0u);
  EXPECT_GT(gadgettest::Send(kPositive, "ZarnFireWeapon"), 0u);
  m_pMan->UpdateGadget(m_Params);
  EXPECT_EQ(m_pSkip->GetDeploymentCount(), 1u);
  EXPECT_EQ(m_pSkip->GetSkipGoData().m_AcceptSoundPending, 1);
  EXPECT_EQ(m_pSkip->GetSkipGoData().m_Input.GetState(0), 0);  // the press is used up
  EXPECT_FALSE(m_pSkip->IsSelected());
  m_pSkip->LogicUpdate(0.0f);
  EXPECT_EQ(m_pSkip->GetSkipGoData().m_AcceptSoundPending, 0);
  // One skip per selection: a second press does nothing.
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  m_pMan->UpdateGadget(m_Params);
  EXPECT_EQ(m_pSkip->GetDeploymentCount(), 1u);
}

TEST_F(SkipGoGadgetTest, AnInputThatStaysHeldDoesNotSkipAndAPressThatCannotDeployIsUsedUp) {
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  gadgettest::Send(kClear, "ZarnFireWeapon");  // the next frame: still held, no edge
  m_pMan->UpdateGadget(m_Params);
  EXPECT_EQ(m_pSkip->GetDeploymentCount(), 0u);
  // Falling: the press is taken and forgotten.
  GadgetParams falling = m_Params;
  falling.m_OwnerFlags.m_Bits = 1u << GadgetParams::kOwner_Falling;
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  m_pMan->UpdateGadget(falling);
  EXPECT_EQ(m_pSkip->GetDeploymentCount(), 0u);
  m_pMan->UpdateGadget(m_Params);
  EXPECT_EQ(m_pSkip->GetDeploymentCount(), 0u);
}

TEST_F(SkipGoGadgetTest, InsideAVehicleTheSkipNeedsNoPress) {
  m_pMan->DeselectGadget();
  GadgetParams vehicle;
  vehicle.m_OwnerFlags.m_Bits = 1u << GadgetParams::kOwner_OnGround;
  vehicle.m_VehicleIndex = 3;
  ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_SkipGo, &vehicle));
  m_pMan->UpdateGadget(vehicle);
  EXPECT_EQ(m_pSkip->GetDeploymentCount(), 1u);
  EXPECT_EQ(m_pSkip->GetVehicleIndex(), 3);
}

// A vehicle's weapon is fired by its occupant: the shot is reported as the
// occupant's and its team's, and no team's ammunition pays for it.
TEST_F(SkipGoGadgetTest, AVehiclesShotIsReportedAsItsOccupantsWithoutTakingTeamAmmunition) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  MatchSpec::SetTeamZarnCount(0, 1);
  MatchSpec::SetTeamZarnCount(1, 1);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  pTeams->Initialize();
  const int32_t iOccupant = pTeams->GetZarnIndex(1, 0);
  ASSERT_GE(iOccupant, 0);
  pTeams->SetAmmo(1, EquipEnum::kEquip_SkipGo, 3);
  QebPtr<TallyMan> pTally = new TallyMan;
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder recorder(*pCriteria);
  static int32_t s_iOccupant = -1;
  s_iOccupant = iOccupant;
  const GadgetEntityScan::EntityHooks saved = GadgetEntityScan::GetEntityHooks();
  GadgetEntityScan::EntityHooks hooks = saved;
  hooks.pfnVehicleOccupant = [](int32_t iVehicle) { return iVehicle == 3 ? s_iOccupant : -1; };
  GadgetEntityScan::SetEntityHooks(hooks);

  m_pMan->DeselectGadget();
  GadgetParams vehicle;
  vehicle.m_OwnerFlags.m_Bits = 1u << GadgetParams::kOwner_OnGround;
  vehicle.m_VehicleIndex = 3;
  ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_SkipGo, &vehicle));
  m_pMan->UpdateGadget(vehicle);
  ASSERT_EQ(m_pSkip->GetDeploymentCount(), 1u);
  EXPECT_EQ(pTally->GetZarnEventCount(ZarnEventInfo::kWeaponFired), 1u);
  ASSERT_EQ(recorder.GetLastEvent(), static_cast<uint32_t>(kCE_WeaponFired));
  ASSERT_EQ(recorder.GetLastValueCount(), 3u);
  EXPECT_EQ(recorder.GetLastValue(0).m_uValue, static_cast<uint32_t>(iOccupant));
  EXPECT_EQ(recorder.GetLastValue(1).m_uValue, static_cast<uint32_t>(EquipEnum::kEquip_SkipGo));
  EXPECT_EQ(recorder.GetLastValue(2).m_uValue, 1u);
  EXPECT_EQ(pTeams->GetAmmo(1, EquipEnum::kEquip_SkipGo), 3u);

  // An empty vehicle's weapon has nobody to report.
  s_iOccupant = -1;
  m_pMan->DeselectGadget();
  ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_SkipGo, &vehicle));
  m_pMan->UpdateGadget(vehicle);
  EXPECT_EQ(pTally->GetZarnEventCount(ZarnEventInfo::kWeaponFired), 1u);
  GadgetEntityScan::SetEntityHooks(saved);
}

TEST_F(SkipGoGadgetTest, TheBlockIsTakenInFrontOfTheBaseGadgetsAndRoundTrips) {
  EXPECT_EQ(m_pSkip->GetDataSize(), SkipGoGadget::kOwnDataSize + BaseGadget::kOwnDataSize + 1);
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  std::vector<uint8_t> block(m_pSkip->GetDataSize());
  m_pSkip->SaveData(block.data());
  const uint32_t uSum = m_pSkip->GetDataChecksum();
  m_pMan->UpdateGadget(m_Params);
  EXPECT_NE(m_pSkip->GetDataChecksum(), uSum);
  m_pSkip->RestoreData(block.data());
  EXPECT_EQ(m_pSkip->GetDataChecksum(), uSum);
  EXPECT_EQ(m_pSkip->GetDataMemberName(4), "SkipGoGadget");
  EXPECT_EQ(m_pSkip->GetDataMemberName(SkipGoGadget::kOwnDataSize), "SkipGoGadget");
  // A bad sound flag refuses both blocks.
  std::vector<uint8_t> bad = block;
  bad[16] = 7;
  m_pMan->UpdateGadget(m_Params);
  const uint32_t uAfter = m_pSkip->GetDataChecksum();
  m_pSkip->RestoreData(bad.data());
  EXPECT_EQ(m_pSkip->GetDataChecksum(), uAfter);
}

}  // namespace
