/*
 * Answers the interface's queries for fields that belong to the whole program: dialog texts and
 * buttons, the settings pages, status and error texts, the welcome and invite answers, and the
 * build line. A primer fills the query it is given with a text or token, a value and a result ID,
 * and the same primer acts when the query carries the user-action flag. Option primers change only
 * the options held in NUI_Cache; separate apply, save, restore and revert primers then store those
 * options or load the earlier ones back. The modified lock group, noted on a change and released
 * or cleared by those primers, ties the two halves together. One flag outlives a query: a save
 * pressed while the save manager was busy, which a later read of the same field completes.
 */
#include "game/uicallbacks/nds_system.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameApp.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/TextUtils.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/render/PostProcessor.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/nds_game_settings.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace NDSInterface_system {
namespace {

// The order matters twice: the value indexes the array of texts in DialogField, and the distance
// from kButton1 gives the button's number. A new row before kButton1 needs a matching text, and
// one among the buttons renumbers those after it.
enum class DialogRow { kTitle, kBody, kButton1, kButton2, kButton3 };

// The dialog record the query addresses: its own context when that is a
// dialog's, else the dialog the item's flow scene was raised for.
cVI2_RFlowDialog* AddressedDialog(const cNDS_Query& query) {
  return gRFlowSystem.FindShownDialog(query.m_ContextID, query.m_pItem);
}

// Shared by the five dialog primers. The blank text is set before the lookup, so a query whose
// dialog has gone still shows a blank. A present but empty text also keeps that blank, while its
// token becomes empty.
int DialogField(cNDS_Query* pQuery, DialogRow row) {
  if (pQuery == nullptr) return 1;
  pQuery->m_DisplayText = " ";
  pQuery->m_bTokenResolved = true;
  cVI2_RFlowDialog* pDialog = AddressedDialog(*pQuery);
  if (pDialog == nullptr) {
    QEB_ASSERT(!"Get Dialog ERROR.");
    return 1;
  }
  // The result is the dialog's own ID rather than the query's context, because the dialog may have
  // been found through the item's scene.
  pQuery->m_ResultID = pDialog->id;
  const std::string* const apTexts[] = {&pDialog->title, &pDialog->body, &pDialog->button1, &pDialog->button2,
                                        &pDialog->button3};
  const std::string& text = *apTexts[static_cast<int>(row)];
  // The record holds the texts the requester has already localised.
  pQuery->m_TitleToken = text.c_str();
  if (!text.empty()) pQuery->m_DisplayText = text.c_str();
  // Title and body ignore a user action. Buttons are reported counting from 1, so kButton2 gives 3
  // - 2 + 1 = 2. The choice comes last, after every read of the dialog's record.
  if (row >= DialogRow::kButton1 && (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION))
    gRFlowSystem.ChooseDialogButton(pDialog->id, static_cast<int32_t>(row) - static_cast<int32_t>(DialogRow::kButton1) + 1);
  return 1;
}

// A null query counts as no user action, so callers that return early on a false answer need no
// null test of their own.
bool IsUserAction(const cNDS_Query* pQuery) {
  return pQuery != nullptr && (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) != 0;
}

constexpr const char* kOnKey = "Gui.Common.On";
constexpr const char* kOffKey = "Gui.Common.Off";

// The entry index of a settings context, 0 for any other context.
uint16_t SettingsEntry(cNDS_Query* pQuery) {
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const XID context = pQuery->m_ContextID;
  // Index 0 serves as "no entry", so the entries of a settings list have to be numbered from 1.
  // The caller has by now been given a blank literal text, which stays if it returns early.
  return context.GetType() == kSettingsContextType ? context.GetIndex() : 0;
}

// Entry 1 is on, entry 2 off; the user's action on either sets the option.
int OnOffValue(cNDS_Query* pQuery, bool NUI_Cache::Options::*pOption) {
  if (pQuery == nullptr) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const uint16_t uEntry = SettingsEntry(pQuery);
  if (uEntry == 0) return 1;
  if (IsUserAction(pQuery)) {
    NUI_Cache* pCache = NUI_Cache::GetInstance();
    // Only the cached option changes here; nothing is saved until an apply or save primer runs.
    // Entry 1 writes true and entry 2 false, and another index leaves the option as it was.
    if (pCache != nullptr && (uEntry == 1 || uEntry == 2)) pCache->GetOptions().*pOption = uEntry == 1;
    NDS_NoteModifiedLockGroup(pQuery);
  }
  pQuery->m_TitleToken = uEntry == 1 ? kOnKey : (uEntry == 2 ? kOffKey : "");
  return 1;
}

// The two entries of an on/off option in their order; the current entry
// is the first when the option is on.
int OnOffEntries(cNDS_Query* pQuery, bool NUI_Cache::Options::*pOption, uint16_t uFirst, uint16_t uSecond) {
  // The count returned is the number of entries put in the store, so a query without a store, or
  // one whose ID store cannot be made, answers 0.
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(2);
  pList->Add(XID(kSettingsContextType, uFirst));
  pList->Add(XID(kSettingsContextType, uSecond));
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // This is a position in the list, not an entry number. Subtitles add entry 2 before entry 1, so
  // with the option on, position 0 selects entry 2. A missing cache selects the second position,
  // as if the option were off.
  pQuery->m_pStore->SetCurrentIndex(pCache != nullptr && pCache->GetOptions().*pOption ? 0 : 1);
  return 2;
}
// Entry 1 (on) then entry 2 (off).
int OnOffList(cNDS_Query* pQuery, bool NUI_Cache::Options::*pOption) { return OnOffEntries(pQuery, pOption, 1, 2); }

void LiteralText(cNDS_Query* pQuery, const char* pszText) {
  pQuery->m_DisplayText = pszText;
  pQuery->m_bDisplayTextLiteral = true;
}

// One row of a status table: a code and the text key shown for it. StatusText takes the first row
// that matches, so a code listed twice would use only its earlier key.
struct StatusKey {
  int32_t iCode;
  const char* pszKey;
};
const StatusKey kProfileStatusKeys[] = {
    {ProfileMan::kStatus_ServerUnreachable, "Gui.PlayerProfile.URLUnreachable"},
    {ProfileMan::kStatus_NotOnServer, "Gui.PlayerProfile.NotOnServer"},
    {ProfileMan::kStatus_PatchNeeded, "Gui.Leaderboard.Patch"},
    {ProfileMan::kStatus_NoAccount, "Gui.PlayerProfile.NoAccount"},
    {ProfileMan::kStatus_SignedOut, "Gui.PlayerProfile.SignedOut"},
    {ProfileMan::kStatus_NoPermission, "Gui.PlayerProfile.NoPermission"},
    {ProfileMan::kStatus_Offline, "Gui.PlayerProfile.Offline"},
};
// This table has no rows for kStatus_ServerUnreachable and kStatus_NotOnServer, which the profile
// table does have. A leaderboard status with either code therefore shows the marker text.
const StatusKey kLeaderboardStatusKeys[] = {
    {ProfileMan::kStatus_PatchNeeded, "Gui.Leaderboard.Patch"},
    {ProfileMan::kStatus_NoAccount, "Gui.Leaderboard.NoOnlineAccount"},
    {ProfileMan::kStatus_SignedOut, "Gui.Leaderboard.SignedOut"},
    {ProfileMan::kStatus_NoPermission, "Gui.Leaderboard.NoPermission"},
    {ProfileMan::kStatus_Offline, "Gui.Leaderboard.Offline"},
};

// A status code as its text key of the table; no error shows nothing, a
// code without a key a marker text.
template <size_t N>
void StatusText(cNDS_Query* pQuery, int32_t iCode, const StatusKey (&keys)[N]) {
  // The table is passed by reference to an array, so its length is deduced and a new row needs no
  // count changed. A found key clears the display text and leaves the wording to the token. The
  // marker case leaves the token as the query brought it.
  pQuery->m_bDisplayTextLiteral = true;
  if (iCode == ProfileMan::kStatus_Ok) {
    pQuery->m_TitleToken = "";
    pQuery->m_DisplayText = " ";
    return;
  }
  for (const StatusKey& key : keys) {
    if (key.iCode != iCode) continue;
    pQuery->m_TitleToken = key.pszKey;
    pQuery->m_DisplayText = "";
    return;
  }
  pQuery->m_DisplayText = " ** Missing error code ** ";
}
void ProfileStatusText(cNDS_Query* pQuery, int32_t iCode) { StatusText(pQuery, iCode, kProfileStatusKeys); }

// The cached options are applied before the save is started. Apply and save pass true to
// ApplySettings through here, whereas restore and revert pass false. Without a cache the save
// still goes ahead.
void SaveAndApply(NUI_Cache* pCache) {
  if (pCache != nullptr) pCache->ApplySettings(true);
  SaveGameMan::GetInstance()->SaveAll();
}

// A press of the save-settings field waits to be saved.
bool g_bSavePending = false;

// Marks the welcome dialog as seen for the primary user's gamer code. It does not save by itself:
// it raises the shared save request for other code to act on. The flag for opening customisation
// is raised only for the primer that asks for it.
int WelcomeSeen(cNDS_Query* pQuery, bool bOpenCustomisation) {
  if (!IsUserAction(pQuery)) return 1;
  const Sibling sibling = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep());
  if (!sibling.IsValid()) {
    QEB_ASSERT(!"userSibling.IsValid()");
    return 1;
  }
  SaveGameHelper::SetSeenWelcomeDialog(sibling.GetGamerCode());
  if (bOpenCustomisation) gUICB_bOpenCustomisation = true;
  gUICB_bSaveRequested = true;
  return 1;
}

// Accept and decline differ only in the last call. The system pause is lifted only when an invite
// is pending, and that is read before the answer is handed to the platform, so the test sees the
// state the user was answering.
int InviteAnswer(cNDS_Query* pQuery, bool bAccept) {
  if (!IsUserAction(pQuery)) return 1;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bInviteDialogShown = false;
  if (Platform::IsPausedForSystem() && Platform::HasPendingInvite()) Platform::UnpauseForSystem();
  if (bAccept)
    Platform::LeaveForInvite();
  else
    Platform::CancelInvite();
  return 1;
}

// Three outcomes: no active profile word gives a blank, value 0 and a return of 0; an
// age-restricted gamer gives "-" and -1 in both values with a return of 1; otherwise the statistic
// is given as number and text. In the last case m_Value2 is left alone.
int ProfileStatistic(cNDS_Query* pQuery, bool bSecond) {
  if (pQuery == nullptr) return 0;
  pQuery->m_bDisplayTextLiteral = true;
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  if (pProfiles == nullptr || pProfiles->GetActiveWord() == 0) {
    pQuery->m_DisplayText = " ";
    pQuery->m_Value = 0;
    return 0;
  }
  if (ProfileMan::IsAnyGamerTooYoung()) {
    pQuery->m_DisplayText = "-";
    pQuery->m_Value = pQuery->m_Value2 = -1;
    return 1;
  }
  pQuery->m_Value =
      static_cast<int32_t>(bSecond ? pProfiles->GetSecondStatistic() : pProfiles->GetFirstStatistic());
  // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 bytes
  // hold every result.
  char szText[16];
  std::snprintf(szText, sizeof(szText), "%d", pQuery->m_Value);
  pQuery->m_DisplayText = szText;
  return 1;
}

// Title and body use this same choice with their own three keys, so the two always match for one
// error code. Without a NetSetup the code is 0, and a code that is neither of the two tested takes
// the generic key.
int NetErrorText(cNDS_Query* pQuery, const char* pszRestricted, const char* pszLost, const char* pszGeneric) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  LiteralText(pQuery, " ");
  const NetSetup* pNet = NetSetup::GetInstance();
  const int32_t iResult = pNet != nullptr ? pNet->GetErrorCode() : 0;
  pQuery->m_TitleToken = iResult == ProfileMan::kStatus_NoPermission ? pszRestricted
                         : iResult == ProfileMan::kStatus_Offline    ? pszLost
                                                                     : pszGeneric;
  return 1;
}

}  // namespace

// Reduces a server address to its host and adds the build number. For example, "Host/path" with
// build 7 becomes "host", four spaces and "Build 7". An empty address leaves just the build part.
std::string ServerAndBuildText(const std::string& strAddress, uint32_t uBuild) {
  std::string strHost = strAddress;
  // Lowering the case has to come first, because the prefixes below are compared exactly and in
  // lower case. The cast to unsigned char in the lambda's parameter keeps tolower defined for
  // bytes above 127.
  std::transform(strHost.begin(), strHost.end(), strHost.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* pszScheme : {"https://", "http://"}) {
    const std::string strScheme = pszScheme;
    if (strHost.compare(0, strScheme.size(), strScheme) == 0) strHost.erase(0, strScheme.size());
  }
  // The first character is the host's even when it is a "/".
  const size_t uSlash = strHost.find('/', 1);
  if (uSlash != std::string::npos) strHost.erase(uSlash);
  char szBuild[32];
  // A 32-bit number has at most 10 digits, so the text needs no more than 21 bytes with its
  // terminator.
  std::snprintf(szBuild, sizeof(szBuild), "    Build %lu", static_cast<unsigned long>(uBuild));
  return strHost + szBuild;
}

// Carries the cached graphics options to the renderer, the post processor and the application.
// Apply, save and restore call it after the options have their final values. Without a cache it
// does nothing; without a render manager it still applies the rest.
void ApplyGraphicsSettings() {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return;
  const NUI_Cache::Options& options = pCache->GetOptions();
  if (XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager()) {
    const uint8_t uFullScreen = options.m_bFullScreen ? 1 : 0;
    // The wanted mode is compared with the mode in force here and with the mode already requested
    // below. While a switch is under way the two can differ: the display is then marked as
    // changed, but no second request is made.
    if (uFullScreen != pRenderManager->GetCurrentSettings()->bFullscreen) pCache->m_bDisplayChanged = true;
    // Only a change is handed on: the manager makes its display again on
    // every request.
    if (uFullScreen != pRenderManager->GetRequestedSettings()->bFullscreen) pRenderManager->SetFullScreen(uFullScreen);
  } else {
    QEB_ASSERT(!"NULL != pRenderManager");
  }
  pCache->ApplyGraphicsOptions();
  // Only the value 1 turns blur on; any other stored value counts as off for both the post
  // processor and the background.
  const bool bBlur = options.m_Blur == 1;
  if (PostProcessor* pPost = PostProcessor::PeekInstance()) pPost->EnableBlur(bBlur, false);
  if (GameApp* pApp = GameApp::GetInstance())
    if (pApp->GetCommandLineOptions().GetGraphics().m_BackgroundBlur != bBlur) pApp->SetBackgroundBlur(bBlur);
}

// Drops a save that is still waiting, so the next plain read of the save field does not store
// options the user did not confirm there.
void ResetSettingsSaved() { g_bSavePending = false; }

// The pointer to member chooses the option, and OnOffValue does the rest. The matching list primer
// has to name the same member, or the page would mark one option and change another.
int NDSPRIMER_SystemPreOrderVehicles(cNDS_Query* pQuery) {
  return OnOffValue(pQuery, &NUI_Cache::Options::m_bPreOrderVehicles);
}
int NDSPRIMER_SystemPreOrderWeapons(cNDS_Query* pQuery) {
  return OnOffValue(pQuery, &NUI_Cache::Options::m_bPreOrderWeapons);
}
int NDSPRIMER_SystemRumble(cNDS_Query* pQuery) { return OnOffValue(pQuery, &NUI_Cache::Options::m_bRumble); }

// Entry 2 is on here, the reverse of OnOffValue, which is why this primer has its own body. It
// works with SystemSubtitlesList, which offers entry 2 first; swapping the numbers in one place
// alone would make the choice do the opposite of its text.
int NDSPRIMER_SystemSubtitles(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const uint16_t uEntry = SettingsEntry(pQuery);
  if (uEntry == 0) return 1;
  if (IsUserAction(pQuery)) {
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->GetOptions().m_bSubtitles = uEntry == 2;
    NDS_NoteModifiedLockGroup(pQuery);
  }
  pQuery->m_TitleToken = uEntry == 2 ? kOnKey : kOffKey;
  return 1;
}

int NDSPRIMER_SystemPadCameraSensitivity(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const bool bUserAction = IsUserAction(pQuery);
  // The direction of the step comes from the pressed item, so an action without an item cannot be
  // carried out and answers 0 without touching the option.
  if (bUserAction && pQuery->m_pItem == nullptr) {
    pQuery->m_Value = 0;
    return 1;
  }
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  uint32_t uValue = pCache != nullptr ? pCache->GetOptions().m_PadCameraSensitivity : 0;
  if (bUserAction) {
    const int32_t iStep = NDS_ButtonStep(pQuery->m_pItem);
    uint32_t uNew = uValue;
    // Stepping down stops at 1, so at 1 the value stays 1. Stepping up may go one past the maximum
    // here and is cut back to it below. The lock group is noted even when the value does not move.
    if (iStep < 0 && uValue > 1) uNew = uValue - 1;
    if (iStep > 0) uNew = uValue + 1;
    NDS_NoteModifiedLockGroup(pQuery);
    if (uNew != uValue) {
      uValue = std::min(uNew, NUI_Cache::kMaxPadCameraSensitivity);
      if (pCache != nullptr) pCache->GetOptions().m_PadCameraSensitivity = uValue;
    }
  }
  // The value is reported in tens: a stored sensitivity of 4 reads as 40. The option itself keeps
  // the small number.
  pQuery->m_Value = pQuery->m_Value2 = static_cast<int32_t>(uValue * 10);
  return 1;
}

// Stores and applies the options, then passes on the graphics part, and only then releases the
// lock group, so the page is let go once the changes have been handed over. Unlike the save
// primer, it does not wait for the save manager to be idle.
int NDSPRIMER_SystemApplySettings(cNDS_Query* pQuery) {
  if (!IsUserAction(pQuery)) return 1;
  SaveAndApply(NUI_Cache::GetInstance());
  ApplyGraphicsSettings();
  NDS_ReleaseModifiedLockGroup(pQuery);
  return 1;
}

int NDSPRIMER_SystemSaveSettings(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  if (pSaves == nullptr) {
    QEB_ASSERT(!"pSaveGameMan != NULL");
    return 1;
  }
  // A press the save manager was too busy for is saved at a later read,
  // once it is idle. Nothing else is saved unasked: the field's first read
  // finds nothing waiting (the options may hold changes left unapplied).
  if (g_bSavePending && !IsUserAction(pQuery)) {
    if (!pSaves->IsIdle()) return 0;
    SaveAndApply(NUI_Cache::GetInstance());
    NDS_ClearModifiedLockGroup(pQuery);
    g_bSavePending = false;
  }
  if (!IsUserAction(pQuery)) return 1;
  if (!pSaves->IsIdle()) {
    g_bSavePending = true;
    return 0;
  }
  // This press stores the options as they are now, which covers any earlier press still waiting.
  g_bSavePending = false;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  SaveAndApply(pCache);
  NDS_ClearModifiedLockGroup(pQuery);
  if (pCache == nullptr) {
    QEB_ASSERT(!"pCache != NULL");
    return 1;
  }
  ApplyGraphicsSettings();
  return 1;
}

int NDSPRIMER_SystemRestoreDefaults(cNDS_Query* pQuery) {
  if (!IsUserAction(pQuery)) return 1;
  const uint32_t uPeep = UserMan::GetPrimaryPeep();
  if (!UserMan::IsPeepActive(uPeep)) {
    QEB_ASSERT(!"userToken.IsValid()");
    return 1;
  }
  // The order of the steps counts: the stored options are reset and saved first, while the cache
  // still holds the old ones, and the cache is loaded from them afterwards. Going through
  // SaveAndApply here would apply the old cached options instead.
  SaveGameHelper::ResetOptionsToDefaults(UserMan::GetPeepSibling(uPeep).GetGamerCode());
  // The reward weapons are the user's team's settings: both back on.
  if (UserTeamMan* pTeams = UserTeamMan::GetInstance())
    if (UserTeam* pTeam = pTeams->FindTeamForPeep(uPeep)) pTeam->SetRewardWeapons(true, true);
  SaveGameMan::GetInstance()->SaveAll();
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->LoadSettings(uPeep);
    NUI_Cache::Options& options = pCache->GetOptions();
    // These display options are set over what LoadSettings brought in, so they have to follow it
    // and come before ApplySettings.
    options.m_bFullScreen = true;
    options.m_bVSync = true;
    options.m_bBloom = true;
    options.m_ParticleDetail = 1;
    options.m_Blur = 1;
    options.m_AntiAliasingMode = 1;
    options.m_WaterDetail = 1;
    pCache->ApplySettings(false);
  }
  // A windowed display is not put in full screen unasked: the window's
  // settings are kept and the item's "ON USER 1" leads to the
  // confirmation, whose countdown or Cancel goes back to them.
  NDSInterface_game_settings::NoteFullScreenSwitch(pQuery, true);
  ApplyGraphicsSettings();
  NDS_ClearModifiedLockGroup(pQuery);
  return 1;
}

// Registered so that its index has a primer; it answers 0 and leaves the query untouched.
int NDSPRIMER_SystemStub01E1(cNDS_Query*) { return 0; }

int NDSPRIMER_SystemPreOrderVehiclesList(cNDS_Query* pQuery) {
  return OnOffList(pQuery, &NUI_Cache::Options::m_bPreOrderVehicles);
}
int NDSPRIMER_SystemPreOrderWeaponsList(cNDS_Query* pQuery) {
  return OnOffList(pQuery, &NUI_Cache::Options::m_bPreOrderWeapons);
}
int NDSPRIMER_SystemRumbleList(cNDS_Query* pQuery) { return OnOffList(pQuery, &NUI_Cache::Options::m_bRumble); }

// The second entry is named first, so On stands at the top and position 0 still means on, as
// OnOffEntries expects.
int NDSPRIMER_SystemSubtitlesList(cNDS_Query* pQuery) {
  return OnOffEntries(pQuery, &NUI_Cache::Options::m_bSubtitles, 2, 1);
}

// Reading the field only answers the query; the exit is requested on the user's action alone.
int NDSPRIMER_SystemQuitGame(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (IsUserAction(pQuery))
    if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  return 1;
}

int NDSPRIMER_SystemNetErrorTitle(cNDS_Query* pQuery) {
  return NetErrorText(pQuery, "XPlatform.RestrictedOnlineAccess.Title", "XPlatform.GamerOnlineConnectionLost.Title",
                      "XPlatform.NetErrorHandling.Generic.Title");
}
int NDSPRIMER_SystemNetErrorBody(cNDS_Query* pQuery) {
  return NetErrorText(pQuery, "XPlatform.RestrictedOnlineAccess.Body", "XPlatform.GamerOnlineConnectionLost.Body",
                      "XPlatform.NetErrorHandling.Generic.Body");
}

int NDSPRIMER_SystemProfileStatA(cNDS_Query* pQuery) { return ProfileStatistic(pQuery, false); }
int NDSPRIMER_SystemProfileStatB(cNDS_Query* pQuery) { return ProfileStatistic(pQuery, true); }

int NDSPRIMER_SystemLeaderboardStatus(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  StatusText(pQuery, NetLeaderboards::GetInstance()->GetStatus(), kLeaderboardStatusKeys);
  return 1;
}

// The current profile's status wins whenever there is a profile, even when it reports no error.
// The manager's status is used only when there is no profile. Without a manager the texts are left
// as they were.
int NDSPRIMER_SystemProfileStatus(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  if (pProfiles == nullptr) return 1;
  const PlayerProfile* pProfile = pProfiles->GetCurrentProfile();
  ProfileStatusText(pQuery, pProfile != nullptr ? pProfile->GetStatus() : pProfiles->GetStatus());
  return 1;
}

// Looks for the first code that is not 0: the current profile, then the manager, then the
// leaderboards' first and second status. Unlike SystemProfileStatus, a profile without an error
// does not hide a later one. Whatever its source, the code is worded from the profile table.
int NDSPRIMER_SystemOnlineStatus(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  if (pProfiles == nullptr) return 1;
  const PlayerProfile* pProfile = pProfiles->GetCurrentProfile();
  int32_t iCode = pProfile != nullptr ? pProfile->GetStatus() : 0;
  if (iCode == 0) iCode = pProfiles->GetStatus();
  if (iCode == 0) {
    const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
    iCode = pBoards->GetStatus();
    if (iCode == 0) iCode = pBoards->GetSecondStatus();
  }
  ProfileStatusText(pQuery, iCode);
  return 1;
}

int NDSPRIMER_SystemProfileContextStatus(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const XID context = pQuery->m_ContextID;
  // The type and the index are tested before the context is resolved, so an empty context counts
  // as having no profile. Resolving it with kProfileContextType is what the cast to PlayerProfile
  // relies on.
  const auto* pProfile = context.GetType() != 0 && context.GetIndex() != 0
                             ? static_cast<const PlayerProfile*>(context.ResolveSecondary(kProfileContextType))
                             : nullptr;
  // Only an available profile or one of the two server lookup failures gets a text with a return
  // of 1. A profile that is not available for another reason, such as kStatus_Offline, gives a
  // blank and 0, as does a missing profile.
  if (pProfile != nullptr &&
      (pProfile->IsAvailable() || pProfile->GetStatus() == ProfileMan::kStatus_NotOnServer ||
       pProfile->GetStatus() == ProfileMan::kStatus_ServerUnreachable)) {
    ProfileStatusText(pQuery, pProfile->GetStatus());
    return 1;
  }
  pQuery->m_Value = 0;
  LiteralText(pQuery, " ");
  return 0;
}

int NDSPRIMER_SystemWelcomeSeenAndTab(cNDS_Query* pQuery) { return WelcomeSeen(pQuery, true); }
int NDSPRIMER_SystemWelcomeSeen(cNDS_Query* pQuery) { return WelcomeSeen(pQuery, false); }

int NDSPRIMER_SystemHelpText(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // The help text belongs to the scene that owns the item, so it is passed on as a token beside a
  // blank text. A query without an item keeps the token it came with.
  if (pQuery->m_pItem != nullptr) {
    const cVI2_2DScene* pScene = pQuery->m_pItem->GetOwnerScene();
    pQuery->m_TitleToken = pScene != nullptr ? pScene->GetHelpText() : "";
  }
  LiteralText(pQuery, " ");
  // False leaves the token still to be looked up, in contrast to DialogField, whose texts are
  // already localised.
  pQuery->m_bTokenResolved = false;
  return 1;
}

int NDSPRIMER_SystemInviteAccept(cNDS_Query* pQuery) { return InviteAnswer(pQuery, true); }
int NDSPRIMER_SystemInviteDecline(cNDS_Query* pQuery) { return InviteAnswer(pQuery, false); }

int NDSPRIMER_SystemServerAndBuild(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const NetServer* pServer = NetServer::GetInstance();
  const std::string strText =
      pServer != nullptr ? ServerAndBuildText(pServer->GetServerAddress(), GetBuildNumber()) : std::string(" ");
  LiteralText(pQuery, strText.c_str());
  pQuery->m_bTokenResolved = false;
  return 1;
}

int NDSPRIMER_SystemProfileId(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  const PlayerProfile* pProfile = pProfiles != nullptr ? pProfiles->GetCurrentProfile() : nullptr;
  // The blank stays when there is no current profile. The largest 64-bit ID has 20 digits, so 24
  // bytes hold it with its terminator.
  char szId[24] = " ";
  if (pProfile != nullptr)
    std::snprintf(szId, sizeof(szId), "%llu", static_cast<unsigned long long>(pProfile->GetUniqueId()));
  LiteralText(pQuery, szId);
  pQuery->m_bTokenResolved = true;
  return 1;
}

// Also the page's answer to the person leaving changes unapplied: when the
// item is the lock target its scene holds input back for (its "ON MODIFIED
// LOCK" event dirties its data), the changes are dropped as the person's
// own choice of the item would drop them, and the held-back input goes on.
int NDSPRIMER_SystemRevertSettings(cNDS_Query* pQuery) {
  // True only for a plain read whose item is the one input is held back for. Other plain reads
  // must not drop changes, since the page may read this field at any time while options are being
  // edited.
  const bool bLeft = pQuery != nullptr && !IsUserAction(pQuery) && NDS_IsHoldingInputForItem(pQuery);
  if (!IsUserAction(pQuery) && !bLeft) return 1;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->LoadSettings(UserMan::GetPrimaryPeep());
    pCache->ApplySettings(false);
    if (bLeft) {
      const NUI_Cache::Options& options = pCache->GetOptions();
      QebPrintf("Settings left unapplied are dropped: the audio output's music %.2f, effects %.2f, speech %.2f\n",
                options.m_MusicVolume, options.m_SoundVolume, options.m_NarrationVolume);
    }
  }
  // The release follows the reload, so input that goes on meets the restored options.
  NDS_ReleaseModifiedLockGroup(pQuery);
  return 1;
}

// The five dialog primers differ only in the row they pass. For title and body the user-action
// flag has no effect.
int NDSPRIMER_SystemDialogTitle(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kTitle); }
int NDSPRIMER_SystemDialogBody(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kBody); }
int NDSPRIMER_SystemDialogButton1(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kButton1); }
int NDSPRIMER_SystemDialogButton2(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kButton2); }
int NDSPRIMER_SystemDialogButton3(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kButton3); }

// Ties each primer to the field index by which the interface asks for it. A primer left out of the
// table is not registered here even though it is declared, and a row with the wrong index would
// answer for another field.
bool __RegisterInterface(cVI2_CBRegistry& reg) {
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_SystemDialogTitle, kFieldSystemDialogTitle},
      {&NDSPRIMER_SystemDialogBody, kFieldSystemDialogBody},
      {&NDSPRIMER_SystemDialogButton1, kFieldSystemDialogButton1},
      {&NDSPRIMER_SystemDialogButton2, kFieldSystemDialogButton2},
      {&NDSPRIMER_SystemDialogButton3, kFieldSystemDialogButton3},
      {&NDSPRIMER_SystemQuitGame, kFieldSystemQuitGame},
      {&NDSPRIMER_SystemNetErrorTitle, kFieldSystemNetErrorTitle},
      {&NDSPRIMER_SystemNetErrorBody, kFieldSystemNetErrorBody},
      {&NDSPRIMER_SystemSaveSettings, kFieldSystemSaveSettings},
      {&NDSPRIMER_SystemRestoreDefaults, kFieldSystemRestoreDefaults},
      {&NDSPRIMER_SystemPadCameraSensitivity, kFieldSystemPadCameraSensitivity},
      {&NDSPRIMER_SystemStub01E1, kFieldSystemStub01E1},
      {&NDSPRIMER_SystemPreOrderVehiclesList, kFieldSystemPreOrderVehiclesList},
      {&NDSPRIMER_SystemPreOrderWeaponsList, kFieldSystemPreOrderWeaponsList},
      {&NDSPRIMER_SystemPreOrderVehicles, kFieldSystemPreOrderVehicles},
      {&NDSPRIMER_SystemPreOrderWeapons, kFieldSystemPreOrderWeapons},
      {&NDSPRIMER_SystemRumbleList, kFieldSystemRumbleList},
      {&NDSPRIMER_SystemRumble, kFieldSystemRumble},
      {&NDSPRIMER_SystemProfileStatA, kFieldSystemProfileStatA},
      {&NDSPRIMER_SystemProfileStatB, kFieldSystemProfileStatB},
      {&NDSPRIMER_SystemLeaderboardStatus, kFieldSystemLeaderboardStatus},
      {&NDSPRIMER_SystemApplySettings, kFieldSystemApplySettings},
      {&NDSPRIMER_SystemRevertSettings, kFieldSystemRevertSettings},
      {&NDSPRIMER_SystemProfileStatus, kFieldSystemProfileStatus},
      {&NDSPRIMER_SystemSubtitlesList, kFieldSystemSubtitlesList},
      {&NDSPRIMER_SystemSubtitles, kFieldSystemSubtitles},
      {&NDSPRIMER_SystemProfileContextStatus, kFieldSystemProfileContextStatus},
      {&NDSPRIMER_SystemWelcomeSeenAndTab, kFieldSystemWelcomeSeenAndTab},
      {&NDSPRIMER_SystemWelcomeSeen, kFieldSystemWelcomeSeen},
      {&NDSPRIMER_SystemOnlineStatus, kFieldSystemOnlineStatus},
      {&NDSPRIMER_SystemHelpText, kFieldSystemHelpText},
      {&NDSPRIMER_SystemInviteAccept, kFieldSystemInviteAccept},
      {&NDSPRIMER_SystemInviteDecline, kFieldSystemInviteDecline},
      {&NDSPRIMER_SystemServerAndBuild, kFieldSystemServerAndBuild},
      {&NDSPRIMER_SystemProfileId, kFieldSystemProfileId},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_system
