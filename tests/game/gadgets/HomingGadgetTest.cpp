// The homing launcher: the target choice in front of the shot, one target
// for every payload of a burst, a new choice for each use, no wait for the
// payloads after the burst, the target sound's timing and a bad block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/HomingGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "qeb/qebscript/Datum.h"

namespace {

using namespace GadgetInputEvents;

// A launcher that keeps the target of every drop it hands over.
class HomingProbe : public HomingGadget {
 public:
  void CustomisePayloadDrop(PayloadDrop& drop, GadgetParams& rParams) override {
    HomingGadget::CustomisePayloadDrop(drop, rParams);
    m_Targets.push_back({drop.m_Target[0], drop.m_Target[1]});
  }
  std::vector<std::pair<float, float>> m_Targets;
};

class HomingGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  void TearDown() override {
    if (m_pGadget && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    if (m_pGadget) m_pGadget->OnRemoved();
    m_pGadget = nullptr;
    GadgetManFixture::TearDown();
  }
  // Two uses a turn, a burst of three.
  void Start() {
    const std::string strText =
        "Equip = { Gadget = { DeploymentLimit = 2; NumBulletsPerShot = 3; DelayBetweenBullets = 0.1; "
        "DelayBetweenBulletsAlt = 0.1; PowerUpTime = 0.5; MinShotPower = 4.0; MaxShotPower = 14.0; "
        "WeaponResetDelay = 0.2; TargetSound = \"Weapons/Homing/Target\"; "
        "AimAngleHelper = { Style = Press; LoopStyle = None; Speed = 1.0; AccelerationTime = 0.0; UseFacing = true; "
        "ShowReticle = false; AnimAngles = { Min = -180; Max = 180; } "
        "Wedges = { W0 = { Dir = MinToMax; Min = 0.0; Max = 180.0; Anim = \"Aim\"; } } } } }";
    m_pDatum = QebScript::Datum::Parse("Equip.txt", strText.data(), strText.data() + strText.size());
    ASSERT_TRUE(m_pDatum);
    m_pGadget = new HomingProbe;
    m_pGadget->SetInputLinkKey(78);
    m_pGadget->SetHelpers(m_pMan->GetTargetHelper(), m_pMan->GetFuseTimeHelper(), m_pMan->GetAimAngleHelper());
    m_pGadget->Initialize();
    m_Params = gadgettest::StandingParams();
    m_pGadget->SetUp(EquipEnum::kEquip_HomingMissile, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
    ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kReady);
  }
  void Tick() {
    m_Params.m_Time = static_cast<float>(m_iTick++) * kStep;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    m_States.push_back(m_pGadget->GetState());
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  // One use: the target at the point, then fire held to full power.
  void UseAt(float fX, float fY) {
    for (int i = 0; i < 40 && m_pGadget->GetState() != AngledGadget::kTargeting; ++i) Tick();
    ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kTargeting);
    Tick();  // the helper's first frame
    TargetHelper* pHelper = m_pMan->GetTargetHelper();
    pHelper->SetTargetPosition(fX, fY);
    pHelper->SetInputValue(TargetHelper::kInput_Select, 1.0f);
    Tick();
    Tick();
    EXPECT_EQ(m_pGadget->GetHomingData().m_TargetSoundPending, 1);
    EXPECT_FLOAT_EQ(m_pGadget->GetHomingData().m_TargetSoundX, fX);
    // The sound plays in the next logic update, before any launch.
    m_pGadget->LogicUpdate(m_Params.m_Time);
    EXPECT_EQ(m_pGadget->GetHomingData().m_TargetSoundPending, 0);
    EXPECT_TRUE(m_pGadget->m_Targets.empty() || m_pGadget->m_Targets.size() % 3 == 0);
    for (int i = 0; i < 4 && m_pGadget->GetState() != AngledGadget::kDeploying; ++i) Tick();
    ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kDeploying);
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    for (int i = 0; i < 200 && m_pGadget->GetState() != AngledGadget::kReset &&
                    m_pGadget->GetState() != AngledGadget::kDead;
         ++i)
      Tick();
    gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  }

  QebPtr<HomingProbe> m_pGadget;
  QebPtr<QebScript::Datum> m_pDatum;
  GadgetParams m_Params;
  int32_t m_iTick = 1;
  std::vector<int32_t> m_States;
};

TEST_F(HomingGadgetTest, EveryPayloadOfABurstGetsTheChosenTargetAndEachUseChoosesAgainWithoutWaitingForPayloads) {
  Start();
  UseAt(300.0f, 150.0f);
  ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kReset);
  ASSERT_EQ(m_pGadget->m_Targets.size(), 3u);
  for (const auto& t : m_pGadget->m_Targets) {
    EXPECT_FLOAT_EQ(t.first, 300.0f);
    EXPECT_FLOAT_EQ(t.second, 150.0f);
  }
  // The second use of the turn targets again.
  UseAt(-200.0f, 40.0f);
  for (int i = 0; i < 30 && m_pGadget->GetState() != AngledGadget::kDead; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetState(), AngledGadget::kDead);
  ASSERT_EQ(m_pGadget->m_Targets.size(), 6u);
  for (size_t i = 3; i < 6; ++i) EXPECT_FLOAT_EQ(m_pGadget->m_Targets[i].first, -200.0f);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 2u);
  // The burst never waits for its payloads, and the helper is ended.
  EXPECT_EQ(std::count(m_States.begin(), m_States.end(), AngledGadget::kWaitForPayload), 0);
  EXPECT_EQ(m_pMan->GetTargetHelper()->GetState(), TargetHelper::kState_Ended);
  std::vector<int32_t> order;
  for (int32_t s : m_States)
    if (order.empty() || order.back() != s) order.push_back(s);
  const std::vector<int32_t> oneUse = {2, 3, 4, 5, 6, 7};
  EXPECT_TRUE(std::search(order.begin(), order.end(), oneUse.begin(), oneUse.end()) != order.end());
}

TEST_F(HomingGadgetTest, ACancelledChoiceDeselectsTheLauncherAndABadBlockIsRefusedWhole) {
  Start();
  Tick();
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kTargeting);
  gadgettest::ExpectRefusedWhole(*m_pGadget, {{0, 2}, {4, 0x7F800000}, {12 + 40, 99}}, [&] { Tick(); });
  m_pMan->GetTargetHelper()->SetInputValue(TargetHelper::kInput_Cancel, 1.0f);
  Tick();
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), AngledGadget::kDead);
  EXPECT_FALSE(m_pGadget->IsSelected());
}

}  // namespace
