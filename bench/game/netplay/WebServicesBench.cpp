// The web-service clients' logic-tick updates when idle: the client, the
// news, the remote configuration and match tracking, one update each, with
// no gamer yet (the program's boot), with a gamer whose login waits for a
// directory that does not answer (the remote configuration asks every
// tick), and with the gamer logged in to the fake web service and
// everything fetched (the front end afterwards).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/netplay/NetDcDetect.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/NewsMan.h"
#include "game/netplay/RemoteConfig.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ScopedBootScripts.h"

namespace {

struct WebServices {
  QebPtr<NetServer> pServer = new NetServer;
  QebPtr<NewsMan> pNews = new NewsMan;
  QebPtr<RemoteConfig> pConfig = new RemoteConfig;
  QebPtr<NetDcDetect> pTracking = new NetDcDetect;
  float fTime = 0.0f;
  void Update() {
    pServer->LogicalUpdate(fTime);
    pNews->LogicalUpdate(fTime);
    pConfig->LogicalUpdate(fTime);
    pTracking->LogicalUpdate(fTime);
    fTime += 1.0f / 60.0f;
  }
};

void BM_WebServicesIdleWithoutAGamer(benchmark::State& state) {
  test_support::ScopedBootScripts scripts;
  WebServices services;
  for (auto _ : state) services.Update();
}
BENCHMARK(BM_WebServicesIdleWithoutAGamer);

void BM_WebServicesWaitingForTheDirectory(benchmark::State& state) {
  test_support::ScopedBootScripts scripts;
  FakeWebService service;
  FakeWebClient client(service, false, FakeWebService::Url("/no-directory"));
  WebServices services;
  services.pConfig->Start();
  services.pServer->SetGamer(1001, 77);
  for (int i = 0; i < 200; ++i) {
    client.Update();
    services.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (services.pConfig->GetState() != RemoteConfig::kState_FetchDue) state.SkipWithError("the fetch is not waiting");
  for (auto _ : state) services.Update();
}
BENCHMARK(BM_WebServicesWaitingForTheDirectory);

void BM_WebServicesIdleLoggedInAndFetched(benchmark::State& state) {
  test_support::ScopedBootScripts scripts;
  FakeWebService service;
  service.SetTicketCheck([](const std::string&, const std::string&) { return true; });
  service.SetNews("en", {{7, 1900000000, "Seven", "[title]Seven"}});
  FakeWebClient client(service);
  WebServices services;
  services.pConfig->Start();
  services.pServer->SetGamer(1001, 77);
  for (int i = 0; i < 3000 && services.pConfig->GetState() != RemoteConfig::kState_Loaded; ++i) {
    client.Update();
    services.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (services.pConfig->GetState() != RemoteConfig::kState_Loaded) state.SkipWithError("the fake service did not answer");
  for (auto _ : state) services.Update();
}
BENCHMARK(BM_WebServicesIdleLoggedInAndFetched);

}  // namespace
