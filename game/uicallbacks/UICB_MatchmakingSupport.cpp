/*
 * Takes a matchmaking dialog from found players to a shared match. Status counts give the
 * partial-match byte, and SendReady asks for readiness, with IsResendDue spacing the repeats. The
 * master chooses the scheme and calls HostSetRandomLandscape, which starts the landscape and
 * publishes its seed text; HostGetRandomLandscape and ReadPublishedSeed decode that text again.
 * These exchanges work on NetSetup's current option list, so each selects list 2 before touching
 * the option and leaves it selected. The functions hold no state of their own: it lives in the
 * singletons and the caller's arguments.
 */
#include "game/uicallbacks/UICB_MatchmakingSupport.h"

#include <cstring>

#include "common/worldsystem/WSRM_System.h"
#include "game/app/GameApp.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace UICB_MatchmakingSupport {

namespace {

void Report(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

// The request's bytes the dialogs read.
constexpr uint32_t kRequest_SchemeBeginner = 4;
constexpr uint32_t kRequest_SchemeIntermediate = 8;
constexpr uint32_t kRequest_SchemePro = 9;

// A scheme of the list whose name is the key, or the key's last part
// ("FE.Scheme.Pro" names the scheme "Pro"); -1 when none is.
int32_t FindSchemeByKey(const char* pszKey) {
  const char* pszLast = std::strrchr(pszKey, '.');
  pszLast = pszLast ? pszLast + 1 : pszKey;
  // The whole list is searched for the full key before the last part is tried, so a scheme bearing
  // the full key wins over an earlier one bearing only the short name.
  for (const char* pszName : {pszKey, pszLast}) {
    for (uint32_t i = 0; i < SchemeMan::GetNumSchemes(); ++i)
      if (QebStrcmp(SchemeMan::GetSchemeDisplayName(i).c_str(), pszName) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

StatusCounts CountStatusPlayers(const NetSetup* pNet) {
  StatusCounts counts;
  if (!pNet) return counts;
  for (const NetSetup::MatchStatusPlayer& player : pNet->GetLobbyState().Players) {
    if (player.PlayerFound == 1) ++counts.uFound;
    if (player.SlotInUse == 1) ++counts.uInUse;
  }
  return counts;
}

// Found 3 with 4 in use gives 1; 4 with 4 gives 0, and so does 1 with 4, since a lone player is no
// partial match.
uint8_t PartialMatchFromCounts(const StatusCounts& counts) {
  return (counts.uFound == counts.uInUse || counts.uFound <= 1) ? 0 : 1;
}

void SetPartialMatch(uint8_t uValue) {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->SetActivatorValue(uValue);
}

bool IsConfabActive() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  return confab.IsValid() && confab.IsActive();
}

uint32_t CountConfabRivals() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  return confab.IsValid() ? static_cast<uint32_t>(confab.GetRivals().size()) : 0u;
}

void CloseConfabToRoaming() {
  QebPlatform::Confab confab = Platform::GetConfab();
  if (confab.IsValid()) confab.SetRoam(false);
}

void SendReady(bool bResend) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet || !IsConfabActive()) return;
  const std::vector<QebPlatform::Rival> rivals = Platform::GetConfab().GetRivals();
  NetHelper& ready = pNet->GetReadyHelper();
  if (bResend) {
    ready.AskForRevision();
    for (const QebPlatform::Rival& rival : rivals) ready.SendReadyState(rival);
    return;
  }
  // front() on an empty vector is undefined, so the fallback to the first rival needs this check.
  if (rivals.empty()) return;
  const QebPlatform::Rival* pRival = &rivals.front();
  for (const QebPlatform::Rival& rival : rivals) {
    if (rival.IsLocal()) {
      pRival = &rival;
      break;
    }
  }
  // The call is a toggle: made for a rival already ready or pending, it could take the readiness
  // back.
  if (pRival->IsValid() && !ready.IsReadyOrPending(*pRival)) pNet->ToggleLocalReady();
}

// The comparison is strict and the new deadline counts from the present tick, so a late call
// causes no burst of repeats. From deadline 0, tick 1 is due and sets 181; tick 181 is not due,
// tick 182 is and sets 362.
bool IsResendDue(uint32_t uTicks, uint32_t& uDeadline) {
  if (uTicks <= uDeadline) return false;
  uDeadline = uTicks + kResendTicks;
  return true;
}

void SetLocalSlotTeam(const UserTeam* pTeam) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return;
  // The session's roster does not flag the slots of the rivals played
  // here: a slot is this device's when its flag is set or its code is a
  // local rival's.
  const QebPlatform::Confab confab = Platform::GetConfab();
  // Without a valid confab the list is empty, and the slot flag alone decides which slot is local.
  const std::vector<QebPlatform::Rival> rivals = confab.IsValid() ? confab.GetRivals() : std::vector<QebPlatform::Rival>();
  const auto IsLocalCode = [&rivals](uint64_t uCode) {
    for (const QebPlatform::Rival& rival : rivals)
      if (rival.GetCode() == uCode && rival.IsLocal()) return true;
    return false;
  };
  for (uint32_t i = 0; i < pNet->GetNumOccupiedSlots(); ++i) {
    const uint64_t uCode = pNet->GetLobbyPlayerCode(i);
    if (!pNet->GetLobbySlotFlag(static_cast<int32_t>(i)) && !IsLocalCode(uCode)) continue;
    // Leaving the loop leads to the report below, as does finding no local slot; only a stored
    // team returns before it. The first local slot is the only one written.
    if (!pTeam) break;
    pNet->SetPlayerTeamOption(uCode, 0, pTeam, static_cast<int32_t>(i));
    return;
  }
  Report("false");
}

const UserTeam* PrimaryUserTeam() {
  const UserTeamMan* pTeams = UserTeamMan::GetInstance();
  return pTeams ? pTeams->FindTeamForPeep(UserMan::GetPrimaryPeep()) : nullptr;
}

void ChooseMatchScheme(NetSetup& net) {
  const uint32_t uMode = net.GetNetGameType();
  if (uMode == 1) {
    net.SetMatchScheme(SchemeMan::GetProScheme());
    return;
  }
  if (uMode != 2 && uMode != 3) return;
  // Mode 3 keeps this name, and so does a mode 2 request with no scheme byte set, after its
  // report. With several bytes set, beginner wins over intermediate and intermediate over pro.
  const char* pszName = "FE.Scheme.Beginner";
  if (uMode == 2) {
    const uint8_t* pRequest = net.GetQuickMatchRequest();
    if (pRequest[kRequest_SchemeBeginner])
      pszName = "FE.Scheme.Beginner";
    else if (pRequest[kRequest_SchemeIntermediate])
      pszName = "FE.Scheme.Intermediate";
    else if (pRequest[kRequest_SchemePro])
      pszName = "FE.Scheme.Pro";
    else
      Report("false && \"No scheme set.\"");
  }
  const int32_t iScheme = FindSchemeByKey(pszName);
  if (iScheme < 0) {
    Report("false");
    return;
  }
  net.SetMatchScheme(SchemeMan::GetScheme(static_cast<uint32_t>(iScheme)));
}

void GenerateSharedRules(const RLGRules& rules) {
  if (RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance())
    pGenerator->StartFromSharedRules(rules);
}

void HostSetRandomLandscape(NetSetup& net, const char* pszWho) {
  const uint32_t uTeams = net.CountDistinctTeams();
  RLGRules rules;
  rules.Randomise();
  // Set after Randomise so that the size and buildings chosen here have the last word; 3 teams
  // give size 1, 4 give size 2.
  rules.SetWorldSize(uTeams < 4 ? 1 : 2);
  rules.SetWorldBuildings(true);
  QebPrintf(" ****** %s %s  %s  \n", pszWho, rules.GetThemeName().c_str(), rules.GetThemeTemplate().c_str());
  GenerateSharedRules(rules);
  PublishSeed(net, rules);
}

bool PublishSeed(NetSetup& net, RLGRules& rules) {
  net.SetCurrentOptionList(2);
  rules.EncodeUserSeed();
  const XString seed = rules.GetUserSeedString();
  net.SetOptionValueText(NetSetup::kOption_RankedLandscape, 0, seed.c_str());
  // The write is confirmed by reading the option back: only text equal to the seed counts as
  // stored.
  if (net.GetOptionText(NetSetup::kOption_RankedLandscape, 0) == seed) {
    GameApp::Log(20, "Matchmaking", "the master's landscape seed \"%s\" is in option 54", seed.c_str());
    return true;
  }
  GameApp::Log(30, "Matchmaking", "the master's landscape seed \"%s\" cannot be stored: table 2 has no option 54",
               seed.c_str());
  return false;
}

bool ReadPublishedSeed(NetSetup& net, RLGRules& rules) {
  WSRM_System::GetInstance();
  net.SetCurrentOptionList(2);
  const XString text = net.GetOptionText(NetSetup::kOption_RankedLandscape, 0);
  // Empty, "0" and a single space all mean that no seed is published yet. They return false
  // without a log entry, unlike text that fails to decode.
  if (text.IsEmpty() || text == XString("0") || text == XString(" ")) return false;
  if (!rules.SetFromUserSeed(text)) {
    GameApp::Log(30, "Matchmaking", "the seed \"%s\" of option 54 does not decode", text.c_str());
    return false;
  }
  GameApp::Log(20, "Matchmaking", "the landscape is rebuilt from the seed \"%s\"", text.c_str());
  return true;
}

// Unlike ReadPublishedSeed, this does not stop at missing or undecodable text: the rules go to the
// generator either way.
void HostGetRandomLandscape(NetSetup& net) {
  WSRM_System::GetInstance();
  net.SetCurrentOptionList(2);
  const XString text = net.GetOptionText(NetSetup::kOption_RankedLandscape, 0);
  RLGRules rules;
  if (!rules.SetFromUserSeed(text))
    GameApp::Log(30, "Matchmaking", "the seed \"%s\" of option 54 does not decode: the default rules are grown",
                 text.c_str());
  GameApp::Log(20, "Matchmaking", "the landscape is rebuilt from the seed \"%s\"", text.c_str());
  GenerateSharedRules(rules);
}

void LeaveForRestart(NetSetup& net) {
  QebPrintf("Shutting down netsetup due to matchmaking restart.\n");
  if (!net.StartLeaveSession(43)) {
    net.Clear();
    net.StartLeaveSession(5454);
  }
}

void RemoveOnlineInvolvement() {
  UICB_SceneSupport::SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_OnlineMenus, false);
}

void SendAnalyticsEvent(const char* pszText, const char* pszCategory, const char* pszLabel) {
  if (GameApp* pApp = GameApp::GetInstance()) pApp->SendAnalyticsEvent(pszText, pszCategory, pszLabel, -1);
}

void SendAnalyticsError(const char* pszText) {
  GameApp::Log(40, "Matchmaking", "analytics error: %s", pszText);
  SendAnalyticsEvent(pszText, "error", "");
}

// No value stands for success: 0 also gives user 5, so ask only once the search has failed.
int32_t RankedSearchErrorEvent(int32_t iResult) {
  switch (iResult) {
    case -15:
      return UICB_SceneSupport::kEvent_User6;
    case -8:
      return UICB_SceneSupport::kEvent_User2;
    case -2:
      return UICB_SceneSupport::kEvent_User3;
    case -1:
      return UICB_SceneSupport::kEvent_User1;
    default:
      return UICB_SceneSupport::kEvent_User5;
  }
}

// Clearing the mute-all flag lets the players' own mutes count again in UICB_LobbyVoice. The two
// resets are independent, so either singleton may be absent.
void LeaveSearchScene() {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bMuteAllVoices = false;
  if (NetSetup* pNet = NetSetup::GetInstance()) pNet->SetReadyToAcceptTeamData(false);
}

}  // namespace UICB_MatchmakingSupport
