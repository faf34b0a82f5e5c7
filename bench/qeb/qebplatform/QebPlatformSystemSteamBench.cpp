// The store target's system part and the achievement award queue: one idle
// pass of the system part with its five pumps in place (target ≤ 10 µs),
// and the award queue's updates with 4 gamers × 50 items refused each
// time: the update that collects the four refusals and the one that sends
// the four batches again, timed together (target ≤ 50 µs each).
#include <benchmark/benchmark.h>

#include <string>

#include "qeb/qebplatform/QebPlatformAchievementQueue.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformSystemSteam.h"
#include "qeb/qebscript/Datum.h"
#include "tests/qeb/qebplatform/QebPlatformAwardTestChannel.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace {

using namespace QebPlatform;

// A system part with three idle pumps beside the news pump and a waiting
// award pump.
class BenchSystem : public SystemSteam {
 public:
  void Idle1() {}
  void Idle2() {}
  void Idle3() {}
};

QebPtr<QebScript::Datum> SystemBenchParse(const std::string& text) {
  return QebScript::Datum::Parse("bench.txt", text.data(), text.data() + text.size());
}

void BM_SystemSteamIdlePassWithFivePumps(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  {
    ImplPtr<DataDictImpl> dict = new DataDictImpl;
    dict->ImportForms("Applet", *SystemBenchParse("data_forms = { GopherAnswer = { Gophid = kClassId_Uint32;"
                                                  " Result = kClassId_Uint32; Answer = kClassId_Vector; } }"));
    dict->ImportForms("Bridge", *SystemBenchParse(QebPlatformTest::StackForms()));
    QebPtr<QebScript::Datum> config = SystemBenchParse("Target = { }");
    QebPtr<QebScript::Datum> settings = new QebScript::Datum;
    ImplPtr<QebPlatformTest::PumplessSwitch> sw = new QebPlatformTest::PumplessSwitch(config.Get(), dict.Get());
    ImplPtr<BenchSystem> system = new BenchSystem;
    system->Initialise(config.Get(), dict.Get(), settings.Get(), sw.Get());
    using P = SystemSteam::Pump;
    system->AddPump(static_cast<P>(&BenchSystem::Idle1));
    system->AddPump(static_cast<P>(&BenchSystem::Idle2));
    system->AddPump(static_cast<P>(&BenchSystem::Idle3));
    system->AddPump(&SystemSteam::NewsPump);  // an empty queue: waits
    ImplPtr<DataPageImpl> award = sw->CreatePage("PortalAwardAchievements");
    system->HandlePage(award.Get());  // the fifth: the award pump
    for (auto _ : state) {
      system->Update();
      // The award answer leaves every ten passes: keep its pump in the list.
      if (!system->HasPump(&SystemSteam::AwardPump)) {
        state.PauseTiming();
        sw->Drain();
        system->HandlePage(award.Get());
        state.ResumeTiming();
      }
    }
  }
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_SystemSteamIdlePassWithFivePumps);

void BM_AchievementQueueUpdateFourGamersFiftyItems(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  {
    ImplPtr<DataDictImpl> dict = new DataDictImpl;
    dict->ImportForms("Portal", *SystemBenchParse(QebPlatformTest::AwardForms()));
    QebPlatformTest::TestAwardChannel channel(dict.Get());
    AchievementQueue queue;
    queue.Start(&channel);
    for (uint64_t uGamer = 1; uGamer <= 4; ++uGamer)
      for (int i = 0; i < 50; ++i) queue.Award(uGamer, ("ACH_" + std::to_string(i)).c_str());
    channel.m_fNow = 2.0f;
    queue.Update();  // the four batches go out
    for (auto _ : state) {
      state.PauseTiming();
      for (QebPlatformTest::TestAwardChannel::Sent& sent : channel.m_Sent)
        if (sent.gopher->GetResult() == kResult_Pending) sent.gopher->Answer(kResult_Failure, DataVector());
      channel.m_Sent.clear();
      channel.m_fNow += 1.0f;
      state.ResumeTiming();
      queue.Update();  // collects: every item is due again at once (no delay)
      channel.m_fNow += 1.0f;
      queue.Update();  // sends the four batches of 50
      benchmark::DoNotOptimize(queue.GetEntries().data());
    }
    state.counters["batches"] = 4;
    queue.Stop();
  }
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_AchievementQueueUpdateFourGamersFiftyItems);

}  // namespace
