// The in-match HUD's pause menu, chat and the overflow exit (see
// UICB_Scene_MainGame.h).
#include "common/eventsystem/ES_System.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_ChatStore.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/worldsystem/WS_System.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/InputBinder.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/render/PostProcessor.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "game/uicallbacks/nds_controls.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

constexpr int32_t kCodeAccept = cVI2_Navigation::kCodeAccept;
constexpr int32_t kCodeBack = 12;
constexpr int32_t kCodePause = 22;
constexpr int32_t kCodeChatEntry = 27;
constexpr int32_t kCodeChatBox = 32;
constexpr const char* kPauseSurrenderReason = "surrendered from the pause menu";

using UICB_SceneSupport::SetActive;

bool IsShown(const cVI2_2DP* pItem) { return pItem != nullptr && pItem->IsActiveWithParents(); }

bool IsNetworkMatch() { return MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame(); }

cVI2_2DTextEntry* ChatEntry() {
  cVI2_2DP* pEntry = gUICB_MainGame_DATA.m_pChatEntry;
  return pEntry && pEntry->GetType() == VI2UI_TYPE_TEXT_ENTRY ? static_cast<cVI2_2DTextEntry*>(pEntry) : nullptr;
}

}  // namespace

namespace UICB_Scene_MainGame {

namespace {
// The pause flag of every input user of the 2-D system.
void SetUsersPaused(bool bPaused) {
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance())
    for (cVI2_2DSystem::InputUserFlags& user : p2D->m_InputUsers) user.m_bPaused = bPaused;
}

// The scene's focus group becomes the items from pFirst on (and their
// children), with pItem focused.
void FocusWithin(cVI2_2DP* pFirst, cVI2_2DP* pItem) {
  cVI2_2DScene* pScene = gUICB_MainGame_DATA.m_pScene;
  if (pScene == nullptr || pFirst == nullptr) return;
  cVI2_FocusSystem& focus = pScene->GetFocusSystem();
  // A dialog just closed may still be the scene's default menu (the scene
  // forgets it at its next update): forgotten now, so that the item focused
  // here is the one the focus comes back to when the scene rebuilds it.
  if (const cVI2_2DP* pDefault = focus.GetDefaultItem(); pDefault && !pDefault->IsActiveWithParents())
    focus.ForgetCurrent();
  focus.Rebuild(pFirst, false);
  if (pItem == nullptr) return;
  focus.FocusItem(pItem);
  if (cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation()) pNav->SetFocusedItem(pItem);
}

// The pause menu's controls list shows the player's bindings as they stand
// when the menu opens: the copy the options' controls page edits is taken
// afresh (the primary player's saved bindings, else the defaults), or,
// without an active primary player (a match started straight from the
// command line), from the binder in use of the player whose input opened
// the menu; the list then reads its rows again.
void RefreshControlsList() {
  cVI2_2DP* pList = gUICB_MainGame_DATA.m_pControllerRemapList;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pList == nullptr || pCache == nullptr) return;
  pCache->BeginKeyBindingEdit();
  const char* pszWhose = "the primary player's";
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  data.m_uControlsPeep = pCache->GetKeyBindingEdit() ? UserMan::GetPrimaryPeep() : UserMan::kInvalidPeep;
  data.m_uControlsEdits = pCache->GetKeyBindingEdits();
  if (pCache->GetKeyBindingEdit() == nullptr) {
    const cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation();
    const PeepIndex uPeep = UserMan::GetPeepForGuiUser(pNav ? pNav->m_LastUser : -1);
    if (const InputBinder* pBinder = uPeep < UserMan::kMaxPeeps ? UserMan::GetPeepBinder(uPeep) : nullptr) {
      pCache->SetKeyBindingEdit(pBinder->ToDatum());
      data.m_uControlsPeep = uPeep;
      pszWhose = "the pausing player's";
    }
  }
  pList->MarkDirty(cVI2_2DP::kDirtyData);
  if (const QebScript::Datum* pBindings = pCache->GetKeyBindingEdit())
    QebPrintf("HUD pause menu: the controls list reads %s bindings (%u actions)\n", pszWhose,
              pBindings->GetChildCount());
  else
    QebPrintf("HUD pause menu: the controls list has no bindings to show\n");
}

cVI2_2DP* FocusedItem() {
  const cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation();
  return pNav ? pNav->GetFocusedItem() : nullptr;
}

// The remap screen changed the controls list's bindings: once it has
// closed they are the player's in the match, as the options' Apply makes
// them at home (a signed-in player's saved too). The pause menu has no
// Apply to hold back a remap that took its key from another action: the
// player chose the key, and the list shows the other action without one
// until it is given another.
void CommitRemappedKeys() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Nothing unless the copy is the one the pause menu took (the options
  // at home edit the same copy between matches).
  const PeepIndex uPeep = data.m_uControlsPeep;
  if (pCache == nullptr || pCache->GetKeyBindingEdit() == nullptr || uPeep >= UserMan::kMaxPeeps ||
      pCache->GetKeyBindingEdits() == data.m_uControlsEdits)
    return;
  data.m_uControlsEdits = pCache->GetKeyBindingEdits();
  if (const QebScript::Datum* pUnbound = pCache->FindUnboundKeyBinding())
    QebPrintf("HUD pause menu: '%s' is left without a key\n", pUnbound->GetNameText());
  const bool bInUse = UserMan::HasPeepBindings(uPeep);
  if (!pCache->CommitKeyBindingsInMatch(uPeep)) {
    QebPrintf("HUD pause menu: the new keys have no player to take them\n");
    return;
  }
  QebPrintf("HUD pause menu: the new keys take effect for peep %u %s, %s\n", uPeep,
            bInUse ? "at once" : "at its team's next turn",
            UserMan::GetPeepSibling(uPeep).IsValid() ? "saved for its player" : "for this match (no player to save them for)");
}
}  // namespace

void ShowPauseMenu() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  SetActive(data.m_pHUD, false);
  SetActive(data.m_pPause, true);
  if (data.m_pPause) data.m_pPause->SetPosition(0.0f, 0.0f);
  if (data.m_pScene && data.m_pPause) data.m_pScene->GetFocusSystem().Rebuild(data.m_pPause, false);
  if (data.m_pResumeButton) {
    if (data.m_pScene) data.m_pScene->GetFocusSystem().FocusItem(data.m_pResumeButton);
    if (cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation()) pNav->SetFocusedItem(data.m_pResumeButton);
  }
  if (PostProcessor* pPost = PostProcessor::PeekInstance()) pPost->FadeInVignette(0.1f, 1.0f);
  SetUsersPaused(true);
  RefreshControlsList();
}

void HidePauseMenu() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  SetActive(data.m_pHUD, true);
  SetActive(data.m_pPause, false);
  if (PostProcessor* pPost = PostProcessor::PeekInstance()) pPost->FadeOutVignette(0.02f);
  SetUsersPaused(false);
  SetActive(data.m_pExitGameDialog, false);
  SetActive(data.m_pSurrenderDialog, false);
  SetActive(data.m_pRestartGameDialog, false);
}

bool IsPauseDialogOpen() {
  const UICB_MainGameData& data = gUICB_MainGame_DATA;
  return IsShown(data.m_pExitGameDialog) || IsShown(data.m_pRestartGameDialog) || IsShown(data.m_pSurrenderDialog) ||
         (data.m_pScene != nullptr && data.m_pScene->HasFocusRequest());
}

void OpenPause() {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->Pause();
  if (ES_System* pEvents = ES_System::PeekInstance()) pEvents->SetSuspended(true);
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->SetPaused(true);
  ShowPauseMenu();
  const bool bTook = !IsNetworkMatch() && !InGameHelper::IsPaused();
  if (bTook) InGameHelper::SetPaused(true);
  QebPrintf("HUD pause opens%s\n", bTook ? ", the clock's pause reference taken" : "");
}

void ClosePause() {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->Unpause();
  if (ES_System* pEvents = ES_System::PeekInstance()) pEvents->SetSuspended(false);
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->SetPaused(false);
  HidePauseMenu();
  const bool bReleased = !IsNetworkMatch() && InGameHelper::IsPaused();
  if (bReleased) InGameHelper::SetPaused(false);
  QebPrintf("HUD pause closes%s\n", bReleased ? ", the clock's pause reference released" : "");
}

void SurrenderFromPause(uint32_t uTeam) {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr) return;
  pTeams->Surrender(uTeam, kPauseSurrenderReason);
  if (ReplayFileMan* pReplay = ReplayFileMan::GetInstance()) pReplay->RecordSurrender(uTeam);
}

void PlayRecordedSurrender() {
  ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
  uint32_t uTeam = 0;
  if (pReplay == nullptr || !pReplay->TakeSurrender(uTeam)) return;
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr || !MatchSpec::IsAlive() || uTeam >= MatchSpec::GetNumTeams()) {
    QebPrintf("The replay's surrender of team %u finds no such team in the match\n", uTeam);
    return;
  }
  QebPrintf("The replay's team %u gives up from the pause menu\n", uTeam);
  pTeams->Surrender(uTeam, kPauseSurrenderReason);
}

UICB_MainGameData::PauseQuestion* FindOpenPauseQuestion() {
  for (UICB_MainGameData::PauseQuestion& question : gUICB_MainGame_DATA.m_PauseQuestions)
    if (question.m_pDialog && IsShown(question.m_pDialog)) return &question;
  return nullptr;
}

void OpenPauseQuestion(UICB_MainGameData::PauseQuestion& question) {
  if (question.m_pDialog == nullptr) return;
  SetActive(question.m_pDialog, true);
  // Only the dialog's answers take the focus while it stands.
  FocusWithin(question.m_pDialog->GetFirstChild(), question.m_pNo);
  QebPrintf("HUD pause menu asks first: '%s' opens '%s'\n", question.m_pEntry->GetName(), question.m_pDialog->GetName());
}

void ClosePauseQuestion(UICB_MainGameData::PauseQuestion& question) {
  SetActive(question.m_pDialog, false);
  FocusWithin(gUICB_MainGame_DATA.m_pPause, question.m_pEntry);
  QebPrintf("HUD pause menu: '%s' closes, back to '%s'\n", question.m_pDialog->GetName(), question.m_pEntry->GetName());
}

bool UpdatePauseQuestions(int32_t iCode) {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  cVI2_2DP* pFocused = FocusedItem();
  if (UICB_MainGameData::PauseQuestion* pOpen = FindOpenPauseQuestion()) {
    // "Yes" is left to its field, which ends the pause its own way.
    if (iCode == kCodeBack || (iCode == kCodeAccept && pFocused == pOpen->m_pNo)) {
      ClosePauseQuestion(*pOpen);
      return true;
    }
    return false;
  }
  for (UICB_MainGameData::PauseQuestion& question : data.m_PauseQuestions) {
    if (question.m_pDialog == nullptr) continue;
    if (iCode == kCodeAccept && pFocused == question.m_pEntry) {
      OpenPauseQuestion(question);
      return true;
    }
    // A dialog closed under its focus (the surrender's, when surrendering
    // stops being allowed) gives the focus back to its entry.
    if (pFocused != nullptr && (pFocused == question.m_pYes || pFocused == question.m_pNo)) {
      FocusWithin(data.m_pPause, question.m_pEntry);
      return false;
    }
  }
  return false;
}

namespace {
// The toolkit's pause and back actions and the codes their releases give.
struct CoverAction {
  int32_t iAction;
  int32_t iCode;
};
constexpr CoverAction kCoverActions[] = {{11, kCodePause}, {12, kCodeBack}};

bool IsActionHeld(int32_t iAction) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (p2D == nullptr) return false;
  for (uint32_t u = 0; u < cVI2_InputSystem::kMaxUsers; ++u) {
    const cVI2_InputUser* pUser = p2D->GetInputSystem().GetUser(u);
    const int32_t iState = pUser ? pUser->GetAction(iAction).m_State : cVI2_InputAction::kIdle;
    if (iState == cVI2_InputAction::kPressed || iState == cVI2_InputAction::kHeld) return true;
  }
  return false;
}

// A pause or back key pressed while the HUD was covered (the back that
// left the covering scene) is let go once the HUD is current again: its
// release was the covering scene's, not a close of the pause menu.
void DropCoveredReleases() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  for (int i = 0; i < 2; ++i) {
    const uint32_t uBit = 1u << i;
    if ((data.m_uReleasesToDrop & uBit) == 0) continue;
    if (UICB_SceneSupport::GetLastInputCode() == kCoverActions[i].iCode) {
      UICB_SceneSupport::SetLastInputCode(0);
      data.m_uReleasesToDrop &= ~uBit;
    } else if (!IsActionHeld(kCoverActions[i].iAction)) {
      data.m_uReleasesToDrop &= ~uBit;
    }
  }
}
}  // namespace

bool UpdateCover() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  const bool bCurrent =
      data.m_pFlowScene == nullptr || gRFlowSystem.GetProcessor().IsCurrentScene(data.m_pFlowScene);
  if (!bCurrent) {
    if (!data.m_bCovered) {
      data.m_bCovered = true;
      data.m_pFocusBeforeCover = IsShown(data.m_pPause) ? FocusedItem() : nullptr;
      QebPrintf("HUD: a scene stands over the HUD%s\n",
                IsShown(data.m_pPause) ? ", the match paused under it" : "");
    }
    return true;
  }
  if (!data.m_bCovered) {
    DropCoveredReleases();
    return false;
  }
  data.m_bCovered = false;
  UICB_SceneSupport::SetLastInputCode(0);
  data.m_uReleasesToDrop = 0;
  for (int i = 0; i < 2; ++i)
    if (IsActionHeld(kCoverActions[i].iAction)) data.m_uReleasesToDrop |= 1u << i;
  CommitRemappedKeys();
  cVI2_2DP* pFocus = data.m_pFocusBeforeCover;
  data.m_pFocusBeforeCover = nullptr;
  const bool bPaused = IsShown(data.m_pPause);
  if (bPaused)
    FocusWithin(data.m_pPause, pFocus != nullptr && IsShown(pFocus) ? pFocus : data.m_pResumeButton);
  QebPrintf("HUD: the HUD is the current scene again%s\n", bPaused ? ", its pause menu still open" : "");
  return false;
}

namespace {
// The controls list's row under the focus, told each time the focus moves
// to another: the action's name and its key as the row shows them.
void NoteControlsListRow() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  cVI2_2DP* pList = data.m_pControllerRemapList;
  if (pList == nullptr || pList->GetType() != VI2UI_TYPE_LIST || !IsShown(pList) || FocusedItem() != pList) {
    data.m_uNotedControlsRow = 0;
    return;
  }
  const XID row = static_cast<cVI2_2DList*>(pList)->GetCurrentValue();
  if (row.ToU32() == data.m_uNotedControlsRow) return;
  data.m_uNotedControlsRow = row.ToU32();
  cNDS_Query name, key;
  name.m_ContextID = key.m_ContextID = row;
  NDSInterface_controls::NDSPRIMER_RemapActionName(&name);
  NDSInterface_controls::NDSPRIMER_RemapActionBinding(&key);
  QebPrintf("HUD pause menu: the controls list's focus is on \"%s\", bound to \"%s\"\n",
            name.m_DisplayText.c_str(), key.m_DisplayText.c_str());
}
}  // namespace

void UpdatePauseMenu() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return;
  const bool bOpen = pCache->m_bPaused;
  if (!bOpen && IsShown(data.m_pPause)) HidePauseMenu();
  if (bOpen) NoteControlsListRow();
  const int32_t iCode = UICB_SceneSupport::GetLastInputCode();
  const bool bSystemDialog = pCache->m_bPlatformPromptInGame;
  // The game's and the platform's menu requests are taken once per update
  // and open the menu as the pause key does.
  const bool bMenuRequested = InGameHelper::IsGameMenuRequested() || InGameHelper::IsPlatformMenuRequested();
  InGameHelper::ClearMenuRequests();
  if (bMenuRequested && !bOpen && !IsPauseDialogOpen()) {
    QebPrintf("HUD pause opens on a menu request\n");
    OpenPause();
    return;
  }
  if (bOpen && !bSystemDialog && UpdatePauseQuestions(iCode)) return;
  if (iCode == kCodeBack && !IsPauseDialogOpen() && !bSystemDialog && bOpen) {
    ClosePause();
    return;
  }
  if (iCode != kCodePause || !pCache->m_bGameLogicActive || IsPauseDialogOpen() || bSystemDialog) return;
  if (!bOpen) {
    if (data.m_iHudState == kHudState_RoundOver || data.m_iHudState == kHudState_RoundOverWaiting) return;
    if (data.m_bChatShown && data.m_bChatTyping) return;
    OpenPause();
  } else {
    ClosePause();
  }
}

// The chat box of an online match. 32 shows the box and starts typing, or
// hides it while typing (typing stays set, so the next 32 types again), or
// starts typing when shown without; 27 toggles typing while the box is
// shown. Typing gives the entry the keyboard and holds the match's input
// back (HUD overlay bit 3).
void StartChatTyping(bool bLocal) {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  UICB_SceneSupport::StartEvent(data.m_pChatBox, UICB_SceneSupport::kEvent_User3);
  data.m_bChatTyping = true;
  if (data.m_pChatMenu) data.m_pChatMenu->SetFocusOrder(2);
  NetGame::SetGuiLock(kChatOverlayBit, true, bLocal);
  SetActive(data.m_pChatEntry, true);
  SetActive(data.m_pChatMenu, true);
  if (cVI2_2DTextEntry* pEntry = ChatEntry()) {
    pEntry->WriteFlag(cVI2_2DP::kFlagFocusable, true);
    pEntry->WriteFlag(cVI2_2DP::kFlagClickable, true);
    pEntry->BeginEdit();
  }
  g_bTextEntryActive = true;
  if (data.m_pChatScrollbar) {
    data.m_pChatScrollbar->WriteFlag(cVI2_2DP::kFlagClickable, true);
    data.m_pChatScrollbar->WriteFlag(cVI2_2DP::kFlagFocusable, true);
  }
  if (data.m_pScene && data.m_pChatMenu) {
    data.m_pScene->GetFocusSystem().Rebuild(data.m_pChatMenu, false);
    if (data.m_pChatEntry) data.m_pScene->GetFocusSystem().FocusItem(data.m_pChatEntry);
  }
  if (cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation(); pNav && data.m_pChatEntry)
    pNav->SetFocusedItem(data.m_pChatEntry);
}

void StopChatTyping(bool bLocal) {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  UICB_SceneSupport::StartEvent(data.m_pChatBox, UICB_SceneSupport::kEvent_User4);
  data.m_bChatTyping = false;
  NetGame::SetGuiLock(kChatOverlayBit, false, bLocal);
  if (cVI2_2DTextEntry* pEntry = ChatEntry()) {
    pEntry->WriteFlag(cVI2_2DP::kFlagFocusable, false);
    pEntry->WriteFlag(cVI2_2DP::kFlagClickable, false);
    pEntry->EndEditFromScene();
  }
  g_bTextEntryActive = false;
  if (data.m_pChatMenu) data.m_pChatMenu->SetFocusOrder(-1);
  if (data.m_pChatScrollbar) {
    data.m_pChatScrollbar->WriteFlag(cVI2_2DP::kFlagClickable, false);
    data.m_pChatScrollbar->WriteFlag(cVI2_2DP::kFlagFocusable, false);
    if (data.m_pChatScrollbar->GetType() == VI2UI_TYPE_SCROLLBAR)
      static_cast<cVI2_2DScrollBar*>(data.m_pChatScrollbar)->OnScrollAction8(false, 0.0f);
  }
  if (data.m_pScene) data.m_pScene->GetFocusSystem().Rebuild(nullptr, false);
}

namespace {

// The chat box shows the current chat store: what it holds as the box
// opens, and each line that comes while it stands, go to the log as the
// player sees them.
void LogShownChat(const char* pszWhen) {
  cVI2_ChatStore* pStore = cVI2_ChatStore::GetCurrent();
  const size_t uLines = pStore != nullptr ? pStore->GetCount() : 0;
  if (uLines == 0) {
    QebPrintf("HUD chat: %s: no lines\n", pszWhen);
    return;
  }
  QebPrintf("HUD chat: %s: %zu line(s), the last \"%s\"\n", pszWhen, uLines,
            pStore->GetMessage(uLines - 1).m_Text.c_str());
}

}  // namespace

void UpdateChat() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  NetChat* pChat = NetChat::GetInstance();
  if (data.m_bChatShown && pChat) {
    if (pChat->IsNewMessage2() && data.m_pChatBox != nullptr)
      LogShownChat("a line comes into the shown chat box");
    pChat->ClearNewMessage2();
  }
  if (data.m_pChatBox == nullptr) return;
  const cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const int32_t iTeam = UserMan::GetTeamForGuiUser(pNav ? pNav->m_LastUser : -1);
  const bool bLocal = pTurn != nullptr && iTeam >= 0 && static_cast<uint32_t>(iTeam) == pTurn->GetCurrentTeamIndex();
  const int32_t iCode = UICB_SceneSupport::GetLastInputCode();
  if (iCode == kCodeChatEntry && data.m_bChatShown) {
    if (data.m_bChatTyping)
      StopChatTyping(bLocal);
    else
      StartChatTyping(bLocal);
  }
  if (iCode != kCodeChatBox) return;
  if (!data.m_bChatShown) {
    UICB_SceneSupport::StartEvent(data.m_pChatBox, UICB_SceneSupport::kEvent_User1);
    data.m_bChatShown = true;
    // What is in the store now is shown with the box: not a new line to
    // tell again in the next update.
    LogShownChat("the chat box opens");
    if (pChat) pChat->ClearNewMessage2();
    StartChatTyping(bLocal);
  } else if (data.m_bChatTyping) {
    UICB_SceneSupport::StartEvent(data.m_pChatBox, UICB_SceneSupport::kEvent_User2);
    data.m_bChatShown = false;
    SetActive(data.m_pChatMenu, false);
    if (cVI2_2DTextEntry* pEntry = ChatEntry()) pEntry->EndEditFromScene();
    g_bTextEntryActive = false;
    NetGame::SetGuiLock(kChatOverlayBit, false, bLocal);
  } else {
    StartChatTyping(bLocal);
  }
}

void UpdateMessageOverflow() {
  if (!NetGame::HasOverflowed()) return;
  NetGame::ClearOverflow();
  if (NetSetup* pSetup = NetSetup::GetInstance()) pSetup->StartLeaveSession(kLeaveReasonOverflow);
  QebPrintf(" *********** MESSAGES OVERLFOWED QUITTING \n");
  UICB_SceneSupport::StartEvent(gUICB_MainGame_DATA.m_pQuit, UICB_SceneSupport::kEvent_User4 + 1);
}

}  // namespace UICB_Scene_MainGame
