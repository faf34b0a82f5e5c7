// The teleport: the destination is the place whose test answer was read,
// a creature on a rope lets go first, caverns refuse places outside the
// world, the timed sequence parks and returns the creature one state per
// tick at the least, and damage or a nearly spent turn end it unused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GadgetTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/ZarnHUDActivity.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/TargetHelper.h"
#include "game/gadgets/TeleportGadget.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"

namespace {

using namespace GadgetInputEvents;

class TeleportGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void SetUp() override {
    GadgetManFixture::SetUp();
    m_pStats = new BaseTurnStats;
    m_pStats->SetTurnTime(30.0f);
    m_Params.m_OwnerFlags.Set(kOwnerFits, true);
  }
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pStats = nullptr;
    WS_System::DestroyInstance();
    GadgetManFixture::TearDown();
  }
  void Start(float fDelay = 0.0f) {
    const std::string strDelay = std::to_string(fDelay);
    m_pDatum =
        gadgettest::ParseEquip("PreTeleportOutDelay = " + strDelay + "; FireAnimDelay = " + strDelay +
                               "; TeleportOutDelay = " + strDelay + "; PreTeleportInDelay = " + strDelay +
                               "; TeleportInDelay = " + strDelay + "; SuspendedZarnDuration = " + strDelay +
                               "; TeleportInSound = \"\"; TeleportOutSound = \"\"; TeleportInPFX = \"\"; "
                               "TeleportOutPFX = \"\"; OnCompletion = \"Nothing\";");
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<TeleportGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_Teleport));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&TeleportGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_Teleport, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
    Tick();
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), TeleportGadget::kTeleport_Targeting);
  }
  void Tick() {
    m_Params.m_Time += 1.0f / 60.0f;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  TargetHelper& Helper() { return *m_pMan->GetTargetHelper(); }
  // The cursor at a place, its test sent and answered, then a select press;
  // the helper reports the selection at the next tick.
  void ChooseAt(float fX, float fY) {
    Helper().SetTargetPosition(fX, fY);
    Tick();
    Tick();
    gadgettest::Send(kPositive, "TargetSelect", 1.0f);
    Tick();
  }
  static constexpr int32_t kOwnerFits = 10;

  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<QebScript::Datum> m_pDatum;
  TeleportGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

TEST_F(TeleportGadgetTest, TheDestinationIsThePlaceSentForTestingInTheTickBeforeAcceptance) {
  Start();
  ChooseAt(300.0f, 400.0f);
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(22));
  EXPECT_FLOAT_EQ(m_Params.m_OutVecY, -400.0f);
  // The cursor moves before the accepting tick: the answer read belongs to
  // the place sent before, which becomes the destination.
  Helper().SetTargetPosition(900.0f, 900.0f);
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), TeleportGadget::kTeleport_BeforeOut);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  EXPECT_FLOAT_EQ(m_pGadget->GetTeleportData().m_DestX, 300.0f);
  EXPECT_FLOAT_EQ(m_pGadget->GetTeleportData().m_DestY, 400.0f);
}

TEST_F(TeleportGadgetTest, WithAllDelaysZeroEachStateFromTwoToSevenTakesOneTickAndTheOwnerIsParkedAway) {
  // The HUD's activity indicator is off while the owner is away.
  QebPtr<ZarnHUDMan> pHud = new ZarnHUDMan;
  pHud->Initialize();
  ASSERT_NE(pHud->GetActivity(), nullptr);
  Start(0.0f);
  ChooseAt(300.0f, 400.0f);
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), TeleportGadget::kTeleport_BeforeOut);
  for (int32_t s = TeleportGadget::kTeleport_FireAnim; s <= TeleportGadget::kTeleport_Done; ++s) {
    Tick();
    EXPECT_EQ(m_pGadget->GetState(), s);
    EXPECT_FALSE(m_Params.m_InputFlags.Get(GadgetParams::kInput_MoveA)) << s;
    if (s == TeleportGadget::kTeleport_BeforeIn) {
      // Parked outside the world at once.
      EXPECT_TRUE(m_Params.m_RequestFlags.Get(7));
      EXPECT_TRUE(m_Params.m_RequestFlags.Get(9));
      EXPECT_FALSE(m_Params.m_RequestFlags.Get(8));
      EXPECT_FLOAT_EQ(m_Params.m_OutPosX, 999999.0f);
      EXPECT_FLOAT_EQ(m_Params.m_OutPosY, -400.0f);
      EXPECT_EQ(m_Params.m_OutState, 2);
    }
    const bool bAway = s >= TeleportGadget::kTeleport_BeforeIn && s <= TeleportGadget::kTeleport_Suspended;
    EXPECT_EQ(pHud->GetActivity()->IsEnabled(), !bAway) << s;
    if (s == TeleportGadget::kTeleport_Suspended) {
      EXPECT_FLOAT_EQ(m_Params.m_OutPosX, 300.0f);
      EXPECT_FLOAT_EQ(m_Params.m_OutPosY, -400.0f);
      EXPECT_FALSE(m_Params.m_StateFlags.Get(7));  // floating
    }
  }
  EXPECT_TRUE(m_Params.m_StateFlags.Get(7));  // gravity back
  pHud->OnRemoved();
}

// From acceptance on the camera follows the teleport and the turn waits for
// it; the activity goes when the use completes, or when the gadget is put
// away half-way.
TEST_F(TeleportGadgetTest, TheTurnWaitsForAnAcceptedTeleportUntilItCompletesOrIsPutAway) {
  QebPtr<ActivityMan> pActivities = new ActivityMan;
  pActivities->Initialize();
  for (bool bPutAway : {false, true}) {
    Start(0.0f);
    ChooseAt(300.0f, 400.0f);
    EXPECT_FALSE(ActivityMan::IsAnyActivity());
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), TeleportGadget::kTeleport_BeforeOut);
    EXPECT_TRUE(ActivityMan::IsAnyActivity());
    EXPECT_EQ(pActivities->GetInterestByOwner(m_pGadget->GetActivityOwner()), Interest::kInterest_Max);
    if (bPutAway) {
      m_pGadget->Deselect(&m_Params);
    } else {
      for (int32_t s = TeleportGadget::kTeleport_FireAnim; s < TeleportGadget::kTeleport_Done; ++s) {
        Tick();
        EXPECT_TRUE(ActivityMan::IsAnyActivity()) << s;
      }
      Tick();
      EXPECT_EQ(m_pGadget->GetState(), TeleportGadget::kTeleport_Done);
    }
    EXPECT_FALSE(ActivityMan::IsAnyActivity()) << bPutAway;
    EXPECT_EQ(pActivities->GetCount(), 0) << bPutAway;
    if (m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
  }
  pActivities = nullptr;
}

TEST_F(TeleportGadgetTest, ACreatureOnARopeLetsGoFirstAndIsAcceptedOnceItHasLetGo) {
  Start();
  m_Params.m_OwnerFlags.Set(14, true);
  ChooseAt(300.0f, 400.0f);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), TeleportGadget::kTeleport_Targeting);
  EXPECT_TRUE(m_Params.m_OwnerFlags.Get(13));
  m_Params.m_OwnerFlags.Set(13, false);
  m_Params.m_OwnerFlags.Set(14, false);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), TeleportGadget::kTeleport_BeforeOut);
}

TEST_F(TeleportGadgetTest, InACavernAPlaceOutsideTheWorldIsRefusedEvenWhenTheCreatureFits) {
  Start();
  Tick();
  EXPECT_TRUE(m_pGadget->IsValidTarget(5000.0f, 0.0f));
  WS_System::GetInstance()->GetWorldInfo().m_bIsCavern = true;
  EXPECT_FALSE(m_pGadget->IsValidTarget(5000.0f, 0.0f));
  EXPECT_TRUE(m_pGadget->IsValidTarget(100.0f, 0.0f));
}

TEST_F(TeleportGadgetTest, DamageOrASecondLeftEndsItBeforeAcceptanceWithNothingUsed) {
  struct Case {
    bool bDamage;
    float fTurnTime;
  };
  for (const Case& c : {Case{true, 30.0f}, Case{false, 1.0f}}) {
    m_pStats->SetTurnTime(30.0f);
    m_pStats->SetDamagePending(false);
    Start();
    m_pStats->SetDamagePending(c.bDamage);
    m_pStats->SetTurnTime(c.fTurnTime);
    Tick();
    EXPECT_EQ(m_pGadget->GetState(), TeleportGadget::kTeleport_Done);
    EXPECT_EQ(m_pGadget->GetDeploymentCount(), 0u);
    m_pGadget->Deselect(&m_Params);
  }
}

TEST_F(TeleportGadgetTest, ABadBlockIsRefusedWhole) {
  Start();
  const uint32_t kState = offsetof(TeleportGadget::TeleportData, m_State);
  const uint32_t kValid = offsetof(TeleportGadget::TeleportData, m_bValidTarget);
  gadgettest::ExpectRefusedWhole(*m_pGadget, {{kState, 9}, {kState, -1}, {kValid, 2}}, [&] { Tick(); });
}

}  // namespace
