// Whole-match replay files in the match flow: when recording starts, what a
// recording holds, and the determinism harness: a recorded match of two
// computer teams played back from its file agrees with the recording at
// every tick, and recordings agree with 1 and with 4 job threads.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "RecordedDevice.h"
#include "game/app/CameraProxy.h"
#include "game/app/GameOptions.h"
#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/input/InputBinder.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/InputTarget.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/ReplayFile.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/RLGRules.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/gadgets/GadgetMatchLand.h"
#include "tests/game/netplay/ReplayTestSupport.h"

namespace {

using namespace matchflow_test;

// In one read: a whole match's recording taken a byte at a time through
// stream iterators was a third of the playback test's time.
std::vector<uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// The options tree holds only the given replay option.
void SetReplayOption(const char* pszKey, const char* pszName) {
  GameOptions::Create();
  if (pszName != nullptr) GameOptions::SetText(pszKey, pszName);
}

// The CRC-32 words of a file's snapshot chunks, in order.
std::vector<uint32_t> SnapshotChecksums(const ReplayFile& file) {
  std::vector<uint32_t> crcs;
  uint32_t uSize = 0;
  for (uint32_t i = 0; const uint8_t* p = file.FindChunk(ReplayFile::kChunk_Snapshot, i, &uSize); ++i)
    crcs.push_back(static_cast<uint32_t>(p[8]) | (static_cast<uint32_t>(p[9]) << 8) |
                   (static_cast<uint32_t>(p[10]) << 16) | (static_cast<uint32_t>(p[11]) << 24));
  return crcs;
}

// A pad that a test presses, read by the peep of the team whose turn it is
// (the one the recorder is bound to): its actions are named like the
// creature's channels.
class TestPad {
 public:
  TestPad() {
    m_pDevice = new InputDevice("ReplayTestPad");
    for (uint32_t i = 0; i < kCount; ++i) m_pDevice->AddAction(kNames[i], i);
    m_pSource = new InputSource("ReplayTestPad", m_pDevice.Get());
    InputSystem::AddDevice(m_pDevice.Get());
    InputSystem::AddSource(m_pSource.Get());
  }
  ~TestPad() {
    InputSystem::RemoveSource(m_pSource.Get());
    InputSystem::RemoveDevice(m_pDevice.Get());
  }
  // Moves the pad's bindings to the peep and presses what the tick's
  // pattern holds: walks left and right, jumps and fires.
  void Drive(uint32_t uPeep, uint32_t uTick) {
    if (uPeep != m_uPeep) {
      for (const char* pszName : kNames) {
        if (UserMan::IsPeepActive(m_uPeep)) UserMan::RemoveBinding(m_uPeep, pszName);
        if (UserMan::IsPeepActive(uPeep)) UserMan::AddGetBinding(uPeep, pszName, "ReplayTestPad", pszName);
      }
      m_uPeep = uPeep;
    }
    const uint32_t uPhase = uTick % 150;
    m_pSource->SetActionValue(0, uPhase < 40 ? 1.0f : 0.0f);
    m_pSource->SetActionValue(1, uPhase >= 60 && uPhase < 110 ? 1.0f : 0.0f);
    m_pSource->SetActionValue(2, uPhase >= 120 && uPhase < 124 ? 1.0f : 0.0f);
    m_pSource->SetActionValue(3, uPhase >= 135 && uPhase < 145 ? 1.0f : 0.0f);
  }

  static constexpr uint32_t kCount = 4;
  static constexpr const char* kNames[kCount] = {"ZarnLeft", "ZarnRight", "ZarnJumpPrimary", "ZarnFireWeapon"};

 private:
  QebPtr<InputDevice> m_pDevice;
  QebPtr<InputSource> m_pSource;
  uint32_t m_uPeep = UserMan::kNoPeep;
};

class ReplayFileMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputSystem::AddChannel("ReplayTestFire");
    InputSystem::AddChannel("ReplayTestJump");
  }
  // The user manager is the process's own: peeps a test made would route
  // their input into the next test's match.
  void TearDown() override {
    UserMan::Clear();
    GameOptions::Create();
  }
  // Peeps 0 and 1, each its team's, each with a binder of its own.
  static void MakeTeamPeeps() {
    for (PeepIndex p = 0; p < 2; ++p) {
      UserMan::SetPeep(p, true, Sibling());
      UserMan::SetTeamPeep(p, p);
      if (UserMan::GetPeepBinder(p) == nullptr) UserMan::PushBinder(p, false);
    }
  }
  // A replay service whose round has started and seen its first update: it
  // records when the option asks it to.
  static QebPtr<ReplayFileMan> StartRoundRecording() {
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    pReplay->OnRoundStart();
    pReplay->LogicalUpdate(0.0f);
    return pReplay;
  }

  // Records a round of the ticks given under the replay name given: each
  // tick's update, then what the test does in it (the tick's number, its
  // input frame and the recorder), then the tick; the match's end saves it.
  template <typename PerTick>
  static void RecordTicks(const char* pszName, uint32_t uTicks, PerTick&& perTick) {
    SetReplayOption("ReplayRecord", pszName);
    BuildMatchSpec(SpecOptions{});
    FlowHarness harness;
    const QebPtr<ReplayFileMan> pReplay = StartRoundRecording();
    ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
    for (uint32_t i = 0; i < uTicks; ++i) {
      pReplay->LogicalUpdate(0.0f);
      perTick(i, harness.GetTaskMan()->GetInputFrame(), *pReplay);
      harness.Tick();
    }
    pReplay->OnMatchEnd();
    ASSERT_EQ(pReplay->GetSaveFailureCount(), 0u);
  }

  QebAssertCapture m_Asserts;
  replaytest::RootFolder m_Root;
};

TEST_F(ReplayFileMatchTest, RecordingStartsAtTheFirstUpdateOfAQualifyingRoundWithTheOption) {
  struct Case {
    const char* pszWhat;
    const char* pszOption;
    bool bNetwork;
    uint32_t uType;
    ReplayFileMan::eMode eExpected;
  };
  const Case cases[] = {
      {"no option", nullptr, false, 0, ReplayFileMan::eMode::kOff},
      {"option", "rec", false, 0, ReplayFileMan::eMode::kRecording},
      // The folders a name holds are made in the replay folder.
      {"option naming folders", "in/a/folder/rec", false, 0, ReplayFileMan::eMode::kRecording},
      {"network game", "rec", true, 0, ReplayFileMan::eMode::kIdle},
      {"campaign match", "rec", false, 3, ReplayFileMan::eMode::kIdle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    SetReplayOption("ReplayRecord", c.pszOption);
    SpecOptions o;
    o.uType = c.uType;
    BuildMatchSpec(o);
    MatchSpec::SetIsNetworkGame(c.bNetwork);
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    pReplay->LogicalUpdate(0.0f);
    EXPECT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kIdle);  // the round has not started
    pReplay->OnRoundStart();
    pReplay->LogicalUpdate(0.0f);
    EXPECT_EQ(pReplay->GetMode(), c.eExpected);
    if (c.eExpected != ReplayFileMan::eMode::kRecording) continue;
    const std::string strPath = std::string("replays:") + c.pszOption + ".pqxr";
    EXPECT_EQ(pReplay->GetPath().c_str(), strPath);
    // The header chunks reach the disk at once, the string texts first.
    EXPECT_EQ(ReadHostFile(m_Root.Host((std::string(c.pszOption) + ".pqxr").c_str())), pReplay->GetFile().ToBytes());
    ReplayFile read;
    ASSERT_EQ(read.ReadReplayFile(strPath.c_str()), S_OK);
    const char* const kTexts[] = {"ThisIsATestChunkString1", "ThisIsATestChunkString2",
                                  "AndAnotherTestChunkString3", "AndAnotherTestChunkString4"};
    ASSERT_GE(read.GetChunks().size(), 5u);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(read.GetChunks()[i].m_Type, ReplayFile::kChunk_String);
      EXPECT_STREQ(reinterpret_cast<const char*>(read.GetChunks()[i].m_pData.get()), kTexts[i]);
    }
    EXPECT_EQ(read.GetChunks().back().m_Type, ReplayFile::kChunk_MatchSpec);
    MatchSpec::SetIsNetworkGame(false);
  }
}

TEST_F(ReplayFileMatchTest, InputsOfEarlierFramesGoOutAsOneChunkAndEveryTurnRewritesTheFile) {
  SetReplayOption("ReplayRecord", "inputs");
  BuildMatchSpec(SpecOptions{});
  FlowHarness harness;
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  pReplay->OnRoundStart();
  pReplay->LogicalUpdate(0.0f);
  ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
  const uint32_t uFire = static_cast<uint32_t>(InputSystem::FindChannel("ReplayTestFire"));

  // A turn without input changes: no input chunk, but the file is rewritten.
  pReplay->BeginTurn(0);
  pReplay->LogicalUpdate(0.0f);  // the turn's random state
  pReplay->BeginTurn(1);
  EXPECT_EQ(pReplay->GetFile().CountChunks(ReplayFile::kChunk_Input), 0u);
  EXPECT_EQ(ReadHostFile(m_Root.Host("inputs.pqxr")), pReplay->GetFile().ToBytes());

  // 1024 changes in earlier frames, then one in the current frame.
  for (uint32_t i = 0; i < ReplayFileMan::kMaxPendingInputs; ++i) {
    pReplay->RecordChange(uFire, static_cast<float>(i + 1));
    if (i % 256 == 255) harness.Tick();
  }
  harness.Tick();
  EXPECT_EQ(pReplay->GetPendingInputCount(), 1024u);
  pReplay->RecordChange(uFire, -1.0f);
  EXPECT_EQ(pReplay->GetPendingInputCount(), 1u);
  uint32_t uSize = 0;
  ASSERT_NE(pReplay->GetFile().FindChunk(ReplayFile::kChunk_Input, 0, &uSize), nullptr);
  EXPECT_EQ(uSize, 4u + 8u * 1024u);
  // An unchanged value is not a change.
  pReplay->RecordChange(uFire, -1.0f);
  EXPECT_EQ(pReplay->GetPendingInputCount(), 1u);

  // All buffered records of the current frame: a forced flush writes them all.
  for (uint32_t i = 1; i < ReplayFileMan::kMaxPendingInputs + 1; ++i) pReplay->RecordChange(uFire, float(i) * 0.5f);
  EXPECT_EQ(pReplay->GetFile().CountChunks(ReplayFile::kChunk_Input), 2u);
  EXPECT_EQ(pReplay->GetPendingInputCount(), 1u);

  // At the turn start the buffer holds only the current frame's record, so
  // the flush writes it; the file on disk is the list as it stands.
  pReplay->BeginTurn(0);
  EXPECT_EQ(pReplay->GetPendingInputCount(), 0u);
  EXPECT_EQ(pReplay->GetFile().CountChunks(ReplayFile::kChunk_Input), 3u);
  EXPECT_EQ(ReadHostFile(m_Root.Host("inputs.pqxr")), pReplay->GetFile().ToBytes());
  EXPECT_EQ(pReplay->GetSaveFailureCount(), 0u);
}

// The intro's skip, a surrender from the pause menu, the weapons panel's
// choice and a request for an instant replay (whose channel is no recorded
// one) are logical state from a player's press outside the recorded input
// channels: each goes into the
// recording as a reserved action under the tick's input frame, among the
// channel records, and the playback hands it to its taker at that frame
// only, once, whatever the channels around it do. A surrender's record
// carries its team; one naming no team a match can hold is not played.
TEST_F(ReplayFileMatchTest, AnIntroSkipASurrenderAndAPanelWeaponArePlayedBackAtTheFrameTheyWereRecordedIn) {
  const uint32_t uFire = static_cast<uint32_t>(InputSystem::FindChannel("ReplayTestFire"));
  constexpr uint32_t kTicks = 40;
  uint32_t uSkipFrame = 0, uSurrenderFrame = 0, uWeaponFrame = 0, uRequestFrame = 0;
  constexpr int32_t kGrenade = EquipEnum::kEquip_Grenade;
  RecordTicks("skip", kTicks, [&](uint32_t i, uint32_t uFrame, ReplayFileMan& rReplay) {
    // A key down from tick 10 to 20, the skip on tick 14 and team 1's
    // surrender on tick 17 among them, the weapons panel's choice on tick
    // 12; a surrender of a team no match holds on tick 25, choices of
    // equipment that does not exist on ticks 27 and 29.
    if (i == 10) rReplay.RecordChange(uFire, 1.0f);
    if (i == 12) {
      uWeaponFrame = uFrame;
      rReplay.RecordPanelWeapon(kGrenade);
      int32_t iEquip = 0;
      EXPECT_FALSE(rReplay.TakePanelWeapon(EquipEnum::kEquip_Max, iEquip)) << "a recording plays nothing";
    }
    if (i == 27) rReplay.RecordPanelWeapon(EquipEnum::kEquip_Max);
    if (i == 29) rReplay.RecordPanelWeapon(-1);
    if (i == 14) {
      uSkipFrame = uFrame;
      rReplay.RecordIntroSkip();
      EXPECT_FALSE(rReplay.TakeIntroSkip()) << "a recording plays nothing";
    }
    if (i == 17) {
      uSurrenderFrame = uFrame;
      rReplay.RecordSurrender(1);
      uint32_t uTeam = 0;
      EXPECT_FALSE(rReplay.TakeSurrender(uTeam)) << "a recording plays nothing";
    }
    if (i == 15) {
      uRequestFrame = uFrame;
      rReplay.RecordReplayRequest();
      EXPECT_FALSE(rReplay.TakeReplayRequest()) << "a recording plays nothing";
    }
    if (i == 20) rReplay.RecordChange(uFire, 0.0f);
    if (i == 25) rReplay.RecordSurrender(300);
  });
  ASSERT_FALSE(HasFatalFailure());

  MatchSpec::Kill();
  SetReplayOption("ReplayPlayback", "skip");
  FlowHarness harness;
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  ASSERT_TRUE(pReplay->IsPlaybackPending());
  pReplay->OnRoundStart();
  std::vector<uint32_t> skips, requests;
  std::vector<std::pair<uint32_t, uint32_t>> surrenders;  // frame, team
  std::vector<std::pair<uint32_t, int32_t>> weapons;      // frame, equipment
  std::vector<float> fire;
  for (uint32_t i = 0; i < kTicks; ++i) {
    pReplay->LogicalUpdate(0.0f);
    const uint32_t uFrame = harness.GetTaskMan()->GetInputFrame();
    if (pReplay->TakeIntroSkip()) skips.push_back(uFrame);
    EXPECT_FALSE(pReplay->TakeIntroSkip()) << "frame " << uFrame << ": the skip is taken once";
    if (pReplay->TakeReplayRequest()) requests.push_back(uFrame);
    EXPECT_FALSE(pReplay->TakeReplayRequest()) << "frame " << uFrame << ": the request is taken once";
    uint32_t uTeam = 0;
    if (pReplay->TakeSurrender(uTeam)) surrenders.emplace_back(uFrame, uTeam);
    EXPECT_FALSE(pReplay->TakeSurrender(uTeam)) << "frame " << uFrame << ": the surrender is taken once";
    int32_t iEquip = 0;
    if (pReplay->TakePanelWeapon(EquipEnum::kEquip_Max, iEquip)) weapons.emplace_back(uFrame, iEquip);
    EXPECT_FALSE(pReplay->TakePanelWeapon(EquipEnum::kEquip_Max, iEquip))
        << "frame " << uFrame << ": taken once";
    fire.push_back(pReplay->GetSource()->GetActionValue(uFire));
    harness.Tick();
    // Past its frame a mark not taken is never played late.
    EXPECT_FALSE(pReplay->TakeIntroSkip());
    EXPECT_FALSE(pReplay->TakeReplayRequest());
    EXPECT_FALSE(pReplay->TakeSurrender(uTeam));
    EXPECT_FALSE(pReplay->TakePanelWeapon(EquipEnum::kEquip_Max, iEquip));
  }
  EXPECT_EQ(skips, std::vector<uint32_t>{uSkipFrame});
  EXPECT_EQ(requests, std::vector<uint32_t>{uRequestFrame});
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{uSurrenderFrame, 1u}};
  EXPECT_EQ(surrenders, expected);
  // The two records naming no equipment are taken as none.
  const std::vector<std::pair<uint32_t, int32_t>> expectedWeapons = {{uWeaponFrame, kGrenade}};
  EXPECT_EQ(weapons, expectedWeapons);
  EXPECT_FALSE(pReplay->GetInputCursor().HasCurrent()) << "every record was played";
  EXPECT_FALSE(m_Asserts.HasExpression("Index < GetDevice()->GetActionCount()"));
  // The reserved actions reach no channel; the key's records play as ever.
  for (uint32_t i = 0; i < kTicks; ++i) EXPECT_EQ(fire[i], i >= 10 && i < 20 ? 1.0f : 0.0f) << "tick " << i;
}

// The HUD's overlays hold the turn's input back through the GUI lock (the
// weapons panel while it is open), and the presses made meanwhile (the
// d-pad that moves the panel's focus) are recorded as any others: the
// recording keeps where the hold starts and stops, once for each change of
// the whole lock (a second overlay's bit over a held one adds nothing), and
// the playback, given the same presses from its file, holds them back at
// the same frames: the turn's input node is off in the very ticks it was
// off while recording. A hold record that is neither on nor off is not
// played.
TEST_F(ReplayFileMatchTest, TheHudsInputHoldIsPlayedBackAtTheFramesItStartedAndStoppedIn) {
  const uint32_t uFire = static_cast<uint32_t>(InputSystem::FindChannel("ReplayTestFire"));
  constexpr uint32_t kTicks = 30;
  constexpr int32_t kPanelBit = 0, kOtherBit = 3, kPlaybackBit = 7;
  uint32_t uHoldFrame = 0, uLetGoFrame = 0;
  std::vector<bool> recordedNode;
  RecordTicks("hold", kTicks, [&](uint32_t i, uint32_t uFrame, ReplayFileMan& rReplay) {
    // The panel opens on tick 5, a press comes on tick 6 and goes on tick
    // 10 while it is open; a second overlay comes on tick 7; the panel
    // closes on tick 9 (still held by the other), the other on tick 12.
    if (i == 5) {
      uHoldFrame = uFrame;
      NetGame::SetGuiLock(kPanelBit, true, true);
      bool bHeld = false;
      EXPECT_FALSE(rReplay.TakeInputHold(bHeld)) << "a recording plays nothing";
    }
    if (i == 6) rReplay.RecordChange(uFire, 1.0f);
    if (i == 7) NetGame::SetGuiLock(kOtherBit, true, true);
    if (i == 9) NetGame::SetGuiLock(kPanelBit, false, true);
    if (i == 10) rReplay.RecordChange(uFire, 0.0f);
    if (i == 12) {
      uLetGoFrame = uFrame;
      NetGame::SetGuiLock(kOtherBit, false, true);
    }
    // A record of another build or a damaged one, neither on nor off, on
    // tick 20: not played.
    if (i == 20) {
      rReplay.FlushInputs();
      const ReplayFile::InputRecord bad = {ReplayFile::MakeInputKey(ReplayFileMan::kAction_InputHold, uFrame),
                                           0.5f};
      rReplay.GetFileForTest().AddInputs(&bad, 1);
    }
    recordedNode.push_back(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(recordedNode.size(), kTicks);
  ASSERT_FALSE(recordedNode[6]) << "the lock holds the turn's input node back";
  ASSERT_TRUE(recordedNode[kTicks - 1]);

  MatchSpec::Kill();
  SetReplayOption("ReplayPlayback", "hold");
  FlowHarness harness;
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  ASSERT_TRUE(pReplay->IsPlaybackPending());
  pReplay->OnRoundStart();
  std::vector<std::pair<uint32_t, bool>> holds;  // frame, held
  std::vector<bool> playedNode;
  std::vector<float> fire;
  for (uint32_t i = 0; i < kTicks; ++i) {
    pReplay->LogicalUpdate(0.0f);
    const uint32_t uFrame = harness.GetTaskMan()->GetInputFrame();
    bool bHeld = false;
    if (pReplay->TakeInputHold(bHeld)) {
      holds.emplace_back(uFrame, bHeld);
      NetGame::SetGuiLock(kPlaybackBit, bHeld, true);
    }
    EXPECT_FALSE(pReplay->TakeInputHold(bHeld)) << "frame " << uFrame << ": taken once";
    playedNode.push_back(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
    fire.push_back(pReplay->GetSource()->GetActionValue(uFire));
    harness.Tick();
    EXPECT_FALSE(pReplay->TakeInputHold(bHeld)) << "past its frame a mark is not played late";
  }
  const std::vector<std::pair<uint32_t, bool>> expected = {{uHoldFrame, true}, {uLetGoFrame, false}};
  EXPECT_EQ(holds, expected);
  EXPECT_EQ(playedNode, recordedNode);
  EXPECT_FALSE(pReplay->GetInputCursor().HasCurrent()) << "every record was played";
  // The press held back is in the file all the same, and reaches the source.
  for (uint32_t i = 0; i < kTicks; ++i) EXPECT_EQ(fire[i], i >= 6 && i < 10 ? 1.0f : 0.0f) << "tick " << i;
}

// The option texts come from outside: a name that would leave the replay
// folder is refused, and the service neither records nor plays.
TEST_F(ReplayFileMatchTest, AReplayNameThatWouldLeaveTheRootIsRefused) {
  struct Case {
    const char* pszName;
    const char* pszPath;  // null: refused
  };
  const Case cases[] = {
      {"match", "replays:match.pqxr"}, {"saves/match", "replays:saves/match.pqxr"},
      {"../match", nullptr},          {"saves/../../match", nullptr},
      {"/tmp/match", nullptr},        {"\\host\\match", nullptr},
      {"C:/match", nullptr},          {"data:match", nullptr},
      {"..", nullptr},                {".", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    XString path("unchanged");
    EXPECT_EQ(ReplayFileMan::MakeReplayPath(c.pszName, path), c.pszPath != nullptr);
    EXPECT_STREQ(path.c_str(), c.pszPath != nullptr ? c.pszPath : "unchanged");
  }
  std::ofstream(m_Root.Host("match.pqxr"), std::ios::binary) << "kept";
  BuildMatchSpec(SpecOptions{});
  {
    SetReplayOption("ReplayRecord", "../match");
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    pReplay->OnRoundStart();
    pReplay->LogicalUpdate(0.0f);
    EXPECT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kOff);
    pReplay->BeginTurn(0);
    EXPECT_EQ(pReplay->GetFile().GetChunks().size(), 0u);
  }
  SetReplayOption("ReplayPlayback", "/match");
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  EXPECT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kOff);
  EXPECT_EQ(ReadHostFile(m_Root.Host("match.pqxr")), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
}

// The turn's team: its peep carries the recorder's target while recording
// (every change of its channels reaches the file), and a binder that reads
// the recorded channels from "ReplayFile" while playing; the next turn
// moves them to the next team's peep. A playback runs as a local lobby.
TEST_F(ReplayFileMatchTest, TheTurnTeamsPeepCarriesTheRecorderOrThePlaybackBinder) {
  if (InputSystem::FindChannel("ZarnLeft") < 0) UserMan::RegisterActions();
  const uint32_t uLeft = static_cast<uint32_t>(InputSystem::FindChannel("ZarnLeft"));
  auto hasTarget = [](PeepIndex uPeep, const InputTarget* pTarget) {
    for (const QebPtr<InputTarget>& p : UserMan::GetPeep(uPeep)->m_Targets)
      if (p.Get() == pTarget) return true;
    return false;
  };
  SetReplayOption("ReplayRecord", "peeps");
  BuildMatchSpec(SpecOptions{});
  {
    FlowHarness harness;
    MakeTeamPeeps();
    const QebPtr<ReplayFileMan> pReplay = StartRoundRecording();
    ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
    pReplay->BeginTurn(0);
    EXPECT_EQ(pReplay->GetBoundPeep(), 0u);
    EXPECT_TRUE(hasTarget(0, pReplay->GetTarget()));
    pReplay->BeginTurn(1);
    EXPECT_FALSE(hasTarget(0, pReplay->GetTarget()));
    EXPECT_TRUE(hasTarget(1, pReplay->GetTarget()));
    // The peep's tick hands its values to the target: a change is recorded.
    UserMan::AddGetBinding(1, "ZarnLeft", "ReplayFile", "ZarnLeft");
    pReplay->GetSource()->SetActionValue(uLeft, 0.0f);
    pReplay->GetTarget()->SetChannelValue(uLeft, 1.0f);
    EXPECT_EQ(pReplay->GetPendingInputCount(), 1u);
    harness.Tick();
    pReplay->BeginTurn(0);
    EXPECT_EQ(pReplay->GetFile().CountChunks(ReplayFile::kChunk_Input), 1u);
  }
  UserMan::GetInstance()->Clear();

  NetSetup::Create();
  MatchSpec::Kill();
  SetReplayOption("ReplayPlayback", "peeps");
  FlowHarness harness;
  MakeTeamPeeps();
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  ASSERT_TRUE(pReplay->IsPlaybackPending());
  EXPECT_EQ(NetSetup::GetInstance()->GetLobbyKind(), 5u);  // a local lobby
  NetSetup::Destroy();
  const InputBinder* pOwn = UserMan::GetPeepBinder(0);
  pReplay->BeginTurn(0);
  ASSERT_NE(UserMan::GetPeepBinder(0), pOwn);
  pReplay->SetReplayAction(uLeft, 0.5f);
  float f = 0.0f;
  UserMan::GetPeepBinder(0)->GetChannelValueByName("ZarnLeft", &f);
  EXPECT_EQ(f, 0.5f);
  // The next turn pops it: the peep reads its own bindings again, and the
  // new team's peep gets the replay's.
  pReplay->BeginTurn(1);
  EXPECT_EQ(UserMan::GetPeepBinder(0), pOwn);
  EXPECT_EQ(pReplay->GetBoundPeep(), 1u);
  pReplay->SetReplayAction(uLeft, 0.25f);
  UserMan::GetPeepBinder(1)->GetChannelValueByName("ZarnLeft", &f);
  EXPECT_EQ(f, 0.25f);
  EXPECT_FALSE(m_Asserts.HasExpression("Index < GetDevice()->GetActionCount()"));
  pReplay->SetReplayAction(pReplay->GetSource()->GetActionCount(), 1.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("Index < GetDevice()->GetActionCount()"));
}

// A computer team's player runs in the playback as it ran in the match and
// presses its own keys, pumping them through the GUI at once; its recorded
// presses, stamped with the frame after, would hold each key a tick longer
// on top of its own. Its turn gets no replay binder: its peep keeps its own
// bindings, and the replayed channels do not reach it.
TEST_F(ReplayFileMatchTest, APlaybackLeavesAComputerTeamsTurnToItsOwnPlayer) {
  if (InputSystem::FindChannel("ZarnLeft") < 0) UserMan::RegisterActions();
  const uint32_t uLeft = static_cast<uint32_t>(InputSystem::FindChannel("ZarnLeft"));
  SpecOptions o;
  o.aiTeams = {false, true};
  SetReplayOption("ReplayRecord", "computer");
  BuildMatchSpec(o);
  {
    FlowHarness harness;
    MakeTeamPeeps();
    const QebPtr<ReplayFileMan> pReplay = StartRoundRecording();
    ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
    pReplay->BeginTurn(0);
  }
  UserMan::GetInstance()->Clear();

  NetSetup::Create();
  MatchSpec::Kill();
  SetReplayOption("ReplayPlayback", "computer");
  FlowHarness harness;
  MakeTeamPeeps();
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  ASSERT_TRUE(pReplay->IsPlaybackPending());
  NetSetup::Destroy();
  // The file's MatchSpec is in force: the second team is the computer's.
  ASSERT_TRUE(MatchSpec::IsAlive());
  ASSERT_FALSE(MatchSpec::IsAITeam(0));
  ASSERT_TRUE(MatchSpec::IsAITeam(1));
  const InputBinder* pOwn0 = UserMan::GetPeepBinder(0);
  const InputBinder* pOwn1 = UserMan::GetPeepBinder(1);
  pReplay->BeginTurn(0);
  EXPECT_NE(UserMan::GetPeepBinder(0), pOwn0);
  // The computer's turn: the person's peep reads its own bindings again, and
  // the computer's peep keeps its own; a replayed channel reaches neither.
  pReplay->BeginTurn(1);
  EXPECT_EQ(UserMan::GetPeepBinder(0), pOwn0);
  EXPECT_EQ(UserMan::GetPeepBinder(1), pOwn1);
  pReplay->SetReplayAction(uLeft, 1.0f);
  for (PeepIndex p = 0; p < 2; ++p) {
    float f = 0.0f;
    UserMan::GetPeepBinder(p)->GetChannelValueByName("ZarnLeft", &f);
    EXPECT_EQ(f, 0.0f) << "peep " << p;
  }
  // The person's next turn plays from the file again.
  pReplay->BeginTurn(0);
  pReplay->SetReplayAction(uLeft, 1.0f);
  float f = 0.0f;
  UserMan::GetPeepBinder(0)->GetChannelValueByName("ZarnLeft", &f);
  EXPECT_EQ(f, 1.0f);
}

TEST_F(ReplayFileMatchTest, APlaybackFileThatCannotBeReadTurnsReplaysOff) {
  std::ofstream(m_Root.Host("bad.pqxr"), std::ios::binary) << "RXQP\x01\x00\x01\x00 not a replay";
  for (const char* pszName : {"missing", "bad"}) {
    SCOPED_TRACE(pszName);
    SetReplayOption("ReplayPlayback", pszName);
    BuildMatchSpec(SpecOptions{});
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    EXPECT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kOff);
    EXPECT_FALSE(pReplay->IsPlaybackPending());
  }
}

TEST_F(ReplayFileMatchTest, APlaybackFileWithoutAMatchSpecKeepsTheCurrentOne) {
  ReplayFile file;
  file.AddString("ThisIsATestChunkString1");
  ASSERT_EQ(file.WriteReplayFile("replays:nospec.pqxr"), S_OK);
  SpecOptions o;
  o.uTeams = 3;
  BuildMatchSpec(o);
  SetReplayOption("ReplayPlayback", "nospec");
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  EXPECT_TRUE(pReplay->IsPlaybackPending());
  EXPECT_TRUE(MatchSpec::IsAlive());
  EXPECT_EQ(MatchSpec::GetNumTeams(), 3u);
}

// At a playback's round start every team is given, one after the other, to
// the peep of the primary user's profile, which so ends with the last team;
// without a playback, a primary user or a profile nothing changes.
TEST_F(ReplayFileMatchTest, APlaybackGivesTheTeamsToThePrimaryUsersPeep) {
  ReplayFile file;
  file.AddString("ThisIsATestChunkString1");
  ASSERT_EQ(file.WriteReplayFile("replays:assign.pqxr"), S_OK);
  const struct {
    const char* pszCase;
    bool bPlayback, bPrimary, bProfile;
    int32_t iTeam;  // the team the primary user's peep ends with
  } kCases[] = {{"playback", true, true, true, 2},
                {"recording", false, true, true, -1},
                {"no primary user", true, false, true, -1},
                {"no profile", true, true, false, -1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    UserMan::Clear();
    SpecOptions o;
    o.uTeams = 3;
    BuildMatchSpec(o);
    SetReplayOption(c.bPlayback ? "ReplayPlayback" : "ReplayRecord", "assign");
    const PeepIndex uPeep =
        c.bProfile ? UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x42), 0))
                   : UserMan::AddPeep();
    ASSERT_NE(uPeep, UserMan::kInvalidPeep);
    if (c.bPrimary) UserMan::SetPrimaryPeep(uPeep);
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    EXPECT_EQ(pReplay->IsPlaybackPending(), c.bPlayback);
    pReplay->OnRoundStart();
    EXPECT_EQ(UserMan::GetPeepTeam(uPeep), c.iTeam);
    if (c.iTeam >= 0) {
      EXPECT_EQ(UserMan::GetTeamPeep(static_cast<uint32_t>(c.iTeam)), uPeep);
    }
    // The profile's own peep played the teams: no other was added.
    uint32_t uActive = 0;
    PeepIndex aPeeps[UserMan::kMaxPeeps];
    UserMan::GetActivePeeps(aPeeps, &uActive);
    EXPECT_EQ(uActive, 1u);
  }
}

// A baked level records the seed rules as they stand: played back, the
// recorded seed is found in force and nothing is decoded (this data has no
// seed templates to decode into). Another seed is decoded, and a seed the
// data cannot decode is refused with the rules left as they were.
TEST_F(ReplayFileMatchTest, APlaybackFindsTheRecordedLevelSeedInForceOrDecodesIt) {
  RLGRules* pRules = RLGRules::GetInstance();
  RLGRules inForce(*pRules);
  ASSERT_TRUE(inForce.EncodeUserSeed());
  const std::string strInForce = inForce.GetUserSeedString().c_str();
  const struct {
    const char* pszName;
    std::string strSeed;
    bool bDecoded;
  } kCases[] = {{"seedinforce", strInForce, false}, {"seedother", strInForce + "7", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszName);
    ReplayFile file;
    file.AddBytes(ReplayFile::kChunk_LevelUserSeed, c.strSeed.c_str(),
                  static_cast<uint32_t>(c.strSeed.size() + 1));
    ASSERT_EQ(file.WriteReplayFile((std::string("replays:") + c.pszName + ".pqxr").c_str()), S_OK);
    BuildMatchSpec(SpecOptions{});
    SetReplayOption("ReplayPlayback", c.pszName);
    QebAssertCapture asserts;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    EXPECT_TRUE(pReplay->IsPlaybackPending());
    EXPECT_EQ(asserts.HasExpression("RLGRules::SetFromUserSeed"), c.bDecoded);
    // Refused or in force: the rules are what they were.
    RLGRules after(*pRules);
    ASSERT_TRUE(after.EncodeUserSeed());
    EXPECT_EQ(std::string(after.GetUserSeedString().c_str()), strInForce);
  }
}

// The user-made level the loader names goes into the recording, after the
// four texts and before the seed; a match on any other world writes the
// chunks it always wrote. Played back, the level is known before the match
// is set up, and a level text that names no level refuses the playback.
TEST_F(ReplayFileMatchTest, ARecordingKeepsTheUserLevelItWasMadeOnAndAPlaybackKnowsIt) {
  for (const uint64_t uLevel : {uint64_t{0}, uint64_t{202}}) {
    SCOPED_TRACE(uLevel);
    SetReplayOption("ReplayRecord", "onlevel");
    BuildMatchSpec(SpecOptions{});
    FlowHarness harness;
    {
      QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
      pReplay->SetMatchUserLevel(uLevel);
      pReplay->OnRoundStart();
      pReplay->LogicalUpdate(0.0f);
      ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
      const std::vector<ReplayFile::Chunk>& chunks = pReplay->GetFile().GetChunks();
      ASSERT_EQ(chunks.size(), uLevel != 0 ? 7u : 6u);
      const size_t uSeed = uLevel != 0 ? 5 : 4;
      if (uLevel != 0) {
        EXPECT_EQ(chunks[4].m_Type, ReplayFile::kChunk_String);
        EXPECT_STREQ(reinterpret_cast<const char*>(chunks[4].m_pData.get()), "UserLevel 202");
      }
      EXPECT_EQ(chunks[uSeed].m_Type, ReplayFile::kChunk_LevelUserSeed);
      EXPECT_EQ(chunks[uSeed + 1].m_Type, ReplayFile::kChunk_MatchSpec);
      pReplay->OnMatchEnd();
    }
    SetReplayOption("ReplayRecord", nullptr);
    SetReplayOption("ReplayPlayback", "onlevel");
    QebPtr<ReplayFileMan> pPlayback(new ReplayFileMan);
    EXPECT_TRUE(pPlayback->IsPlaybackPending());
    EXPECT_EQ(pPlayback->GetPlaybackUserLevel(), uLevel);
    EXPECT_TRUE(pPlayback->GetPlaybackFailure().empty());
    pPlayback = nullptr;
    SetReplayOption("ReplayPlayback", nullptr);
  }
  ReplayFile file;
  file.AddString("UserLevel hill");
  ASSERT_EQ(file.WriteReplayFile("replays:badlevel.pqxr"), S_OK);
  BuildMatchSpec(SpecOptions{});
  SetReplayOption("ReplayPlayback", "badlevel");
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  EXPECT_FALSE(pReplay->IsPlaybackPending());
  EXPECT_EQ(pReplay->GetPlaybackUserLevel(), 0u);
  EXPECT_NE(
      pReplay->GetPlaybackFailure().find("names its level as 'UserLevel hill', which is no user-made level"),
      std::string::npos)
      << pReplay->GetPlaybackFailure();
  SetReplayOption("ReplayPlayback", nullptr);
}

// The harness: a match of two computer teams recorded, then played back
// from its file. The playback reports no difference, compares every
// recorded snapshot and random state, and reaches the recording's state at
// every tick: without the program's input actions (the computer players
// press nothing) and with them (their presses are recorded and played to the
// creature of the team whose turn it is, and only the playing team's user
// reaches it, although both computer teams' users read the one computer
// source), whichever an earlier test of the process left registered.
TEST_F(ReplayFileMatchTest, APlayedBackComputerMatchAgreesWithItsRecordingAtEveryTick) {
  SpecOptions o;
  o.aiTeams = {true, true};
  o.uRoundTimeMins = 1;
  // Short turns: the computer teams (without equipment data here) let each
  // turn run out, and the minute holds many of them.
  o.uTurnTimeSecs = 5;

  for (const bool bActions : {false, true}) {
    SCOPED_TRACE(bActions ? "with the program's input actions" : "without input actions");
    InputSystem::ClearChannels();
    InputSystem::AddChannel("ReplayTestFire");
    InputSystem::AddChannel("ReplayTestJump");
    if (bActions) UserMan::RegisterActions();
    MatchSpec::Kill();
    SetReplayOption("ReplayRecord", "harness");
    BuildMatchSpec(o);
    MatchRun recorded;
    std::vector<uint32_t> recordedCrcs;
    uint32_t uRecordedInputs = 0;
    {
      FlowHarness harness;
      QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
      recorded = RunMatch(harness, 60 * 60 * 4, true, [&](uint32_t) { pReplay->LogicalUpdate(0.0f); });
      ASSERT_TRUE(recorded.bDead);
      ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
      // The match's end wrote the last turn's presses, which no turn start
      // follows, and saved: the disk holds the whole recording.
      EXPECT_EQ(pReplay->GetPendingInputCount(), 0u);
      EXPECT_EQ(ReadHostFile(m_Root.Host("harness.pqxr")), pReplay->GetFile().ToBytes());
      recordedCrcs = SnapshotChecksums(pReplay->GetFile());
      uRecordedInputs = pReplay->GetFile().CountChunks(ReplayFile::kChunk_Input);
      EXPECT_GT(recordedCrcs.size(), 5u);
      EXPECT_GT(pReplay->GetFile().CountChunks(ReplayFile::kChunk_RandomState), 5u);
    }
    if (bActions)
      EXPECT_GT(uRecordedInputs, 0u);
    else
      EXPECT_EQ(uRecordedInputs, 0u);

    // The playback builds its match from the file's MatchSpec.
    MatchSpec::Kill();
    SetReplayOption("ReplayPlayback", "harness");
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    ASSERT_TRUE(pReplay->IsPlaybackPending());
    ASSERT_TRUE(MatchSpec::IsAlive());
    const MatchRun played = RunMatch(harness, 60 * 60 * 4, true, [&](uint32_t) { pReplay->LogicalUpdate(0.0f); });
    EXPECT_EQ(pReplay->GetDesyncCount(), 0u);
    EXPECT_EQ(pReplay->GetSnapshotRefusedCount(), 0u);
    EXPECT_EQ(pReplay->GetRandomMismatchCount(), 0u);
    EXPECT_FALSE(m_Asserts.HasExpression("diff == 0"));
    EXPECT_EQ(pReplay->GetSnapshotCompareCount(), recordedCrcs.size());
    EXPECT_EQ(pReplay->GetRandomCompareCount(), pReplay->GetFile().CountChunks(ReplayFile::kChunk_RandomState));
    // Every recorded input was played, each at its own frame.
    EXPECT_FALSE(pReplay->GetInputCursor().HasCurrent());
    ASSERT_EQ(played.checksums.size(), recorded.checksums.size());
    for (size_t i = 0; i < played.checksums.size(); ++i)
      ASSERT_EQ(played.checksums[i], recorded.checksums[i]) << "tick " << i;
    UserMan::Clear();
  }
}

// What the match saw of the recorded peep: every change of its channels
// (to a value other than 0) that the peep handed on, under the frame the
// tick it came in began with. The first tick on a new peep only learns its
// values.
struct ReplayTestPress {
  uint32_t uFrame, uChannel;
  float fValue;
  bool operator<(const ReplayTestPress& o) const {
    return std::tie(uFrame, uChannel, fValue) < std::tie(o.uFrame, o.uChannel, o.fValue);
  }
};
class ReplayTestSeenTarget : public InputTarget {
 public:
  void SetChannelValue(uint32_t uChannel, float fValue) override {
    const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
    if (pReplay == nullptr || pReplay->GetBoundPeep() != m_uPeep) return;
    float& rLast = m_Last[uChannel];
    const bool bChanged = rLast != fValue;
    rLast = fValue;
    if (bChanged && fValue != 0.0f && !m_bLearning) m_Seen.push_back({m_uTickFrame, uChannel, fValue});
  }
  // Before each tick: follows the recorder to the turn's peep.
  void BeforeTick(uint32_t uTickFrame) {
    m_uTickFrame = uTickFrame;
    m_bLearning = false;
    const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
    const PeepIndex uBound = pReplay != nullptr ? pReplay->GetBoundPeep() : UserMan::kNoPeep;
    if (uBound == m_uPeep) return;
    if (UserMan::IsPeepActive(m_uPeep)) UserMan::RemovePeepTarget(m_uPeep, this);
    m_uPeep = uBound;
    m_Last.clear();
    m_bLearning = true;
    if (UserMan::IsPeepActive(m_uPeep)) UserMan::AddPeepTarget(m_uPeep, this);
  }
  void Detach() {
    if (UserMan::IsPeepActive(m_uPeep)) UserMan::RemovePeepTarget(m_uPeep, this);
    m_uPeep = UserMan::kNoPeep;
  }
  std::vector<ReplayTestPress> m_Seen;

 private:
  PeepIndex m_uPeep = UserMan::kNoPeep;
  uint32_t m_uTickFrame = 0;
  bool m_bLearning = true;
  std::map<uint32_t, float> m_Last;
};

// Presses keys in the middle of the tick, during the objects' update, and
// hands them to the match at once, as a computer player does: the pad's
// pattern on the peep the recorder follows.
class ReplayTestMidTickPresser : public TaskObject {
 public:
  explicit ReplayTestMidTickPresser(TestPad& rPad) : m_rPad(rPad) {}
  float LogicUpdate(float) override {
    const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
    if (pReplay != nullptr && UserMan::IsPeepActive(pReplay->GetBoundPeep())) {
      m_rPad.Drive(pReplay->GetBoundPeep(), m_uTick);
      UserMan::UpdatePeep(pReplay->GetBoundPeep());
    }
    ++m_uTick;
    return TaskMan::kLogicStep;
  }

 private:
  TestPad& m_rPad;
  uint32_t m_uTick = 0;
};

// Keys pressed during the objects' update (after the tick has counted its
// frame on) and handed to the match at once, as a computer player presses,
// take effect in that tick, as a person's presses at the tick's start do.
// The recording files every change the match saw under the frame of the
// tick it came in, so that replayed it comes back in that tick, not one
// later.
TEST_F(ReplayFileMatchTest, PressesMadeDuringTheObjectsUpdateAreRecordedUnderTheTickTheyTookEffectIn) {
  if (InputSystem::FindChannel("ZarnLeft") < 0) UserMan::RegisterActions();
  SpecOptions o;
  o.uTurnTimeSecs = 8;
  SetReplayOption("ReplayRecord", "frames");
  BuildMatchSpec(o);
  TestPad pad;
  QebPtr<ReplayTestSeenTarget> pSeen = new ReplayTestSeenTarget;
  QebPtr<ReplayTestMidTickPresser> pPresser = new ReplayTestMidTickPresser(pad);
  {
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    RunMatch(harness, 60 * 30, false, [&](uint32_t uTick) {
      if (uTick == 0) harness.GetRoot()->AddChild(pPresser.Get());
      pReplay->LogicalUpdate(0.0f);
      pSeen->BeforeTick(TaskMan::GetInstance()->GetLogicalFrame());
    });
    pSeen->Detach();
    ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
  }
  ASSERT_GE(pSeen->m_Seen.size(), 10u);
  // Every record the file holds (the service's going wrote the last turn's).
  ReplayFile file;
  ASSERT_EQ(file.ReadReplayFile("replays:frames.pqxr"), S_OK);
  std::set<ReplayTestPress> records;
  ReplayFile::PlaybackInput cursor(&file);
  for (cursor.First(); cursor.HasCurrent(); cursor.Next()) {
    ReplayFile::InputRecord record{};
    ASSERT_TRUE(cursor.GetRecord(record));
    records.insert({record.uKey & 0xFFFFFF, record.uKey >> 24, record.fValue});
  }
  uint32_t uMissing = 0;
  for (const ReplayTestPress& press : pSeen->m_Seen)
    if (records.count(press) == 0 && uMissing++ < 5)
      ADD_FAILURE() << "no record of channel " << press.uChannel << " = " << press.fValue << " at frame "
                    << press.uFrame << (records.count({press.uFrame + 1, press.uChannel, press.fValue}) != 0
                                            ? " (it was filed a frame later)"
                                            : "");
  EXPECT_EQ(uMissing, 0u) << "of " << pSeen->m_Seen.size() << " changes";
}

// The recording of a match that is left in the middle of a turn (the
// program quits, or the player leaves): the service goes before the next
// turn start, and its going writes the turn's presses and saves, so the
// file plays back the same to the last tick.
TEST_F(ReplayFileMatchTest, AMatchLeftMidTurnKeepsTheTurnsPressesInItsRecording) {
  SpecOptions o;
  o.aiTeams = {true, true};
  o.uRoundTimeMins = 1;
  o.uTurnTimeSecs = 5;
  // Inside a turn in which the computer has pressed keys.
  constexpr uint32_t kTicks = 300;
  InputSystem::ClearChannels();
  UserMan::RegisterActions();
  auto countRecords = [](const ReplayFile& file) {
    uint32_t uRecords = 0, uSize = 0;
    for (uint32_t i = 0; file.FindChunk(ReplayFile::kChunk_Input, i, &uSize) != nullptr; ++i)
      uRecords += (uSize - 4) / 8;
    return uRecords;
  };
  MatchSpec::Kill();
  SetReplayOption("ReplayRecord", "left");
  BuildMatchSpec(o);
  MatchRun recorded;
  uint32_t uHeld = 0;
  {
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    recorded = RunMatch(harness, kTicks, true, [&](uint32_t) { pReplay->LogicalUpdate(0.0f); });
    ASSERT_FALSE(recorded.bDead);
    ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
    ASSERT_GT(pReplay->GetPendingInputCount(), 0u);
    uHeld = countRecords(pReplay->GetFile()) + pReplay->GetPendingInputCount();
  }
  ReplayFile onDisk;
  const std::vector<uint8_t> bytes = ReadHostFile(m_Root.Host("left.pqxr"));
  ASSERT_EQ(onDisk.ParseBytes(bytes.data(), bytes.size()), S_OK);
  EXPECT_EQ(countRecords(onDisk), uHeld);

  MatchSpec::Kill();
  SetReplayOption("ReplayPlayback", "left");
  {
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    ASSERT_TRUE(pReplay->IsPlaybackPending());
    const MatchRun played = RunMatch(harness, kTicks, true, [&](uint32_t) { pReplay->LogicalUpdate(0.0f); });
    EXPECT_FALSE(pReplay->GetInputCursor().HasCurrent());
    EXPECT_EQ(pReplay->GetDesyncCount(), 0u);
    EXPECT_EQ(pReplay->GetRandomMismatchCount(), 0u);
    ASSERT_EQ(played.checksums.size(), recorded.checksums.size());
    for (size_t i = 0; i < played.checksums.size(); ++i)
      ASSERT_EQ(played.checksums[i], recorded.checksums[i]) << "tick " << i;
  }
  UserMan::Clear();
}

// A human team's presses: the recorder takes them from the peep of the team
// whose turn it is, and a playback that is given no presses at all binds
// the recorded ones to that peep, which reads at every tick what it read in
// the recording, while the match agrees with the recording at every tick.
TEST_F(ReplayFileMatchTest, APlaybackPlaysAHumanTeamsRecordedPressesThroughItsPeep) {
  // The game's channels, as the program registers them at start-up.
  if (InputSystem::FindChannel("ZarnLeft") < 0) UserMan::RegisterActions();
  ASSERT_GE(InputSystem::FindChannel("ZarnLeft"), 0);
  SpecOptions o;
  o.uTurnTimeSecs = 8;
  constexpr uint32_t kTicks = 60 * 30;
  TestPad pad;
  // What the bound peep's binder reads on the pad's channels, per tick.
  using Reads = std::vector<std::vector<float>>;
  auto sample = [](const ReplayFileMan& replay, Reads& reads) {
    std::vector<float> values;
    const InputBinder* pBinder = UserMan::GetPeepBinder(replay.GetBoundPeep());
    for (const char* pszName : TestPad::kNames) {
      float f = 0.0f;
      if (pBinder != nullptr) pBinder->GetChannelValueByName(pszName, &f);
      values.push_back(f);
    }
    reads.push_back(values);
  };

  SetReplayOption("ReplayRecord", "human");
  BuildMatchSpec(o);
  MatchRun recorded;
  Reads recordedReads;
  {
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    recorded = RunMatch(harness, kTicks, true, [&](uint32_t uTick) {
      sample(*pReplay, recordedReads);
      pReplay->LogicalUpdate(0.0f);
      pad.Drive(pReplay->GetBoundPeep(), uTick);
    });
    ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
    EXPECT_GT(pReplay->GetFile().CountChunks(ReplayFile::kChunk_Input), 1u);
    // The last turn's presses reach the disk as the service goes.
  }
  uint32_t uPressedTicks = 0;
  for (const std::vector<float>& values : recordedReads) uPressedTicks += values[0] != 0.0f || values[1] != 0.0f;
  EXPECT_GT(uPressedTicks, kTicks / 4);

  MatchSpec::Kill();
  SetReplayOption("ReplayPlayback", "human");
  FlowHarness harness;
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  ASSERT_TRUE(pReplay->IsPlaybackPending());
  Reads playedReads;
  const MatchRun played = RunMatch(harness, kTicks, true, [&](uint32_t) {
    sample(*pReplay, playedReads);
    pReplay->LogicalUpdate(0.0f);
  });
  EXPECT_FALSE(pReplay->GetInputCursor().HasCurrent());
  EXPECT_EQ(pReplay->GetDesyncCount(), 0u);
  EXPECT_EQ(pReplay->GetRandomMismatchCount(), 0u);
  EXPECT_GT(pReplay->GetSnapshotCompareCount(), 0u);
  ASSERT_EQ(playedReads.size(), recordedReads.size());
  for (size_t i = 0; i < playedReads.size(); ++i) ASSERT_EQ(playedReads[i], recordedReads[i]) << "tick " << i;
  ASSERT_EQ(played.checksums.size(), recorded.checksums.size());
  for (size_t i = 0; i < played.checksums.size(); ++i)
    ASSERT_EQ(played.checksums[i], recorded.checksums[i]) << "tick " << i;
}

// A hot-seat match of two human teams on land, played from the keyboard:
// each press goes from the keyboard device through the input service, the
// raw input translator and the team's default bindings to the current
// creature, which walks and jumps; the recorder takes the changes from the
// peep of the team whose turn it is. A playback that is given no key at all
// moves every creature as the recording did: the same positions and the
// same checksum of the whole tree at every tick.
// Records a match of the options played from the keyboard (keys pressed
// whoever's turn it is, held across turn starts) and plays it back without
// a key, or with other keys pressed all through the playback: every
// creature's position and the tree checksum agree at every tick. Answers
// how far the human teams' creatures walked in the recording.
float ExpectKeyboardMatchPlaysBackTheSame(SpecOptions o, bool bKeysInPlayback = false) {
  if (InputSystem::FindChannel("ZarnLeft") < 0) UserMan::RegisterActions();
  constexpr float kTop = 500.0f;
  constexpr uint32_t kTicks = 60 * 40;
  constexpr uint32_t kLeft = 203, kRight = 205, kJump = 28;  // "Left", "Right", "Return"
  o.uZarnsPerTeam = 1;
  o.uTurnTimeSecs = 6;
  o.uPlacementMode = BaseZarnPlacerLogic::kMode_Automatic;
  RecordedInputRoad road;
  const QebPtr<CollisionMasks> pMasks = gadgettest::BuildMatchLand(
      [&](WS_CollisionManager& collision) { collision.FillGirder(0.0f, kTop - 20.0f, 1500.0f, 20.0f, 0.0f); });
  struct Run {
    MatchRun match;
    // Every creature's legacy position before each tick.
    std::vector<std::vector<float>> positions;
    uint32_t uInputs = 0;
  };
  auto sample = [](Run& r) {
    std::vector<float> at;
    ZarnMan* pZarns = ZarnMan::GetInstance();
    for (int32_t i = 0; pZarns != nullptr && i < pZarns->GetNumZarns(); ++i) {
      if (Zarn* p = pZarns->GetZarnEntity(i)) {
        at.push_back(p->GetLegacyPosition().x);
        at.push_back(p->GetLegacyPosition().y);
      }
    }
    r.uInputs = 0;
    for (int32_t i = 0; pZarns != nullptr && i < pZarns->GetNumZarns(); ++i) r.uInputs += pZarns->GetInputCount(i);
    r.positions.push_back(at);
  };
  // The keys of the tick: right, then left, then a jump, every 200 ticks;
  // held so long that turns start with a key down.
  auto press = [&](uint32_t uTick) {
    const uint32_t uPhase = uTick % 200;
    if (uPhase == 0) RecordedDevice::Key(kRight, true);
    if (uPhase == 120) RecordedDevice::Key(kRight, false);
    if (uPhase == 130) RecordedDevice::Key(kLeft, true);
    if (uPhase == 190) RecordedDevice::Key(kLeft, false);
    if (uPhase == 192) RecordedDevice::Key(kJump, true);
    if (uPhase == 196) RecordedDevice::Key(kJump, false);
  };
  // Another hand on the keys during the playback: the other way first, a
  // jump and a shot of its own, and the keys the camera and the menus read.
  constexpr uint32_t kFire = 57, kUp = 200, kDown = 208, kTab = 15, kBackspace = 14;  // "Space", ..., "Backspace"
  auto pressOther = [&](uint32_t uTick) {
    const uint32_t uPhase = (uTick + 70) % 240;
    if (uPhase == 0) RecordedDevice::Key(kLeft, true);
    if (uPhase == 90) RecordedDevice::Key(kLeft, false);
    if (uPhase == 100) RecordedDevice::Key(kRight, true);
    if (uPhase == 150) RecordedDevice::Key(kRight, false);
    if (uPhase == 155) RecordedDevice::Key(kUp, true);
    if (uPhase == 175) RecordedDevice::Key(kUp, false);
    if (uPhase == 180) RecordedDevice::Key(kDown, true);
    if (uPhase == 190) RecordedDevice::Key(kDown, false);
    if (uPhase == 200) RecordedDevice::Key(kJump, true);
    if (uPhase == 203) RecordedDevice::Key(kJump, false);
    if (uPhase == 210) RecordedDevice::Key(kFire, true);
    if (uPhase == 225) RecordedDevice::Key(kFire, false);
    if (uPhase == 230) RecordedDevice::Key(kTab, true);
    if (uPhase == 232) RecordedDevice::Key(kTab, false);
    if (uPhase == 234) RecordedDevice::Key(kBackspace, true);
    if (uPhase == 236) RecordedDevice::Key(kBackspace, false);
  };

  gadgettest::SetMatchCreatureOptions();
  GameOptions::SetText("ReplayRecord", "keys");
  BuildMatchSpec(o);
  Run recorded;
  {
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    recorded.match = RunMatch(harness, kTicks, true, [&](uint32_t uTick) {
      sample(recorded);
      pReplay->LogicalUpdate(0.0f);
      press(uTick);
    });
    EXPECT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
    EXPECT_GT(pReplay->GetFile().CountChunks(ReplayFile::kChunk_Input), 1u);
    EXPECT_EQ(pReplay->GetSaveFailureCount(), 0u);
  }
  // How far the human teams' creatures went, this way and that (the
  // creatures are numbered in team order, one a team).
  float fWalked = 0.0f;
  for (size_t i = 1; i < recorded.positions.size(); ++i)
    for (size_t c = 0; c < recorded.positions[i].size() && c < recorded.positions[i - 1].size(); c += 2)
      if (c / 2 >= o.aiTeams.size() || !o.aiTeams[c / 2])
        fWalked += std::fabs(recorded.positions[i][c] - recorded.positions[i - 1][c]);
  EXPECT_GT(recorded.uInputs, 0u);

  MatchSpec::Kill();
  gadgettest::SetMatchCreatureOptions();
  GameOptions::SetText("ReplayPlayback", "keys");
  Run played;
  {
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    EXPECT_TRUE(pReplay->IsPlaybackPending());
    uint32_t uLiveKeyTicks = 0;
    played.match = RunMatch(harness, kTicks, true, [&](uint32_t uTick) {
      sample(played);
      pReplay->LogicalUpdate(0.0f);
      if (!bKeysInPlayback) return;
      pressOther(uTick);
      uLiveKeyTicks += InputSystem::IsActionDownOnAnySource("Left") ? 1 : 0;
    });
    // The other hand's keys were down on the keyboard's source all the same.
    if (bKeysInPlayback) {
      EXPECT_GT(uLiveKeyTicks, kTicks / 5);
    }
    EXPECT_FALSE(pReplay->GetInputCursor().HasCurrent());
    EXPECT_EQ(pReplay->GetDesyncCount(), 0u);
    EXPECT_EQ(pReplay->GetRandomMismatchCount(), 0u);
    EXPECT_GT(pReplay->GetSnapshotCompareCount(), 0u);
  }
  gadgettest::ClearMatchLand();
  EXPECT_EQ(played.positions.size(), recorded.positions.size());
  for (size_t i = 0; i < played.positions.size() && i < recorded.positions.size(); ++i)
    if (played.positions[i] != recorded.positions[i]) {
      ADD_FAILURE() << "the creatures stand elsewhere at tick " << i;
      break;
    }
  EXPECT_EQ(played.match.checksums.size(), recorded.match.checksums.size());
  for (size_t i = 0; i < played.match.checksums.size() && i < recorded.match.checksums.size(); ++i)
    if (played.match.checksums[i] != recorded.match.checksums[i]) {
      ADD_FAILURE() << "the match differs at tick " << i;
      break;
    }
  return fWalked;
}

TEST_F(ReplayFileMatchTest, AHumanMatchPlayedFromTheKeyboardPlaysBackTheSameWithoutAKey) {
  // Two human teams, hot seat at one keyboard: the keys moved the creatures.
  EXPECT_GT(ExpectKeyboardMatchPlaysBackTheSame(SpecOptions()), 100.0f);
}

// A playback is driven by its file alone: keys pressed while it runs, in
// the human teams' turns and the computer's, move no creature, fire nothing
// and leave the match as it was recorded.
TEST_F(ReplayFileMatchTest, KeysPressedDuringAPlaybackLeaveTheMatchAsRecorded) {
  EXPECT_GT(ExpectKeyboardMatchPlaysBackTheSame(SpecOptions(), true), 100.0f);
  SpecOptions o;
  o.aiTeams = {false, true};
  EXPECT_GT(ExpectKeyboardMatchPlaysBackTheSame(o, true), 20.0f);
}

// A person against the computer: the keys pressed in the computer's turns
// reach neither the computer's creature nor the recording, and the
// playback agrees all the same.
TEST_F(ReplayFileMatchTest, KeysPressedInTheComputersTurnsLeaveItsCreatureAndThePlaybackAlone) {
  SpecOptions o;
  o.aiTeams = {false, true};
  EXPECT_GT(ExpectKeyboardMatchPlaysBackTheSame(o), 20.0f);
}

// The harness finds divergence: a recording whose first random state and
// first snapshot were altered (the snapshot's checksum made to fit, as a
// recording of another match would have it) is reported on playback, a
// snapshot whose data does not fit its checksum is refused, and the
// playback goes on.
TEST_F(ReplayFileMatchTest, APlaybackReportsARecordingThatDiffersFromTheMatch) {
  SpecOptions o;
  o.aiTeams = {true, true};
  SetReplayOption("ReplayRecord", "original");
  BuildMatchSpec(o);
  ReplayFile tampered;
  {
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    RunMatch(harness, 60 * 30, false, [&](uint32_t) { pReplay->LogicalUpdate(0.0f); });
    uint32_t uRandom = 0;
    uint32_t uSnapshot = 0;
    for (const ReplayFile::Chunk& chunk : pReplay->GetFile().GetChunks()) {
      std::vector<uint8_t> data(chunk.m_pData.get(), chunk.m_pData.get() + chunk.m_Size);
      if (chunk.m_Type == ReplayFile::kChunk_RandomState && uRandom++ == 0) data[4] ^= 1;
      if (chunk.m_Type == ReplayFile::kChunk_Snapshot && uSnapshot++ < 2) {
        data.back() ^= 0xFF;
        // The first keeps a checksum that fits its altered data.
        DataSnapshot fitted(0, 0.0f, chunk.m_Size - ReplayFile::kSnapshotHeaderSize, 0,
                            data.data() + ReplayFile::kSnapshotHeaderSize);
        fitted.ComputeChecksum();
        const uint32_t uCrc = fitted.GetChecksumB();
        if (uSnapshot == 1)
          for (int i = 0; i < 4; ++i) data[8 + i] = static_cast<uint8_t>(uCrc >> (8 * i));
      }
      tampered.AddBytes(chunk.m_Type, data.data(), chunk.m_Size);
    }
    ASSERT_GT(uRandom, 1u);
    ASSERT_GT(uSnapshot, 2u);
  }
  ASSERT_EQ(tampered.WriteReplayFile("replays:tampered.pqxr"), S_OK);
  MatchSpec::Kill();
  SetReplayOption("ReplayPlayback", "tampered");
  FlowHarness harness;
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  ASSERT_TRUE(pReplay->IsPlaybackPending());
  RunMatch(harness, 60 * 30, false, [&](uint32_t) { pReplay->LogicalUpdate(0.0f); });
  EXPECT_EQ(pReplay->GetRandomMismatchCount(), 1u);
  EXPECT_TRUE(m_Asserts.HasExpression("diff == 0"));
  EXPECT_EQ(pReplay->GetDesyncCount(), 1u);
  EXPECT_EQ(pReplay->GetSnapshotRefusedCount(), 1u);
  EXPECT_GT(pReplay->GetSnapshotCompareCount(), 1u);
}

// Two recordings of one match, with 1 and with 4 job threads, hold the same
// snapshot checksums at every turn start.
TEST_F(ReplayFileMatchTest, RecordingsOfOneMatchAgreeWithOneAndFourJobThreads) {
  // The program's input actions, as the program registers them at start-up
  // (whether an earlier test did must not change the match).
  if (InputSystem::FindChannel("ZarnLeft") < 0) UserMan::RegisterActions();
  // The program's classes: the round makes its camera proxy when the class
  // is known, and the proxy is part of the logical state.
  if (Qebmo::GetInstance()->FindClass(CLSID_CameraProxy) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&CameraProxy::c_class);
  SpecOptions o;
  o.aiTeams = {true, true};
  o.uZarnsPerTeam = 3;
  SetReplayOption("ReplayRecord", "workers");
  QebPtr<ReplayFileMan> pReplay;
  std::vector<std::vector<uint32_t>> crcs;
  auto update = [&](uint32_t uTick) {
    if (uTick == 0) {
      if (pReplay) crcs.push_back(SnapshotChecksums(pReplay->GetFile()));
      pReplay = nullptr;
      pReplay = new ReplayFileMan;
    }
    pReplay->LogicalUpdate(0.0f);
  };
  // The recordings' snapshots are compared, not the tree's every tick.
  const std::vector<MatchRun> runs = RunMatchOnWorkers(o, {1, 4, 1}, update, false);
  crcs.push_back(SnapshotChecksums(pReplay->GetFile()));
  pReplay = nullptr;
  ASSERT_EQ(crcs.size(), 3u);
  ASSERT_GT(crcs[0].size(), 5u);
  EXPECT_EQ(crcs[1], crcs[0]);
  EXPECT_EQ(crcs[2], crcs[0]);
  for (const MatchRun& run : runs) EXPECT_TRUE(run.bDead);
  // Golden: the turn-start snapshots of this match. Refresh only with an
  // intended change to the logical state, and say so in the commit. The
  // creature poser's block records the source line of its last random draw
  // (ZarnPoser::GetThreadedRand's tag), so moving a draw in ZarnPoser.cpp
  // to another line moves this value too. Payload trails and the creatures'
  // skid dust are in the effects manager's and the particle effects' blocks;
  // each poser's sounds (walk and gadget) and its gravestone and surrender
  // flag (and, for these computer teams, the thought bubble) are child
  // entities with blocks of their own. The round's payload
  // word is drawn just before the round's start snapshot, every payload
  // refills its random latches at its drops. The computer teams craft at
  // their turn's start (tokens, crafting and dismantling tasks). The fire
  // punch holds its fire mesh as a child entity; the hit-scan guns hold
  // their laser, flares and firing sound, the timed gun its sixteen beams.
  // Every vehicle's block holds its eleven animation channels and its
  // thirteen effect slots. Each gadget tick walks the payload manager's
  // input lists for the payloads' permissions (dropping those out of
  // play), and the target cursor's camera activity holds its delay. The
  // creature placer holds its own target cursor (a target helper child with
  // its block) for the teleport placement turns. The team logic draws a
  // normal match's alliance order from the logical generator as it joins
  // the round. Every melee gadget holds its secondary mesh as a child
  // entity (no block of its own); the fire punch's flame lies at the fist
  // it hangs at, the torch's flame at the torch's nozzle locator; the mech
  // jumps again in the air on the jump permission alone and is never idle
  // while gliding, slamming or landing. The payload manager's pools hold
  // the sentry guns, and a thinking player's phantom runs its own gadgets
  // (the parachute in its jump tests) in its simulation. Every input
  // handler hears the logical input tree's per-tick update (the input
  // blocks' edges end with their tick) and its removal notice, and the
  // computer's presses reach the creature through the GUI's pump and focus.
  // The round knows the sound class, as the program does: each mech holds
  // its five glide and slam sounds, and the gadgets their sounds, as child
  // entities. A move leaves an entity's next ground question to a fresh
  // test (before, a walker read "not on ground" for a whole test interval).
  // The round's world bounds are the landscape manager's, a pixel wider
  // and taller than the fixed rectangle that stood for them. The poser keeps
  // the creature's drawn place at its world position (y up). The level
  // targets' pool holds targets, the donkeys' pools donkeys and the
  // presents' pools presents, each with its mesh (and a present its fuse
  // sound); the bunker busters' pools hold bunker busters with their
  // burrow sounds, and the phone batteries' and shock bolt's pools theirs
  // with their shock sounds (their arc meshes are in no snapshot). The
  // walking animals' pools (sheep, old ladies, super sheep, minions and the
  // animals on a rope, each rope animal with its rope controller) are in
  // the tree too. So is the KX7 sentry guns' pool, and a vehicle's block
  // holds its damage levels' particle list effects. The theme's wind
  // effect is one of the round's logical effects from the tick the theme is
  // built.
  uint32_t uFold = 0;
  for (const uint32_t uCrc : crcs[0]) uFold = uFold * 31u + uCrc;
  EXPECT_EQ(crcs[0].size(), 40u);
  EXPECT_EQ(uFold, 1870779102u);
}

}  // namespace
