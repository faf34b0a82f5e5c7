// A player's saved teams come from the save file: any "UserTeamList" (blocks
// with keys missing or of the wrong kind, too many creatures, names of any
// length or content) loaded into the team manager, saved back and deleted.
// A loaded team never holds more than eight creatures, no two listed teams
// share a shown name, and the save lock is free after each step.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/game/saves/SaveFuzzSupport.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"

namespace {

constexpr uint64_t kTeamListGamer = 7;

void UserTeamListFuzzStart() {
  static const bool s_bStarted = [] {
    SaveFuzzSupport::StartWithTemplate("UserTeamList", "");
    UserTeamMan::SetSaveAccess(SaveGameHelper::GetUserTeamSaveAccess());
    return true;
  }();
  (void)s_bStarted;
}

void UserTeamListFuzzCheck(const UserTeamMan& man) {
  if (SaveGame::GetLockDepth() != 0) std::abort();
  std::set<std::string> names;
  for (uint32_t i = 0; i < man.GetTeamCount(); ++i) {
    const UserTeam* pTeam = const_cast<UserTeamMan&>(man).GetTeam(static_cast<int32_t>(i));
    if (!pTeam->GetZarnName(UserTeam::kMaxZarns).IsEmpty()) std::abort();
    if (!names.insert(pTeam->GetTeamName().c_str()).second) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  UserTeamListFuzzStart();
  if (!SaveData::IsInitialised()) SaveGame::Initialise();
  if (!SaveData::HasGamer(kTeamListGamer)) SaveData::AddGamer(kTeamListGamer);
  const std::string text = "MainData = { " + std::string(reinterpret_cast<const char*>(data), size) + " }";
  const QebPtr<QebScript::Datum> main = QebScript::Datum::Parse("fuzz", text.data(), text.data() + text.size());
  if (!main || !SaveGame::SetMainData(kTeamListGamer, main.Get())) return 0;
  UserMan::Clear();
  UserMan::SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kTeamListGamer), 0));
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  pTeams->Clear();
  pTeams->Load(0);
  UserTeamListFuzzCheck(*pTeams);
  if (pTeams->GetTeamCount() > 0) {
    UserTeam team = pTeams->GetTeamCopy(0);
    team.SetPendingName("Renamed");
    team.SetZarnName(0, "Boggy");
    pTeams->SetTeam(0, team);
  }
  pTeams->Save(0, false);
  UserTeamListFuzzCheck(*pTeams);
  if (pTeams->GetTeamCount() > 0) pTeams->DeleteTeam(0, pTeams->GetTeam(0)->GetTeamName().c_str());
  UserTeamListFuzzCheck(*pTeams);
  pTeams->Clear();
  UserMan::Clear();
  return 0;
}
