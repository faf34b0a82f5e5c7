/*
 * Answers the queries of the controls screens. A primer starts its query from a blank or an empty
 * list, fills in what the context selects, and changes settings only when the query carries a user
 * action. Layout choices go to UserMan and are then saved, with one flag shared by both layout
 * fields when the save has to wait. The remap fields read and change the key-binding edit and
 * device held by NUI_Cache, which accept commits and cancel reloads. Context indices count from 1,
 * so a layout, entry, action or device is the index less one.
 */
#include "game/uicallbacks/nds_controls.h"

#include <cstdio>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "qeb/qebscript/Datum.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "qeb/xbase/StandardWrappers.h"

namespace NDSInterface_controls {
namespace {

// Raised when a layout was chosen while the save manager was busy. The next call of either layout
// field with a valid layout context tries the save again, even without a user action.
bool g_bSavePending = false;

// Common start of the text fields: the context is echoed as the result and the text is one literal
// blank, so a field that returns early shows a blank.
void LiteralBlank(cNDS_Query* pQuery) {
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
}

// A text key shown as its text: the blank literal the fields start from
// would otherwise be drawn in place of the key.
void ShowKey(cNDS_Query* pQuery, const char* pszKey) {
  pQuery->m_TitleToken = pszKey;
  pQuery->m_DisplayText = GuiTextLib::GetText(pszKey).c_str();
}

// The index of a context of the type; 0 for any other.
uint16_t IndexOf(const cNDS_Query* pQuery, uint16_t uType) {
  // Both a foreign type and a true index 0 give 0, which callers treat as nothing to show before
  // they subtract 1.
  return pQuery->m_ContextID.GetType() == uType ? pQuery->m_ContextID.GetIndex() : 0;
}

// The peep of the team whose turn it is during a match, when a person
// plays it; the no-peep value otherwise.
PeepIndex TurnPeep() {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return UserMan::kInvalidPeep;
  const uint32_t uTeam = pTurn->GetCurrentTeamIndex();
  // The computer's team is ruled out before its peep is looked up, and a person's peep counts only
  // while it is active.
  if (MatchSpec::IsAITeam(uTeam)) return UserMan::kInvalidPeep;
  const PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
  return UserMan::IsPeepActive(uPeep) ? uPeep : UserMan::kInvalidPeep;
}

// Whose layout the fields change: the turn's person in a local match (a
// guest's host for a guest), else, and always in an online session, the
// primary user.
PeepIndex LayoutPlayer() {
  // The session test comes first, so online the current turn has no say in whose layout is
  // changed.
  if (NetGame::IsConfabActive()) return UserMan::GetPrimaryPeep();
  const PeepIndex uTurn = TurnPeep();
  if (uTurn == UserMan::kInvalidPeep) return UserMan::GetPrimaryPeep();
  return UserMan::IsGuestPeep(uTurn) ? UserMan::GetHostPeep(uTurn) : uTurn;
}

// True once nothing is left to save.
bool SaveNowOrLater() {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  // SaveAll is started only on an idle manager. Otherwise the flag stays up, the layout field
  // answers 0, and a later call of it comes back here to try again.
  if (pSaves->IsIdle()) {
    pSaves->SaveAll();
    g_bSavePending = false;
    return true;
  }
  g_bSavePending = true;
  return false;
}

// Probes the names GamePad0 to GamePad9 and stops at the first source in state 0. A name without a
// source is passed over.
bool PadAvailable() {
  for (uint32_t u = 0; u < 10; ++u) {
    char szName[16];
    std::snprintf(szName, sizeof(szName), "GamePad%u", u);
    if (const InputSource* pSource = InputSystem::FindSource(szName))
      if (pSource->GetState() == 0) return true;
  }
  return false;
}

// The map and the device when both can be used.
QebScript::Datum* RemapMap(UserMan::eControllerType* peDevice) {
  // Gives null without a cache, without an edit, or with the device at none. The device is written
  // only on success, so a caller must test the map before it relies on the device.
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr || pCache->GetKeyBindingEdit() == nullptr) return nullptr;
  if (pCache->m_KeyBindingController >= NUI_Cache::kKeyBindingController_None) return nullptr;
  // The range test above leaves just 0 for the keyboard and 1 for the gamepad, the values this
  // cast needs.
  if (peDevice != nullptr) *peDevice = static_cast<UserMan::eControllerType>(pCache->m_KeyBindingController);
  return pCache->GetKeyBindingEdit();
}

// Without a key-binding edit (none exists until the controls are opened)
// a row's answer is nothing, whatever its row, until the edit changes: the
// row need not be asked again before.
void NothingUntilAnEdit(cNDS_Query* pQuery) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Without a cache, or when the map was refused for its device, the flag stays clear and the row
  // is not declared settled.
  if (pCache != nullptr && pCache->GetKeyBindingEdit() == nullptr)
    pQuery->m_Flags |= cNDS_Query::NDSQUERY_NOTHING_UNTIL_DATA;
}

// Action k - 1 of the map for a remap context k; null past the map.
const QebScript::Datum* RemapAction(const QebScript::Datum& map, XID context) {
  if (context.GetType() != kControlRemapType || context.GetIndex() == 0) return nullptr;
  // In a map of 5 actions, index 5 gives child 4, while index 6 gives child number 5, which is
  // past the end and answers null.
  const uint32_t uAction = context.GetIndex() - 1u;
  return uAction < map.GetChildCount() ? map.GetChild(uAction) : nullptr;
}

// The key is the fixed prefix and the action's name. The prefix takes 13 of the 64 bytes and the
// terminator one, so a name longer than 50 characters is cut and its text would not be found under
// the full key.
XString ActionText(const QebScript::Datum& action) {
  char szKey[64];
  std::snprintf(szKey, sizeof(szKey), "Gui.Controls.%s", action.GetName().GetText());
  return GuiTextLib::GetText(szKey);
}

// RestoreDefaultBindings takes no layout argument, so the primary user's scheme is switched to
// uLayout around the call and put back afterwards. Any return added between the two switches would
// leave the user on the borrowed layout.
int RemapDefaults(cNDS_Query* pQuery, uint32_t uLayout) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (!NDS_IsUserAction(pQuery)) return 0;
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  const uint32_t uOwn = UserMan::GetPeepControlScheme(uPrimary);
  UserMan::SetPeepControlScheme(uPrimary, uLayout);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->RestoreDefaultBindings();
    // Used for the log line only; it is null when no device is chosen, and the print below
    // replaces null with a fixed text.
    const char* pszDevice =
        pCache->m_KeyBindingController < NUI_Cache::kKeyBindingController_None
            ? UserMan::GetControllerTypeDeviceName(static_cast<UserMan::eControllerType>(pCache->m_KeyBindingController))
            : nullptr;
    QebPrintf("Controls: the %s's bindings take the defaults of pad layout %u\n", pszDevice != nullptr ? pszDevice : "(no device)",
              uLayout);
  }
  UserMan::SetPeepControlScheme(uPrimary, uOwn);
  // Notes the new bindings as an uncommitted change of the scene, which accept or cancel later
  // settles.
  NDS_NoteModifiedLockGroup(pQuery);
  return 0;
}

// The committed remap drops the scene's lock group, or settles it when
// bRelease is set.
int RemapAccept(cNDS_Query* pQuery, bool bRelease) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (!NDS_IsUserAction(pQuery)) return 0;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // An incomplete remap commits nothing (a button has no edit box to
  // reset); the log says which action holds it back.
  if (pCache != nullptr && !pCache->AreKeyBindingsComplete()) {
    const QebScript::Datum* pUnbound = pCache->FindUnboundKeyBinding();
    QebPrintf("Controls: the remap is not kept: '%s' has no input of the device\n",
              pUnbound != nullptr && pUnbound->GetNameText() != nullptr ? pUnbound->GetNameText() : "(no map)");
    return 0;
  }
  // The lock group is touched only after the bindings were saved. A failed save returns here, and
  // the scene still counts as changed.
  if (pCache == nullptr || !pCache->SaveKeyBindings()) return 0;
  if (bRelease)
    NDS_ReleaseModifiedLockGroup(pQuery);
  else
    NDS_ClearModifiedLockGroup(pQuery);
  return 0;
}

}  // namespace

// Lists the actions the user may rebind on the chosen device; without a map or a device the list
// stays empty and the answer is 0.
int NDSPRIMER_RemapActionList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  UserMan::eControllerType eDevice = UserMan::RCT_Keyboard;
  const QebScript::Datum* pMap = RemapMap(&eDevice);
  if (pList == nullptr || pMap == nullptr) return 0;
  const uint32_t uCount = pMap->GetChildCount();
  pList->Allocate(static_cast<int32_t>(uCount) + 1);
  // The id keeps the action's place in the map, not its place in the list. With three actions of
  // which the second is not remappable, the list holds indices 1 and 3, and RemapAction still
  // finds the right child for each.
  for (uint32_t i = 0; i < uCount; ++i)
    if (UserMan::IsRemappable(pMap->GetChild(i)->GetName().GetText(), eDevice))
      pList->Add(XID(kControlRemapType, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

// Answers 0 when there is no map or device to read, but 1 with the blank kept when the map is
// there and the context names none of its actions.
int NDSPRIMER_RemapActionBinding(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  UserMan::eControllerType eDevice = UserMan::RCT_Keyboard;
  const QebScript::Datum* pMap = RemapMap(&eDevice);
  if (pMap == nullptr) {
    NothingUntilAnEdit(pQuery);
    return 0;
  }
  if (const QebScript::Datum* pAction = RemapAction(*pMap, pQuery->m_ContextID)) {
    std::string strText, strKey;
    // BuildBindingText fills these along with the text; this field shows the text alone and does
    // not use the key or the two flags.
    bool bUnbound = false, bAxisPending = false;
    UserMan::BuildBindingText(pAction, UserMan::GetControllerTypeDeviceName(eDevice), strText, strKey, bUnbound,
                              bAxisPending, true);
    pQuery->m_DisplayText = strText.c_str();
  }
  return 1;
}

// A name does not depend on the device, so the edit is read directly and not through RemapMap.
// Names therefore still show while the device is none, when the bindings are blank.
int NDSPRIMER_RemapActionName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const QebScript::Datum* pMap = pCache != nullptr ? pCache->GetKeyBindingEdit() : nullptr;
  if (pMap == nullptr) {
    NothingUntilAnEdit(pQuery);
    return 0;
  }
  if (const QebScript::Datum* pAction = RemapAction(*pMap, pQuery->m_ContextID))
    pQuery->m_DisplayText = ActionText(*pAction).c_str();
  return 1;
}

// Follows the focus, not the query's context: the action comes from the user data of the focused
// item, which must be a remap context like those of the action list. Any other focus, or none,
// leaves the blank and answers 1.
int NDSPRIMER_RemapPrompt(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const QebScript::Datum* pMap = pCache != nullptr ? pCache->GetKeyBindingEdit() : nullptr;
  if (pMap == nullptr) return 0;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  const cVI2_2DP* pFocused = pSystem != nullptr ? pSystem->GetNavigation().GetFocusedItem() : nullptr;
  if (pFocused == nullptr) return 1;
  if (const QebScript::Datum* pAction = RemapAction(*pMap, pFocused->GetUserData())) {
    // The fixed body text comes first, then a space and the action's name.
    XString strText = GuiTextLib::GetText("FE.ControlBinding.Body");
    strText += " ";
    strText += ActionText(*pAction).c_str();
    pQuery->m_DisplayText = strText.c_str();
  }
  return 1;
}

// The number passed is the layout itself, counted from 0, not a context index.
int NDSPRIMER_RemapDefaultsLayout0(cNDS_Query* pQuery) { return RemapDefaults(pQuery, 0); }
int NDSPRIMER_RemapDefaultsLayout1(cNDS_Query* pQuery) { return RemapDefaults(pQuery, 1); }
int NDSPRIMER_RemapAccept(cNDS_Query* pQuery) { return RemapAccept(pQuery, false); }
int NDSPRIMER_RemapAcceptAndRelease(cNDS_Query* pQuery) { return RemapAccept(pQuery, true); }

// Reloading the settings discards the edit's changes, and then the lock group is released. A query
// without a user action returns before either, so merely drawing the button loses nothing.
int NDSPRIMER_RemapCancel(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (!NDS_IsUserAction(pQuery)) return 1;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->LoadUserSettings();
  NDS_ReleaseModifiedLockGroup(pQuery);
  return 1;
}

// Only drops the flag; a save that was still waiting is not made.
void ResetPendingSave() { g_bSavePending = false; }

int NDSPRIMER_PadLayoutList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(2);
  pList->Add(XID(kControlSchemeType, 1));
  pList->Add(XID(kControlSchemeType, 2));
  // The current index is a place in the list counted from 0. It equals the scheme number because
  // the two layouts are added in order: scheme 1 selects the second entry, index 2.
  pQuery->m_pStore->SetCurrentIndex(static_cast<int32_t>(UserMan::GetPeepControlScheme(LayoutPlayer())));
  return pList->GetCount();
}

// Names the layout on every call. On a user action it also gives the layout to the player, marks
// it seen, rebinds and saves, in that order, so that the save holds the new state.
int NDSPRIMER_PadLayout(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  const uint16_t uIndex = IndexOf(pQuery, kControlSchemeType);
  if (uIndex == 0) return 1;
  const uint32_t uLayout = uIndex - 1u;
  ShowKey(pQuery, UserMan::GetPadLayoutText(uLayout));
  if (NDS_IsUserAction(pQuery)) {
    const PeepIndex uPlayer = LayoutPlayer();
    UserMan::SetPeepControlScheme(uPlayer, uLayout);
    UserMan::SetControlSchemeChanged(true);
    const Sibling sibling = UserMan::GetPeepSibling(uPlayer);
    // The seen mark is stored under a gamer code, so it needs a valid sibling, and a guest gets
    // none.
    if (sibling.IsValid() && !UserMan::IsGuestPeep(uPlayer))
      SaveGameHelper::SetSeenControlLayoutDialog(sibling.GetGamerCode());
    // The player whose turn it is plays with the new layout at once.
    const PeepIndex uTurn = NetGame::IsConfabActive() ? UserMan::GetPrimaryPeep() : TurnPeep();
    // When a guest of uPlayer has the turn, the guest's own peep is rebound, since the guest is
    // the one playing. In an online session uTurn and uPlayer are both the primary user.
    if (uTurn == uPlayer || (uTurn != UserMan::kInvalidPeep && UserMan::GetHostPeep(uTurn) == uPlayer))
      UserMan::RestorePeepBindings(uTurn);
    // Answers 0 while the save waits. Once it has gone through, the flag is down and the test
    // below is passed over.
    if (!SaveNowOrLater()) return 0;
  }
  // Reached by plain queries too, which is how a waiting save gets made without another press.
  if (g_bSavePending) return SaveNowOrLater() ? 1 : 0;
  return 1;
}

int NDSPRIMER_ControlDescriptionList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const uint32_t uCount = UserMan::GetControlLegendCount();
  pList->Allocate(static_cast<int32_t>(uCount));
  // Entry i becomes index i + 1, which keeps 0 free to mean no entry.
  for (uint32_t i = 0; i < uCount; ++i) pList->Add(XID(kControlBindingType, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

// Reads the primary user's scheme even when the turn belongs to another player, unlike the layout
// list, which follows LayoutPlayer.
int NDSPRIMER_ControlDescription(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  const uint16_t uIndex = IndexOf(pQuery, kControlBindingType);
  if (uIndex == 0) return 1;
  ShowKey(pQuery,
          UserMan::GetControlLegendText(UserMan::GetPeepControlScheme(UserMan::GetPrimaryPeep()), uIndex - 1u));
  return 1;
}

// Works like the other layout field but acts on the primary user whoever has the turn. Both share
// the pending flag, so either can complete a save the other left waiting.
int NDSPRIMER_PrimaryPadLayout(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  const uint16_t uIndex = IndexOf(pQuery, kControlSchemeType);
  if (uIndex == 0) return 1;
  ShowKey(pQuery, UserMan::GetPadLayoutText(uIndex - 1u));
  if (NDS_IsUserAction(pQuery)) {
    const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
    UserMan::SetPeepControlScheme(uPrimary, uIndex - 1u);
    UserMan::SetControlSchemeChanged(true);
    const Sibling sibling = UserMan::GetPeepSibling(uPrimary);
    if (sibling.IsValid()) SaveGameHelper::SetSeenControlLayoutDialog(sibling.GetGamerCode());
    // The answer of the first-time question is kept: unsaved, the layout
    // and the "seen" mark were lost and the next start asked again.
    if (!SaveNowOrLater()) return 0;
  }
  if (g_bSavePending) return SaveNowOrLater() ? 1 : 0;
  return 1;
}

int NDSPRIMER_RemapDeviceList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pList == nullptr || pCache == nullptr) return 0;
  // A reference, so the fallback to the keyboard below changes the cache itself and the other
  // remap fields see it.
  uint32_t& uDevice = pCache->m_KeyBindingController;
  if (uDevice >= NUI_Cache::kKeyBindingController_None) return 0;
  const uint16_t uCount = PadAvailable() ? 2 : 1;
  // If the pad is gone, a stored device of 1 becomes 0; otherwise the current index would point
  // past a list of one entry.
  if (uCount == 1 && uDevice == UserMan::RCT_GamePad) uDevice = UserMan::RCT_Keyboard;
  pList->Allocate(uCount + 1);
  for (uint16_t i = 1; i <= uCount; ++i) pList->Add(XID(kControlRemapType, i));
  pQuery->m_pStore->SetCurrentIndex(static_cast<int32_t>(uDevice));
  return pList->GetCount();
}

// Index 1 is the keyboard, stored as device 0, and index 2 the gamepad, stored as device 1. Other
// indices leave the blank and change nothing.
int NDSPRIMER_RemapDevice(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  const uint16_t uIndex = IndexOf(pQuery, kControlRemapType);
  if (uIndex != 1 && uIndex != 2) return 1;
  if (NDS_IsUserAction(pQuery))
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_KeyBindingController = uIndex - 1u;
  pQuery->m_DisplayText = GuiTextLib::GetText(uIndex == 1 ? "Gui.Controls.Keyboard" : "Gui.Controls.GamePad").c_str();
  return 1;
}

// The input held back for the item's own lock group goes through again.
int NDSPRIMER_RemapLockRelease(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (!NDS_IsUserAction(pQuery) || pQuery->m_pItem == nullptr) return 1;
  cVI2_2DScene* pScene = pQuery->m_pItem->GetOwnerScene();
  // The item holds its group as a plain number, hence the conversion before comparing. Input
  // blocked for a different group stays blocked.
  if (pScene != nullptr && pScene->GetModifiedLockGroup() == XID::FromU32(pQuery->m_pItem->GetModifiedLockGroup()))
    pScene->ClearInputBlocked();
  return 1;
}

// Pairs each primer with its field number. A new field needs a row here, as this table is all the
// function registers.
bool __RegisterInterface(cVI2_CBRegistry& reg) {
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_PadLayoutList, kFieldPadLayoutList},
      {&NDSPRIMER_PadLayout, kFieldPadLayout},
      {&NDSPRIMER_ControlDescriptionList, kFieldControlDescriptionList},
      {&NDSPRIMER_ControlDescription, kFieldControlDescription},
      {&NDSPRIMER_PrimaryPadLayout, kFieldPrimaryPadLayout},
      {&NDSPRIMER_RemapDeviceList, kFieldRemapDeviceList},
      {&NDSPRIMER_RemapDevice, kFieldRemapDevice},
      {&NDSPRIMER_RemapActionList, kFieldRemapActionList},
      {&NDSPRIMER_RemapActionBinding, kFieldRemapActionBinding},
      {&NDSPRIMER_RemapActionName, kFieldRemapActionName},
      {&NDSPRIMER_RemapPrompt, kFieldRemapPrompt},
      {&NDSPRIMER_RemapDefaultsLayout0, kFieldRemapDefaultsLayout0},
      {&NDSPRIMER_RemapAccept, kFieldRemapAccept},
      {&NDSPRIMER_RemapDefaultsLayout1, kFieldRemapDefaultsLayout1},
      {&NDSPRIMER_RemapAcceptAndRelease, kFieldRemapAcceptAndRelease},
      {&NDSPRIMER_RemapCancel, kFieldRemapCancel},
      {&NDSPRIMER_RemapLockRelease, kFieldRemapLockRelease},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_controls
