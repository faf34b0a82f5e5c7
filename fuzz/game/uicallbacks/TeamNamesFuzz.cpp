// The team editor's naming fields over any typed text: the first byte picks
// the field (new team from the entry or a button, save under a name, the
// same with the lock group applied, rename, a creature name), whether the
// player already owns 19 teams, and the creature slot; the rest is the text
// typed into the entry (or shown on the button). Every field answers 1; no
// saved team or creature ever carries a name against the name rule, and no
// player ever owns more than 20 teams.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DButton.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeam.h"
#include "game/input/UserTeamMan.h"
#include "game/input/ZarnNameGenerator.h"
#include "game/uicallbacks/nds_user_team.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace {

void QuietTeamNamesReport(const char*, const char*, int32_t, const char*) {}

struct TeamEditorScreen {
  std::unique_ptr<cVI2_2DScene> pScene;
  cVI2_2DTextEntry* pEntry = nullptr;
  cVI2_2DButton* pButton = nullptr;
};

TeamEditorScreen& TheTeamEditorScreen() {
  static TeamEditorScreen s_Screen = [] {
    TeamEditorScreen screen;
    cVI2_2DSystem::GetInstance();
    screen.pScene = std::make_unique<cVI2_2DScene>();
    screen.pScene->Initialise(0);
    screen.pEntry = static_cast<cVI2_2DTextEntry*>(
        screen.pScene->CreateItem(VI2UI_TYPE_TEXT_ENTRY, XID(VI2UI_TYPE_TEXT_ENTRY, 2).ToU32(), 0u));
    screen.pButton = static_cast<cVI2_2DButton*>(
        screen.pScene->CreateItem(VI2UI_TYPE_BUTTON, XID(VI2UI_TYPE_BUTTON, 3).ToU32(), 0u));
    return screen;
  }();
  return s_Screen;
}

// A name a team or creature may carry: the rule's, or one the game made.
bool AcceptableTeamName(const XString& name) {
  return name.IsEmpty() || UserTeamMan::IsValidTeamName(name.c_str()) ||
         ZarnNameGenerator::IsRandomName(name.c_str());
}

void CheckTeamNames(const UserTeam& team) {
  if (!AcceptableTeamName(team.GetTeamName()) || !AcceptableTeamName(team.GetPendingName())) std::abort();
  for (uint32_t i = 0; i < UserTeam::kMaxZarns; ++i)
    if (!AcceptableTeamName(team.GetZarnName(i))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 256) return 0;
  static const bool s_bStarted = [] {
    QebScript::Datum::InitSystem();
    QebSetAssertHook(&QuietTeamNamesReport);
    ZarnNameGenerator::Install("Boggy,Spadge,Nobby,Clagg,Thud,Wonk,Pip,Grub,Mungo,Tiddles", 7);
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0x169), 0));
    UserMan::SetPrimaryPeep(0);
    return TheTeamEditorScreen().pEntry != nullptr && TheTeamEditorScreen().pButton != nullptr;
  }();
  if (!s_bStarted) return 0;
  namespace nds = NDSInterface_user_team;
  const uint8_t uMode = data[0];
  const std::string strTyped(reinterpret_cast<const char*>(data + 1), size - 1);
  NUI_Cache::Create();
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  pTeams->Clear();
  const uint32_t uPrefill = (uMode & 0x08u) ? 19 : 1;
  for (uint32_t i = 0; i < uPrefill; ++i) {
    UserTeam team(0);
    team.SetTeamName(("Team" + std::to_string(i)).c_str());
    team.SetInUse(i == 0);
    pTeams->AddTeam(team);
  }
  NUI_Cache::GetInstance()->SetEditTeam(pTeams->GetTeamCopy(0));

  static int (*const kPrimers[])(cNDS_Query*) = {
      &nds::NDSPRIMER_NewTeamName,       &nds::NDSPRIMER_CreateTeamButton,     &nds::NDSPRIMER_EditTeamNameEntry,
      &nds::NDSPRIMER_EditTeamNameEntryLock, &nds::NDSPRIMER_RenameEditTeamEntry, &nds::NDSPRIMER_EditZarnNameEntry};
  const uint32_t uPrimer = (uMode & 0x07u) % 6u;
  TeamEditorScreen& screen = TheTeamEditorScreen();
  cVI2_2DP* pItem = screen.pEntry;
  if (uPrimer == 1) {
    screen.pButton->SetTitle(strTyped.c_str(), true);
    pItem = screen.pButton;
  } else {
    screen.pEntry->SetText(strTyped.c_str(), true);
  }
  cNDS_Query query;
  query.m_pItem = pItem;
  query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  query.m_ContextID = XID(nds::kUserTeamType, static_cast<uint16_t>((uMode >> 4) & 0x0Fu));
  pItem->SetUserData(query.m_ContextID);
  if (kPrimers[uPrimer](&query) != 1) std::abort();
  // Twice: a second try of one name is answered as taken, never stored.
  cNDS_Query again;
  again.m_pItem = pItem;
  again.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  again.m_ContextID = query.m_ContextID;
  if (kPrimers[uPrimer](&again) != 1) std::abort();

  if (pTeams->GetTeamCount() > UserTeamMan::kMaxTeamsPerOwner) std::abort();
  for (uint32_t i = 0; i < pTeams->GetTeamCount(); ++i) CheckTeamNames(*pTeams->GetTeam(static_cast<int32_t>(i)));
  CheckTeamNames(NUI_Cache::GetInstance()->m_EditTeam);
  // The name rule itself over the raw bytes: a name it takes has 1 to 16
  // characters and neither '%' nor '"'.
  // (As a C string: the rule reads up to the first NUL.)
  const std::string strName(strTyped.c_str());
  if (UserTeamMan::IsValidTeamName(strName.c_str())) {
    uint32_t uCharacters = 0;
    for (const char c : strName) {
      if (c == '%' || c == '"') std::abort();
      uCharacters += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1u : 0u;
    }
    if (uCharacters < 1 || uCharacters > UserTeamMan::kMaxTeamNameLength) std::abort();
  }
  pTeams->Clear();
  NUI_Cache::Destroy();
  return 0;
}
