#include "game/uicallbacks/nds_system.h"

#include <algorithm>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "qeb/xbase/QebAssert.h"

namespace NDSInterface_system {
namespace {

enum class DialogRow { kTitle, kBody, kButton1, kButton2, kButton3 };

// The dialog record the query addresses: its own context when that is a
// dialog's, else the dialog the item's flow scene was raised for.
cVI2_RFlowDialog* AddressedDialog(const cNDS_Query& query) {
  if (!gRFlowSystem.IsInitialised()) return nullptr;
  XID context = query.m_ContextID;
  if (context.GetType() != cVI2_RFlowSystem::kDialogType && query.m_pItem != nullptr)
    context = query.m_pItem->ResolveDataID(cVI2_RFlowSystem::kDialogType);
  // Only a dialog's context names a record: any other context with index 1
  // or 2 (every item's fallback is the first user's) is none of them.
  if (context.GetType() != cVI2_RFlowSystem::kDialogType || (context.GetIndex() != 1 && context.GetIndex() != 2))
    return nullptr;
  return gRFlowSystem.GetDialog(XID(cVI2_RFlowSystem::kDialogType, context.GetIndex()));
}

int DialogField(cNDS_Query* pQuery, DialogRow row) {
  if (pQuery == nullptr) return 1;
  pQuery->m_DisplayText = " ";
  pQuery->m_bTokenResolved = true;
  cVI2_RFlowDialog* pDialog = AddressedDialog(*pQuery);
  if (pDialog == nullptr) {
    QEB_ASSERT(!"Get Dialog ERROR.");
    return 1;
  }
  pQuery->m_ResultID = pDialog->id;
  const std::string* const apTexts[] = {&pDialog->title, &pDialog->body, &pDialog->button1, &pDialog->button2,
                                        &pDialog->button3};
  const std::string& text = *apTexts[static_cast<int>(row)];
  // The record holds the texts the requester has already localised.
  pQuery->m_TitleToken = text.c_str();
  if (!text.empty()) pQuery->m_DisplayText = text.c_str();
  if (row >= DialogRow::kButton1 && (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION))
    gRFlowSystem.ChooseDialogButton(pDialog->id, static_cast<int32_t>(row) - static_cast<int32_t>(DialogRow::kButton1) + 1);
  return 1;
}

bool IsUserAction(const cNDS_Query* pQuery) {
  return pQuery != nullptr && (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) != 0;
}

void ClearModifiedLockGroup(const cNDS_Query* pQuery) {
  if (pQuery->m_pItem == nullptr) return;
  if (cVI2_2DScene* pScene = pQuery->m_pItem->GetOwnerScene()) pScene->SetModifiedLockGroup(XID());
}

constexpr const char* kOnKey = "Gui.Common.On";
constexpr const char* kOffKey = "Gui.Common.Off";

// The entry index of a settings context, 0 for any other context.
uint16_t SettingsEntry(cNDS_Query* pQuery) {
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const XID context = pQuery->m_ContextID;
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
    if (pCache != nullptr && (uEntry == 1 || uEntry == 2)) pCache->GetOptions().*pOption = uEntry == 1;
    NDS_NoteModifiedLockGroup(pQuery);
  }
  pQuery->m_TitleToken = uEntry == 1 ? kOnKey : (uEntry == 2 ? kOffKey : "");
  return 1;
}

}  // namespace

int NDSPRIMER_SystemPreOrderVehicles(cNDS_Query* pQuery) {
  return OnOffValue(pQuery, &NUI_Cache::Options::m_bPreOrderVehicles);
}
int NDSPRIMER_SystemPreOrderWeapons(cNDS_Query* pQuery) {
  return OnOffValue(pQuery, &NUI_Cache::Options::m_bPreOrderWeapons);
}
int NDSPRIMER_SystemRumble(cNDS_Query* pQuery) { return OnOffValue(pQuery, &NUI_Cache::Options::m_bRumble); }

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
  if (bUserAction && pQuery->m_pItem == nullptr) {
    pQuery->m_Value = 0;
    return 1;
  }
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  uint32_t uValue = pCache != nullptr ? pCache->GetOptions().m_PadCameraSensitivity : 0;
  if (bUserAction) {
    const int32_t iStep = NDS_ButtonStep(pQuery->m_pItem);
    uint32_t uNew = uValue;
    if (iStep < 0 && uValue > 1) uNew = uValue - 1;
    if (iStep > 0) uNew = uValue + 1;
    NDS_NoteModifiedLockGroup(pQuery);
    if (uNew != uValue) {
      uValue = std::min(uNew, NUI_Cache::kMaxPadCameraSensitivity);
      if (pCache != nullptr) pCache->GetOptions().m_PadCameraSensitivity = uValue;
    }
  }
  pQuery->m_Value = pQuery->m_Value2 = static_cast<int32_t>(uValue * 10);
  return 1;
}

int NDSPRIMER_SystemApplySettings(cNDS_Query* pQuery) {
  if (!IsUserAction(pQuery)) return 1;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->ApplySettings(true);
  SaveGameMan::GetInstance()->SaveAll();
  ClearModifiedLockGroup(pQuery);
  return 1;
}

int NDSPRIMER_SystemRevertSettings(cNDS_Query* pQuery) {
  if (!IsUserAction(pQuery)) return 1;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->LoadSettings(UserMan::GetPrimaryPeep());
    pCache->ApplySettings(false);
  }
  ClearModifiedLockGroup(pQuery);
  return 1;
}

int NDSPRIMER_SystemDialogTitle(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kTitle); }
int NDSPRIMER_SystemDialogBody(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kBody); }
int NDSPRIMER_SystemDialogButton1(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kButton1); }
int NDSPRIMER_SystemDialogButton2(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kButton2); }
int NDSPRIMER_SystemDialogButton3(cNDS_Query* pQuery) { return DialogField(pQuery, DialogRow::kButton3); }

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_SystemDialogTitle, kFieldSystemDialogTitle},
      {&NDSPRIMER_SystemDialogBody, kFieldSystemDialogBody},
      {&NDSPRIMER_SystemDialogButton1, kFieldSystemDialogButton1},
      {&NDSPRIMER_SystemDialogButton2, kFieldSystemDialogButton2},
      {&NDSPRIMER_SystemDialogButton3, kFieldSystemDialogButton3},
      {&NDSPRIMER_SystemPadCameraSensitivity, kFieldSystemPadCameraSensitivity},
      {&NDSPRIMER_SystemPreOrderVehicles, kFieldSystemPreOrderVehicles},
      {&NDSPRIMER_SystemPreOrderWeapons, kFieldSystemPreOrderWeapons},
      {&NDSPRIMER_SystemRumble, kFieldSystemRumble},
      {&NDSPRIMER_SystemApplySettings, kFieldSystemApplySettings},
      {&NDSPRIMER_SystemRevertSettings, kFieldSystemRevertSettings},
      {&NDSPRIMER_SystemSubtitles, kFieldSystemSubtitles},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_system
