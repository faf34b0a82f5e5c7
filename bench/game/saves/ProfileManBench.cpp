// The profile manager's logic tick while nothing happens: the web profile
// and eight cached players' profiles, all loaded or waiting, stepped once
// each (target: under 20 us per tick).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "game/netplay/NetServer.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "game/saves/SaveGame.h"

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

// The upload body of a profile with 200 level entries (100 training levels
// in the save, flattened, and 100 completed levels), built afresh each time
// (target: under 2 ms).
namespace {

void BM_ProfileUploadBody(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  QebAssertCapture asserts;
  constexpr uint64_t kGamer = 70;
  QebPtr<QebScript::Datum> pTemplate = new QebScript::Datum;
  pTemplate->SetName("InitSave");
  pTemplate->Insert("ClipData", "");
  QebScript::Datum* pTraining = pTemplate->Insert("MainData", "")->Insert("TrainingInfo", "");
  pTraining->Insert("LastTrainingIndex", "3");
  char acName[32];
  for (int i = 0; i < 100; ++i) {
    std::snprintf(acName, sizeof(acName), "Training%d", i);
    QebScript::Datum* pLevel = pTraining->Insert(acName, "");
    pLevel->Insert("Completed", "1");
    pLevel->Insert("MedalTime", "35.200001");
  }
  SaveGame::Initialise();
  SaveGame::SetTemplate(pTemplate.Get());
  SaveGame::AddGamer(kGamer);
  QebPtr<ProfileMan> pProfiles = new ProfileMan;
  PlayerProfile profile(kGamer, 7000);
  // The completed levels as a download brings them.
  profile.SetWebProfile(true);
  QebPtr<QebScript::Datum> pReply = new QebScript::Datum;
  QebScript::Datum* pReplyLevels = pReply->Insert("levels", "");
  for (int i = 0; i < 100; ++i) {
    std::snprintf(acName, sizeof(acName), "Campaign%02dSubGoal", i);
    QebScript::Datum* pEntry = pReplyLevels->Insert("entry", "");
    pEntry->Insert("reference", acName);
    pEntry->Insert("level_data", "1");
  }
  profile.ParseServerData(pReply.Get());
  if (profile.GetCompletedLevels().size() != 100) state.SkipWithError("the completed levels are not there");
  QebPtr<QebScript::Datum> pBody = new QebScript::Datum;
  for (auto _ : state) {
    profile.WriteServerData(pBody.Get());
    benchmark::DoNotOptimize(pBody->GetChildCount());
  }
  const QebScript::Datum* pLevels = pBody->FindChild("levels");
  if (pLevels == nullptr || pLevels->GetChildCount() < 200) state.SkipWithError("the body has not its 200 levels");
  SaveGame::RemoveGamer(kGamer);
  SaveGame::Shutdown();
  pProfiles = nullptr;
}
BENCHMARK(BM_ProfileUploadBody)->Unit(benchmark::kMicrosecond);

}  // namespace
