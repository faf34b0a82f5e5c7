// The analytics targets' costs: a batch of 100 hits of the web analytics
// target built and queued (the hits made and queued, the batch gathered and
// its body written), and 100 statistic records of the maker's target
// made and queued. No HTTP manager runs: what is
// measured is the targets' own work, not the transfer.
#include <benchmark/benchmark.h>

#include <string>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/XGoogleAnalyticsManagerImpl.h"
#include "qeb/xnet/XQuorlaAnalyticsManager.h"

namespace {

QebScript::Datum* AnalyticsBenchConfig(const char* pszBlocks) {
  const std::string text = std::string("AnalyticsConfig = { ") + pszBlocks + " }\n";
  return QebScript::Datum::Parse("AnalyticsConfig.txt", text.c_str(), text.c_str() + text.size()).Detach();
}

void BM_WebAnalyticsBatchOf100HitsBuiltAndQueued(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  {
    QebPtr<XGoogleAnalyticsManagerImpl> pTarget = new XGoogleAnalyticsManagerImpl;
    pTarget->Initialise(
        AnalyticsBenchConfig("Google = { MainUrl = \"https://collect.invalid/\"; AppName = \"Zarns\"; AppID "
                             "= \"UA-1\"; SendWait = 30; "
                             "Steam = true; }"));
    pTarget->SetViewport(1920, 1080);
    QebPtr<QebScript::Datum> pBatch = new QebScript::Datum;
    size_t uBytes = 0;
    for (auto _ : state) {
      // The hits as the game makes them...
      for (int32_t i = 0; i < 100; ++i) pTarget->SendEvent(1001, "Turn", "Match", "Lobby & friends", i);
      // ...gathered into a batch (no manager: it goes no further) and its
      // body written.
      pTarget->Update(31.0f);
      pBatch->ClearChildren();
      for (int32_t i = 0; i < 100; ++i) {
        QebPtr<QebScript::Datum> pHit = new QebScript::Datum;
        pHit->Insert("t", "event");
        pHit->Insert("ea", "Turn");
        pHit->Insert("ec", "Match");
        pHit->Insert("el", "Lobby & friends");
        pHit->Insert("an", "Zarns");
        pHit->Insert("tid", "UA-1");
        pHit->Insert("v", "1");
        pHit->Insert("cid", "1001");
        pHit->Insert("av", "Steam");
        pHit->Insert("ua", "Zarns/Steam");
        pHit->Insert("vp", "1920x1080");
        pBatch->AddChild(pHit.Get());
      }
      uBytes += XGoogleAnalyticsManagerImpl::BatchBody(pBatch.Get()).GetLength();
    }
    benchmark::DoNotOptimize(uBytes);
    pBatch.Release();
  }
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_WebAnalyticsBatchOf100HitsBuiltAndQueued);

void BM_Statistics100RecordsQueued(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  {
    QebPtr<XQuorlaAnalyticsManager> pTarget = new XQuorlaAnalyticsManager;
    pTarget->Initialise(AnalyticsBenchConfig("Quorla = { SubPath = \"stats/\"; SendWait = 30; }"));
    for (auto _ : state) {
      for (int32_t i = 0; i < 100; ++i)
        pTarget->RecordWeaponValue(1001, "Bazooka", "shots", "weapons/explosive", i + 1, 0);
      state.PauseTiming();
      pTarget->Shutdown();
      pTarget->Initialise(AnalyticsBenchConfig("Quorla = { SubPath = \"stats/\"; SendWait = 30; }"));
      state.ResumeTiming();
    }
  }
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_Statistics100RecordsQueued);

}  // namespace
