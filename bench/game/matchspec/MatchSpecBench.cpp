// Checked getters (every subsystem calls them every tick), the binary
// form of a full MatchSpec, and a match set-up read from a small text.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

// Installed once as the failure hook of MatchSpecDebug; it drops the message, so reported failures
// add no output to the run.
void Quiet(const char*) {}

// Every list filled to its capacity.
void BuildFull() {
  // The library may call a benchmark function several times while it settles on an iteration
  // count, and four benchmarks share this set-up, so the script system and the hook are started
  // only on the first call.
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebScript::Datum::InitSystem();
    MatchSpecDebug::SetFailureHook(&Quiet);
  }
  // Starts from a new spec on each call, so counts left by an earlier benchmark don't carry over.
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  MatchSpecDebug::BeginHack();
  MatchSpec::SetNumTeams(6);
  for (uint32_t t = 0; t < 6; ++t) {
    MatchSpec::SetTeamZarnCount(t, 48);
    // Written straight into the global, without a setter, so the 126 has to be kept in step with
    // the list's capacity by hand.
    g_Ms.m_Match.Teams.Elements[t].Equip.Count = 126;
  }
  MatchSpec::SetNumAlliances(6);
  for (uint32_t a = 0; a < 6; ++a) MatchSpec::SetNumAllianceTeams(a, 6);
  MatchSpec::SetNumVehicles(12);
  MatchSpec::SetNumMines(16);
  MatchSpec::SetNumOilBarrels(16);
  MatchSpec::SetNumCrates(120);
  MatchSpec::SetNumSentryGuns(8);
  MatchSpec::SetNumElectromagnets(8);
  for (uint32_t i = 0; i < 3; ++i) MatchSpec::SetStarScore(i, 1000 * i);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

// Returns the binary form of the current spec. The stream is a raw reference, so it has to be
// released by hand before returning.
std::vector<uint8_t> WriteAll() {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  StreamWriter writer;
  writer.Attach(pStream, false);
  MatchSpec::Serialise(writer);
  writer.Detach();
  XStreamStats stats;
  pStream->Stat(&stats);
  std::vector<uint8_t> bytes(stats.uSize);
  // Writing left the position at the end; without going back to 0 the read would find no bytes.
  pStream->Seek(0, XSTREAM_SEEK_SET, nullptr);
  pStream->Read(bytes.data(), stats.uSize, nullptr);
  pStream->Release();
  return bytes;
}

void BM_CheckedGetter(benchmark::State& state) {
  BuildFull();
  for (auto _ : state) benchmark::DoNotOptimize(MatchSpec::GetTurnTimeSecs());
}
BENCHMARK(BM_CheckedGetter);

void BM_CheckedCreatureGetter(benchmark::State& state) {
  BuildFull();
  // Team 4 and creature 37 lie inside the 6 teams of 48 that BuildFull sets; smaller counts there
  // need smaller indices here.
  for (auto _ : state) benchmark::DoNotOptimize(MatchSpec::GetZarnHealth(4, 37));
}
BENCHMARK(BM_CheckedCreatureGetter);

void BM_BinaryWriteFull(benchmark::State& state) {
  BuildFull();
  size_t uBytes = 0;
  // Each pass also pays for creating the stream and copying it into the vector, not only for
  // Serialise.
  for (auto _ : state) uBytes = WriteAll().size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * uBytes));
  state.counters["bytes"] = static_cast<double>(uBytes);
}
BENCHMARK(BM_BinaryWriteFull)->Unit(benchmark::kMicrosecond);

void BM_BinaryReadFull(benchmark::State& state) {
  BuildFull();
  const std::vector<uint8_t> bytes = WriteAll();
  for (auto _ : state) {
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    StreamReader reader;
    reader.Attach(pStream);
    // SkipWithError doesn't leave the loop body, so the reader is still detached and the stream
    // released after a failed read.
    if (FAILED(MatchSpec::Deserialise(reader))) state.SkipWithError("read failed");
    reader.Detach();
    pStream->Release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BinaryReadFull)->Unit(benchmark::kMicrosecond);


// The whole set-up of a match read from a short text: every field not in
// the text comes from its default. This is what the match-file fuzz target
// does per input; it should stay well under half a millisecond.
void BM_TextSetUpSmall(benchmark::State& state) {
  // Needed for the script system it starts before the parse below; the filled spec itself is
  // discarded by the first Kill in the loop.
  BuildFull();
  static const char kText[] =
      "g_Ms = MatchSpec { m_Match = Match { Crates = List { Count = Size { Value = 2; } "
      "[1] = MatchCrate { Alliance = int32 { Value = -7; } Position = XVector2f { Value = { X = 1.5; } } } } } }";
  // Parsed once outside the loop, so the timing covers applying the tree, not reading the
  // characters. The - 1 keeps the terminating zero out of the range.
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("bench", kText, kText + sizeof(kText) - 1);
  for (auto _ : state) {
    MatchSpec::Kill();
    MatchSpec::Initialise();
    MatchSpec::OpenMatch();
    MatchSpec::FromDatum(pTree.Get());
    QebPtr<QebScript::Datum> pErrors;
    MatchSpec::DebugRepair(pErrors);
    MatchSpec::LockMatch();
    benchmark::DoNotOptimize(pErrors.Get());
  }
}
BENCHMARK(BM_TextSetUpSmall)->Unit(benchmark::kMicrosecond);

}  // namespace
