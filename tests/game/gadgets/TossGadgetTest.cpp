// Toss gadgets: the drop offset and velocity by facing, the velocity chosen
// at the launch, a refused drop, the magnet's modes and the five drops of a
// multi-toss, the shipped minions' among them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/MagnetTossGadget.h"
#include "game/gadgets/MultiTossGadget.h"
#include "game/gadgets/TossGadget.h"

namespace {

using namespace GadgetInputEvents;

// Each test drives one gadget through Start and Tick. SetUp gets the raw pointer from m_pDatum, so
// the fixture keeps that reference for as long as the gadget may read its keys. Select,
// UpdateGadget and Deselect share m_Params, which carries time, owner flags and input in, and the
// requests out.
class TossGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  // The gadget comes from m_pMan, which the base fixture holds, so it is deselected and its
  // pointer dropped before the base teardown runs.
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pGadget = nullptr;
    GadgetManFixture::TearDown();
  }
  // Parses the keys, selects the gadget and leaves it ready for a press. It can be called
  // repeatedly in a test. The class check backs up the unchecked cast to T. The checks are EXPECT
  // because gtest's ASSERT macros need a function returning void.
  template <class T>
  T* Start(int32_t iKind, int32_t iEquip, const std::string& strKeys) {
    // The earlier gadget must be deselected before m_pDatum is replaced, as it was set up with a
    // raw pointer into the old datum.
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pDatum = gadgettest::ParseEquip(strKeys);
    EXPECT_TRUE(m_pDatum);
    m_pGadget = static_cast<TossGadget*>(m_pMan->GetGadget(iKind));
    EXPECT_TRUE(m_pGadget->GetClass()->IsKindOf(&T::c_class));
    m_pGadget->SetUp(iEquip, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
    Tick();  // the reset wait (0) ends and the gadget is ready
    EXPECT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Ready);
    return static_cast<T*>(m_pGadget);
  }
  // Runs one frame of 1/60 s. The output is reset before the update, so request flags read after a
  // Tick come from that tick alone. Inputs are cleared last, so a press sent before a Tick is seen
  // by that one update and has to be sent again for the next.
  void Tick() {
    m_Params.m_Time += 1.0f / 60.0f;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    gadgettest::Send(kClear, nullptr, 0.0f);
  }

  // Both delays are zero, so a drop follows the press by one tick. The two velocities differ in x
  // and in y, which lets a test tell from the result which one was used.
  static constexpr const char* kMineKeys =
      "DropRadialOffset = { x = 10.0; y = 5.0; } LaunchDelay = 0.0; ResetDelay = 0.0; "
      "JumpingDropVelocity = { x = 3.0; y = 4.0; } DropVelocity = { x = 1.0; y = 2.0; } "
      "SetDeployedInterest = false; DeployedInterest = \"High\";";
  QebPtr<QebScript::Datum> m_pDatum;
  TossGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

// With the owner standing at x 100 and a radial offset of 10, facing 1 drops at 110 with x
// velocity 1, facing 0 at 90 with -1, and facing 2 at 100 with 0.
TEST_F(TossGadgetTest, TheFacingMirrorsOrDropsTheXOfTheOffsetAndTheVelocity) {
  struct Case {
    int32_t iFacing;
    float fPosX, fVelX;
  };
  // Landscape coordinates: the offset's y 5 goes up (200 - 5), the
  // velocity's y 2 likewise (-2).
  const Case kCases[] = {{1, 110.0f, 1.0f}, {0, 90.0f, -1.0f}, {2, 100.0f, 0.0f}};
  for (const Case& c : kCases) {
    m_Params.m_Input.m_Facing = c.iFacing;
    Start<TossGadget>(GadgetMan::kGadget_Toss, EquipEnum::kEquip_Mine, kMineKeys);
    // The drop count is compared with its value before the press, because Start runs three times
    // here. The deployment count below is expected to be 1 in each round, so it has to start
    // afresh with each selection.
    const uint32_t uBefore = m_pGadget->GetDropsMade();
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    // This tick only takes the press and enters Launching. The drop comes with the next tick, even
    // with a launch delay of 0.
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Launching) << c.iFacing;
    Tick();
    ASSERT_EQ(m_pGadget->GetDropsMade(), uBefore + 1) << c.iFacing;
    EXPECT_FLOAT_EQ(m_pGadget->GetLastDropPosition().x, c.fPosX) << c.iFacing;
    EXPECT_FLOAT_EQ(m_pGadget->GetLastDropPosition().y, 195.0f) << c.iFacing;
    EXPECT_FLOAT_EQ(m_pGadget->GetLastDropVelocity().x, c.fVelX) << c.iFacing;
    EXPECT_FLOAT_EQ(m_pGadget->GetLastDropVelocity().y, -2.0f) << c.iFacing;
    EXPECT_EQ(m_pGadget->GetLastDropKind(), static_cast<int32_t>(m_pGadget->GetPayloadID()));
    EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
    EXPECT_TRUE(m_Params.m_RequestFlags.Get(21));
    EXPECT_EQ(m_Params.m_OutState, 7);
  }
}

// The jump begins between the press and the drop. A velocity fixed at the press would be (1, -2);
// the expected (3, -4) shows that the owner's flags are read when the payload leaves.
TEST_F(TossGadgetTest, TheJumpingVelocityIsChosenAtTheLaunchNotAtThePress) {
  Start<TossGadget>(GadgetMan::kGadget_Toss, EquipEnum::kEquip_Mine,
                    std::string(kMineKeys) + " LaunchDelay = 0.1; CanDeployWhileInAir = true; CanDeployWhileJumping = true;");
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();  // pressed on the ground
  ASSERT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Launching);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Jumping, true);
  // A delay of 0.1 s is about 6 ticks, so 12 ticks leave room for rounding. The loop stops at the
  // first drop, and the assertion after it catches a launch that never came.
  for (int i = 0; i < 12 && m_pGadget->GetDropsMade() == 0; ++i) Tick();
  ASSERT_EQ(m_pGadget->GetDropsMade(), 1u);
  EXPECT_FLOAT_EQ(m_pGadget->GetLastDropVelocity().x, 3.0f);
  EXPECT_FLOAT_EQ(m_pGadget->GetLastDropVelocity().y, -4.0f);
}

// The payload manager is never handed to the gadget. Its mere existence decides the outcome, so
// the test changes only the lifetime of pPayloads.
TEST_F(TossGadgetTest, WithNoRoomThePressIsRefusedAndTheNextPressTriesAgain) {
  // A payload manager without pools has no payload to place: no room.
  QebPtr<PayloadMan> pPayloads = new PayloadMan;
  Start<TossGadget>(GadgetMan::kGadget_Toss, EquipEnum::kEquip_Mine, kMineKeys);
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  // The refusal comes on the drop tick, not at the press: the gadget goes from Launching back to
  // Ready and books neither a drop nor a deployment.
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Ready);
  EXPECT_EQ(m_pGadget->GetDropsMade(), 0u);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 0u);
  // The input returns to zero for a tick between the two presses, so the second one counts as a
  // new press.
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  Tick();
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Launching);
  // The gadget is in the middle of a launch here. It is deselected while the manager still exists,
  // and the reference goes only afterwards.
  m_pGadget->Deselect(&m_Params);
  pPayloads = nullptr;
  // Without the manager the drop goes ahead.
  Start<TossGadget>(GadgetMan::kGadget_Toss, EquipEnum::kEquip_Mine, kMineKeys);
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  Tick();
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
}

// The press arrives while the owner falls. Inputs last one tick, so a gadget that stored the
// refused press would launch on the tick after the fall; it has to stay Ready instead.
TEST_F(TossGadgetTest, APressWhileNotDeployableIsDroppedAndTheTurnEndingWhileReadyCompletes) {
  Start<TossGadget>(GadgetMan::kGadget_Toss, EquipEnum::kEquip_Mine, kMineKeys);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Falling, true);
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Falling, false);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Ready);
  // From Ready the turn's end leads straight to Done, without another tick.
  m_pGadget->OnTurnEnding();
  EXPECT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Done);
  // Touching the sea from any state: finishing, then done.
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_InSea, true);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Done);
  EXPECT_EQ(m_pGadget->GetDropsMade(), 0u);
}

TEST_F(TossGadgetTest, AMagnetStartsAttractingAndEachFuseNextFlipsAndAnnounces) {
  MagnetTossGadget* pMagnet = Start<MagnetTossGadget>(GadgetMan::kGadget_MagnetToss, EquipEnum::kEquip_Electromagnet,
                                                      kMineKeys);
  EXPECT_TRUE(pMagnet->IsAttract());
  EXPECT_STREQ(pMagnet->GetLastAnnouncement(), "Com.MagnetMode.Attract");
  // Taken after the selection has made its own announcement, so the count of uFirst + 1 below
  // stands for the flip alone.
  const uint32_t uFirst = pMagnet->GetAnnouncementCount();
  gadgettest::Send(kPositive, "FuseNext");
  Tick();
  EXPECT_TRUE(pMagnet->IsAttract());  // a press alone flips nothing
  gadgettest::Send(kLeftPositive, "FuseNext", 0.0f);  // the flip
  Tick();
  EXPECT_FALSE(pMagnet->IsAttract());
  EXPECT_STREQ(pMagnet->GetLastAnnouncement(), "Com.MagnetMode.Repel");
  EXPECT_EQ(pMagnet->GetAnnouncementCount(), uFirst + 1);
  // A new selection starts attracting again.
  Start<MagnetTossGadget>(GadgetMan::kGadget_MagnetToss, EquipEnum::kEquip_Electromagnet, kMineKeys);
  // pMagnet still comes from the first Start, so this relies on the manager returning the same
  // object for the same kind. That object was last left repelling, so only the new selection can
  // have set it back.
  EXPECT_TRUE(pMagnet->IsAttract());
  EXPECT_STREQ(pMagnet->GetLastAnnouncement(), "Com.MagnetMode.Attract");
}

// Each drop gets its own x velocity, 1 to 5, so the velocity read after a tick tells which entry
// was used.
TEST_F(TossGadgetTest, AMultiTossDropsFivePayloadsOnFiveTicksAndBooksOneDeployment) {
  std::string strKeys = std::string(kMineKeys) + " Payloads = {";
  const char* const kNames[5] = {"Mine", "Dynamite", "Mine", "Sheep", "Mine"};
  for (int i = 0; i < 5; ++i) strKeys += " Payload" + std::to_string(i + 1) + " = \"" + kNames[i] + "\";";
  strKeys += " } DeployVelocities = {";
  // For i = 2 this appends Velocity3 = { x = 3.0; y = 1.0; }. Names count from 1 while the loop
  // counts from 0.
  for (int i = 0; i < 5; ++i)
    strKeys += " Velocity" + std::to_string(i + 1) + " = { x = " + std::to_string(i + 1) + ".0; y = 1.0; }";
  strKeys += " }";
  Start<MultiTossGadget>(GadgetMan::kGadget_MultiToss, EquipEnum::kEquip_Minions, strKeys);
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Launching);
  // One payload leaves per tick. The deployment stays unbooked through the first four and is
  // booked with the fifth, at i == 4.
  for (int i = 0; i < 5; ++i) {
    Tick();
    EXPECT_EQ(m_pGadget->GetDropsMade(), static_cast<uint32_t>(i + 1));
    EXPECT_FLOAT_EQ(m_pGadget->GetLastDropVelocity().x, static_cast<float>(i + 1));
    EXPECT_TRUE(m_Params.m_RequestFlags.Get(21));
    EXPECT_EQ(m_pGadget->GetDeploymentCount(), i == 4 ? 1u : 0u) << i;
  }
  EXPECT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Launched);
  // A further tick in Launched must not toss a sixth payload.
  Tick();
  EXPECT_EQ(m_pGadget->GetDropsMade(), 5u);
}

// The shipped Minions equipment names its five payloads and velocities: the
// gadget reads them without a report and drops the three minion kinds, each
// tossed forwards, the first straight ahead and the others ever further.
TEST_F(TossGadgetTest, TheShippedMinionsTossATroopOfTheThreeMinionKinds) {
  if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
  // This datum belongs to the equipment data, so the test sets the gadget up by hand instead of
  // using Start, which parses its own text.
  const QebScript::Datum* pMinions = EquipData::GetDatum(EquipEnum::kEquip_Minions);
  ASSERT_NE(pMinions, nullptr);
  m_pGadget = static_cast<TossGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_MultiToss));
  // Cleared just before SetUp, so the check below sees only reports from SetUp, Select and the
  // first tick.
  m_Asserts.Clear();
  m_pGadget->SetUp(EquipEnum::kEquip_Minions, pMinions);
  m_pGadget->Select(&m_Params);
  Tick();
  EXPECT_FALSE(m_Asserts.HasExpression("Bad tweak file")) << m_Asserts.Count() << " reports";
  ASSERT_EQ(m_pGadget->GetState(), TossGadget::kTossState_Ready);
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  std::set<int32_t> kinds;
  // Starting from 0 makes the first comparison demand a forward toss; each later one demands a
  // strictly greater x than the drop before.
  float fLastX = 0.0f;
  for (int i = 0; i < 5; ++i) {
    Tick();
    ASSERT_EQ(m_pGadget->GetDropsMade(), static_cast<uint32_t>(i + 1));
    kinds.insert(m_pGadget->GetLastDropKind());
    EXPECT_GT(m_pGadget->GetLastDropVelocity().x, fLastX) << i;
    fLastX = m_pGadget->GetLastDropVelocity().x;
  }
  // The set folds repeats together, so five drops must give exactly these three kinds, with none
  // missing and no other among them.
  EXPECT_EQ(kinds, (std::set<int32_t>{PayloadEnum::kPayload_SmallMinion, PayloadEnum::kPayload_SmallMinion2,
                                      PayloadEnum::kPayload_BigMinion}));
}

// Each pair is a byte offset into the block and the 32-bit value to put there. 0x7F800000 is the
// bit pattern of positive infinity, a timer that would never run out. The callback sends a press
// and ticks, which moves a ready gadget on to Launching.
TEST_F(TossGadgetTest, ABadTossBlockIsRefusedWhole) {
  Start<TossGadget>(GadgetMan::kGadget_Toss, EquipEnum::kEquip_Mine, kMineKeys);
  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{0, 6}, {0, -1}, {offsetof(TossGadget::TossData, m_FireInput), 2},
                                  {offsetof(TossGadget::TossData, m_LaunchTimer), 0x7F800000}},
                                 [&] {
                                   gadgettest::Send(kPositive, "ZarnFireWeapon");
                                   Tick();
                                 });
}

}  // namespace
