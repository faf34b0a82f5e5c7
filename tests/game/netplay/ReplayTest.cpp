// The instant replay's viewing sequence, tick by tick: its steps in order,
// the in-game clock it holds, the temporary peep and the menu lock it takes
// and gives back, and the ways a replay ends.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/Replay.h"
#include "game/netplay/ReplayFile.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/FadeMan.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/netplay/ReplayTestSupport.h"

namespace {

float g_fNow = 0.0f;
float FakeNow() { return g_fNow; }

class ReplaySequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    g_fNow = 100.0f;
    FadeMan::SetClock(&FakeNow);
    Replay::SetClock(&FakeNow);
    NUI_Cache::Create();
    m_pTasks = new TaskMan;
    m_pTasks->OnTaskBirth();
    TaskMan::SetPausedQuery(&InGameTime::IsPaused);
    TaskMan::SetTickHook(TaskMan::kStep_ReplayController, &Replay::PumpStep);
    m_pFade = new FadeMan;
    m_pReplay = new ReplayMan;
    UserMan::SetPeep(kTeamPeep, true, Sibling());
    UserMan::SetTeamPeep(0, kTeamPeep);
    if (UserMan::GetPeepBinder(kTeamPeep) == nullptr) UserMan::PushBinder(kTeamPeep, false);
    // A recorded turn to play.
    ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Record), S_OK);
    for (int i = 0; i < 4; ++i) Tick();
    m_pReplay->EndTurn();
    m_iMenuLocks = InGameHelper::GetInGameMenuLockCount();
  }
  void TearDown() override {
    Replay::Abort();
    m_pReplay = nullptr;
    m_pFade = nullptr;
    TaskMan::SetTickHook(TaskMan::kStep_ReplayController, nullptr);
    TaskMan::SetPausedQuery(nullptr);
    m_pTasks = nullptr;
    NUI_Cache::Destroy();
    UserMan::Clear();
    InGameTime::ResetClock();
    FadeMan::SetClock(nullptr);
    Replay::SetClock(nullptr);
    GameOptions::Release();
  }
  // One frame: a logic tick (the sequence's step runs in it, then the
  // tick's snapshot work) and the fade's graphical update.
  void Tick() {
    g_fNow += TaskMan::kLogicStep;
    m_fEngineTime += TaskMan::kLogicStep;
    m_pTasks->LogicalUpdate(m_fEngineTime);
    DataSnapshot::ProcessToDos();
    m_pFade->GraphicalUpdate(g_fNow);
    const uint32_t uStep = Replay::GetStep();
    if (m_Steps.empty() || m_Steps.back() != uStep) m_Steps.push_back(uStep);
    // The clock runs only from the release to the fade out, and again once
    // the match put back has been checked: a tick that ran between the
    // restore and the check would make the two states differ.
    if ((uStep >= 2 && uStep <= 6) || uStep == 11 || uStep == 12) {
      EXPECT_TRUE(InGameTime::IsPaused()) << "step " << uStep;
    }
    if (uStep == 7) {
      EXPECT_FALSE(InGameTime::IsPaused());
      EXPECT_TRUE(m_pReplay->IsPlayingBack());
    }
  }
  // Ticks until the step is reached (at most a few seconds' worth).
  bool TickUntilStep(uint32_t uStep) {
    for (int i = 0; i < 1000 && Replay::GetStep() != uStep; ++i) Tick();
    return Replay::GetStep() == uStep;
  }
  void ExpectFinished() {
    EXPECT_FALSE(Replay::IsActive());
    EXPECT_EQ(Replay::GetStep(), 0u);
    EXPECT_FALSE(Replay::IsClockHeld());
    EXPECT_FALSE(InGameTime::IsPaused());
    EXPECT_FALSE(m_pReplay->IsPlayingBack());
    EXPECT_EQ(Replay::GetTempPeep(), Replay::kNoPeep);
    EXPECT_EQ(Replay::GetPreReplaySnapshot().GetSnapSize(), 0u);
    EXPECT_EQ(Replay::GetPreReplaySnapshot().GetLandSize(), 0u);
    EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), m_iMenuLocks);
    EXPECT_TRUE(NUI_Cache::GetInstance()->IsInGameShown());
    EXPECT_FALSE(UserMan::IsPlaybackRunning() && UserMan::IsPeepInPlayback(kTeamPeep));
  }

  static constexpr PeepIndex kTeamPeep = 0;
  float m_fEngineTime = 0.0f;
  int32_t m_iMenuLocks = 0;
  std::vector<uint32_t> m_Steps;
  QebPtr<TaskMan> m_pTasks;
  QebPtr<FadeMan> m_pFade;
  QebPtr<ReplayMan> m_pReplay;
};

// Ended by an interrupt (the platform's page pump, the front end's wait
// scene) or by the turn logic's skip when the replayed turn is over: every
// step runs once and in order, and everything the sequence took is given
// back.
TEST_F(ReplaySequenceTest, TheStepsRunInOrderAndEverythingIsGivenBack) {
  for (bool bInterrupt : {true, false}) {
    SCOPED_TRACE(bInterrupt ? "interrupted" : "skipped");
    m_Steps.clear();
    Replay::Start(kTeamPeep);
    EXPECT_TRUE(Replay::IsActive());
    EXPECT_TRUE(InGameTime::IsPaused());
    ASSERT_TRUE(TickUntilStep(7));
    // The viewer has a peep of their own with the team's controls; the menu
    // is locked and the in-game interface hidden while the replay plays.
    EXPECT_NE(Replay::GetTempPeep(), Replay::kNoPeep);
    EXPECT_TRUE(UserMan::IsPeepActive(Replay::GetTempPeep()));
    EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), m_iMenuLocks + 1);
    EXPECT_FALSE(NUI_Cache::GetInstance()->IsInGameShown());
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(Replay::GetStep(), 7u);  // it plays until something ends it
    if (bInterrupt)
      m_pReplay->Interrupt();
    else
      Replay::Skip();
    ASSERT_TRUE(TickUntilStep(0));
    // Step 1 runs in the first tick; every later step is where some tick
    // ended.
    EXPECT_EQ(m_Steps, (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}));
    ExpectFinished();
  }
}

// The fades take their half seconds from and to black, and the replayed
// turn starts moving only half a second after it has faded in.
TEST_F(ReplaySequenceTest, TheClockIsHeldUntilTheTurnHasFadedInAndHalfASecondPassed) {
  Replay::Start(kTeamPeep);
  const float fStart = g_fNow;
  ASSERT_TRUE(TickUntilStep(3));
  EXPECT_GE(g_fNow - fStart, Replay::kFadeSeconds);  // faded to black first
  EXPECT_TRUE(m_pFade->IsColour(0.0f, 0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(TickUntilStep(5));
  const float fFadedIn = g_fNow;
  ASSERT_TRUE(TickUntilStep(7));
  EXPECT_GE(g_fNow - fFadedIn, Replay::kHoldSeconds);
  EXPECT_FALSE(InGameTime::IsPaused());
  Replay::Skip();
  ASSERT_TRUE(TickUntilStep(0));
  ExpectFinished();
}

// A second start while a sequence runs is reported and changes nothing;
// a skip before anything plays still winds the sequence down.
TEST_F(ReplaySequenceTest, MisuseIsReportedAndAnEarlySkipStillFinishes) {
  QebAssertCapture asserts;
  Replay::Start(kTeamPeep);
  Tick();
  Replay::Start(kTeamPeep);
  EXPECT_TRUE(asserts.HasExpression("g_pump == 0"));
  Replay::Skip();
  Replay::Skip();  // a second skip is nothing
  ASSERT_TRUE(TickUntilStep(0));
  ExpectFinished();
}

// A local match of two teams, alive, for the match replay service.
void OpenLocalMatch() {
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::SetNumTeams(2);
  MatchSpec::LockMatch();
}

// The records of a replay file's input chunks, in the file's order.
std::vector<ReplayFile::InputRecord> InputRecords(const ReplayFile& file) {
  std::vector<ReplayFile::InputRecord> records;
  ReplayFile::PlaybackInput cursor(&file);
  for (cursor.First(); cursor.HasCurrent(); cursor.Next()) {
    ReplayFile::InputRecord record;
    if (cursor.GetRecord(record)) records.push_back(record);
  }
  return records;
}

// A match being recorded while a replay is shown. From the tick the match
// is set back to the replayed turn's start to the tick it is put back, the
// replayed turn's input, the reserved records its update makes and the
// snapshot its end asks for are the replay's, not the match's: the
// recording takes none of them, and the first change after the replay is
// recorded against what the file said before it. What the viewer does is
// the match's: the replay ended by an interrupt stops at once (the clock
// held in the tick it ended in, so that no fade decides how far it plays)
// and is recorded under the held frame with the replayed frame it ended
// at, among the other records in frame order.
TEST_F(ReplaySequenceTest, AMatchRecordedMeanwhileKeepsNothingOfTheReplayedTurnButWhereItWasEnded) {
  QebAssertCapture asserts;
  replaytest::RootFolder root;
  GameOptions::SetText("ReplayRecord", "viewed");
  OpenLocalMatch();
  // A channel of the team's, the replay service's action of the same index.
  const int32_t iLeft = InputSystem::AddChannel("ReplaySequenceTestLeft");
  ASSERT_GE(iLeft, 0);
  const uint32_t uLeft = static_cast<uint32_t>(iLeft);
  QebPtr<ReplayFileMan> pFile(new ReplayFileMan);
  pFile->OnRoundStart();
  pFile->LogicalUpdate(0.0f);
  ASSERT_EQ(pFile->GetMode(), ReplayFileMan::eMode::kRecording);
  pFile->BeginTurn(0);
  for (int i = 0; i < 4 && pFile->IsSnapshotRequested(); ++i) {
    pFile->LogicalUpdate(0.0f);
    Tick();
  }
  ASSERT_FALSE(pFile->IsSnapshotRequested());
  pFile->RecordChange(uLeft, 1.0f);
  // A tick's attempts: a change of the channel, a weapon from the panel and
  // the snapshot a turn's end asks for; the records they made.
  float fValue = 1.0f;
  auto Attempt = [&] {
    const uint32_t uBefore = pFile->GetPendingInputCount();
    fValue += 1.0f;
    pFile->RecordChange(uLeft, fValue);
    pFile->RecordPanelWeapon(1);
    pFile->RequestSnapshot();
    pFile->LogicalUpdate(0.0f);
    return pFile->GetPendingInputCount() - uBefore;
  };
  Replay::Start(kTeamPeep);
  ASSERT_TRUE(TickUntilStep(3));
  const uint32_t uHeld = Replay::GetHeldFrame();
  for (int i = 0; i < 1000 && !(Replay::GetStep() == 7 && m_pTasks->GetLogicalFrame() >= uHeld + 5); ++i) {
    EXPECT_TRUE(Replay::IsMatchSetBack()) << "step " << Replay::GetStep();
    EXPECT_EQ(Attempt(), 0u) << "step " << Replay::GetStep();
    EXPECT_FALSE(pFile->IsSnapshotRequested());
    Tick();
  }
  ASSERT_EQ(Replay::GetStep(), 7u);
  const float fLastRecorded = 1.0f;
  const uint32_t uPending = pFile->GetPendingInputCount();
  m_pReplay->Interrupt();
  Tick();
  const uint32_t uCut = m_pTasks->GetLogicalFrame();
  EXPECT_EQ(Replay::GetStep(), 8u);
  EXPECT_TRUE(InGameTime::IsPaused()) << "the replay stops in the tick it was ended in";
  EXPECT_EQ(pFile->GetPendingInputCount(), uPending + 1);
  while (Replay::GetStep() != 11 && Replay::GetStep() != 0) {
    EXPECT_TRUE(Replay::IsMatchSetBack());
    EXPECT_EQ(Attempt(), 0u) << "step " << Replay::GetStep();
    Tick();
    if (Replay::GetStep() <= 10) {
      EXPECT_EQ(m_pTasks->GetLogicalFrame(), uCut) << "held where the replay was ended";
    }
  }
  ASSERT_EQ(Replay::GetStep(), 11u);
  EXPECT_FALSE(Replay::IsMatchSetBack());
  const float fAfter = fValue + 1.0f;
  EXPECT_EQ(Attempt(), 2u);
  ASSERT_TRUE(TickUntilStep(0));
  ExpectFinished();
  EXPECT_TRUE(pFile->IsSnapshotRequested()) << "a turn's end asks for its snapshot again";

  pFile->OnMatchEnd();
  const std::vector<ReplayFile::InputRecord> records = InputRecords(pFile->GetFile());
  std::vector<std::pair<uint32_t, float>> cuts, lefts;
  uint32_t uPreviousFrame = 0;
  for (const ReplayFile::InputRecord& r : records) {
    const uint32_t uAction = r.uKey >> 24, uFrame = r.uKey & 0xFFFFFF;
    EXPECT_GE(uFrame, uPreviousFrame) << "the records are in frame order";
    uPreviousFrame = uFrame;
    if (uAction == ReplayFileMan::kAction_ReplayCut) cuts.emplace_back(uFrame, r.fValue);
    if (uAction == uLeft) lefts.emplace_back(uFrame, r.fValue);
  }
  EXPECT_EQ(cuts, (std::vector<std::pair<uint32_t, float>>{{uHeld, static_cast<float>(uCut)}}));
  ASSERT_EQ(lefts.size(), 2u);
  EXPECT_EQ(lefts[0].second, fLastRecorded);
  EXPECT_EQ(lefts[1].second, fAfter);
  MatchSpec::Kill();
}

// A match replay is driven by its recording alone, also while one of its
// turns is shown again: the viewer's interrupts are not read, and the
// replay ends at the replayed frame the recording's viewer ended it at,
// when the recorded cut is this replay's (made under its held frame); a
// cut recorded under another frame is another replay's, and this one plays
// until the replayed turn is over.
TEST_F(ReplaySequenceTest, AMatchReplaysInstantReplayEndsWhereItsRecordingsViewerEndedIt) {
  QebAssertCapture asserts;
  replaytest::RootFolder root;
  for (bool bThisReplays : {true, false}) {
    SCOPED_TRACE(bThisReplays ? "this replay's cut" : "another replay's cut");
    m_Steps.clear();
    // The sequence holds the match at the frame it starts from.
    const uint32_t uHeld = m_pTasks->GetLogicalFrame();
    const uint32_t uCut = uHeld + 6;
    {
      ReplayFile file;
      const ReplayFile::InputRecord cut = {
          ReplayFile::MakeInputKey(ReplayFileMan::kAction_ReplayCut, bThisReplays ? uHeld : uHeld + 1),
          static_cast<float>(uCut)};
      file.AddInputs(&cut, 1);
      ASSERT_EQ(file.WriteReplayFile("replays:cut.pqxr"), S_OK);
    }
    GameOptions::Create();
    GameOptions::SetText("ReplayPlayback", "cut");
    OpenLocalMatch();
    QebPtr<ReplayFileMan> pFile(new ReplayFileMan);
    ASSERT_EQ(pFile->GetMode(), ReplayFileMan::eMode::kPlayback);
    pFile->OnRoundStart();
    Replay::Start(kTeamPeep);
    uint32_t uEndedAt = 0;
    for (int i = 0; i < 1000 && Replay::GetStep() != 8; ++i) {
      if (Replay::GetStep() == 7) {
        m_pReplay->Interrupt();
        if (m_pTasks->GetLogicalFrame() > uCut + 30) Replay::Skip();
      }
      pFile->LogicalUpdate(0.0f);
      Tick();
      uEndedAt = m_pTasks->GetLogicalFrame();
    }
    ASSERT_EQ(Replay::GetStep(), 8u);
    EXPECT_EQ(Replay::GetHeldFrame(), uHeld);
    if (bThisReplays) {
      EXPECT_EQ(uEndedAt, uCut);
      EXPECT_TRUE(InGameTime::IsPaused()) << "the replay stops in the tick it was ended in";
    } else {
      EXPECT_GT(uEndedAt, uCut + 30);
    }
    ASSERT_TRUE(TickUntilStep(0));
    ExpectFinished();
    pFile = nullptr;
    MatchSpec::Kill();
  }
}

}  // namespace
