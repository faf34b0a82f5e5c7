// The profile manager's logic tick while nothing happens: the web profile
// and eight cached players' profiles, all loaded or waiting, stepped once
// each (target: under 20 us per tick).
#include <benchmark/benchmark.h>

#include <memory>

#include "game/netplay/NetServer.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

void BM_ProfileManLogicalUpdateIdle(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  QebAssertCapture asserts;  // no game options: no experience tables
  QebPtr<ProfileMan> pProfiles = new ProfileMan;
  QebPtr<NetServer> pServer = new NetServer;
  pServer->StartLogin(70, 7000);
  pProfiles->LogicalUpdate(0.0f);  // the web profile is made
  for (uint64_t u = 0; u < ProfileMan::kCacheSize; ++u) pProfiles->FindCachedProfile(100 + u);
  float fTime = 1.0f;
  for (int i = 0; i < 10; ++i) pProfiles->LogicalUpdate(fTime += 1.0f / 60.0f);  // downloads settled
  if (pProfiles->GetWebProfile() == nullptr) state.SkipWithError("no web profile");
  for (auto _ : state) {
    benchmark::DoNotOptimize(pProfiles->LogicalUpdate(fTime));
    fTime += 1.0f / 60.0f;
  }
  pServer = nullptr;
  pProfiles = nullptr;
}
BENCHMARK(BM_ProfileManLogicalUpdateIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
