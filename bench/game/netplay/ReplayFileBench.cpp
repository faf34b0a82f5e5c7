// Whole-match replay files: the turn-start rewrite of a long recording, the
// reading of a large replay, and the recorder's cost per logic tick.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/input/InputSystem.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/ReplayFile.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/Datum.h"
#include "tests/game/netplay/ReplayTestSupport.h"

namespace {

// 60 turns, each with a 1 MiB snapshot and its mark and a few inputs.
void ReplayFileBenchFill(ReplayFile& file, uint32_t uTurns, uint32_t uSnapshotBytes) {
  std::vector<uint8_t> chunk(ReplayFile::kSnapshotHeaderSize + uSnapshotBytes, 0x5A);
  for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<uint8_t>(uSnapshotBytes >> (8 * i));
  for (int i = 0; i < 4; ++i) chunk[8 + i] = 0;
  const ReplayFile::InputRecord inputs[3] = {{1, 1.0f}, {2, 0.0f}, {3, 0.5f}};
  for (uint32_t t = 0; t < uTurns; ++t) {
    file.AddInputs(inputs, 3);
    file.AddBytes(ReplayFile::kChunk_Snapshot, chunk.data(), static_cast<uint32_t>(chunk.size()));
    file.AddBytes(ReplayFile::kChunk_SnapshotMark, chunk.data(), ReplayFile::kSnapshotHeaderSize);
  }
}

void BM_ReplayTurnStartRewriteAfter60TurnsOf1MiB(benchmark::State& state) {
  replaytest::RootFolder root;
  ReplayFile file;
  ReplayFileBenchFill(file, 60, 1u << 20);
  for (auto _ : state) {
    if (FAILED(file.WriteReplayFileSafely("root:bench.pqxr"))) state.SkipWithError("write failed");
  }
}
// Both file benchmarks wait on the disk far more than they compute: timed
// by processor time, a loaded disk made them run hundreds of iterations
// (minutes) to fill the minimum time. Wall time bounds them and is what a
// player waits.
BENCHMARK(BM_ReplayTurnStartRewriteAfter60TurnsOf1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReplayRead64MiB(benchmark::State& state) {
  replaytest::RootFolder root;
  {
    ReplayFile file;
    ReplayFileBenchFill(file, 64, (1u << 20) - 64);
    if (FAILED(file.WriteReplayFile("root:read.pqxr"))) state.SkipWithError("write failed");
  }
  for (auto _ : state) {
    ReplayFile file;
    if (FAILED(file.ReadReplayFile("root:read.pqxr"))) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(file.GetChunks().size());
  }
}
BENCHMARK(BM_ReplayRead64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A recording service's cost per logic tick: the peep's tick hands every
// one of the game's 119 channels to the recorder's target, one of them
// changing, then the service's logical update (the pending buffer fills and
// flushes as it would in play).
void BM_ReplayRecordingPerLogicTick(benchmark::State& state) {
  replaytest::RootFolder root;
  constexpr uint32_t kChannels = 119;
  for (uint32_t i = InputSystem::GetChannelCount(); i < kChannels; ++i)
    InputSystem::AddChannel(("BenchChannel" + std::to_string(i)).c_str());
  GameOptions::Create();
  GameOptions::SetText("ReplayRecord", "tick");
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  QebPtr<QebScript::Datum> pRepairs;
  MatchSpec::DebugRepair(pRepairs);
  MatchSpec::LockMatch();
  QebPtr<ReplayFileMan> pReplay(new ReplayFileMan);
  pReplay->OnRoundStart();
  pReplay->LogicalUpdate(0.0f);
  if (pReplay->GetMode() != ReplayFileMan::eMode::kRecording) state.SkipWithError("not recording");
  float fValue = 0.0f;
  for (auto _ : state) {
    fValue = fValue == 0.0f ? 1.0f : 0.0f;
    for (uint32_t c = 0; c < kChannels; ++c) pReplay->GetTarget()->SetChannelValue(c, c == 0 ? fValue : 0.0f);
    pReplay->LogicalUpdate(0.0f);
  }
  pReplay = nullptr;
  MatchSpec::Kill();
  GameOptions::Create();
}
BENCHMARK(BM_ReplayRecordingPerLogicTick);

}  // namespace
