// The creature's poser: body actions and their timing, the animation groups
// and random picks, the holding of equipment, the logical update's look
// values and the snapshot block.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SpeechBucket.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/ParticleMan.h"
#include "game/effects/TransientParticleEffect.h"
#include "game/equipment/TweakCache.h"
#include "game/match/BaseRoundEnder.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "game/match/BaseTurnStats.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XGraphBasedInstance.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "tests/game/render/LocatorTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

constexpr float kZarnPoserTestDt = 1.0f / 60.0f;

const char kZarnPoserTestGroups[] =
    "ZarnAnimationGroups = {\n"
    "Breathe = { Anim = \"Breathe\"; Speech = \"\"; }\n"
    "Dying = { Anim = \"Die\"; Speech = \"\"; Anim = \"DieSpin\"; Speech = \"\"; }\n"
    "Drowning = { Anim = \"Drown\"; Speech = \"\"; }\n"
    "RandomIdles = { Anim = \"IdleA\"; Speech = \"\"; Anim = \"IdleB\"; Speech = \"\"; Anim = \"IdleC\"; Speech = \"\"; }\n"
    "PoisonedIdles = { Anim = \"IdleA\"; Speech = \"Cough\"; }\n"
    "LowHealthBreathe = { Anim = \"Breathe\"; Speech = \"\"; }\n"
    "LowHealthPoisonedIdles = { Anim = \"IdleA\"; Speech = \"\"; }\n"
    "TookFallingDamage = { Anim = \"IdleB\"; Speech = \"\"; }\n"
    "Crafting = { Anim = \"Craft\"; Speech = \"\"; }\n"
    "Dancing = { Anim = \"Dance\"; Speech = \"\"; }\n"
    "}\n";

QebPtr<QebScript::Datum> ZarnPoserTestParse(const char* pszText) {
  return QebScript::Datum::Parse("test", pszText, pszText + std::strlen(pszText));
}

// The data system is needed while nodes live: the first member, so it goes last.
struct ZarnPoserTestDataSystem {
  ZarnPoserTestDataSystem() { QebScript::Datum::InitSystem(); }
  ~ZarnPoserTestDataSystem() { QebScript::Datum::ShutdownSystem(); }
};

class ZarnPoserTest : public ::testing::Test {
 protected:
  ZarnPoserTestDataSystem m_DataSystem;
  void SetUp() override {
    GameOptions::Create();
    m_pClips = new XAnimClipLibrary();
    m_pClips->SetAttributeCount(1);
    const struct {
      const char* pszName;
      float fLength;
    } kClips[] = {{"Breathe", 2.0f}, {"Land", 0.5f},  {"Walk", 1.0f},  {"Die", 1.5f},   {"DieSpin", 2.5f},
                  {"Drown", 3.0f},   {"IdleA", 1.0f}, {"IdleB", 1.25f}, {"IdleC", 0.75f}, {"Craft", 2.0f},
                  {"Dance", 1.0f},   {"Jump", 0.8f},  {"Recover", 0.4f}, {"GunDraw", 0.3f}, {"GunHold", 1.0f},
                  {"GunFire", 0.2f}, {"GunAim", 2.0f}, {"GunIdle", 0.5f}, {"Blastflight", 1.0f},
                  {"Surrender", 2.0f}};
    for (const auto& c : kClips) m_pClips->AddClip(XAnimClipInfo{c.pszName, c.fLength}, nullptr);
    m_pPoser = MakePoser(kZarnPoserTestGroups);
  }
  QebPtr<ZarnPoser> MakePoser(const char* pszGroups, uint32_t uIndex = 3) {
    QebPtr<ZarnPoser> p = new ZarnPoser;
    p->Initialize();
    p->SetClipLibrary(m_pClips.Get());
    QebPtr<QebScript::Datum> pRoot = pszGroups != nullptr ? ZarnPoserTestParse(pszGroups) : QebPtr<QebScript::Datum>();
    p->LoadAnimGroups(pRoot.Get());
    p->LoadBodyClips();
    p->GetDataForTest().m_uZarnIndex = uIndex;
    p->RefreshRandomLatches();
    return p;
  }
  // One logic tick at game time t for a creature facing 1, shown.
  void Tick(ZarnPoser& p, float& t, bool bCurrent = false, float fTail = 0.0f, uint32_t uFacing = 1) {
    t += kZarnPoserTestDt;
    p.SetLogicalTime(t);
    p.LogicUpdate(0.0f, 0.0f, 5.0f, 6.0f, fTail, uFacing, true, bCurrent);
  }
  int32_t Clip(const char* pszName) const { return m_pPoser->FindClip(pszName); }

  QebPtr<XAnimClipLibrary> m_pClips;
  QebPtr<ZarnPoser> m_pPoser;
  QebAssertCapture m_Asserts;
};

TEST_F(ZarnPoserTest, ClipsAreFoundByExactNameAndAMissingOneIsInvalid) {
  EXPECT_EQ(m_pPoser->GetClipName(Clip("Land")), "Land");
  EXPECT_FLOAT_EQ(m_pPoser->GetClipLengthByName("DieSpin"), 2.5f);
  EXPECT_EQ(m_pPoser->FindClip("land"), -1);
  EXPECT_EQ(m_pPoser->GetClipLengthByName("Swim"), 0.0f);
  m_Asserts.Clear();
  EXPECT_EQ(m_pPoser->GetClipName(-1), "INVALID_ANIM");
  EXPECT_EQ(m_Asserts.Count(), 1u);
}

TEST_F(ZarnPoserTest, GroupsHoldClipSpeechPairsAndOddOrUnknownEntriesDegradeSafely) {
  const ZarnAnimGroups& g = m_pPoser->GetGroups();
  ASSERT_EQ(g.GetCount(ZarnAnimGroups::kDying), 2u);
  ASSERT_EQ(g.GetCount(ZarnAnimGroups::kPoisonedIdles), 1u);
  EXPECT_EQ(g.GetEntry(ZarnAnimGroups::kPoisonedIdles, 0)->m_iSpeech, SpeechBucket::FromName("Cough"));
  EXPECT_FLOAT_EQ(g.GetEntry(ZarnAnimGroups::kDying, 1)->m_fLength, 2.5f);
  EXPECT_EQ(g.GetCount(ZarnAnimGroups::kHurtOwnTeam), 0u);
  m_Asserts.Clear();
  QebPtr<ZarnPoser> p = MakePoser("G = { breathe = { Anim = \"Nope\"; Speech = \"\"; Anim = \"IdleA\"; } }\n");
  EXPECT_TRUE(m_Asserts.HasExpression("one zarn animation define = anim + speech"));
  ASSERT_EQ(p->GetGroups().GetCount(ZarnAnimGroups::kBreathe), 2u);  // names fold ASCII case
  EXPECT_EQ(p->GetGroups().GetEntry(ZarnAnimGroups::kBreathe, 0)->m_iClip, -1);
  EXPECT_EQ(p->GetGroups().GetEntry(ZarnAnimGroups::kBreathe, 1)->m_iSpeech, -1);
  EXPECT_EQ(p->GetGroups().GetEntry(ZarnAnimGroups::kBreathe, 2), nullptr);
}

TEST_F(ZarnPoserTest, RandomIndexReachesTheLastEntryOnlyWithRExactlyOne) {
  const struct {
    float r;
    uint32_t n, uExpected;
  } kCases[] = {{0.0f, 3, 0}, {0.49f, 3, 0}, {0.5f, 3, 1}, {0.9999f, 3, 1}, {1.0f, 3, 2}, {0.7f, 1, 0}};
  for (const auto& c : kCases) EXPECT_EQ(ZarnAnimGroups::IndexFromRand(c.r, c.n), c.uExpected) << c.r;
  for (int32_t i = 0; i < 16; ++i) EXPECT_LE(m_pPoser->RandomIndex(3, 1), 1u);
}

TEST_F(ZarnPoserTest, TheSeventeenthDrawBetweenRefreshesAssertsAndYieldsAHalf) {
  for (int32_t i = 0; i < ZarnPoser::kMaxThreadedRands; ++i) {
    const float f = m_pPoser->GetThreadedRand(7);
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
  }
  m_Asserts.Clear();
  EXPECT_EQ(m_pPoser->GetThreadedRand(8), 0.5f);
  EXPECT_TRUE(m_Asserts.HasExpression("ran out"));
  EXPECT_EQ(m_pPoser->GetData().m_RandTag, 8u);
  m_pPoser->RefreshRandomLatches();
  m_Asserts.Clear();
  m_pPoser->GetThreadedRand(9);
  EXPECT_EQ(m_Asserts.Count(), 0u);
}

TEST_F(ZarnPoserTest, PickingFromAnEmptyGroupOrWithoutAFileKeepsTheActionAndTheClip) {
  for (const char* pszGroups : {static_cast<const char*>(nullptr), "G = { Dying = { } }\n"}) {
    QebPtr<ZarnPoser> p = MakePoser(pszGroups);
    const int32_t iClipBefore = p->GetData().m_Main.m_iClip;
    m_Asserts.Clear();
    EXPECT_EQ(p->PickFromGroup(ZarnAnimGroups::kDying), nullptr);
    EXPECT_TRUE(m_Asserts.HasExpression("animation group is empty"));
    p->SetAction(ZarnPoser::kDying);
    EXPECT_EQ(p->GetAction(), ZarnPoser::kDying);
    EXPECT_EQ(p->GetData().m_Main.m_iClip, iClipBefore);
    EXPECT_EQ(p->GetDeathDelay(), 0.0f);
  }
}

TEST_F(ZarnPoserTest, IdleRequestsWhileDyingRecoveringOrSkiddingToAStopChangeNothing) {
  for (uint32_t b : {ZarnPoser::kDying, ZarnPoser::kRecover, ZarnPoser::kSkidToStop}) {
    m_pPoser->SetAction(b);
    m_pPoser->RefreshRandomLatches();
    const ZarnPoser::Slot before = m_pPoser->GetData().m_Main;
    m_pPoser->SetAction(ZarnPoser::kIdle);
    EXPECT_EQ(m_pPoser->GetAction(), b);
    EXPECT_EQ(std::memcmp(&before, &m_pPoser->GetData().m_Main, sizeof(before)), 0) << b;
  }
}

TEST_F(ZarnPoserTest, BlastedWaitsForItsDelayAndOnlyAnotherActionCancelsIt) {
  float t = 1.0f;
  m_pPoser->SetAction(ZarnPoser::kBlasted);  // default delay 0: the next tick
  EXPECT_EQ(m_pPoser->GetAction(), ZarnPoser::kIdle);
  Tick(*m_pPoser, t);
  EXPECT_EQ(m_pPoser->GetAction(), ZarnPoser::kBlasted);

  GameOptions::SetFloat("ZarnBlastedAnimDelay", 0.1f);
  QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
  p->SetAction(ZarnPoser::kBlasted);
  for (int32_t i = 0; i < 3; ++i) Tick(*p, t);
  p->SetAction(ZarnPoser::kBlasted);  // does not arm the delay again: 7 ticks pass 0.1 s, not 0.05 + 0.1 s
  for (int32_t i = 0; i < 4; ++i) Tick(*p, t);
  EXPECT_EQ(p->GetAction(), ZarnPoser::kBlasted);

  QebPtr<ZarnPoser> q = MakePoser(kZarnPoserTestGroups);
  q->SetAction(ZarnPoser::kBlasted);
  Tick(*q, t);
  q->SetAction(ZarnPoser::kWalk);
  for (int32_t i = 0; i < 12; ++i) Tick(*q, t);
  EXPECT_EQ(q->GetAction(), ZarnPoser::kWalk);
  GameOptions::SetFloat("ZarnBlastedAnimDelay", 0.0f);
}

TEST_F(ZarnPoserTest, LandingPlaysLandToItsEndBeforeAnIdleClipIsChosen) {
  float t = 2.0f;
  m_pPoser->SetLogicalTime(t);
  m_pPoser->SetAction(ZarnPoser::kJump);
  m_pPoser->SetAction(ZarnPoser::kIdle);
  EXPECT_EQ(m_pPoser->GetData().m_Main.m_iClip, Clip("Land"));
  int32_t iTicks = 0;
  float fLastLandTime = 0.0f;
  while (m_pPoser->GetData().m_Main.m_iClip == Clip("Land") && iTicks < 200) {
    Tick(*m_pPoser, t, true);
    ++iTicks;
    if (m_pPoser->GetData().m_Main.m_iClip == Clip("Land")) {
      fLastLandTime = m_pPoser->GetData().m_Main.m_fTime;
      EXPECT_LE(fLastLandTime, 0.5f);
    }
  }
  // "Land" (0.5 s) plays at 0.9 to 1.1 times speed, to its end, and only
  // then is the breathe clip picked.
  EXPECT_GE(iTicks, 28);
  EXPECT_LE(iTicks, 36);
  EXPECT_GT(fLastLandTime + 1.1f * kZarnPoserTestDt, 0.5f);
  EXPECT_EQ(m_pPoser->GetData().m_Main.m_iClip, Clip("Breathe"));
}

TEST_F(ZarnPoserTest, AnotherCreatureActsNoSoonerThanItsLastActPlusOneToThreeSeconds) {
  float t = 5.0f;
  QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
  p->SetLogicalTime(t);
  p->SetAction(ZarnPoser::kIdle);
  std::vector<float> startTimes;
  std::vector<float> lengths;
  int32_t iLast = -2;
  for (int32_t i = 0; i < 60 * 40; ++i) {
    Tick(*p, t);
    const ZarnPoser::Slot& s = p->GetData().m_Main;
    if (s.m_iClip != iLast && s.m_iClip != Clip("Breathe") && s.m_fTime == 0.0f) {
      startTimes.push_back(t);
      lengths.push_back(s.m_fLength);
    }
    iLast = s.m_iClip;
  }
  ASSERT_GE(startTimes.size(), 3u);
  for (size_t i = 1; i < startTimes.size(); ++i) {
    const float fGap = startTimes[i] - startTimes[i - 1];
    EXPECT_GE(fGap, lengths[i - 1] + 1.0f - 0.001f);
    EXPECT_LE(fGap, lengths[i - 1] + 3.0f + 2.0f + 0.05f);  // plus at most one breathe clip to finish
  }
}

TEST_F(ZarnPoserTest, TailOverridesAreBroughtIntoTheirRangeAndFacingMirrorsScaleAndTail) {
  const struct {
    float fIn, fStored;
  } kAngles[] = {{30.0f, 90.0f}, {-170.0f, -90.0f}, {60.0f, 60.0f}, {-135.0f, -135.0f}};
  for (const auto& c : kAngles) {
    m_pPoser->SetOverriddenTailAngle(true, c.fIn);
    EXPECT_EQ(m_pPoser->GetData().m_fOverriddenTailAngle, c.fStored) << c.fIn;
  }
  m_pPoser->SetOverriddenTailAngle(false, 0.0f);
  float t = 1.0f;
  for (uint32_t uFacing : {1u, 0u, 2u}) {
    QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
    Tick(*p, t, false, 0.5f, uFacing);
    const ZarnPoser::Data& d = p->GetData();
    const float s = d.m_Tail[0];
    EXPECT_FLOAT_EQ(s, (1.5f * kZarnPoserTestDt + 1.0f * 0.05f) / (kZarnPoserTestDt + 0.05f));
    EXPECT_EQ(d.m_MeshScale[0], uFacing == 1 ? 1.0f : -1.0f);
    EXPECT_FLOAT_EQ(d.m_Tail[1], uFacing == 1 ? 2.0f - s : s);
    EXPECT_FLOAT_EQ(d.m_Tail[2], d.m_Tail[1]);
  }
}

TEST_F(ZarnPoserTest, TheCurrentCreatureIsDrawnInFrontAndOthersAtTheirOwnDepth) {
  float t = 1.0f;
  QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups, 47);
  Tick(*p, t, true);
  EXPECT_EQ(p->GetData().m_MeshPos[2], 0.09f);
  Tick(*p, t, false);
  EXPECT_FLOAT_EQ(p->GetData().m_MeshPos[2], 0.09f - (47.0f * 4.32f / 49.0f + 2.16f));
  EXPECT_FLOAT_EQ(p->GetData().m_GravePos[2], -47.0f * 4.32f / 49.0f - 1.5f * 4.32f);
  EXPECT_EQ(p->GetData().m_MeshPos[0], 5.0f);
  EXPECT_EQ(p->GetData().m_SoundPos[1], 6.0f);
}

TEST_F(ZarnPoserTest, DyingShowsTheGravestoneOnceTheDyingClipEnds) {
  float t = 1.0f;
  m_pPoser->SetAction(ZarnPoser::kDying);
  const float fDelay = m_pPoser->GetDeathDelay();
  EXPECT_TRUE(fDelay == 1.5f || fDelay == 2.5f);
  EXPECT_EQ(m_pPoser->GetFlag(ZarnPoser::kFlag_FirstDying), fDelay == 1.5f);
  int32_t iTicks = 0;
  while (!m_pPoser->GetFlag(ZarnPoser::kFlag_Gravestone) && iTicks < 400) {
    Tick(*m_pPoser, t);
    ++iTicks;
  }
  EXPECT_NEAR(iTicks * kZarnPoserTestDt, fDelay, 2.0f * kZarnPoserTestDt);
  EXPECT_FALSE(m_pPoser->GetFlag(ZarnPoser::kFlag_FirstDying));
  EXPECT_TRUE(m_pPoser->IsAnimationFinished());
  Tick(*m_pPoser, t);
  EXPECT_EQ(m_pPoser->GetData().m_Visible, 0);
}

TEST_F(ZarnPoserTest, ARoundThatEndsShowsTheGravestoneWithoutWaitingForTheDyingClip) {
  QebPtr<BaseRoundEnder> pEnder = new BaseRoundEnder;
  float t = 1.0f;
  m_pPoser->SetAction(ZarnPoser::kDying);
  Tick(*m_pPoser, t);
  EXPECT_FALSE(m_pPoser->GetFlag(ZarnPoser::kFlag_Gravestone));  // the clip has over a second to go
  pEnder->Signal(BaseFlowEnder::kEnd_Ended);
  Tick(*m_pPoser, t);
  EXPECT_TRUE(m_pPoser->GetFlag(ZarnPoser::kFlag_Gravestone));
  EXPECT_TRUE(m_pPoser->IsAnimationFinished());
  Tick(*m_pPoser, t);
  EXPECT_EQ(m_pPoser->GetData().m_Visible, 0);
}

TEST_F(ZarnPoserTest, RecoveringAndTeleportingOutPlayTheirSoundOnceWhereTheCreatureIsDrawn) {
  QebPtr<SoundMan> pSound = new SoundMan;
  const struct {
    uint32_t uAction;
    const char* pszSound;
    float fAfter;  // seconds from the action's start to the sound
  } cases[] = {
      {ZarnPoser::kRecover, ZarnPoser::kRecoverSound, 0.0f},
      // Half a second before the 2 s surrender clip ends.
      {ZarnPoser::kSurrender, ZarnPoser::kTeleportOutSound, 1.5f},
  };
  for (const auto& c : cases) {
    QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
    while (pSound->GetFiredEventCount() > 0) pSound->TakeFiredEvent();
    float t = 1.0f;
    p->SetAction(c.uAction);
    std::vector<float> heard;
    for (int i = 0; i < 180; ++i) {
      Tick(*p, t);
      while (pSound->GetFiredEventCount() > 0) {
        const FiredSoundEvent e = pSound->TakeFiredEvent();
        EXPECT_EQ(e.m_Event, c.pszSound);
        EXPECT_EQ(e.m_Position.x, 5.0f);
        EXPECT_EQ(e.m_Position.y, 6.0f);
        heard.push_back(static_cast<float>(i + 1) * kZarnPoserTestDt);
      }
    }
    ASSERT_EQ(heard.size(), 1u) << c.pszSound;
    EXPECT_NEAR(heard[0], c.fAfter + kZarnPoserTestDt, 1.5f * kZarnPoserTestDt) << c.pszSound;
  }
}

// The poser's particle effects: a burst of dust where a jump lands, the
// skid dust (a handle that follows the creature while it touches ground
// and is stopped and discarded once it has been off the ground for the
// fade time, or when the action changes) and the surrender's teleport-out.
class ZarnPoserEffectsTest : public ZarnPoserTest {
 protected:
  void SetUp() override {
    ZarnPoserTest::SetUp();
    m_pParticles = new ParticleMan;
    for (const char* pszName : {ZarnPoser::kLandEffect, ZarnPoser::kSkidEffect, ZarnPoser::kTeleportOutEffect})
      m_pParticles->BuildEffect((std::string(pszName) + ".txt").c_str(), "File = dust.xml\n");
    m_pEffects = new EffectsMan;
    m_pEffects->Initialize();
  }
  void TearDown() override {
    m_pEffects = nullptr;
    m_pParticles = nullptr;
  }
  // Runs the queued effect commands; the transients spawned so far, by name.
  std::vector<std::string> Spawned(float t) {
    m_pEffects->LogicUpdate(t);
    std::vector<std::string> names;
    for (int32_t i = 0; i < EffectsMan::kMaxTransients; ++i) {
      TransientParticleEffect* pTransient = m_pEffects->GetTransient(i);
      if (pTransient == nullptr || !pTransient->IsBusy()) continue;
      names.push_back(pTransient->GetEffectData()->m_Name);
      EXPECT_EQ(pTransient->GetLayer(), ZarnPoser::kEffectLayer);
      EXPECT_EQ(pTransient->GetPosition()[0], 5.0f);  // where the creature is drawn
      EXPECT_EQ(pTransient->GetPosition()[1], 6.0f);
    }
    return names;
  }

  QebPtr<ParticleMan> m_pParticles;
  QebPtr<EffectsMan> m_pEffects;
};

TEST_F(ZarnPoserEffectsTest, OnlyALandingFromAJumpThrowsUpDust) {
  const struct {
    uint32_t uFrom;
    bool bDust;
  } kCases[] = {{ZarnPoser::kJump, true},      {ZarnPoser::kJumpUp, true}, {ZarnPoser::kBackflip, true},
                {ZarnPoser::kForwardflip, true}, {ZarnPoser::kAction7, true}, {ZarnPoser::kWalk, false},
                {ZarnPoser::kFall, false},       {ZarnPoser::kJumpStart, false}};
  float t = 1.0f;
  for (const auto& c : kCases) {
    QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
    Tick(*p, t);  // drawn at (5, 6)
    m_pEffects->KillAllTransientParticles();
    p->SetAction(c.uFrom);
    p->SetAction(ZarnPoser::kIdle);
    const std::vector<std::string> names = Spawned(t);
    if (c.bDust)
      EXPECT_EQ(names, std::vector<std::string>{ZarnPoser::kLandEffect}) << c.uFrom;
    else
      EXPECT_TRUE(names.empty()) << c.uFrom;
  }
}

TEST_F(ZarnPoserEffectsTest, TheSkidDustGoesOnWhileTheCreatureTouchesGroundAndFadesAfter) {
  float t = 1.0f;
  Tick(*m_pPoser, t);
  m_pPoser->SetCreatureMotion(3.0f, 0.0f, true);
  m_pPoser->SetAction(ZarnPoser::kSlide);
  const int32_t h = m_pPoser->GetData().m_SkidEffect;
  ASSERT_NE(h, -1);
  EXPECT_EQ(std::string(m_pEffects->GetEffect(h)->GetLogicalBlock().m_Name), ZarnPoser::kSkidEffect);
  // Asked again while it runs, nothing new starts.
  m_pPoser->SetAction(ZarnPoser::kSlide);
  EXPECT_EQ(m_pPoser->GetData().m_SkidEffect, h);
  EXPECT_EQ(m_pEffects->GetLogicalBlock().m_ParticleEffectCount, 1);
  m_pEffects->LogicUpdate(t);
  EXPECT_TRUE(m_pEffects->GetEffect(h)->IsFlagSet(BaseParticleEffect::kFlag_Active));
  // On the ground for a second: it goes on, where the creature is.
  for (int i = 0; i < 60; ++i) Tick(*m_pPoser, t);
  EXPECT_EQ(m_pPoser->GetData().m_SkidEffect, h);
  EXPECT_EQ(m_pEffects->GetEffect(h)->GetLogicalBlock().m_Position[0], 5.0f);
  EXPECT_EQ(m_pEffects->GetEffect(h)->GetLogicalBlock().m_Position[1], 6.0f);
  // Off the ground it lasts the fade time, then is stopped and discarded.
  m_pPoser->SetCreatureMotion(3.0f, 0.0f, false);
  int iTicks = 0;
  while (m_pPoser->GetData().m_SkidEffect != -1 && iTicks < 100) {
    Tick(*m_pPoser, t);
    ++iTicks;
  }
  EXPECT_NEAR(iTicks * kZarnPoserTestDt, ZarnPoser::kSkidFadeSecs, 1.5f * kZarnPoserTestDt);
  EXPECT_EQ(m_pPoser->GetData().m_SkidFade, -1.0f);
  EXPECT_EQ(m_pEffects->GetLogicalBlock().m_DiscardCount, 1);
  EXPECT_EQ(m_pEffects->GetLogicalBlock().m_DiscardHandles[0], h);
  m_pEffects->LogicUpdate(t);
  EXPECT_FALSE(m_pEffects->GetEffect(h)->IsFlagSet(BaseParticleEffect::kFlag_Active));

  // Another action stops the dust at once.
  m_pPoser->SetCreatureMotion(3.0f, 0.0f, true);
  m_pPoser->SetAction(ZarnPoser::kSlide);
  const int32_t g = m_pPoser->GetData().m_SkidEffect;
  ASSERT_NE(g, -1);
  EXPECT_NE(g, h);
  m_pPoser->SetAction(ZarnPoser::kIdle);
  EXPECT_EQ(m_pPoser->GetData().m_SkidEffect, -1);
  EXPECT_EQ(m_pEffects->GetLogicalBlock().m_DiscardCount, 2);
}

TEST_F(ZarnPoserEffectsTest, ASurrenderingCreatureLeavesInTheTeleportOutEffectOnce) {
  float t = 1.0f;
  Tick(*m_pPoser, t);
  m_pPoser->SetAction(ZarnPoser::kSurrender);
  std::vector<float> seen;
  for (int i = 0; i < 180; ++i) {
    Tick(*m_pPoser, t);
    const std::vector<std::string> names = Spawned(t);
    if (!names.empty()) {
      EXPECT_EQ(names, std::vector<std::string>{ZarnPoser::kTeleportOutEffect});
      seen.push_back(static_cast<float>(i + 1) * kZarnPoserTestDt);
      m_pEffects->KillAllTransientParticles();
    }
  }
  // Half a second before the 2 s surrender clip ends.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0], 1.5f + kZarnPoserTestDt, 1.5f * kZarnPoserTestDt);
}

TEST_F(ZarnPoserTest, AnUnknownActionInTheUpdateIsReportedAndChangesNothing) {
  m_pPoser->GetDataForTest().m_Action = 30;  // only a program error can put it there
  const ZarnPoser::Slot before = m_pPoser->GetData().m_Main;
  m_Asserts.Clear();
  m_pPoser->UpdateActionLogical(kZarnPoserTestDt);
  EXPECT_TRUE(m_Asserts.HasExpression("unknown action"));
  EXPECT_EQ(std::memcmp(&before, &m_pPoser->GetData().m_Main, sizeof(before)), 0);
}

TEST_F(ZarnPoserTest, TheThoughtBubbleStepsOnItsClipsLogicalTime) {
  float t = 1.0f;
  m_pPoser->ShowThoughtBubble(true);  // a creature without a bubble: nothing
  EXPECT_EQ(m_pPoser->GetData().m_ThoughtShown, 0);
  m_pPoser->SetHasThoughtBubble(true);
  m_pPoser->SetBubbleClipLengths(0.25f, 0.5f);
  m_pPoser->SetThought(3);
  m_pPoser->ShowThoughtBubble(true);
  int32_t iTicks = 0;
  for (; !m_pPoser->GetData().m_ThoughtStartDone && iTicks < 100; ++iTicks) Tick(*m_pPoser, t);
  EXPECT_EQ(iTicks, 15);
  m_pPoser->ShowThoughtBubble(false);
  EXPECT_EQ(m_pPoser->GetData().m_ThoughtEndDone, 0);
  for (iTicks = 0; !m_pPoser->GetData().m_ThoughtEndDone && iTicks < 100; ++iTicks) {
    EXPECT_EQ(m_pPoser->GetData().m_Thought, 3);
    Tick(*m_pPoser, t);
  }
  EXPECT_EQ(iTicks, 30);
  EXPECT_EQ(m_pPoser->GetData().m_Thought, 15);
}

// A "Poser" block registered in the tweak cache, as equipment data does.
class ZarnPoserGadgetTest : public ZarnPoserTest {
 protected:
  void SetUp() override {
    ZarnPoserTest::SetUp();
    if (!TweakCache::IsInitialised()) TweakCache::Initialise();
  }
  void TearDown() override {
    for (const QebPtr<QebScript::Datum>& p : m_Blocks) TweakCache::Unregister(p.Get());
  }
  uint32_t Register(const char* pszBlock) {
    QebPtr<QebScript::Datum> pBlock = ZarnPoserTestParse(pszBlock);  // the block is the file's root
    TweakCache::Register(pBlock.Get());
    m_Blocks.push_back(pBlock);
    return TweakCache::GetHash(pBlock.Get());
  }
  std::vector<QebPtr<QebScript::Datum>> m_Blocks;
};

TEST_F(ZarnPoserGadgetTest, ARecordWithoutAnAimClipFiresOnceAndIsPutAwayAfterTheFire) {
  const uint32_t uPose = Register(
      "Poser = { ResourceMesh = \"Gun\"; DrawAnim = \"GunDraw\"; HoldAnim = \"GunHold\"; FireAnim = \"GunFire\";"
      " FireAnimType = \"Aimed\"; GadgetMeshLayer = \"L\"; AlwaysShowResourceMesh = false;"
      " ShowResourceMeshDuringFire = true; HoldWhileInvisible = false; StayInFiredAnim = false; DrawDelay = 0.0;"
      " RecoilTime = 0.3; ZarnZOffset = 0.0; HoldIdleWait = 0.0; RemoveOnCompletionDelay = 0.0; }");
  ASSERT_NE(uPose, 0u);
  float t = 1.0f;
  m_pPoser->SetGadgetPose(uPose, false);
  Tick(*m_pPoser, t, true);
  EXPECT_EQ(m_pPoser->GetData().m_FireMode, 2);
  EXPECT_EQ(m_pPoser->GetData().m_GadgetPhase, ZarnPoser::kDraw);
  for (int32_t i = 0; i < 30 && m_pPoser->GetData().m_GadgetPhase != ZarnPoser::kHold; ++i) Tick(*m_pPoser, t, true);
  ASSERT_EQ(m_pPoser->GetData().m_GadgetPhase, ZarnPoser::kHold);
  m_pPoser->GadgetFire();
  EXPECT_EQ(m_pPoser->GetData().m_GadgetPhase, ZarnPoser::kFire);
  for (int32_t i = 0; i < 30 && m_pPoser->GetData().m_GadgetPhase == ZarnPoser::kFire; ++i) Tick(*m_pPoser, t, true);
  EXPECT_EQ(m_pPoser->GetData().m_GadgetPhase, ZarnPoser::kNoGadget);
}

// An "Aimed" record with its clips: the draw lasts its clip, the hold loops
// on its own, the fire lasts the recoil time (the slot's length, whatever
// the fire clip's) and ends back in the hold with the gadget still held;
// a zero recoil time ends the fire at the next tick.
TEST_F(ZarnPoserGadgetTest, AnAimedRecordDrawsForItsClipFiresForItsRecoilAndKeepsHolding) {
  for (const float fRecoil : {0.3f, 0.0f}) {
    SCOPED_TRACE(fRecoil);
    const std::string strBlock =
        "Poser = { ResourceMesh = \"Gun\"; DrawAnim = \"GunDraw\"; HoldAnim = \"GunHold\"; AimAnim = \"GunAim\";"
        " FireAnim = \"GunFire\"; FireAnimType = \"Aimed\"; RecoilTime = " + std::to_string(fRecoil) + "; }";
    const uint32_t uPose = Register(strBlock.c_str());
    ASSERT_NE(uPose, 0u);
    float t = 1.0f;
    m_pPoser->SetGadgetPose(uPose, false);
    Tick(*m_pPoser, t, true);
    const ZarnPoser::Data& d = m_pPoser->GetData();
    EXPECT_EQ(d.m_FireMode, 4);
    EXPECT_FLOAT_EQ(d.m_AimTime, fRecoil);
    EXPECT_EQ(d.m_Powered, 0);
    ASSERT_EQ(d.m_GadgetPhase, ZarnPoser::kDraw);
    EXPECT_FLOAT_EQ(d.m_GadgetSlot.m_fLength, 0.3f);  // GunDraw's length
    int32_t iDrawTicks = 1;
    for (; iDrawTicks < 100 && d.m_GadgetPhase == ZarnPoser::kDraw; ++iDrawTicks) Tick(*m_pPoser, t, true);
    ASSERT_EQ(d.m_GadgetPhase, ZarnPoser::kHold);
    EXPECT_NEAR(static_cast<float>(iDrawTicks) * kZarnPoserTestDt, 0.3f, 1.5f * kZarnPoserTestDt);
    EXPECT_FLOAT_EQ(d.m_GadgetSlot.m_fLength, 1.0f);  // GunHold's
    EXPECT_TRUE(m_pPoser->IsHoldingPhase());
    // The hold loops: still holding after more than its clip's length.
    for (int32_t i = 0; i < 90; ++i) Tick(*m_pPoser, t, true);
    EXPECT_EQ(d.m_GadgetPhase, ZarnPoser::kHold);
    EXPECT_LT(d.m_GadgetSlot.m_fTime, 1.0f);
    m_pPoser->GadgetFire();
    ASSERT_EQ(d.m_GadgetPhase, ZarnPoser::kFire);
    int32_t iFireTicks = 0;
    for (; iFireTicks < 100 && d.m_GadgetPhase == ZarnPoser::kFire; ++iFireTicks) {
      Tick(*m_pPoser, t, true);
      if (d.m_GadgetPhase == ZarnPoser::kFire) {
        EXPECT_FLOAT_EQ(d.m_GadgetSlot.m_fLength, fRecoil);
      }
    }
    EXPECT_NEAR(static_cast<float>(iFireTicks) * kZarnPoserTestDt, fRecoil + kZarnPoserTestDt, 1.5f * kZarnPoserTestDt);
    EXPECT_EQ(d.m_GadgetPhase, ZarnPoser::kHold);
    EXPECT_EQ(d.m_Held, 1);
    m_pPoser->ClearGadgetPose();
  }
}

TEST_F(ZarnPoserGadgetTest, HoldIdleStartsOnlyWithANamedClipAfterItsWait) {
  const char* const kBlocks[] = {
      "Poser = { ResourceMesh = \"Gun\"; HoldAnim = \"GunHold\"; HoldIdleAnim = \"GunIdle\"; AimAnim = \"GunAim\";"
      " FireAnimType = \"Looping\"; HoldIdleWait = 0.25; }",
      "Poser = { ResourceMesh = \"Gun\"; HoldAnim = \"GunHold\"; AimAnim = \"GunAim\"; FireAnimType = \"Looping\";"
      " HoldIdleWait = 0.25; }"};
  for (int32_t k = 0; k < 2; ++k) {
    m_Asserts.Clear();  // plain keys this block leaves out are reported and keep their defaults
    QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
    p->SetGadgetPose(Register(kBlocks[k]), false);
    float t = 1.0f;
    Tick(*p, t, true);
    p->GadgetHold();
    int32_t iTicks = 0;
    while (p->GetData().m_GadgetPhase == ZarnPoser::kHold && iTicks < 60) {
      Tick(*p, t, true);
      ++iTicks;
    }
    if (k == 0) {
      EXPECT_EQ(p->GetData().m_GadgetPhase, ZarnPoser::kHoldIdle);
      EXPECT_EQ(iTicks, 16);  // the hold timer passes 0.25 s on the sixteenth tick
    } else {
      EXPECT_EQ(p->GetData().m_GadgetPhase, ZarnPoser::kHold);
    }
  }
}

// The hold timer starts again at every tick the turn reports player input,
// so hold-idle waits for a quiet HoldIdleWait; input during it goes back to
// holding.
TEST_F(ZarnPoserGadgetTest, PlayerInputKeepsTheHoldTimerAtZeroAndEndsHoldIdle) {
  QebPtr<BaseTurnStats> pTurn = new BaseTurnStats;
  QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
  p->SetGadgetPose(Register("Poser = { ResourceMesh = \"Gun\"; HoldAnim = \"GunHold\"; HoldIdleAnim = \"GunIdle\";"
                            " AimAnim = \"GunAim\"; FireAnimType = \"Looping\"; HoldIdleWait = 0.25; }"),
                   false);
  float t = 1.0f;
  Tick(*p, t, true);
  p->GadgetHold();
  pTurn->SetPlayerActed(true);
  for (int i = 0; i < 60; ++i) Tick(*p, t, true);
  EXPECT_EQ(p->GetData().m_GadgetPhase, ZarnPoser::kHold);
  EXPECT_EQ(p->GetData().m_HoldTimer, 0.0f);
  pTurn->SetPlayerActed(false);
  int32_t iTicks = 0;
  while (p->GetData().m_GadgetPhase == ZarnPoser::kHold && iTicks < 60) {
    Tick(*p, t, true);
    ++iTicks;
  }
  EXPECT_EQ(p->GetData().m_GadgetPhase, ZarnPoser::kHoldIdle);
  EXPECT_EQ(iTicks, 16);
  pTurn->SetPlayerActed(true);
  Tick(*p, t, true);
  EXPECT_EQ(p->GetData().m_GadgetPhase, ZarnPoser::kHold);
  pTurn = nullptr;
}

TEST_F(ZarnPoserGadgetTest, APoseNumberWithoutABlockShowsNoGadget) {
  float t = 1.0f;
  for (uint32_t uPose : {0u, 9999u}) {
    QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
    m_Asserts.Clear();
    p->SetGadgetPose(uPose, true);
    Tick(*p, t, true);
    EXPECT_TRUE(p->GetPoseRecord().m_Resource.empty());
    for (int32_t c : p->GetData().m_GadgetClips) EXPECT_EQ(c, -1);
  }
}

TEST_F(ZarnPoserGadgetTest, TheSnapshotIsTheBlockThenTheVitalByteAndABadBlockIsRefused) {
  const uint32_t uPose =
      Register("Poser = { ResourceMesh = \"Gun\"; HoldAnim = \"GunHold\"; FireAnimType = \"OneShot\"; }");
  float t = 1.0f;
  m_pPoser->SetGadgetPose(uPose, false);
  m_pPoser->SetVital(true);
  Tick(*m_pPoser, t);
  const uint32_t uSize = m_pPoser->GetDataSize();
  ASSERT_EQ(uSize, 600u + 1u + TaskObject::kBaseSnapshotDataSize);
  std::vector<uint8_t> buf(uSize);
  EXPECT_EQ(m_pPoser->SaveData(buf.data()), uSize);
  EXPECT_EQ(std::memcmp(buf.data(), &m_pPoser->GetData(), 600), 0);
  EXPECT_EQ(buf[600], 1);
  EXPECT_EQ(m_pPoser->GetDataChecksum(), LogicalData::Checksum(&m_pPoser->GetData(), 600));
  std::string strText;
  m_pPoser->GetChecksumText(strText);
  char sz[32];
  std::snprintf(sz, sizeof(sz), " %08x ", m_pPoser->GetDataChecksum());
  EXPECT_EQ(strText.substr(0, 10), sz);
  EXPECT_EQ(strText.size(), 20u);
  EXPECT_EQ(m_pPoser->GetDataMemberName(0), "ZarnPoser");

  QebPtr<ZarnPoser> q = MakePoser(kZarnPoserTestGroups);
  EXPECT_EQ(q->RestoreData(buf.data()), uSize);
  q->PostRestoreSnapshot();
  EXPECT_EQ(std::memcmp(&q->GetData(), &m_pPoser->GetData(), 600), 0);
  EXPECT_TRUE(q->IsVital());
  EXPECT_EQ(q->GetPoseRecord().m_Resource, "Gun");

  const struct {
    size_t uOffset;
    uint32_t uValue;
  } kBad[] = {{offsetof(ZarnPoser::Data, m_Action), 23},
              {offsetof(ZarnPoser::Data, m_GadgetPhase), 9},
              {offsetof(ZarnPoser::Data, m_GadgetPhase), 10},
              {offsetof(ZarnPoser::Data, m_GadgetPhase), 13},
              {offsetof(ZarnPoser::Data, m_ForcedGroup), 13},
              {offsetof(ZarnPoser::Data, m_Rands), 255}};  // a latch flag that is no bool
  for (const auto& c : kBad) {
    QebPtr<ZarnPoser> r = MakePoser(kZarnPoserTestGroups);
    std::vector<uint8_t> bad = buf;
    std::memcpy(bad.data() + c.uOffset, &c.uValue, sizeof(c.uValue));
    m_Asserts.Clear();
    r->RestoreData(bad.data());
    EXPECT_TRUE(m_Asserts.HasExpression("refused")) << c.uOffset;
    EXPECT_EQ(r->GetData().m_ShownPose, 0u) << c.uOffset;
  }
}


// The torch aim keeps 45..135 degrees either way and holds any other angle
// at 90 on its side (0 counts as the negative side); switching it off keeps
// the rule for the angle it is given.
TEST_F(ZarnPoserTest, TheTorchAimKeepsFortyFiveToOneHundredAndThirtyFiveDegreesEitherWay) {
  const struct {
    float fIn, fOut;
  } cases[] = {{45.0f, 45.0f},     {90.0f, 90.0f},    {135.0f, 135.0f}, {-45.0f, -45.0f},
               {-135.0f, -135.0f}, {44.9f, 90.0f},    {135.1f, 90.0f},  {180.0f, 90.0f},
               {-30.0f, -90.0f},   {-170.0f, -90.0f}, {0.0f, -90.0f}};
  for (const auto& c : cases) {
    m_pPoser->SetTorchAngle(true, c.fIn);
    EXPECT_EQ(m_pPoser->GetData().m_TorchOn, 1) << c.fIn;
    EXPECT_FLOAT_EQ(m_pPoser->GetData().m_TorchAngle, c.fOut) << c.fIn;
  }
  m_pPoser->SetTorchAngle(false, 0.0f);
  EXPECT_EQ(m_pPoser->GetData().m_TorchOn, 0);
  // A restored block with a torch byte other than 0 or 1 is refused.
  ZarnPoser::Data d = m_pPoser->GetData();
  EXPECT_TRUE(ZarnPoser::IsValidData(d));
  d.m_TorchOn = 2;
  EXPECT_FALSE(ZarnPoser::IsValidData(d));
  d = m_pPoser->GetData();
  d.m_JetThrust = 7;
  EXPECT_FALSE(ZarnPoser::IsValidData(d));
}

// The entities the poser owns: the walk sound, the gravestone and the
// surrender flag. A sound's queued operations run in its own logic update,
// which the task tree gives it after the poser's.
class ZarnPoserOwnedTest : public ZarnPoserTest {
 protected:
  // One tick of the poser, then of its walk sound; true when the sound
  // (re)started this tick.
  bool TickWithSound(ZarnPoser& p, float& t, uint32_t uFacing = 1) {
    Tick(p, t, false, 0.0f, uFacing);
    BaseSound* pSound = p.GetWalkSound();
    bool bPlay = false;
    for (const BaseSound::SoundOp& op : pSound->GetData().m_Ops) bPlay |= op.m_Kind == BaseSound::kOp_Play;
    pSound->LogicUpdate(t);
    return bPlay;
  }
  static bool StopQueued(const BaseSound& sound) {
    for (const BaseSound::SoundOp& op : sound.GetData().m_Ops)
      if (op.m_Kind == BaseSound::kOp_Stop) return true;
    return false;
  }
};

TEST_F(ZarnPoserOwnedTest, ThePoserOwnsItsSoundsAndMeshesAsChildrenWithTheirLogicalBlocks) {
  ASSERT_NE(m_pPoser->GetWalkSound(), nullptr);
  ASSERT_NE(m_pPoser->GetGadgetSound(0), nullptr);
  ASSERT_NE(m_pPoser->GetGadgetSound(1), nullptr);
  ASSERT_NE(m_pPoser->GetGravestoneMesh(), nullptr);
  ASSERT_NE(m_pPoser->GetSurrenderFlagMesh(), nullptr);
  EXPECT_EQ(m_pPoser->GetGadgetSound(2), nullptr);
  EXPECT_STREQ(m_pPoser->GetWalkSound()->GetSoundID(), ZarnPoser::kWalkSound);
  EXPECT_STREQ(m_pPoser->GetGadgetSound(1)->GetSoundID(), "");
  // In the task tree under the poser, so they are updated and saved with it.
  std::vector<TaskObject*> children;
  ForEachTaskChild(m_pPoser.Get(), [&children](TaskObject* pChild) { children.push_back(pChild); });
  EXPECT_EQ(children, (std::vector<TaskObject*>{m_pPoser->GetGadgetSound(0), m_pPoser->GetGadgetSound(1),
                                                m_pPoser->GetWalkSound(), m_pPoser->GetGravestoneMesh(),
                                                m_pPoser->GetSurrenderFlagMesh()}));
  // Initialised again, the poser keeps the children it has.
  BaseMesh* pGrave = m_pPoser->GetGravestoneMesh();
  m_pPoser->Initialize();
  EXPECT_EQ(m_pPoser->GetGravestoneMesh(), pGrave);
}

TEST_F(ZarnPoserOwnedTest, TheWalkSoundStartsWithTheWalkRestartsEveryLoopTimeAndStopsWithTheNextAction) {
  float t = 1.0f;
  TickWithSound(*m_pPoser, t);
  m_pPoser->GetWalkSound()->SetSoundID("");  // a walk names its sound again
  m_pPoser->SetAction(ZarnPoser::kWalk);
  EXPECT_STREQ(m_pPoser->GetWalkSound()->GetSoundID(), ZarnPoser::kWalkSound);
  // Two seconds of walking at speed 1 with the default loop time 0.5833 s:
  // the start and three restarts, each where the creature is drawn.
  std::vector<int> plays;
  for (int i = 0; i < 120; ++i)
    if (TickWithSound(*m_pPoser, t)) plays.push_back(i);
  ASSERT_EQ(plays.size(), 4u);
  EXPECT_EQ(plays[0], 0);
  for (size_t k = 1; k < plays.size(); ++k) EXPECT_NEAR((plays[k] - plays[k - 1]) * kZarnPoserTestDt, 0.5833f, 0.02f);
  EXPECT_EQ(m_pPoser->GetWalkSound()->GetData().m_Position.x, 5.0f);
  EXPECT_EQ(m_pPoser->GetWalkSound()->GetData().m_Position.y, 6.0f);
  // Which actions stop it; a slide starts it again at once.
  const struct {
    uint32_t uAction;
    bool bStops;
    bool bPlays;
  } cases[] = {
      {ZarnPoser::kIdle, true, false},     {ZarnPoser::kJump, true, false},   {ZarnPoser::kFall, true, false},
      {ZarnPoser::kDying, true, false},    {ZarnPoser::kRecover, true, false}, {ZarnPoser::kSurrender, true, false},
      {ZarnPoser::kElectrocuted, true, false}, {ZarnPoser::kJumpStart, false, false},
      {ZarnPoser::kSlide, false, true},
  };
  for (const auto& c : cases) {
    QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
    float u = 1.0f;
    TickWithSound(*p, u);
    p->SetAction(ZarnPoser::kWalk);
    TickWithSound(*p, u);
    p->SetAction(c.uAction);
    EXPECT_EQ(StopQueued(*p->GetWalkSound()), c.bStops) << c.uAction;
    EXPECT_EQ(TickWithSound(*p, u), c.bPlays) << c.uAction;
  }
}

TEST_F(ZarnPoserOwnedTest, AMutedWalkSoundStaysSilentThroughTheWalkAndItsRestartsUntilUnmuted) {
  float t = 1.0f;
  TickWithSound(*m_pPoser, t);
  BaseSound& sound = *m_pPoser->GetWalkSound();
  sound.SetMuted(true);
  m_pPoser->SetAction(ZarnPoser::kWalk);
  EXPECT_TRUE(StopQueued(sound));
  int iPlays = 0;
  for (int i = 0; i < 120; ++i) iPlays += TickWithSound(*m_pPoser, t) ? 1 : 0;
  EXPECT_EQ(iPlays, 0);
  EXPECT_FALSE(sound.IsPlaying());
  // A slide restarts the walk sound too, and leaves it silent the same way.
  m_pPoser->SetAction(ZarnPoser::kSlide);
  EXPECT_FALSE(TickWithSound(*m_pPoser, t));
  // Unmuted, the next walk loop starts it again.
  sound.SetMuted(false);
  EXPECT_FALSE(sound.IsMuted());
  m_pPoser->SetAction(ZarnPoser::kWalk);
  EXPECT_TRUE(TickWithSound(*m_pPoser, t));
  EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(ZarnPoserOwnedTest, TheGravestoneWaitsHiddenBehindTheCreatureAndShowsWhereTheDyingClipEnds) {
  BaseMesh& grave = *m_pPoser->GetGravestoneMesh();
  float t = 1.0f;
  Tick(*m_pPoser, t);
  EXPECT_FALSE(grave.IsVisible());
  // Behind every creature: -i * D / 49 - 1.5 * D for creature 3.
  const float* afAt = grave.GetLogicalData().m_Position;
  EXPECT_EQ(afAt[0], 5.0f);
  EXPECT_EQ(afAt[1], 6.0f);
  EXPECT_FLOAT_EQ(afAt[2], -3.0f * ZarnPoser::kDepth / 49.0f - 1.5f * ZarnPoser::kDepth);
  m_pPoser->SetAction(ZarnPoser::kDying);
  int32_t iTicks = 0;
  while (!grave.IsVisible() && iTicks < 400) {
    Tick(*m_pPoser, t);
    ++iTicks;
    EXPECT_EQ(grave.IsVisible(), m_pPoser->GetFlag(ZarnPoser::kFlag_Gravestone));
  }
  EXPECT_NEAR(iTicks * kZarnPoserTestDt, m_pPoser->GetDeathDelay(), 2.0f * kZarnPoserTestDt);
  EXPECT_EQ(grave.GetLogicalData().m_Position[0], 5.0f);
}

TEST_F(ZarnPoserOwnedTest, TheSurrenderFlagShowsWhileTheSurrenderClipPlaysMirroredByFacingAndHidesAtItsEnd) {
  for (uint32_t uFacing : {0u, 1u, 2u}) {
    QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
    BaseMesh& flag = *p->GetSurrenderFlagMesh();
    float t = 1.0f;
    Tick(*p, t, false, 0.0f, uFacing);
    EXPECT_FALSE(flag.IsVisible());
    p->SetAction(ZarnPoser::kSurrender);
    EXPECT_TRUE(flag.IsVisible());
    Tick(*p, t, false, 0.0f, uFacing);
    EXPECT_EQ(flag.GetLogicalData().m_Scale[0], uFacing == 0 ? -1.0f : 1.0f) << uFacing;
    EXPECT_EQ(flag.GetLogicalData().m_Position[0], 5.0f);
    EXPECT_FLOAT_EQ(flag.GetLogicalData().m_Position[2], p->GetData().m_MeshPos[2]);
    int32_t iTicks = 1;
    while (flag.IsVisible() && iTicks < 400) {
      Tick(*p, t, false, 0.0f, uFacing);
      ++iTicks;
    }
    // The test library's surrender clip lasts 2 s.
    EXPECT_NEAR(iTicks * kZarnPoserTestDt, 2.0f, 2.0f * kZarnPoserTestDt) << uFacing;
    EXPECT_TRUE(p->GetFlag(ZarnPoser::kFlag_SurrenderDone));
  }
}

// The team's gravestone: its group's resource, the default group's when
// the id names none (or no group), the built-in one without an id; its
// "Go" clip starts at a logical random time.
class ZarnPoserGravestoneTest : public ZarnPoserTest {
 protected:
  void SetUp() override {
    ZarnPoserTest::SetUp();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(3);
    MatchSpec::SetTeamGravestoneGID(0, "Cross");
    MatchSpec::SetTeamGravestoneGID(1, "Gravestone.Cross");  // no group of that name
    MatchSpec::SetTeamGravestoneGID(2, "");
    for (uint32_t t = 0; t < 3; ++t) MatchSpec::SetTeamZarnCount(t, 2);
    MatchSpec::SetZarnIsVital(0, 0, true);
    MatchSpec::SetZarnIsVital(0, 1, true);
    MatchSpec::SetZarnHideVitalHat(0, 1, true);
    MatchSpec::SetTeamAICharacter(2, "Tapezarn");
    MatchSpecDebug::EndHack();
    m_pGroups = new ResourceGroupMan;
    const char* pszSource = std::getenv("QEB_SOURCE_DIR");
    ASSERT_NE(pszSource, nullptr);
    m_pGroups->ReadResourceGroupFile((std::string(pszSource) + "/data/Scripts/").c_str(), "Gravestones.txt");
  }
  void TearDown() override {
    m_pGroups = nullptr;
    MatchSpec::Kill();
  }
  QebPtr<ResourceGroupMan> m_pGroups;
};

TEST_F(ZarnPoserGravestoneTest, ATeamsGravestoneComesFromItsGroupOrTheDefaultGroup) {
  m_Asserts.Clear();
  EXPECT_EQ(ZarnPoser::ResolveGravestoneResource(0), "Cross");
  EXPECT_EQ(ZarnPoser::ResolveGravestoneResource(1), "Gravestone");
  EXPECT_EQ(ZarnPoser::ResolveGravestoneResource(2), ZarnPoser::kDefaultGravestone);
  EXPECT_EQ(ZarnPoser::ResolveGravestoneResource(-1), ZarnPoser::kDefaultGravestone);
  EXPECT_EQ(m_Asserts.Count(), 0u);
  // Without the default group an unknown id is reported and the built-in
  // gravestone stands.
  m_pGroups->ClearResourceGroups(kResourceType_GraveStone);
  EXPECT_EQ(ZarnPoser::ResolveGravestoneResource(1), ZarnPoser::kDefaultGravestone);
  EXPECT_TRUE(m_Asserts.HasExpression("pData != NULL"));
}

TEST_F(ZarnPoserGravestoneTest, SetUpGivesTheGravestoneItsResourceAndStartsGoAtALogicalRandomTime) {
  QebPtr<XAnimClipLibrary> pGraveClips = new XAnimClipLibrary();
  pGraveClips->SetAttributeCount(1);
  pGraveClips->AddClip(XAnimClipInfo{"Go", 2.0f}, nullptr);
  std::vector<float> starts;
  for (int iRun = 0; iRun < 2; ++iRun) {
    QebLogicalRandomSeed(77);
    for (int32_t iTeam = 0; iTeam < 2; ++iTeam) {
      QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
      BaseMesh& grave = *p->GetGravestoneMesh();
      grave.SetClipLibrary(pGraveClips.Get());
      p->SetUp(static_cast<uint32_t>(iTeam), iTeam);
      const BaseMeshLd& ld = grave.GetLogicalData();
      EXPECT_STREQ(ld.m_Resource, iTeam == 0 ? "Cross" : "Gravestone");
      EXPECT_STREQ(ld.m_Layer, ZarnPoser::kGameMidLayer);
      EXPECT_FALSE(grave.IsVisible());
      EXPECT_EQ(ld.m_Scale[2], 0.01f);
      ASSERT_EQ(ld.m_AnimId[0], 0);
      EXPECT_EQ(ld.m_Playing[0], 1);
      EXPECT_GE(ld.m_Time[0], 0.0f);
      EXPECT_LT(ld.m_Time[0], 2.0f);
      starts.push_back(ld.m_Time[0]);
      EXPECT_STREQ(p->GetSurrenderFlagMesh()->GetLogicalData().m_Resource, ZarnPoser::kSurrenderFlagMesh);
    }
  }
  // Drawn from the logical stream: the same seed gives the same starts,
  // and two gravestones sway out of step.
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts[0], starts[2]);
  EXPECT_EQ(starts[1], starts[3]);
  EXPECT_NE(starts[0], starts[1]);
}

// A computer-controlled creature's poser makes the thought bubble at set-up;
// the bubble mesh opens, loops with the thought's clip, closes and hides,
// stepped by the bubble's logical clip time.
TEST_F(ZarnPoserGravestoneTest, AComputerTeamsCreatureShowsItsThoughtInTheBubbleMesh) {
  QebPtr<ZarnPoser> pHuman = MakePoser(kZarnPoserTestGroups);
  pHuman->SetUp(0, 0, 0);
  EXPECT_EQ(pHuman->GetThoughtBubbleMesh(), nullptr);
  EXPECT_EQ(pHuman->GetData().m_HasBubble, 0);

  QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
  p->SetUp(4, 2, 0);
  ASSERT_NE(p->GetThoughtBubbleMesh(), nullptr);
  BaseMesh& bubble = *p->GetThoughtBubbleMesh();
  std::vector<TaskObject*> children;
  ForEachTaskChild(p.Get(), [&children](TaskObject* pChild) { children.push_back(pChild); });
  EXPECT_EQ(children.back(), &bubble);
  EXPECT_STREQ(bubble.GetLogicalData().m_Resource, ZarnPoser::kThoughtBubbleMesh);
  EXPECT_STREQ(bubble.GetLogicalData().m_Layer, ZarnPoser::kGameMidLayer);
  EXPECT_FALSE(bubble.IsVisible());
  EXPECT_EQ(bubble.GetLogicalData().m_Scale[2], 0.01f);
  // The bubble's model, as its resource would give it.
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetAttributeCount(1);
  for (const auto& c : {std::pair<const char*, float>{"Start", 0.25f}, {"Loop", 1.0f}, {"End", 0.5f},
                        {"KillEnemy", 0.4f}, {"Question", 0.3f}})
    pClips->AddClip(XAnimClipInfo{c.first, c.second}, nullptr);
  bubble.SetClipLibrary(pClips.Get());
  p->SetBubbleClipLengths(0.25f, 0.5f);
  const int32_t iStart = bubble.FindDescriptorAnimation("Start"), iLoop = bubble.FindDescriptorAnimation("Loop"),
                iEnd = bubble.FindDescriptorAnimation("End"), iThought = bubble.FindDescriptorAnimation("KillEnemy");
  float t = 1.0f;
  auto tick = [&]() {
    Tick(*p, t);
    bubble.LogicUpdate(t);
  };
  p->SetThought(3);  // "KillEnemy"
  p->ShowThoughtBubble(true);
  EXPECT_TRUE(bubble.IsVisible());
  EXPECT_TRUE(bubble.IsAnimationPlaying(iStart));
  tick();
  EXPECT_EQ(bubble.GetLogicalData().m_Position[0], 5.0f);  // follows where the creature is drawn
  EXPECT_EQ(bubble.GetLogicalData().m_Position[1], 6.0f);
  EXPECT_FALSE(bubble.IsAnimationPlaying(iLoop));
  int32_t iTicks = 0;
  while (!p->GetData().m_ThoughtStartDone && iTicks < 100) {
    tick();
    ++iTicks;
  }
  EXPECT_NEAR(iTicks * kZarnPoserTestDt, 0.25f, 2.0f * kZarnPoserTestDt);
  EXPECT_TRUE(bubble.IsAnimationPlaying(iLoop));
  EXPECT_TRUE(bubble.IsAnimationLooping(iLoop));
  EXPECT_TRUE(bubble.IsAnimationPlaying(iThought));
  // The thought's clip plays once and, a tick after it has ended, again:
  // twice over a second of its 0.4 s clip.
  std::vector<int> ended;
  for (int i = 0; i < 60; ++i) {
    tick();
    EXPECT_TRUE(bubble.IsAnimationPlaying(iLoop)) << i;
    if (!bubble.IsAnimationPlaying(iThought)) ended.push_back(i);
  }
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_NEAR((ended[1] - ended[0]) * kZarnPoserTestDt, 0.4f + kZarnPoserTestDt, 2.0f * kZarnPoserTestDt);
  tick();
  EXPECT_TRUE(bubble.IsAnimationPlaying(iThought));
  // Closing: the loop stops, "End" plays, then the bubble hides with every
  // clip stopped and the thought back to a question.
  p->ShowThoughtBubble(false);
  EXPECT_FALSE(bubble.IsAnimationPlaying(iLoop));
  EXPECT_TRUE(bubble.IsAnimationPlaying(iEnd));
  iTicks = 0;
  while (bubble.IsVisible() && iTicks < 100) {
    tick();
    ++iTicks;
  }
  EXPECT_NEAR(iTicks * kZarnPoserTestDt, 0.5f, 2.0f * kZarnPoserTestDt);
  EXPECT_FALSE(bubble.IsAnyAnimationPlaying());
  EXPECT_EQ(p->GetData().m_Thought, 15);
  // Set up again, the poser keeps its one bubble.
  p->SetUp(4, 2, 0);
  EXPECT_EQ(p->GetThoughtBubbleMesh(), &bubble);
}

// A vital creature's poser carries the vital flag (its hat), unless the
// match hides the hat; set-up clears what an earlier set-up left.
TEST_F(ZarnPoserGravestoneTest, SetUpMarksAVitalCreatureWhoseHatIsNotHidden) {
  const struct {
    int32_t iTeam, iUnit;
    bool bVital;
  } cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {0, -1, false}};
  for (const auto& c : cases) {
    QebPtr<ZarnPoser> p = MakePoser(kZarnPoserTestGroups);
    p->SetVital(true);
    p->SetUp(0, c.iTeam, c.iUnit);
    EXPECT_EQ(p->IsVital(), c.bVital) << c.iTeam << "/" << c.iUnit;
  }
}

// ---- the meshes: the creature's own, the held equipment's, their locators ----

// A started manager with the game's mid-ground layer, a "Zarn" mesh with a
// hand (5, 6) and a fist ahead of it (4 further), and a "Gun" with its muzzle
// 10 along and 2 up.
struct ZarnPoserMeshManager {
  static QebPtr<XMeshDescriptor> Mesh(const char* pszName,
                                      const std::vector<std::pair<const char*, XVector3f>>& locators,
                                      const char* pszChildOfFirst = nullptr, XVector3f vChild = {},
                                      const char* pszClip = nullptr) {
    std::vector<LocatorTestNode> nodes;
    for (const auto& [pszLocator, v] : locators) nodes.push_back({pszLocator, v});
    if (pszChildOfFirst != nullptr && !locators.empty())
      nodes.push_back({pszChildOfFirst, vChild, locators.front().first});
    std::vector<const char*> clips;
    if (pszClip != nullptr) clips.push_back(pszClip);
    return LocatorTestMesh(pszName, nodes, clips);
  }
  ZarnPoserMeshManager() {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 8);
    scope.Start();
    auto* pLayer = new SceneLayer;
    pLayer->SetName(ZarnPoser::kGameMidLayer);
    scope.pScript->AddLayer(pLayer);
    scope.pScript->RenumberLayers();
    pZarn = Mesh("Zarn", {{"Hand_R", {5.0f, 6.0f, 0.0f}}, {"Head", {0.0f, 14.0f, 0.0f}}}, "FireLocator",
                 {4.0f, 0.0f, 0.0f});
    pGun = Mesh("Gun", {{"muzzleLocator", {10.0f, 2.0f, 0.0f}}}, nullptr, {}, "Spin");
    scope.pGrm->RegisterDescriptor(pZarn);
    scope.pGrm->RegisterDescriptor(pGun);
  }
  xrmtest::GrmTestScope scope;
  QebPtr<XMeshDescriptor> pZarn, pGun;
};

class ZarnPoserMeshTest : public ZarnPoserGadgetTest {
 protected:
  void SetUp() override {
    ZarnPoserGadgetTest::SetUp();
    m_pMeshes = std::make_unique<ZarnPoserMeshManager>();
    m_uGun = Register("Poser = { ResourceMesh = \"Gun\"; AttachmentPoint = \"Hand_R\"; DrawAnim = \"GunDraw\";"
                      " HoldAnim = \"GunHold\";"
                      " FireAnimType = \"OneShot\"; }");
  }
  void TearDown() override {
    m_pPoser->ReleaseGraphics();
    if (m_pOther != nullptr) m_pOther->Release();
    m_pMeshes.reset();
    ZarnPoserGadgetTest::TearDown();
  }
  // Holds the gun (its draw played out), facing as given.
  void HoldGun(float& t, uint32_t uFacing = 1) {
    m_pPoser->SetGadgetPose(m_uGun, false);
    for (int32_t i = 0; i < 60 && m_pPoser->GetData().m_GadgetPhase != ZarnPoser::kHold; ++i)
      Tick(*m_pPoser, t, true, 0.0f, uFacing);
    Tick(*m_pPoser, t, true, 0.0f, uFacing);
  }
  XVector3f Locator(const char* pszName, bool bExpectFound = true) const {
    float af[3] = {-1.0f, -1.0f, -1.0f};
    EXPECT_EQ(m_pPoser->GetLocatorPosition(pszName, af), bExpectFound) << pszName;
    return {af[0], af[1], af[2]};
  }
  std::unique_ptr<ZarnPoserMeshManager> m_pMeshes;
  uint32_t m_uGun = 0;
  XResourceInstance* m_pOther = nullptr;
};

TEST_F(ZarnPoserMeshTest, TheHeldEquipmentHangsAtItsAttachmentPointWhereItsLocatorsLie) {
  float t = 1.0f;
  HoldGun(t);
  const ZarnPoser::Data& d = m_pPoser->GetData();
  ASSERT_EQ(d.m_GadgetPhase, ZarnPoser::kHold);
  // Logical answers come before anything is drawn: creature at (5, 6),
  // facing right, hand 5 right and 6 up, muzzle 10 and 2 beyond it.
  EXPECT_EQ(m_pPoser->GetCreatureMeshInstance(), nullptr);
  const float z = d.m_MeshPos[2];
  EXPECT_EQ(Locator("Hand_R"), (XVector3f{10.0f, 12.0f, z}));
  EXPECT_EQ(Locator("FireLocator"), (XVector3f{14.0f, 12.0f, z}));
  EXPECT_EQ(Locator("muzzleLocator"), (XVector3f{20.0f, 14.0f, z}));
  float afGadget[3];
  m_pPoser->GetGadgetLocatorPosition("muzzleLocator", afGadget);
  EXPECT_EQ((XVector3f{afGadget[0], afGadget[1], afGadget[2]}), (XVector3f{20.0f, 14.0f, z}));
  m_pPoser->GetGadgetLocatorPosition("Hand_R", afGadget);  // the creature's, not the gun's
  EXPECT_EQ((XVector3f{afGadget[0], afGadget[1], afGadget[2]}), (XVector3f{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Locator("NoSuchLocator", false), (XVector3f{0.0f, 0.0f, 0.0f}));

  // Drawn: the creature's mesh where the block puts it, the gun hung at the
  // hand; the engine's matrix for the hand is where the logic said.
  m_pPoser->GraphicalUpdate(0.0f);
  XResourceInstance* pZarn = m_pPoser->GetCreatureMeshInstance();
  XResourceInstance* pGun = m_pPoser->GetGadgetMeshInstance();
  ASSERT_NE(pZarn, nullptr);
  ASSERT_NE(pGun, nullptr);
  EXPECT_EQ(pZarn->GetPosition(), (XVector3f{5.0f, 6.0f, z}));
  EXPECT_EQ(pGun->GetOwner(), pZarn);
  const auto* pGraph = static_cast<const XGraphBasedInstance*>(pZarn);
  ASSERT_NE(pGraph->GetAttachPoint(0), nullptr);
  EXPECT_STREQ(pGraph->GetAttachPoint(0)->m_Name.c_str(), "Hand_R");
  const XMatrix43f& mHand = pGun->GetParentMatrix();
  EXPECT_NEAR(mHand.m41, 10.0f, 1e-4f);
  EXPECT_NEAR(mHand.m42, 12.0f, 1e-4f);
  EXPECT_TRUE(pGun->IsVisible());  // held: shown

  // Facing left mirrors every locator about the creature.
  Tick(*m_pPoser, t, true, 0.0f, 0);
  EXPECT_EQ(Locator("muzzleLocator"), (XVector3f{-10.0f, 14.0f, z}));
  EXPECT_EQ(Locator("Hand_R"), (XVector3f{0.0f, 12.0f, z}));

  // Put away: the gun's locators are gone with it, the creature's stay; the
  // next frame takes the gun off the hand.
  m_pPoser->SetGadgetPose(0, true);
  Tick(*m_pPoser, t, true, 0.0f, 0);
  m_pPoser->PutAwayGadget();
  Tick(*m_pPoser, t, true, 0.0f, 0);
  EXPECT_EQ(m_pPoser->GetData().m_GadgetPhase, ZarnPoser::kNoGadget);
  EXPECT_EQ(Locator("muzzleLocator", false), (XVector3f{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Locator("Hand_R"), (XVector3f{0.0f, 12.0f, z}));
  m_pPoser->GraphicalUpdate(0.0f);
  EXPECT_EQ(m_pPoser->GetGadgetMeshInstance(), nullptr);
  EXPECT_EQ(pZarn->GetNumChildren(), 0u);
}

TEST_F(ZarnPoserMeshTest, OtherMeshesHangOnTheGunWhenItHasTheLocatorElseOnTheCreature) {
  float t = 1.0f;
  HoldGun(t);
  // Nothing to hang on before a frame made the meshes.
  ASSERT_GE(m_pMeshes->scope.pGrm->CreateInstance("Gun", m_pOther, ZarnPoser::kGameMidLayer, false), 0);
  ASSERT_NE(m_pOther, nullptr);
  EXPECT_FALSE(m_pPoser->AttachMesh(m_pOther, "muzzleLocator"));
  EXPECT_FALSE(m_pPoser->AttachToGadgetMesh(m_pOther, "muzzleLocator"));
  m_pPoser->GraphicalUpdate(0.0f);
  XResourceInstance* pZarn = m_pPoser->GetCreatureMeshInstance();
  XResourceInstance* pGun = m_pPoser->GetGadgetMeshInstance();
  ASSERT_NE(pGun, nullptr);
  const struct {
    const char* pszLocator;
    XResourceInstance* pParent;
  } cases[] = {{"muzzleLocator", pGun}, {"FireLocator", pZarn}, {"Head", pZarn}};
  for (const auto& c : cases) {
    ASSERT_TRUE(m_pPoser->AttachMesh(m_pOther, c.pszLocator)) << c.pszLocator;
    EXPECT_EQ(m_pOther->GetOwner(), c.pParent) << c.pszLocator;
    // It moves: the gun on the creature, and the other once, never twice.
    EXPECT_EQ(pZarn->GetNumChildren() + pGun->GetNumChildren(), 2u) << c.pszLocator;
  }
  // A locator neither mesh has: refused, left where it hung.
  m_Asserts.Clear();
  EXPECT_FALSE(m_pPoser->AttachMesh(m_pOther, "NoSuchLocator"));
  EXPECT_EQ(m_pOther->GetOwner(), pZarn);
  m_pPoser->DetachMesh(m_pOther);
  EXPECT_EQ(m_pOther->GetOwner(), nullptr);
  // On the gun only: a creature locator is a failure (reported).
  m_Asserts.Clear();
  EXPECT_TRUE(m_pPoser->AttachToGadgetMesh(m_pOther, "muzzleLocator"));
  EXPECT_EQ(m_pOther->GetOwner(), pGun);
  EXPECT_FALSE(m_pPoser->AttachToGadgetMesh(m_pOther, "Head"));
  EXPECT_EQ(m_Asserts.Count(), 1u);
  m_pPoser->DetachFromGadgetMesh(m_pOther);
  EXPECT_EQ(m_pOther->GetOwner(), nullptr);
  // A mesh entity hangs on the creature once its instance is made.
  QebPtr<BaseMesh> pFist = new BaseMesh;
  pFist->SetResourceName("Gun");
  pFist->SetLayer(ZarnPoser::kGameMidLayer);
  EXPECT_FALSE(m_pPoser->AttachMeshToCreature(pFist.Get(), "FireLocator", false));  // no instance yet
  pFist->GraphicalUpdate(0.0f);
  ASSERT_TRUE(pFist->HasMeshInstance());
  ASSERT_TRUE(m_pPoser->AttachMeshToCreature(pFist.Get(), "FireLocator", false));
  EXPECT_EQ(pFist->GetInstance()->GetOwner(), pZarn);
  EXPECT_NEAR(pFist->GetInstance()->GetParentMatrix().m41, 14.0f, 1e-4f);
  pFist->ReleaseGraphics();
  EXPECT_EQ(pZarn->GetNumChildren(), 1u);  // the gun alone
}

// A clip of the held equipment's own mesh, driven by name and time.
TEST_F(ZarnPoserMeshTest, AGadgetOverlayClipIsFoundOnTheHeldMeshAndDrivenByTime) {
  float t = 1.0f;
  HoldGun(t);
  EXPECT_FALSE(m_pPoser->FindGadgetOverlayClip("NoSuchClip"));
  EXPECT_EQ(m_pPoser->GetData().m_OverlayClipFound, 0);
  ASSERT_TRUE(m_pPoser->FindGadgetOverlayClip("Spin"));
  const uint32_t uSpin = static_cast<uint32_t>(m_pPoser->GetData().m_OverlayClip);
  m_pPoser->SetGadgetOverlayTime(0.25f);
  EXPECT_EQ(m_pPoser->GetData().m_OverlayClipTime, 0.25f);
  m_pPoser->GraphicalUpdate(0.0f);
  auto* pGun = static_cast<XMeshInstance*>(m_pPoser->GetGadgetMeshInstance());
  ASSERT_NE(pGun, nullptr);
  ASSERT_TRUE(pGun->IsAnimationReady());
  EXPECT_EQ(pGun->GetAnimationWeight(uSpin), 1.0f);
  // A new pose forgets it.
  m_pPoser->SetGadgetPose(m_uGun, true);
  Tick(*m_pPoser, t, true);
  EXPECT_EQ(m_pPoser->GetData().m_OverlayClipFound, 0);
}

TEST_F(ZarnPoserMeshTest, WithoutDrawingTheLocatorsAnswerAlikeAndNoMeshIsMade) {
  // Drawing changes no logical answer; with the meshes not loaded no
  // locator is known and nothing is made.
  float t = 1.0f;
  HoldGun(t);
  float afDrawn[3];
  ASSERT_TRUE(m_pPoser->GetLocatorPosition("muzzleLocator", afDrawn));
  m_pPoser->GraphicalUpdate(0.0f);
  float afAfter[3];
  ASSERT_TRUE(m_pPoser->GetLocatorPosition("muzzleLocator", afAfter));
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(afDrawn[i], afAfter[i]) << "drawing changes no logical answer";
  m_pPoser->ReleaseGraphics();
  m_pMeshes.reset();
  float afNone[3] = {1.0f, 1.0f, 1.0f};
  EXPECT_FALSE(m_pPoser->GetLocatorPosition("muzzleLocator", afNone));
  EXPECT_EQ(afNone[0], 0.0f);
  m_pPoser->GraphicalUpdate(0.0f);
  EXPECT_EQ(m_pPoser->GetCreatureMeshInstance(), nullptr);
}

}  // namespace
