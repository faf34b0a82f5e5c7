// Whole-match replay files in the match flow: when recording starts, what a
// recording holds, and the determinism harness: a recorded match of two
// computer teams played back from its file agrees with the recording at
// every tick, and recordings agree with 1 and with 4 job threads.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "game/app/GameOptions.h"
#include "game/input/InputSystem.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/ReplayFile.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/ReplayTestSupport.h"

namespace {

using namespace matchflow_test;

std::vector<uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

class ReplayFileMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputSystem::AddChannel("ReplayTestFire");
    InputSystem::AddChannel("ReplayTestJump");
  }
  void TearDown() override { GameOptions::Create(); }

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
    EXPECT_STREQ(pReplay->GetPath().c_str(), "root:rec.pqxr");
    // The header chunks reach the disk at once, the string texts first.
    ReplayFile read;
    ASSERT_EQ(read.ReadReplayFile("root:rec.pqxr"), S_OK);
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
  ASSERT_EQ(file.WriteReplayFile("root:nospec.pqxr"), S_OK);
  SpecOptions o;
  o.uTeams = 3;
  BuildMatchSpec(o);
  SetReplayOption("ReplayPlayback", "nospec");
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  EXPECT_TRUE(pReplay->IsPlaybackPending());
  EXPECT_TRUE(MatchSpec::IsAlive());
  EXPECT_EQ(MatchSpec::GetNumTeams(), 3u);
}

// The harness: a match of two computer teams recorded, then played back
// from its file. The playback reports no difference, compares every
// recorded snapshot and random state, and reaches the recording's state at
// every tick.
TEST_F(ReplayFileMatchTest, APlayedBackComputerMatchAgreesWithItsRecordingAtEveryTick) {
  SpecOptions o;
  o.aiTeams = {true, true};
  o.uRoundTimeMins = 1;
  // Short turns: the computer teams (without equipment data here) let each
  // turn run out, and the minute holds many of them.
  o.uTurnTimeSecs = 5;

  SetReplayOption("ReplayRecord", "harness");
  BuildMatchSpec(o);
  MatchRun recorded;
  std::vector<uint32_t> recordedCrcs;
  {
    FlowHarness harness;
    QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
    recorded = RunMatch(harness, 60 * 60 * 4, true, [&](uint32_t) { pReplay->LogicalUpdate(0.0f); });
    ASSERT_TRUE(recorded.bDead);
    ASSERT_EQ(pReplay->GetMode(), ReplayFileMan::eMode::kRecording);
    pReplay->TriggerSave();
    recordedCrcs = SnapshotChecksums(pReplay->GetFile());
    EXPECT_GT(recordedCrcs.size(), 5u);
    EXPECT_GT(pReplay->GetFile().CountChunks(ReplayFile::kChunk_RandomState), 5u);
  }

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
  ASSERT_EQ(played.checksums.size(), recorded.checksums.size());
  for (size_t i = 0; i < played.checksums.size(); ++i)
    ASSERT_EQ(played.checksums[i], recorded.checksums[i]) << "tick " << i;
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
  ASSERT_EQ(tampered.WriteReplayFile("root:tampered.pqxr"), S_OK);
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
  const std::vector<MatchRun> runs = RunMatchOnWorkers(o, {1, 4, 1}, update);
  crcs.push_back(SnapshotChecksums(pReplay->GetFile()));
  pReplay = nullptr;
  ASSERT_EQ(crcs.size(), 3u);
  ASSERT_GT(crcs[0].size(), 5u);
  EXPECT_EQ(crcs[1], crcs[0]);
  EXPECT_EQ(crcs[2], crcs[0]);
  for (const MatchRun& run : runs) EXPECT_TRUE(run.bDead);
}

}  // namespace
