#include "game/uicallbacks/nds_controls.h"

#include <cstdio>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/NDS_MasterRegister.h"

namespace NDSInterface_controls {
namespace {

bool g_bSavePending = false;

void LiteralBlank(cNDS_Query* pQuery) {
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
}

// The index of a context of the type; 0 for any other.
uint16_t IndexOf(const cNDS_Query* pQuery, uint16_t uType) {
  return pQuery->m_ContextID.GetType() == uType ? pQuery->m_ContextID.GetIndex() : 0;
}

// The peep of the team whose turn it is during a match, when a person
// plays it; the no-peep value otherwise.
PeepIndex TurnPeep() {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return UserMan::kInvalidPeep;
  const uint32_t uTeam = pTurn->GetCurrentTeamIndex();
  if (MatchSpec::IsAITeam(uTeam)) return UserMan::kInvalidPeep;
  const PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
  return UserMan::IsPeepActive(uPeep) ? uPeep : UserMan::kInvalidPeep;
}

PeepIndex LayoutPlayer() {
  const PeepIndex uTurn = TurnPeep();
  if (uTurn == UserMan::kInvalidPeep) return UserMan::GetPrimaryPeep();
  return UserMan::IsGuestPeep(uTurn) ? UserMan::GetHostPeep(uTurn) : uTurn;
}

// True once nothing is left to save.
bool SaveNowOrLater() {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  if (pSaves->IsIdle()) {
    pSaves->SaveAll();
    g_bSavePending = false;
    return true;
  }
  g_bSavePending = true;
  return false;
}

bool PadAvailable() {
  for (uint32_t u = 0; u < 10; ++u) {
    char szName[16];
    std::snprintf(szName, sizeof(szName), "GamePad%u", u);
    if (const InputSource* pSource = InputSystem::FindSource(szName))
      if (pSource->GetState() == 0) return true;
  }
  return false;
}

}  // namespace

void ResetPendingSave() { g_bSavePending = false; }

int NDSPRIMER_PadLayoutList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(2);
  pList->Add(XID(kControlSchemeType, 1));
  pList->Add(XID(kControlSchemeType, 2));
  pQuery->m_pStore->SetCurrentIndex(static_cast<int32_t>(UserMan::GetPeepControlScheme(LayoutPlayer())));
  return pList->GetCount();
}

int NDSPRIMER_PadLayout(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  const uint16_t uIndex = IndexOf(pQuery, kControlSchemeType);
  if (uIndex == 0) return 1;
  const uint32_t uLayout = uIndex - 1u;
  pQuery->m_TitleToken = UserMan::GetPadLayoutText(uLayout);
  if (NDS_IsUserAction(pQuery)) {
    const PeepIndex uPlayer = LayoutPlayer();
    UserMan::SetPeepControlScheme(uPlayer, uLayout);
    UserMan::SetControlSchemeChanged(true);
    const Sibling sibling = UserMan::GetPeepSibling(uPlayer);
    if (sibling.IsValid() && !UserMan::IsGuestPeep(uPlayer))
      SaveGameHelper::SetSeenControlLayoutDialog(sibling.GetGamerCode());
    // The player whose turn it is plays with the new layout at once.
    const PeepIndex uTurn = TurnPeep();
    if (uTurn == uPlayer || (uTurn != UserMan::kInvalidPeep && UserMan::GetHostPeep(uTurn) == uPlayer))
      UserMan::RestorePeepBindings(uTurn);
    if (!SaveNowOrLater()) return 0;
  }
  if (g_bSavePending) return SaveNowOrLater() ? 1 : 0;
  return 1;
}

int NDSPRIMER_ControlDescriptionList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const uint32_t uCount = UserMan::GetControlLegendCount();
  pList->Allocate(static_cast<int32_t>(uCount));
  for (uint32_t i = 0; i < uCount; ++i) pList->Add(XID(kControlBindingType, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_ControlDescription(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  const uint16_t uIndex = IndexOf(pQuery, kControlBindingType);
  if (uIndex == 0) return 1;
  pQuery->m_TitleToken =
      UserMan::GetControlLegendText(UserMan::GetPeepControlScheme(UserMan::GetPrimaryPeep()), uIndex - 1u);
  return 1;
}

int NDSPRIMER_PrimaryPadLayout(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  LiteralBlank(pQuery);
  const uint16_t uIndex = IndexOf(pQuery, kControlSchemeType);
  if (uIndex == 0) return 1;
  pQuery->m_TitleToken = UserMan::GetPadLayoutText(uIndex - 1u);
  if (NDS_IsUserAction(pQuery)) {
    const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
    UserMan::SetPeepControlScheme(uPrimary, uIndex - 1u);
    UserMan::SetControlSchemeChanged(true);
    const Sibling sibling = UserMan::GetPeepSibling(uPrimary);
    if (sibling.IsValid()) SaveGameHelper::SetSeenControlLayoutDialog(sibling.GetGamerCode());
  }
  return 1;
}

int NDSPRIMER_RemapDeviceList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pList == nullptr || pCache == nullptr) return 0;
  uint32_t& uDevice = pCache->m_KeyBindingController;
  if (uDevice >= NUI_Cache::kKeyBindingController_None) return 0;
  const uint16_t uCount = PadAvailable() ? 2 : 1;
  if (uCount == 1 && uDevice == UserMan::RCT_GamePad) uDevice = UserMan::RCT_Keyboard;
  pList->Allocate(uCount + 1);
  for (uint16_t i = 1; i <= uCount; ++i) pList->Add(XID(kControlRemapType, i));
  pQuery->m_pStore->SetCurrentIndex(static_cast<int32_t>(uDevice));
  return pList->GetCount();
}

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

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_PadLayoutList, kFieldPadLayoutList},
      {&NDSPRIMER_PadLayout, kFieldPadLayout},
      {&NDSPRIMER_ControlDescriptionList, kFieldControlDescriptionList},
      {&NDSPRIMER_ControlDescription, kFieldControlDescription},
      {&NDSPRIMER_PrimaryPadLayout, kFieldPrimaryPadLayout},
      {&NDSPRIMER_RemapDeviceList, kFieldRemapDeviceList},
      {&NDSPRIMER_RemapDevice, kFieldRemapDevice},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_controls
