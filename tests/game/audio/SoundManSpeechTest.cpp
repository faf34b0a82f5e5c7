#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/tasktree/TickSums.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xsound/XAudioManager.h"

namespace {

// A sound manager with a creature tracker of the test's own: a match runs,
// and the creatures listed ride in vehicles.
class SoundManSpeechTracked : public SoundMan {
 public:
  bool HasZarnTracker() const override { return true; }
  bool ZarnInVehicle(int32_t iZarn) const override {
    return iZarn >= 0 && iZarn < 64 && m_abInVehicle[iZarn];
  }
  bool ZarnInBuilding(int32_t iZarn) const override {
    return iZarn >= 0 && iZarn < 64 && m_abInBuilding[iZarn];
  }
  XVector3f ZarnPosition(int32_t iZarn) const override {
    return XVector3f{static_cast<float>(iZarn), 2.0f, 0.0f};
  }
  bool m_abInVehicle[64] = {};
  bool m_abInBuilding[64] = {};
};

std::vector<std::string>& SoundManSpeechLines() {
  static std::vector<std::string> lines;
  return lines;
}

void SoundManSpeechSink(uint32_t, const char* pszText) { SoundManSpeechLines().emplace_back(pszText); }

class SoundManSpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundManSpeechLines().clear();
    m_pfnPrevious = QebSetDebugPrintfSink(&SoundManSpeechSink);
    // The null output keeps the category volumes.
    m_pAudio = new XAudioManager;
    m_pAudio->Initialise();
    XAudioManager::c_pTheInstance = m_pAudio.Get();
    m_pResources = new SoundResourceMan;
    m_pSoundMan = new SoundManSpeechTracked;
    QebLogicalRandomSeed(21);
  }
  void TearDown() override {
    m_pSoundMan = nullptr;
    m_pResources = nullptr;
    XAudioManager::c_pTheInstance = nullptr;
    QebSetDebugPrintfSink(m_pfnPrevious);
  }
  void Step() {
    m_pSoundMan->LogicUpdate(m_fTime);
    m_fTime += 1.0f / 60.0f;
  }
  static bool Logged(const char* pszPart) {
    for (const std::string& line : SoundManSpeechLines())
      if (line.find(pszPart) != std::string::npos) return true;
    return false;
  }

  QebAssertCapture m_Asserts;
  QebDebugPrintfSink m_pfnPrevious = nullptr;
  QebPtr<XAudioManager> m_pAudio;
  QebPtr<SoundResourceMan> m_pResources;
  QebPtr<SoundManSpeechTracked> m_pSoundMan;
  float m_fTime = 0.0f;
};

TEST_F(SoundManSpeechTest, ACreatureHasOneSpeechPendingAndTenPendingAreNotTakenForNone) {
  Step();  // the latches fill
  SoundMan::RequestSpeech(4, "ClassicMale", "Jump", true);
  SoundMan::RequestSpeech(4, "ClassicMale", "Crate", true);
  ASSERT_EQ(m_pSoundMan->GetPendingSpeechCount(), 1);
  EXPECT_STREQ(m_pSoundMan->GetPendingSpeech(0)->m_szEvent, "/Jump");  // no speech groups in this build
  EXPECT_EQ(m_pSoundMan->GetPendingSpeech(0)->m_fDelay, 0.0f);         // the empty queue adds no gap
  for (int32_t i = 0; i < 9; ++i) SoundMan::RequestSpeech(10 + i, "ClassicMale", "Skip", true);
  // Ten pending: the ring is full, and still known to hold ten.
  EXPECT_EQ(m_pSoundMan->GetPendingSpeechCount(), 10);
  EXPECT_EQ(m_pSoundMan->GetLogicalBlock().m_iQueueRead, m_pSoundMan->GetLogicalBlock().m_iQueueWrite);
  EXPECT_TRUE(m_pSoundMan->IsHoldingTurn());
  const float fGap = m_pSoundMan->GetPendingSpeech(1)->m_fDelay;
  EXPECT_GE(fGap, 1.5f);
  EXPECT_LT(fGap, 4.0f);
  // An eleventh overwrites the oldest, which is no longer pending.
  SoundMan::RequestSpeech(30, "ClassicMale", "Skip", true);
  EXPECT_EQ(m_pSoundMan->GetPendingSpeechCount(), 10);
  EXPECT_EQ(m_pSoundMan->GetPendingSpeech(0)->m_iZarn, 10);
  EXPECT_EQ(m_pSoundMan->GetPendingSpeech(9)->m_iZarn, 30);
  // A bad bank is reported and dropped.
  m_Asserts.Clear();
  SoundMan::RequestSpeech(5, "", "Jump", true);
  EXPECT_TRUE(
      m_Asserts.HasExpression("SpeechBankID!=0 && ZadStrlen(SpeechBankID)>0 && \"Invalid speech bank\""));
  EXPECT_EQ(m_pSoundMan->GetPendingSpeechCount(), 10);
}

TEST_F(SoundManSpeechTest, ImmediateSpeechSetsTheCooldownThatDropsAQueuedOne) {
  Step();
  SoundMan::RequestSpeech(2, "ClassicMale", "Jump", false);
  EXPECT_EQ(m_pSoundMan->GetPendingSpeechCount(), 0);
  const float fCooldown = m_pSoundMan->GetLogicalBlock().m_afCooldowns[2];
  EXPECT_GE(fCooldown, 1.5f);
  EXPECT_TRUE(Logged("SoundMan::CreateSound() failed. SoundID: /Jump"));
  SoundMan::RequestSpeech(2, "ClassicMale", "Crate", true);
  ASSERT_EQ(m_pSoundMan->GetPendingSpeechCount(), 1);
  Step();
  EXPECT_EQ(m_pSoundMan->GetPendingSpeechCount(), 0);
  EXPECT_TRUE(Logged("SoundMan: Dropping speech /Crate as this zarn cannot speak for another"));
  // Until the next step the creature's entry is the last played: a repeat is dropped.
  SoundMan::RequestSpeech(2, "ClassicMale", "Crate", true);
  EXPECT_EQ(m_pSoundMan->GetPendingSpeechCount(), 0);
}

TEST_F(SoundManSpeechTest, ACreatureInAVehicleIsBracketedByRadioClicks) {
  Step();
  m_pSoundMan->m_abInVehicle[7] = true;
  SoundMan::RequestSpeech(7, "ClassicMale", "VehicleKill", true);
  ASSERT_EQ(m_pSoundMan->GetPendingSpeechCount(), 3);
  const SoundMan::SpeechRequest* pStart = m_pSoundMan->GetPendingSpeech(0);
  EXPECT_STREQ(pStart->m_szEvent, "/RadioStart");
  EXPECT_FALSE(pStart->m_bMain);
  EXPECT_EQ(pStart->m_fDelay, 0.0f);
  EXPECT_EQ(m_pSoundMan->GetPendingSpeech(1)->m_fDelay, 0.5f);
  EXPECT_TRUE(m_pSoundMan->GetPendingSpeech(1)->m_bMain);
  EXPECT_STREQ(m_pSoundMan->GetPendingSpeech(2)->m_szEvent, "/RadioEnd");

  Step();  // the click plays at once
  EXPECT_EQ(m_pSoundMan->GetPendingSpeechCount(), 2);
  int32_t iSteps = 0;
  while (m_pSoundMan->GetPendingSpeechCount() == 2 && iSteps < 100) {
    Step();
    ++iSteps;
  }
  // The speech half a second after the click (30 steps, 31 with rounding).
  EXPECT_GE(iSteps, 30);
  EXPECT_LE(iSteps, 31);
  // The speech could not play here: the closing click follows 1.0 s later.
  ASSERT_EQ(m_pSoundMan->GetPendingSpeechCount(), 1);
  EXPECT_EQ(m_pSoundMan->GetPendingSpeech(0)->m_fDelay, 1.0f);
  EXPECT_EQ(m_pSoundMan->GetLogicalBlock().m_afCooldowns[7], 0.0f);  // no cooldown in a vehicle
  EXPECT_EQ(m_pSoundMan->GetReverbZarn(), 7);
}

TEST(SoundManReverbTest, TheBuildingReverbFollowsTheCreatureThatLastSpoke) {
  QebAssertCapture asserts;
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  XAudioManager::c_pTheInstance = pAudio.Get();
  pAudio->Initialise();
  {
    QebPtr<SoundResourceMan> pResources = new SoundResourceMan;
    QebPtr<SoundManSpeechTracked> pSoundMan = new SoundManSpeechTracked;
    const int32_t iReverb = pSoundMan->GetReverbIndex();
    ASSERT_NE(pAudio->GetReverb(iReverb), nullptr);
    EXPECT_EQ(pAudio->GetReverb(iReverb)->m_Preset, SoundMan::kReverbPreset);
    // No creature has spoken: the frame leaves the zone alone.
    pSoundMan->GraphicalUpdate(0.0f);
    EXPECT_FALSE(pAudio->GetReverb(iReverb)->m_bActive);
    // Creature 5 speaks inside a building: the zone is placed on it and on;
    // once it stands outside, off.
    pSoundMan->m_abInBuilding[5] = true;
    SoundMan::RequestSpeech(5, "ClassicMale", "TurnStart", false);
    ASSERT_EQ(pSoundMan->GetReverbZarn(), 5);
    pSoundMan->GraphicalUpdate(0.0f);
    const XAudioManager::Reverb* pZone = pAudio->GetReverb(iReverb);
    EXPECT_TRUE(pZone->m_bActive);
    EXPECT_EQ(pZone->m_Position[0], 5.0f);
    EXPECT_EQ(pZone->m_Position[1], 2.0f);
    EXPECT_EQ(pZone->m_fMinDistance, 0.0f);
    EXPECT_EQ(pZone->m_fMaxDistance, 10000.0f);
    pSoundMan->m_abInBuilding[5] = false;
    pSoundMan->GraphicalUpdate(0.0f);
    EXPECT_FALSE(pAudio->GetReverb(iReverb)->m_bActive);
    // The manager's removal gives the zone back.
    pSoundMan->OnRemoved();
    EXPECT_EQ(pAudio->GetReverb(iReverb), nullptr);
  }
  XAudioManager::c_pTheInstance = nullptr;
}

TEST_F(SoundManSpeechTest, WithoutAMatchTheQueueEmptiesItself) {
  QebPtr<SoundMan> pPlain;
  m_pSoundMan = nullptr;
  pPlain = new SoundMan;
  pPlain->LogicUpdate(0.0f);
  pPlain->RequestSpeechEntry(3, "ClassicMale", "Jump", true);
  EXPECT_EQ(pPlain->GetPendingSpeechCount(), 1);
  pPlain->LogicUpdate(1.0f / 60.0f);
  EXPECT_EQ(pPlain->GetPendingSpeechCount(), 0);
  EXPECT_EQ(pPlain->GetLogicalBlock().m_iLastPlayed, -1);
}

TEST_F(SoundManSpeechTest, APreviewDucksTheOthersLeavingMasterAloneOnTheWayDown) {
  m_pResources->SetVolumes(0.8f, 0.9f, 0.5f, 1.0f);
  m_pSoundMan->CacheVolumes();
  std::string strLong(64, 'e');
  EXPECT_FALSE(m_pSoundMan->PlayDuckedSound(8, strLong.c_str()));
  EXPECT_EQ(m_pSoundMan->GetDuckState(), 0);
  ASSERT_TRUE(m_pSoundMan->PlayDuckedSound(8, "Zarns/Frontend_Speech/ClassicMale"));
  EXPECT_EQ(m_pSoundMan->GetDuckState(), 1);
  const float fEnd = m_pSoundMan->GetLogicalBlock().m_fDuckEndTime;
  m_pResources->SetCategoryVolume(SoundResourceMan::kCategory_Master, 0.6f);
  m_pSoundMan->LogicUpdate(fEnd - 0.3f);  // halfway: f = 0.65
  EXPECT_FLOAT_EQ(m_pResources->GetCategoryVolume(SoundResourceMan::kCategory_SFX), 0.65f);
  EXPECT_FLOAT_EQ(m_pResources->GetCategoryVolume(SoundResourceMan::kCategory_Speech),
                  0.5f);                                                                 // already lower
  EXPECT_EQ(m_pResources->GetCategoryVolume(SoundResourceMan::kCategory_Master), 0.6f);  // untouched
  // The ramp ends: the preview cannot be made on the null output.
  m_Asserts.Clear();
  m_pSoundMan->LogicUpdate(fEnd);
  EXPECT_TRUE(m_Asserts.HasExpression("m_DuckedSoundPlaying != nullptr && \"Invalid sound to play\""));
  m_pSoundMan->LogicUpdate(fEnd + 0.01f);
  ASSERT_EQ(m_pSoundMan->GetDuckState(), 3);
  const float fRestoreEnd = m_pSoundMan->GetLogicalBlock().m_fDuckEndTime;
  m_pSoundMan->LogicUpdate(fRestoreEnd - 0.3f);  // halfway back up: Master follows
  EXPECT_FLOAT_EQ(m_pResources->GetCategoryVolume(SoundResourceMan::kCategory_Master), 0.65f);
  m_pSoundMan->LogicUpdate(fRestoreEnd);
  EXPECT_EQ(m_pSoundMan->GetDuckState(), 0);
  EXPECT_EQ(m_pSoundMan->GetLogicalBlock().m_fDuckFactor, 1.0f);
}

TEST_F(SoundManSpeechTest, RemovingTheManagerDuringADuckRestoresOnlyTheMusic) {
  m_pResources->SetVolumes(0.8f, 0.9f, -1.0f, -1.0f);
  m_pSoundMan->CacheVolumes();
  m_pSoundMan->DuckMusic(2);
  m_pSoundMan->LogicUpdate(0.0f);
  EXPECT_FLOAT_EQ(m_pResources->GetCategoryVolume(SoundResourceMan::kCategory_Music), 0.8f * 0.3f);
  m_pResources->SetCategoryVolume(SoundResourceMan::kCategory_SFX, 0.1f);
  m_pSoundMan->OnRemoved();
  EXPECT_EQ(m_pResources->GetCategoryVolume(SoundResourceMan::kCategory_Music), 0.8f);
  EXPECT_EQ(m_pResources->GetCategoryVolume(SoundResourceMan::kCategory_SFX), 0.1f);
}

TEST_F(SoundManSpeechTest, ABlockWithARingOutOfRangeIsRefusedWhole) {
  Step();
  SoundMan::RequestSpeech(4, "ClassicMale", "Jump", true);
  std::vector<uint8_t> good(m_pSoundMan->GetDataSize());
  m_pSoundMan->SaveData(good.data());
  const struct {
    uint32_t uOffset;
    int32_t iValue;
  } kCases[] = {
      {offsetof(SoundMan::LogicalBlock, m_iQueueRead), 10},
      {offsetof(SoundMan::LogicalBlock, m_iQueueCount), 11},
      {offsetof(SoundMan::LogicalBlock, m_iLastPlayed), -2},
      {offsetof(SoundMan::LogicalBlock, m_iDuckState), 4},
      {offsetof(SoundMan::LogicalBlock, m_iQueueCount), 3},  // disagrees with read and write
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + c.uOffset, &c.iValue, sizeof(c.iValue));
    m_Asserts.Clear();
    EXPECT_EQ(m_pSoundMan->RestoreData(bad.data()), bad.size());
    EXPECT_TRUE(m_Asserts.HasExpression("IsValidBlock(restored)")) << c.uOffset;
    EXPECT_EQ(m_pSoundMan->GetPendingSpeechCount(), 1) << c.uOffset;
  }
}

// Every write of the block marks the manager, so the per-tick checksums keep
// its hash while nothing writes it: after each step (each function that
// writes the block, the logic steps through a speech, its cooldown and a
// duck, and a restore) a step that changed a byte has marked it, the kept
// hash is the fresh one and the check finds nothing stale; a step that
// changes nothing (the count-downs run out, a later end already noted)
// leaves no mark.
TEST_F(SoundManSpeechTest, EveryWriteOfTheBlockMarksItForTheTickSums) {
  SoundMan& man = *m_pSoundMan;
  ASSERT_TRUE(man.MarksLogicalWrites());
  const auto bytes = [&] {
    std::vector<uint8_t> out(man.GetDataSize());
    EXPECT_EQ(man.SaveData(out.data()), out.size());
    return out;
  };
  const std::vector<uint8_t> saved = bytes();
  // kIfChanged: a step that may change the block or not (it must have
  // marked it when it did).
  enum Marks { kNone, kMarked, kIfChanged };
  struct Case {
    const char* pszWhat;
    std::function<void()> write;  // or, without one, uSteps logic steps, each checked
    uint32_t uSteps;
    Marks eMarks;
  };
  const Case kCases[] = {
      {"nothing", [] {}, 0, kNone},
      {"a step filling the latches", nullptr, 1, kMarked},
      {"a step with nothing to do", nullptr, 1, kNone},
      {"a speech queued", [] { SoundMan::RequestSpeech(4, "ClassicMale", "Jump", true); }, 0, kMarked},
      {"a second one queued after a gap", [] { SoundMan::RequestSpeech(5, "ClassicMale", "Crate", true); }, 0,
       kMarked},
      {"a step playing the first", nullptr, 1, kMarked},
      {"a step with the gap and the cooldown running down", nullptr, 1, kMarked},
      {"an immediate speech", [] { SoundMan::RequestSpeech(2, "ClassicMale", "Jump", false); }, 0, kMarked},
      {"a creature in a vehicle queued with its clicks",
       [&] {
         m_pSoundMan->m_abInVehicle[7] = true;
         SoundMan::RequestSpeech(7, "ClassicMale", "Jump", true);
       },
       0, kMarked},
      {"a random duration taken", [&] { man.GetRandomDuration(); }, 0, kMarked},
      {"a speech's end noted", [&] { man.NoteSpeechPlayed(2.0f); }, 0, kMarked},
      {"an earlier end noted", [&] { man.NoteSpeechPlayed(1.0f); }, 0, kNone},
      {"steps until every speech, gap and cooldown has run out", nullptr, 2000, kIfChanged},
      {"a step after they ran out", nullptr, 1, kNone},
      {"an immediate speech alone", [] { SoundMan::RequestSpeech(2, "ClassicMale", "Jump", false); }, 0,
       kMarked},
      {"a step refilling the latch it took", nullptr, 1, kMarked},
      {"steps with its cooldown alone running down", nullptr, 400, kIfChanged},
      {"a step after it ran out", nullptr, 1, kNone},
      // (The clock stands at 0 here: the busy time holds every queued
      // speech back.)
      {"a speech's end noted far ahead", [&] { man.NoteSpeechPlayed(100.0f); }, 0, kMarked},
      {"a speech queued while another is spoken",
       [] { SoundMan::RequestSpeech(9, "ClassicMale", "Jump", true); }, 0, kMarked},
      {"a step dropping it", nullptr, 1, kMarked},
      {"a step forgetting the entry last played", nullptr, 1, kMarked},
      {"a step after", nullptr, 1, kNone},
      {"a preview ducking the others", [&] { man.PlayDuckedSound(8, "Zarns/Frontend_Speech/ClassicMale"); },
       0, kMarked},
      {"a step of the duck's ramp", nullptr, 1, kMarked},
      {"steps through the duck and back", nullptr, 200, kIfChanged},
      {"a step with the duck at rest", nullptr, 1, kNone},
      {"the music held down", [&] { man.DuckMusic(2); }, 0, kMarked},
      {"a step holding it down", nullptr, 1, kIfChanged},
      {"a step still holding it", nullptr, 1, kNone},
      {"the duck set", [&] { man.SetDuck(3, SoundMan::kDuckMusic, false); }, 0, kMarked},
      {"initialised again (it is already)", [&] { man.Initialize(); }, 0, kNone},
      {"the block restored from before", [&] { man.RestoreData(saved.data()); }, 0, kMarked},
  };
  uint32_t uTick = 0;
  TickSums::KeptStateHash(uTick++, &man);
  for (const Case& step : kCases) {
    for (uint32_t u = 0; u < std::max(step.uSteps, 1u); ++u) {
      const std::vector<uint8_t> before = bytes();
      if (step.write) {
        step.write();
      } else {
        Step();
      }
      const bool bChanged = bytes() != before;
      if (bChanged) EXPECT_TRUE(man.IsLogicalDataMarked()) << step.pszWhat << ", step " << u;
      if (step.eMarks == kMarked) EXPECT_TRUE(man.IsLogicalDataMarked()) << step.pszWhat;
      if (step.eMarks == kNone) EXPECT_FALSE(man.IsLogicalDataMarked()) << step.pszWhat;
      EXPECT_EQ(TickSums::KeptStateHash(uTick, &man), TickSums::StateHash(uTick, &man)) << step.pszWhat;
      uint32_t uStale = 0;
      TickSums::KeptStateHash(uTick, &man, true, &uStale);
      EXPECT_EQ(uStale, 0u) << step.pszWhat << ", step " << u;
      ++uTick;
    }
  }
  // Without a match the queue's places are put back every step: written
  // with the values they hold, they leave no mark.
  m_pSoundMan = nullptr;
  QebPtr<SoundMan> pPlain = new SoundMan;
  pPlain->LogicUpdate(0.0f);
  TickSums::KeptStateHash(uTick++, pPlain.Get());
  pPlain->LogicUpdate(1.0f / 60.0f);
  EXPECT_FALSE(pPlain->IsLogicalDataMarked());
  pPlain->RequestSpeechEntry(3, "ClassicMale", "Jump", true);
  EXPECT_TRUE(pPlain->IsLogicalDataMarked());
  EXPECT_EQ(TickSums::KeptStateHash(uTick, pPlain.Get()), TickSums::StateHash(uTick, pPlain.Get()));
  ++uTick;
  pPlain->LogicUpdate(2.0f / 60.0f);
  EXPECT_TRUE(pPlain->IsLogicalDataMarked());
  EXPECT_EQ(TickSums::KeptStateHash(uTick, pPlain.Get()), TickSums::StateHash(uTick, pPlain.Get()));
}

}  // namespace
