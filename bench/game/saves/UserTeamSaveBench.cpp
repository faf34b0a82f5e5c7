// The team manager's save of one player's 20 saved teams into the player's
// save data (each team's block written in place of its old one, the last
// active team and the reward flags), on a save that holds those 20 teams
// (target: at most 1 ms a save).
#include <benchmark/benchmark.h>

#include <string>

#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"

namespace {

constexpr uint64_t kTeamsGamer = 3;

void UserTeamSaveBenchFill() {
  SaveGame::Initialise();
  SaveData::AddGamer(kTeamsGamer);
  std::string text = "MainData = { MusicVolume = 1.0; UsesRewardBazooka = false; UsesRewardGrenade = false; "
                     "LastActiveTeam = \"Team0\"; UserTeamList = { ";
  for (int t = 0; t < 20; ++t) {
    text += "UserTeam = { TeamName = \"Team" + std::to_string(t) +
            "\"; NoUGCTeamName = \"Team\"; SpeechBankGID = \"Speech.English\"; GravestonesGID = \"Grave\"; "
            "HeadAttachmentGID = \"\"; MouthAttachmentGID = \"\"; EyesAttachmentGID = \"\"; VictoryDanceGID = \"\"; "
            "FanFareGID = \"\"; Editable = true; ZarnList = { ";
    for (int z = 0; z < 8; ++z) text += "Zarn = { Name = \"Zarn" + std::to_string(z) + "\"; NoUGCName = \"Zarn\"; } ";
    text += "} } ";
  }
  text += "} }";
  QebScript::Datum::InitSystem();
  const QebPtr<QebScript::Datum> main = QebScript::Datum::Parse("bench", text.data(), text.data() + text.size());
  SaveGame::SetMainData(kTeamsGamer, main.Get());
  UserMan::Clear();
  UserMan::SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kTeamsGamer), 0));
  UserTeamMan::SetSaveAccess(SaveGameHelper::GetUserTeamSaveAccess());
  UserTeamMan::GetInstance()->Clear();
  UserTeamMan::GetInstance()->Load(0);
}

void BM_UserTeamManSaveTwentyTeams(benchmark::State& state) {
  UserTeamSaveBenchFill();
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  for (auto _ : state) {
    // Every team edited, as after a pass through the team editor.
    for (uint32_t i = 0; i < pTeams->GetTeamCount(); ++i)
      pTeams->GetTeam(static_cast<int32_t>(i))->SetZarnName(0, "Edited");
    pTeams->Save(0, false);
  }
  state.counters["teams"] = static_cast<double>(pTeams->GetTeamCount());
}
BENCHMARK(BM_UserTeamManSaveTwentyTeams)->Unit(benchmark::kMicrosecond);

}  // namespace
