// The gadget base: the parameter record, the logical block and its
// snapshots, the pre-drawn random numbers, payload bookkeeping, deployment
// limits and the completion modes.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/audio/BaseSound.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/NullGadget.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/ReplayMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xsound/XAudioManager.h"
#include "tests/qeb/xsound/RecordedSound.h"
#include "tests/game/effects/EffectsTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

using gadgettest::GadgetManFixture;

// Sets what the equipment data would, so that each rule shows alone.
class BaseGadgetProbe : public NullGadget {
 public:
  void SetCompletion(int32_t iMode) { m_iCompletion = iMode; }
  void SetLimit(uint32_t u) { m_Ld.m_DeploymentLimit = u; }
  void SetReequipOffGround(bool b) { m_bAllowReEquipWhenOffGround = b; }
  void SetStartReplayOnDeployment(bool b) { m_bStartReplayOnDeployment = b; }
  void SetSpeech(const char* pszDeployment, const char* pszNoDamage, bool bOnceOnly) {
    m_strOnDeploymentSays = pszDeployment;
    m_strOnNoDamageSays = pszNoDamage;
    m_bPlayDeploymentSpeechOnceOnly = bOnceOnly;
  }
  GadgetData& Data() { return m_Ld; }
  void SetTrail(const char* pszEffect, float x, float y) {
    m_strTrailEffect = pszEffect;
    m_fTrailOffsetX = x;
    m_fTrailOffsetY = y;
  }
  void OnTurnEnding() override { ++m_iTurnEndings; }
  int32_t m_iTurnEndings = 0;
};

constexpr uint32_t Tag(const char (&s)[5]) {
  return static_cast<uint32_t>(s[0]) | (static_cast<uint32_t>(s[1]) << 8) |
         (static_cast<uint32_t>(s[2]) << 16) | (static_cast<uint32_t>(s[3]) << 24);
}

TEST(BaseGadgetTest, ParamsStartAtTheirDefaultsAndTheOutputPartResetsAlone) {
  GadgetParams p;
  EXPECT_EQ(p.m_OwnerFlags.m_Bits, 0x100u);
  EXPECT_EQ(p.m_InputFlags.m_Bits, 0x38377FEu);
  EXPECT_EQ(p.m_StateFlags.m_Bits, 0x80u);
  EXPECT_FLOAT_EQ(p.m_ForcedPower, -1.0f);
  EXPECT_EQ(p.m_Input.m_Facing, 2);
  EXPECT_EQ(p.m_OutState, 11);
  EXPECT_EQ(p.m_OutIndex, -1);
  EXPECT_EQ(p.m_CreatureIndex, -1);
  p.m_OwnerFlags.m_Bits = 1;
  p.m_RequestFlags.Set(21, true);
  p.m_InputFlags.Set(1, false);
  p.m_OutState = 7;
  p.m_FuseAnimName[0] = 'x';
  p.ResetOutput();
  EXPECT_EQ(p.m_OwnerFlags.m_Bits, 1u);
  EXPECT_EQ(p.m_RequestFlags.m_Bits, 0u);
  EXPECT_EQ(p.m_InputFlags.m_Bits, 0x38377FEu);
  EXPECT_EQ(p.m_OutState, 11);
  EXPECT_EQ(p.m_FuseAnimName[0], 0);
}

TEST(BaseGadgetTest, TheFourthRandomBetweenRefillsIsHalfAndReported) {
  QebAssertCapture asserts;
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  pGadget->RefillThreadedRands();
  asserts.Clear();  // drawn outside a logical update here
  for (int i = 0; i < 3; ++i) {
    const float f = pGadget->GetThreadedRand();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
  }
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_FLOAT_EQ(pGadget->GetThreadedRand(), 0.5f);
  EXPECT_TRUE(
      asserts.HasExpression("0 && \"BaseGadget::GetThreadedRand - ran out - kMaxThreadedRands too low?\""));
  // A refill fills only the used latches.
  pGadget->RefillThreadedRands();
  for (const BaseGadget::RandLatch& r : pGadget->Data().m_Rands) EXPECT_EQ(r.m_Ready, 1);
}

TEST(BaseGadgetTest, PayloadHandlesAreKeptUpToTwentyFiveAndTheRestAreDropped) {
  QebAssertCapture asserts;
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  pGadget->SetExpectedPayloadCount(26);
  for (int32_t h = 100; h < 126; ++h) pGadget->OnPayloadCreated(h);
  EXPECT_EQ(pGadget->GetPayloadsCreatedCount(), 26);
  EXPECT_EQ(pGadget->GetLivePayloadCount(), 25);
  EXPECT_TRUE(asserts.HasExpression("(0 <= nIndex) && (nIndex < size)"));
  // The dropped handle's destruction is ignored; a kept one frees its place.
  pGadget->OnPayloadDestroyed(125);
  EXPECT_EQ(pGadget->GetLivePayloadCount(), 25);
  pGadget->OnPayloadDestroyed(100);
  EXPECT_EQ(pGadget->GetLivePayloadCount(), 24);
  EXPECT_EQ(pGadget->Data().m_LiveHandles[0], 124);  // the last moved into the gap
  EXPECT_EQ(pGadget->Data().m_LiveHandles[24], -1);
}

TEST(BaseGadgetTest, CompletionModesLeaveTheirRequestFlags) {
  struct Case {
    int32_t iMode;
    bool bDeselect;
    bool bReequip;
  };
  const Case kCases[] = {{BaseGadget::kCompletion_RetreatTime, false, false},
                         {BaseGadget::kCompletion_EndOfTurn, false, false},
                         {BaseGadget::kCompletion_Deselect, true, false},
                         {BaseGadget::kCompletion_Nothing, false, false},
                         {BaseGadget::kCompletion_Reequip, false, true}};
  for (const Case& c : kCases) {
    QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
    pGadget->SetCompletion(c.iMode);
    pGadget->Data().m_Flags = BaseGadget::kFlag_Selected;
    pGadget->OnCompletion();
    EXPECT_FALSE(pGadget->IsSelected()) << c.iMode;
    EXPECT_EQ(pGadget->IsDeselectRequested(), c.bDeselect) << c.iMode;
    EXPECT_EQ(pGadget->IsReequipRequested(nullptr), c.bReequip) << c.iMode;
  }
  // Off the ground a re-equip waits unless the data allows it.
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  pGadget->SetCompletion(BaseGadget::kCompletion_Reequip);
  pGadget->OnCompletion();
  GadgetParams air;
  air.m_OwnerFlags.m_Bits = 0;
  EXPECT_FALSE(pGadget->IsReequipRequested(&air));
  pGadget->SetReequipOffGround(true);
  EXPECT_TRUE(pGadget->IsReequipRequested(&air));
}

TEST(BaseGadgetTest, WhenWeaponsDoNotEndTheTurnEveryCompletionReequips) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetDisableWeaponsEndTurn(true);
  MatchSpecDebug::EndHack();
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  pGadget->SetCompletion(BaseGadget::kCompletion_Deselect);
  pGadget->OnCompletion();
  EXPECT_TRUE(pGadget->IsReequipRequested(nullptr));
  EXPECT_FALSE(pGadget->IsDeselectRequested());
  MatchSpec::Kill();
}

TEST(BaseGadgetTest, ALimitOfZeroNeverDeploysAndTheLimitIsCounted) {
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  GadgetParams ground;
  ground.m_OwnerFlags.m_Bits = 1;
  pGadget->SetLimit(0);
  EXPECT_FALSE(pGadget->CanDeploy(ground));
  EXPECT_FALSE(pGadget->CanDeployAgain());
  pGadget->SetLimit(2);
  EXPECT_TRUE(pGadget->CanDeploy(ground));
  // In the air the data's permissions decide; a chained sub-gadget may.
  GadgetParams air;
  air.m_OwnerFlags.m_Bits = 1u << GadgetParams::kOwner_Falling;
  EXPECT_FALSE(pGadget->CanDeploy(air));
  pGadget->Data().m_Flags |= BaseGadget::kFlag_ChainedSub;
  EXPECT_TRUE(pGadget->CanDeploy(air));
  pGadget->OnDeployed();
  pGadget->OnDeployed();
  EXPECT_EQ(pGadget->GetDeploymentCount(), 2u);
  EXPECT_FALSE(pGadget->CanDeployAgain());
}

TEST_F(GadgetManFixture, GadgetBlocksRoundTripAndABadBlockIsRefusedWhole) {
  BaseGadget* pGadget = m_pMan->GetGadget(GadgetMan::kGadget_Null);
  ASSERT_NE(pGadget, nullptr);
  EXPECT_EQ(pGadget->GetDataSize(), BaseGadget::kOwnDataSize + 1);
  std::vector<uint8_t> saved(pGadget->GetDataSize());
  pGadget->SaveData(saved.data());
  const uint32_t uBefore = pGadget->GetDataChecksum();
  pGadget->SetInputValue(BaseGadget::kInput_Fire, 1.0f);
  EXPECT_NE(pGadget->GetDataChecksum(), uBefore);
  pGadget->RestoreData(saved.data());
  EXPECT_EQ(pGadget->GetDataChecksum(), uBefore);
  // Bad counts, indices and kinds: nothing of the block is taken.
  struct Bad {
    uint32_t uOffset;
    int32_t iValue;
  };
  for (const Bad& b : {Bad{132, 26}, Bad{108, 27}, Bad{84, 6}, Bad{72, 127}, Bad{104, 54}, Bad{480, 256},
                       Bad{480, -2}, Bad{476, 2}}) {
    std::vector<uint8_t> bad = saved;
    std::memcpy(bad.data() + 4, "\x01\x00\x80\x3f", 4);  // a value that would show
    std::memcpy(bad.data() + b.uOffset, &b.iValue, 4);
    pGadget->RestoreData(bad.data());
    EXPECT_EQ(pGadget->GetDataChecksum(), uBefore) << b.uOffset;
  }
  EXPECT_EQ(pGadget->GetDataMemberName(100), "NullGadget");
}

}  // namespace

namespace {

QebPtr<QebScript::Datum> BaseGadgetTestData(const char* pszText) {
  return QebScript::Datum::Parse("Equip.txt", pszText, pszText + std::strlen(pszText));
}

TEST(BaseGadgetTest, RetreatTimeZeroTakesTheMatchDefaultAndANegativeOneGivesZero) {
  gadgettest::PrepareOnce();
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetDefaultRetreatTimeSecs(4);
  MatchSpecDebug::EndHack();
  QebAssertCapture asserts;  // the keys this data lacks are reported
  struct Case {
    const char* pszData;
    float fRetreat;
    uint32_t uLimit;
  };
  const Case kCases[] = {{"Equip = { Gadget = { RetreatTime = 0.0; DeploymentLimit = 3; } }", 4.0f, 3},
                         {"Equip = { Gadget = { RetreatTime = -2.0; DeploymentLimit = 0; } }", 0.0f, 0},
                         {"Equip = { Gadget = { RetreatTime = 2.5; DeploymentLimit = 1; } }", 2.5f, 1}};
  for (const Case& c : kCases) {
    QebPtr<QebScript::Datum> pData = BaseGadgetTestData(c.pszData);
    ASSERT_TRUE(pData);
    QebPtr<NullGadget> pGadget = new NullGadget;
    pGadget->SetUp(EquipEnum::kEquip_SkipGo, pData.Get());
    EXPECT_FLOAT_EQ(pGadget->GetRetreatTime(), c.fRetreat) << c.pszData;
    EXPECT_EQ(pGadget->GetDeploymentLimit(), c.uLimit) << c.pszData;
    EXPECT_EQ(pGadget->GetDeploymentCount(), 0u);
  }
  EXPECT_TRUE(asserts.HasExpression("XSUCCEEDED(Result)"));
  MatchSpec::Kill();
}

// A deployment of a gadget that does not start the replay itself takes the
// turn's automatic instant replay away; a simulation's shot does not. The
// next turn's start gives it back.
TEST(BaseGadgetTest, ADeploymentThatAllowsNoReplayDisablesTheTurnsAutomaticReplay) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  QebPtr<ReplayMan> pReplay = new ReplayMan;
  struct Case {
    bool bStartsReplay;
    int32_t iSimulation;
    bool bMarked;
  };
  for (const Case& c : {Case{false, -1, true}, Case{true, -1, false}, Case{false, 2, false}}) {
    pReplay->ClearTurn();
    QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
    if (c.iSimulation != -1) pGadget->SetSimulationID(c.iSimulation);
    pGadget->SetLimit(3);
    pGadget->SetStartReplayOnDeployment(c.bStartsReplay);
    EXPECT_FALSE(pReplay->AreAutoReplaysDisabled());
    pGadget->OnDeployed();
    EXPECT_EQ(pReplay->AreAutoReplaysDisabled(), c.bMarked) << c.bStartsReplay << " " << c.iSimulation;
  }
  pReplay->ClearTurn();
  EXPECT_FALSE(pReplay->AreAutoReplaysDisabled());
  pReplay = nullptr;
  pStats = nullptr;
}

// A gadget that starts the replay on deployment begins the recording where
// its owner stood when it was used, at its next logic update, and marks the
// turn's shot recorded; its first payload marks the moment where the owner
// stands then. A simulation's gadget sends neither.
TEST(BaseGadgetTest, TheReplayStartsWhereTheGadgetWasUsedAndItsFirstPayloadMarksTheMoment) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  QebPtr<ReplayMan> pReplay = new ReplayMan;
  for (int32_t iSimulation : {-1, 2}) {
    pReplay->ClearTurn();
    pStats->SetShotRecorded(false);
    const uint32_t uBefore = pReplay->GetEventCount();
    QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
    if (iSimulation != -1) pGadget->SetSimulationID(iSimulation);
    pGadget->SetLimit(3);
    pGadget->SetStartReplayOnDeployment(true);
    GadgetParams params;
    params.m_PosX = 300.0f;
    params.m_PosY = 50.0f;  // legacy, y down
    pGadget->UpdateGadget(params);
    pGadget->OnDeployed();
    params.m_PosX = 320.0f;
    pGadget->UpdateGadget(params);
    pGadget->OnFirstPayloadCreated();
    pGadget->LogicUpdate(0.0f);
    const ReplaySeg::Event* events = pReplay->GetCurrentSegment().GetEventsBegin();
    if (iSimulation != -1) {
      EXPECT_EQ(pReplay->GetEventCount(), uBefore);
      EXPECT_FALSE(pStats->IsShotRecorded());
      continue;
    }
    // The shot starts the turn's recording afresh, its events with it.
    EXPECT_TRUE(pReplay->IsRecording());
    ASSERT_EQ(pReplay->GetEventCount(), 2u);
    EXPECT_EQ(events[0].m_uKind, ReplaySeg::kType_GadgetFired);
    EXPECT_FLOAT_EQ(events[0].m_fX, 300.0f);
    EXPECT_FLOAT_EQ(events[0].m_fY, -50.0f);
    EXPECT_EQ(events[1].m_uKind, ReplaySeg::kType_GadgetFirstShot);
    EXPECT_FLOAT_EQ(events[1].m_fX, 320.0f);
    EXPECT_TRUE(pStats->IsShotRecorded());
    // Sent once: the next update sends nothing more.
    pGadget->LogicUpdate(1.0f / 60.0f);
    EXPECT_EQ(pReplay->GetEventCount(), 2u);
  }
  pReplay = nullptr;
  pStats = nullptr;
}

// Each shot gives the speech manager the gadget's lines and has the current
// creature say the deployment line; a gadget that speaks once clears both
// lines from its second shot on.
TEST(BaseGadgetTest, EachShotSaysTheDeploymentLineOrOnlyTheFirstWhenSpokenOnce) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetCurrentZarnIndex(1);
  QebPtr<ZarnMan> pZarns = new ZarnMan;
  pZarns->Initialize();
  QebPtr<ZarnSpeechMan> pSpeech = new ZarnSpeechMan;
  pSpeech->Initialize();
  auto said = [&] {
    std::vector<std::string> lines;
    ZarnSpeechMan::Line line;
    while (pSpeech->TakeLine(line)) lines.push_back(std::to_string(line.m_Zarn) + ":" + line.m_Kind);
    return lines;
  };
  for (bool bOnceOnly : {false, true}) {
    QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
    pGadget->SetLimit(3);
    pGadget->SetSpeech("UseRope", "BazookaMiss", bOnceOnly);
    pGadget->OnDeployed();
    EXPECT_EQ(said(), std::vector<std::string>{"1:UseRope"});
    EXPECT_EQ(pSpeech->GetSpeechData().m_NoDamageBucket, 22);
    pGadget->OnDeployed();
    EXPECT_EQ(said(), bOnceOnly ? std::vector<std::string>{} : std::vector<std::string>{"1:UseRope"})
        << bOnceOnly;
    EXPECT_EQ(pSpeech->GetSpeechData().m_NoDamageBucket, bOnceOnly ? -1 : 22);
  }
  pSpeech = nullptr;
  pZarns = nullptr;
  pStats = nullptr;
  MatchSpec::Kill();
}

// The gadget is a trackable: cameras and effects follow its tracked
// position (its owner's, or where a kind puts it).
TEST(BaseGadgetTest, TheTrackedPositionAnswersPeeksAndTakesPokes) {
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  GadgetParams params;
  params.m_PosX = 120.0f;
  params.m_PosY = 40.0f;  // legacy, y down
  pGadget->UpdateGadget(params);
  const uint32_t h = pGadget->GetHandle();
  TrackableQuery q;
  ASSERT_TRUE(q.Peek(h, 0, Tag("Pos2")));
  EXPECT_EQ(q.m_Type, TrackableQuery::kt_Vector2);
  EXPECT_FLOAT_EQ(q.m_Value[0], 120.0f);
  EXPECT_FLOAT_EQ(q.m_Value[1], -40.0f);
  TrackableQuery q3;
  ASSERT_TRUE(q3.Peek(h, 0, Tag("Pos3")));
  EXPECT_EQ(q3.m_Type, TrackableQuery::kt_Vector3);
  EXPECT_FLOAT_EQ(q3.m_Value[0], 120.0f);
  EXPECT_FLOAT_EQ(q3.m_Value[2], 0.0f);
  TrackableQuery off;
  off.m_Value[0] = 5.0f;
  ASSERT_TRUE(off.Peek(h, 0, Tag("Off2")));
  EXPECT_EQ(off.m_Value[0], 0.0f);
  TrackableQuery other;
  other.Peek(h, 0, Tag("Rot3"));
  EXPECT_EQ(other.m_Type, TrackableQuery::kt_Unset);
  // A poke moves it; a poke that is not finite is ignored.
  TrackableQuery poke;
  poke.SetVector2(-7.0f, 9.0f);
  poke.Poke(h, 0, Tag("Pos2"));
  EXPECT_FLOAT_EQ(pGadget->Data().m_TrackX, -7.0f);
  EXPECT_FLOAT_EQ(pGadget->Data().m_TrackY, 9.0f);
  TrackableQuery bad;
  bad.SetVector3(std::numeric_limits<float>::infinity(), 1.0f, 0.0f);
  bad.Poke(h, 0, Tag("Pos3"));
  EXPECT_FLOAT_EQ(pGadget->Data().m_TrackX, -7.0f);
}

// The gadget's camera activity: made for its trackable, flagged to hold
// the turn, given an interest, and gone with the gadget's deselection.
TEST(BaseGadgetTest, TheCameraActivityHoldsTheTurnUntilTheGadgetIsPutAway) {
  QebAssertCapture asserts;
  QebPtr<ActivityMan> pActivities = new ActivityMan;
  pActivities->Initialize();
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  // No activity yet: a flag is reported and changes nothing.
  pGadget->SetActivityFlag(true);
  EXPECT_TRUE(asserts.HasExpression("handle != kInvalidActivityHandle"));
  EXPECT_FALSE(pGadget->HasActivity());
  pGadget->CreateActivity();
  ASSERT_TRUE(pGadget->HasActivity());
  const ActivityOwner owner = pGadget->GetActivityOwner();
  EXPECT_EQ(pActivities->GetCount(), 1);
  pGadget->SetActivityInterest(Interest::kInterest_Max - 1);
  EXPECT_EQ(pActivities->GetInterestByOwner(owner), Interest::kInterest_Max - 1);
  EXPECT_FALSE(ActivityMan::IsAnyActivity());
  pGadget->SetActivityFlag(true);
  EXPECT_TRUE(ActivityMan::IsAnyActivity());
  // A second activity replaces the first.
  pGadget->CreateActivity();
  EXPECT_EQ(pActivities->GetCount(), 1);
  pGadget->Deselect(nullptr);
  EXPECT_FALSE(pGadget->HasActivity());
  EXPECT_EQ(pActivities->GetCount(), 0);
  EXPECT_FALSE(ActivityMan::IsAnyActivity());
  pGadget = nullptr;
  pActivities = nullptr;
}

// A turn told to end reaches the current gadget's kind on its next update;
// a running turn does not.
TEST(BaseGadgetTest, ATurnSignalledToEndWindsTheKindDown) {
  QebPtr<BaseTurnEnder> pEnder = new BaseTurnEnder;
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  GadgetParams params;
  pGadget->UpdateGadget(params);
  EXPECT_EQ(pGadget->m_iTurnEndings, 0);
  pEnder->Signal(BaseFlowEnder::kEnd_Restart);
  pGadget->UpdateGadget(params);
  EXPECT_EQ(pGadget->m_iTurnEndings, 0);
  pEnder->Signal(BaseFlowEnder::kEnd_Ended);
  pGadget->UpdateGadget(params);
  EXPECT_EQ(pGadget->m_iTurnEndings, 1);
  pGadget = nullptr;
  pEnder = nullptr;
}

}  // namespace

// The gadget's own trail: nothing without a name; made on the first call and
// started at the owner plus the offset (x mirrored facing left) unturned,
// moved with the owner on later calls; stopped, it fades (discarded) or goes
// at once, and the next call makes a new one. Deselecting stops it.
TEST(BaseGadgetTest, TheTrailFollowsTheOwnerAtItsOffsetAndStopsByFadingOrAtOnce) {
  effectstest::ScopedLibrary library;
  const effectstest::Catalogue catalogue = {{"Trail.txt", "File = trail.xml\n"}};
  effectstest::EffectsTree tree(catalogue);
  EffectsMan& effects = tree.Effects();
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  GadgetParams p;
  p.m_PosX = 100.0f;
  p.m_PosY = 200.0f;
  p.m_Input.m_Facing = 1;
  EXPECT_EQ(pGadget->UpdateTrailEffect(p), -1);
  EXPECT_EQ(effects.GetLogicalBlock().m_ParticleEffectCount, 0);

  pGadget->SetTrail("Trail", 6.0f, 4.0f);
  const int32_t h = pGadget->UpdateTrailEffect(p);
  ASSERT_GE(h, 0);
  EXPECT_EQ(pGadget->Data().m_TrailHandle, h);
  EXPECT_EQ(pGadget->Data().m_TrailStarted, 1);
  tree.Tick(false);  // the queued start runs
  const BaseParticleEffect::LogicalBlock& ld = effects.GetEffect(h)->GetLogicalBlock();
  EXPECT_STREQ(ld.m_Name, "Trail");
  EXPECT_EQ(ld.m_Layer, 3);
  EXPECT_FLOAT_EQ(ld.m_Position[0], 106.0f);
  EXPECT_FLOAT_EQ(ld.m_Position[1], -196.0f);
  EXPECT_FLOAT_EQ(ld.m_Rotation[2], 0.0f);
  // Moved, facing left: the same effect, the offset's x mirrored.
  p.m_PosX = 150.0f;
  p.m_Input.m_Facing = 0;
  EXPECT_EQ(pGadget->UpdateTrailEffect(p), h);
  tree.Tick(false);
  EXPECT_FLOAT_EQ(ld.m_Position[0], 144.0f);
  EXPECT_FLOAT_EQ(ld.m_Position[1], -196.0f);
  EXPECT_EQ(effects.GetLogicalBlock().m_ParticleEffectCount, 1);

  // Stopped without hurry: left to fade on the discard list.
  pGadget->StopTrailEffect(false);
  EXPECT_EQ(pGadget->Data().m_TrailHandle, -1);
  EXPECT_EQ(pGadget->Data().m_TrailStarted, 0);
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardCount, 1);
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardHandles[0], h);
  // A new call makes a new trail; stopped at once it is destroyed.
  const int32_t h2 = pGadget->UpdateTrailEffect(p);
  ASSERT_GE(h2, 0);
  EXPECT_NE(h2, h);
  const int32_t iCount = effects.GetLogicalBlock().m_ParticleEffectCount;
  pGadget->StopTrailEffect(true);
  EXPECT_EQ(effects.GetLogicalBlock().m_ParticleEffectCount, iCount - 1);
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardCount, 1);
  // Deselecting stops a running trail.
  ASSERT_GE(pGadget->UpdateTrailEffect(p), 0);
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardCount, 1);
  pGadget->Deselect(nullptr);
  EXPECT_EQ(pGadget->Data().m_TrailHandle, -1);
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardCount, 2);
}

namespace {

// The gadget manager with the sound class registered and an audio manager
// whose events are recorded, as the program has them.
class GadgetSoundFixture : public GadgetManFixture {
 protected:
  void SetUp() override {
    if (Qebmo::GetInstance()->FindClass(CLSID_BaseSound) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&BaseSound::c_class);
    m_pAudio = new XAudioManager;
    m_pAudio->Initialise();
    XAudioManager::c_pTheInstance = m_pAudio.Get();
    XAudioManager::SetEventSource(&soundtest::RecordedSound::Make);
    soundtest::RecordedSound::names.clear();
    GadgetManFixture::SetUp();
  }
  void TearDown() override {
    GadgetManFixture::TearDown();
    XAudioManager::SetEventSource(nullptr);
    XAudioManager::c_pTheInstance = nullptr;
    m_pAudio = nullptr;
  }
  // The recorded instance of the event made last, or null.
  static soundtest::RecordedSound* Made(const char* pszEvent) {
    soundtest::RecordedSound* pFound = nullptr;
    for (soundtest::RecordedSound* p : soundtest::RecordedSound::made)
      if (p->name == pszEvent) pFound = p;
    return pFound;
  }
  QebPtr<XAudioManager> m_pAudio;
};

// The sound's queued operation of a kind (the first), or null.
const BaseSound::SoundOp* QueuedOp(const BaseSound& sound, int32_t iKind) {
  for (const BaseSound::SoundOp& op : sound.GetData().m_Ops)
    if (op.m_Kind == iKind) return &op;
  return nullptr;
}

}  // namespace

// Taking equipment in hand plays its hold sound where the owner stands;
// using it plays its deployment sound two ticks on; putting it away stops
// the hold sound. The sounds go to the audio output as the ticks run them.
TEST_F(GadgetSoundFixture, TheHoldAndDeploymentSoundsFollowTheEquipmentFromHandToUse) {
  GadgetParams params = gadgettest::StandingParams();
  ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_Bazooka, &params));
  BaseGadget* pGadget = m_pMan->GetCurrentGadget();
  ASSERT_NE(pGadget, nullptr);
  BaseSound* pHold = pGadget->GetHoldSound();
  BaseSound* pDeploy = pGadget->GetDeploymentSound();
  ASSERT_NE(pHold, nullptr);
  ASSERT_NE(pDeploy, nullptr);
  EXPECT_STREQ(pHold->GetSoundID(), "Zarns/Weapons/Equip");
  EXPECT_STREQ(pDeploy->GetSoundID(), "Zarns/Weapons/BazookaLaunch");
  // The hold sound starts at once where the owner stands (y up).
  const BaseSound::SoundOp* pPlay = QueuedOp(*pHold, BaseSound::kOp_Play);
  ASSERT_NE(pPlay, nullptr);
  EXPECT_EQ(pPlay->m_Delay, 0u);
  EXPECT_FLOAT_EQ(pPlay->m_Data[0], 100.0f);
  EXPECT_FLOAT_EQ(pPlay->m_Data[1], -200.0f);
  pHold->LogicUpdate(0.0f);
  soundtest::RecordedSound* pHeld = Made("Zarns/Weapons/Equip");
  ASSERT_NE(pHeld, nullptr);
  EXPECT_TRUE(pHeld->bPlaying);
  EXPECT_FLOAT_EQ(pHeld->afPosition[1], -200.0f);
  // Firing: the deployment sound waits two ticks, then plays.
  gadgettest::TickOwner(*pGadget, params, false);
  pGadget->OnDeployed();
  pDeploy->LogicUpdate(1.0f / 60.0f);
  EXPECT_EQ(Made("Zarns/Weapons/BazookaLaunch"), nullptr);
  pDeploy->LogicUpdate(2.0f / 60.0f);
  ASSERT_NE(Made("Zarns/Weapons/BazookaLaunch"), nullptr);
  EXPECT_TRUE(Made("Zarns/Weapons/BazookaLaunch")->bPlaying);
  // Putting it away stops the hold sound; the gadget has left play by
  // then, so the sound ends at once.
  m_pMan->DeselectGadget();
  EXPECT_FALSE(pHeld->bPlaying);
  EXPECT_EQ(pHeld->iStopType, XSoundInstance::kStopImmediate);
}

// "StopDeploymentSound" ends the deployment sound at completion, with a
// key-off when "StopDeploymentSoundWithKeyOff"; "StopDeploymentSoundOnReset"
// ends it when the gadget is put away (at once: the gadget has left play);
// without either it plays on.
TEST_F(GadgetSoundFixture, TheDeploymentSoundStopsAsItsKeysSay) {
  struct Case {
    const char* pszKeys;
    bool bStopsAtCompletion;
    bool bStopsOnReset;
    int32_t iStopType;
  };
  const Case cases[] = {
      {"StopDeploymentSound = true; StopDeploymentSoundWithKeyOff = false; StopDeploymentSoundOnReset = false;",
       true, false, XSoundInstance::kStopFadeOut},
      {"StopDeploymentSound = true; StopDeploymentSoundWithKeyOff = true; StopDeploymentSoundOnReset = false;", true,
       false, XSoundInstance::kStopKeyOff},
      {"StopDeploymentSound = false; StopDeploymentSoundWithKeyOff = false; StopDeploymentSoundOnReset = true;",
       false, true, XSoundInstance::kStopImmediate},
      {"StopDeploymentSound = false; StopDeploymentSoundWithKeyOff = false; StopDeploymentSoundOnReset = false;",
       false, false, -1},
  };
  for (const Case& c : cases) {
    QebPtr<QebScript::Datum> pEquip =
        gadgettest::ParseEquip(std::string("DeploymentSound = \"Boom\"; EquipSound = \"\"; ") + c.pszKeys);
    BaseGadget* pGadget = m_pMan->GetGadget(GadgetMan::kGadget_Null);
    ASSERT_NE(pGadget, nullptr);
    GadgetParams params = gadgettest::StandingParams();
    pGadget->SetUp(EquipEnum::kEquip_Bazooka, pEquip.Get());
    pGadget->Select(&params);
    BaseSound* pDeploy = pGadget->GetDeploymentSound();
    ASSERT_NE(pDeploy, nullptr);
    // An empty "EquipSound" leaves the hold sound silent.
    EXPECT_EQ(QueuedOp(*pGadget->GetHoldSound(), BaseSound::kOp_Play), nullptr) << c.pszKeys;
    gadgettest::TickOwner(*pGadget, params, false);
    pGadget->OnDeployed();
    for (int i = 0; i < 2; ++i) pDeploy->LogicUpdate(static_cast<float>(i) / 60.0f);
    soundtest::RecordedSound* pBoom = Made("Boom");
    ASSERT_NE(pBoom, nullptr) << c.pszKeys;
    ASSERT_TRUE(pBoom->bPlaying) << c.pszKeys;
    pBoom->iStopType = -1;  // the sound's instance serves every case
    pGadget->OnCompletion();
    pDeploy->LogicUpdate(2.0f / 60.0f);
    EXPECT_EQ(pBoom->bPlaying, !c.bStopsAtCompletion) << c.pszKeys;
    pGadget->Deselect(&params);
    EXPECT_EQ(pBoom->bPlaying, !c.bStopsAtCompletion && !c.bStopsOnReset) << c.pszKeys;
    EXPECT_EQ(pBoom->iStopType, c.iStopType) << c.pszKeys;
    pDeploy->Stop(XSoundInstance::kStopImmediate);
    soundtest::RecordedSound::names.clear();
  }
}

// A simulation's gadgets play nothing: they have no sounds at all.
TEST(BaseGadgetTest, ASimulationsGadgetsHaveNoSounds) {
  gadgettest::PrepareOnce();
  if (Qebmo::GetInstance()->FindClass(CLSID_BaseSound) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&BaseSound::c_class);
  QebAssertCapture asserts;
  QebPtr<GadgetMan> pMan = new GadgetMan;
  pMan->SetSimulationID(3);
  pMan->Initialize();
  for (int32_t k = 0; k < GadgetMan::kGadget_Max; ++k) {
    ASSERT_NE(pMan->GetGadget(k), nullptr);
    EXPECT_EQ(pMan->GetGadget(k)->GetHoldSound(), nullptr) << k;
    EXPECT_EQ(pMan->GetGadget(k)->GetDeploymentSound(), nullptr) << k;
  }
  pMan->OnRemoved();
}

// The resource readers take what the gadget datum holds and leave the rest.
TEST(BaseGadgetTest, TheResourceReadersTakeWhatTheDatumHoldsAndKeepTheRest) {
  gadgettest::PrepareOnce();
  QebAssertCapture asserts;
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;
  std::string strEquip = "kept", strHold = "kept";
  pGadget->GetSoundNames(strEquip, strHold);  // no datum yet
  EXPECT_EQ(strEquip, "kept");
  QebPtr<QebScript::Datum> pEquip = gadgettest::ParseEquip(
      "EquipSound = \"Click\"; HoldAnim = \"Hold\"; LoopFX = \"Sparks\"; ParticleRotation = true; "
      "ResourceMesh = \"Tube\"; ShowResourceMeshDuringFire = true; HatMesh = \"Helmet\";");
  pGadget->SetUp(EquipEnum::kEquip_SkipGo, pEquip.Get());
  asserts.Clear();  // the set-up's own reads of keys this datum lacks
  pGadget->GetSoundNames(strEquip, strHold);
  EXPECT_EQ(strEquip, "Click");
  EXPECT_EQ(strHold, "kept");
  BaseGadget::AnimationNames anims;
  anims.m_Fire = "kept";
  pGadget->GetAnimationNames(anims);
  EXPECT_EQ(anims.m_Hold, "Hold");
  EXPECT_EQ(anims.m_Fire, "kept");
  BaseGadget::EffectNames effects;
  pGadget->GetEffectNames(effects);
  EXPECT_EQ(effects.m_Loop, "Sparks");
  EXPECT_TRUE(effects.m_bParticleRotation);
  BaseGadget::ResourceMeshNames mesh;
  pGadget->GetResourceMesh(mesh);
  EXPECT_EQ(mesh.m_Mesh, "Tube");
  EXPECT_TRUE(mesh.m_bShowDuringFire);
  EXPECT_FALSE(mesh.m_bAlwaysShow);
  std::string strHat, strPoint = "kept";
  pGadget->GetHatMesh(strHat, strPoint);
  EXPECT_EQ(strHat, "Helmet");
  EXPECT_EQ(strPoint, "kept");
  EXPECT_FALSE(asserts.HasExpression("XSUCCEEDED(Result)"));
}

// The vector, colour and list readers take what the gadget datum holds; a
// value they cannot read whole is reported and leaves the member exactly as
// it was (never half written), and an optional key is looked up unreported.
TEST(BaseGadgetTest, TheTweakReadersTakeVectorsColoursAndListsWholeOrNotAtAll) {
  gadgettest::PrepareOnce();
  QebAssertCapture asserts;
  QebPtr<BaseGadgetProbe> pGadget = new BaseGadgetProbe;

  // Without a datum nothing is read and nothing reported.
  XVector2f v{7.0f, 8.0f};
  EXPECT_FALSE(pGadget->ReadTweakVector("V", v));
  EXPECT_EQ(pGadget->FindTweakChild("V"), nullptr);
  EXPECT_EQ(asserts.Count(), 0u);

  QebPtr<QebScript::Datum> pEquip = gadgettest::ParseEquip(
      "V = { x = 1.5; y = -2.0; } HalfV = { x = 3.0; } "
      "C = { red = 0.25; green = 0.5; blue = 0.75; alpha = 1.0; } HalfC = { red = 0.1; green = 0.2; } "
      "F = { t0 = 0.5; t1 = 0.75; t2 = 1.5; } U = { a = 3; b = 1; } "
      "P = { p0 = { x = 1; y = 2; z = 3; } p1 = { x = -1; y = -2; z = -3; } } "
      "BadF = { t0 = 9.0; t1 = \"soon\"; } BadP = { p0 = { x = 4; y = 5; z = 6; } p1 = { x = 1; } }");
  pGadget->SetUp(EquipEnum::kEquip_SkipGo, pEquip.Get());
  asserts.Clear();  // the set-up's own reads of keys this datum lacks

  EXPECT_TRUE(pGadget->ReadTweakVector("V", v));
  EXPECT_EQ(v, (XVector2f{1.5f, -2.0f}));
  XColor4f c{9.0f, 9.0f, 9.0f, 9.0f};
  EXPECT_TRUE(pGadget->ReadTweakColour("C", c));
  EXPECT_EQ(c, (XColor4f{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(asserts.Count(), 0u);

  // Half a vector or colour, or none at all: reported, member untouched.
  for (const char* pszKey : {"HalfV", "NoSuchVector"}) {
    asserts.Clear();
    EXPECT_FALSE(pGadget->ReadTweakVector(pszKey, v)) << pszKey;
    EXPECT_EQ(v, (XVector2f{1.5f, -2.0f})) << pszKey;
    EXPECT_TRUE(asserts.HasExpression("XSUCCEEDED(Result)")) << pszKey;
  }
  for (const char* pszKey : {"HalfC", "NoSuchColour"}) {
    asserts.Clear();
    EXPECT_FALSE(pGadget->ReadTweakColour(pszKey, c)) << pszKey;
    EXPECT_EQ(c, (XColor4f{0.25f, 0.5f, 0.75f, 1.0f})) << pszKey;
    EXPECT_TRUE(asserts.HasExpression("XSUCCEEDED(Result)")) << pszKey;
  }

  // The three list forms.
  asserts.Clear();
  float af[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  uint32_t uCount = 99;
  EXPECT_TRUE(pGadget->ReadTweakArray("F", uCount, af, 4));
  EXPECT_EQ(uCount, 3u);
  EXPECT_EQ(std::vector<float>(af, af + 4), (std::vector<float>{0.5f, 0.75f, 1.5f, -1.0f}));
  uint32_t au[4] = {};
  EXPECT_TRUE(pGadget->ReadTweakArray("U", uCount, au, 4));
  EXPECT_EQ(uCount, 2u);
  EXPECT_EQ(au[0], 3u);
  EXPECT_EQ(au[1], 1u);
  XVector3f ap[3] = {};
  EXPECT_TRUE(pGadget->ReadTweakArray("P", uCount, ap, 3));
  EXPECT_EQ(uCount, 2u);
  EXPECT_EQ(ap[0], (XVector3f{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(ap[1], (XVector3f{-1.0f, -2.0f, -3.0f}));
  EXPECT_EQ(asserts.Count(), 0u);

  // A list with an unreadable element changes neither elements nor count.
  asserts.Clear();
  EXPECT_FALSE(pGadget->ReadTweakArray("BadF", uCount, af, 4));
  EXPECT_EQ(uCount, 2u);
  EXPECT_EQ(af[0], 0.5f);
  EXPECT_FALSE(pGadget->ReadTweakArray("BadP", uCount, ap, 3));
  EXPECT_EQ(uCount, 2u);
  EXPECT_EQ(ap[0], (XVector3f{1.0f, 2.0f, 3.0f}));
  EXPECT_FALSE(pGadget->ReadTweakArray("NoSuchList", uCount, au, 4));
  EXPECT_EQ(uCount, 2u);
  EXPECT_TRUE(asserts.HasExpression("XSUCCEEDED(Result)"));

  // A list as long as the room is reported and cut to the room.
  asserts.Clear();
  float afTwo[2] = {};
  EXPECT_TRUE(pGadget->ReadTweakArray("F", uCount, afTwo, 2));
  EXPECT_EQ(uCount, 2u);
  EXPECT_EQ(afTwo[1], 0.75f);
  EXPECT_TRUE(asserts.HasExpression("< Limit"));

  // An optional key is found or not, unreported either way.
  asserts.Clear();
  EXPECT_NE(pGadget->FindTweakChild("P"), nullptr);
  EXPECT_NE(pGadget->FindTweakChild("P.p1"), nullptr);
  EXPECT_EQ(pGadget->FindTweakChild("NoSuchKey"), nullptr);
  EXPECT_EQ(asserts.Count(), 0u);
}
