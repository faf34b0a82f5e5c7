// The creature posers' logical cost for a full round of 48 creatures: one
// logic tick of all posers (target 0.1 ms), saving and restoring all their
// blocks (target 20 us) and one pick from an animation group (target 50 ns).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/creatures/ZarnPoser.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

namespace {

const char kZarnPoserBenchGroups[] =
    "G = { Breathe = { Anim = \"Breathe\"; Speech = \"\"; Anim = \"Breathe2\"; Speech = \"\"; }"
    " RandomIdles = { Anim = \"IdleA\"; Speech = \"\"; Anim = \"IdleB\"; Speech = \"\"; Anim = \"IdleC\"; Speech = \"\"; } }";

struct ZarnPoserBenchRound {
  ZarnPoserBenchRound() {
    GameOptions::Create();
    QebScript::Datum::InitSystem();
    pClips = new XAnimClipLibrary();
    pClips->SetAttributeCount(1);
    const char* const kNames[] = {"Breathe", "Breathe2", "IdleA", "IdleB", "IdleC", "Walk", "Land", "Jump"};
    float fLength = 0.5f;
    for (const char* pszName : kNames) pClips->AddClip(XAnimClipInfo{pszName, fLength += 0.25f}, nullptr);
    QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse(
        "groups", kZarnPoserBenchGroups, kZarnPoserBenchGroups + sizeof(kZarnPoserBenchGroups) - 1);
    for (uint32_t i = 0; i < 48; ++i) {
      QebPtr<ZarnPoser> p = new ZarnPoser;
      p->Initialize();
      p->SetClipLibrary(pClips.Get());
      p->LoadAnimGroups(pRoot.Get());
      p->LoadBodyClips();
      p->GetDataForTest().m_uZarnIndex = i;
      p->RefreshRandomLatches();
      // A mix of actions, as in a round: most idle, some walking or jumping.
      p->SetAction(i % 4 == 1 ? ZarnPoser::kWalk : (i % 4 == 2 ? ZarnPoser::kJump : ZarnPoser::kIdle));
      posers.push_back(p);
    }
  }
  ~ZarnPoserBenchRound() {
    posers.clear();
    QebScript::Datum::ShutdownSystem();
  }
  QebAssertCapture asserts;
  QebPtr<XAnimClipLibrary> pClips;
  std::vector<QebPtr<ZarnPoser>> posers;
};

void BM_LogicalUpdateOf48Posers(benchmark::State& state) {
  ZarnPoserBenchRound r;
  float t = 1.0f;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    for (uint32_t i = 0; i < r.posers.size(); ++i) {
      ZarnPoser& p = *r.posers[i];
      p.SetLogicalTime(t);
      p.LogicUpdate(10.0f * static_cast<float>(i), 5.0f, 10.0f * static_cast<float>(i), 5.0f, 0.25f, i & 1u, true,
                    i == 0);
    }
  }
}
BENCHMARK(BM_LogicalUpdateOf48Posers)->Unit(benchmark::kMicrosecond);

void BM_SaveAndRestore48PoserBlocks(benchmark::State& state) {
  ZarnPoserBenchRound r;
  const uint32_t uSize = r.posers[0]->GetDataSize();
  std::vector<uint8_t> buf(uSize * r.posers.size());
  for (auto _ : state) {
    for (size_t i = 0; i < r.posers.size(); ++i) r.posers[i]->SaveData(buf.data() + i * uSize);
    for (size_t i = 0; i < r.posers.size(); ++i) r.posers[i]->RestoreData(buf.data() + i * uSize);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_SaveAndRestore48PoserBlocks)->Unit(benchmark::kMicrosecond);

// Sixteen picks from each of the 48 posers per pass, as many as their
// latches hold; refilling them is the logic update's cost (the logical
// generator, BM_RefillSixteenLatches), kept out of the timing.
void BM_PickFromGroup(benchmark::State& state) {
  ZarnPoserBenchRound r;
  for (auto _ : state) {
    state.PauseTiming();
    for (QebPtr<ZarnPoser>& p : r.posers) p->RefreshRandomLatches();
    state.ResumeTiming();
    for (QebPtr<ZarnPoser>& p : r.posers)
      for (int32_t i = 0; i < ZarnPoser::kMaxThreadedRands; ++i)
        benchmark::DoNotOptimize(p->PickFromGroup(ZarnAnimGroups::kRandomIdles));
  }
  state.counters["per_pick"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * ZarnPoser::kMaxThreadedRands * static_cast<double>(r.posers.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// A fixed count: the untimed refill of 48 posers costs about forty times the
// timed picks, and the iterations the library picks for half a second of
// picks ran for most of a minute.
BENCHMARK(BM_PickFromGroup)->Iterations(4000);

void BM_RefillSixteenLatches(benchmark::State& state) {
  ZarnPoserBenchRound r;
  ZarnPoser& p = *r.posers[0];
  for (auto _ : state) {
    for (int32_t i = 0; i < ZarnPoser::kMaxThreadedRands; ++i) p.GetThreadedRand(0);
    p.RefreshRandomLatches();
  }
}
BENCHMARK(BM_RefillSixteenLatches);

}  // namespace
