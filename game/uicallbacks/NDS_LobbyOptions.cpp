/*
 * Common bodies for lobby queries: they point NetSetup at an option table, read or change an
 * option's selected entry there, and copy the outcome into the query or its id store. NetSetup's
 * option calls name no table, so SetCurrentOptionList has to come first; WriteBack, FillEntries
 * and SchemeDisplayText leave that to their caller. Entries count from 0 in NetSetup but from 1 in
 * ids, which leaves index 0 for "no entry". A choice made through OptionValue runs in a fixed
 * order: select, write into the scheme, then fetch the text.
 */
#include "game/uicallbacks/NDS_LobbyOptions.h"

#include <algorithm>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/world/TeamColours.h"
#include "qeb/xbase/StandardWrappers.h"

namespace NDS_LobbyOptions {

namespace {

// The outputs are bits, so kTextAndKey takes both branches. m_bTokenResolved is only ever cleared
// here; without bTextUnresolved it keeps the value the query came with.
void PutText(cNDS_Query* pQuery, const XString& strText, const ValueField& field) {
  if (field.eOutputs & kText) {
    pQuery->m_DisplayText = strText.c_str();
    pQuery->m_bDisplayTextLiteral = true;
  }
  if (field.eOutputs & kKey) pQuery->m_TitleToken = strText.c_str();
  if (field.bTextUnresolved) pQuery->m_bTokenResolved = false;
}

// No selection (-1) becomes 0xFFFFFFFF, an index beyond any real entry, so it cannot be mistaken
// for entry 0.
uint32_t SelectedEntry(const NetSetup& net, uint32_t uOption) {
  const int32_t i = net.GetSelectedOptionIndex(uOption);
  return i < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(i);
}

}  // namespace

int32_t EntryOf(XID context) {
  if (context.GetType() != kContextLobbyOption || context.GetIndex() == 0) return -1;
  return static_cast<int32_t>(context.GetIndex()) - 1;
}

// The value comes from the option's current selection, not from a parameter, so SelectOption must
// already have run. The scheme is held by reference, so the setters change the current scheme
// itself. A rule whose mapping is absent keeps its old value.
void WriteBack(NetSetup& net, uint32_t uOption, Rule eRule) {
  if (eRule == Rule::kNone) return;
  const int32_t iSelected = net.GetSelectedOptionIndex(uOption);
  const uint32_t uEntry = iSelected < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(iSelected);
  Scheme& scheme = SchemeMan::GetCurrentScheme();
  using M = SchemeValueMapping;
  switch (eRule) {
    case Rule::kTurnTime:
      if (const auto* pMap = M::GetMapping_TurnTime()) scheme.SetTurnTime(pMap->GetValue(uEntry));
      break;
    case Rule::kRoundTimer:
      if (const auto* pMap = M::GetMapping_RoundTimer()) scheme.SetRoundTimer(pMap->GetValue(uEntry));
      break;
    case Rule::kNumberOfRounds:
      if (const auto* pMap = M::GetMapping_NumberOfRounds()) scheme.SetNumberOfRounds(pMap->GetValue(uEntry));
      break;
    case Rule::kTeleportIn:
      if (const auto* pMap = M::GetMapping_TeleportIn()) scheme.SetTeleportIn(pMap->GetValue(uEntry));
      break;
    case Rule::kZarnHealth:
      if (const auto* pMap = M::GetMapping_ZarnHealth()) scheme.SetZarnHealth(pMap->GetValue(uEntry));
      break;
    case Rule::kNone:
      break;
  }
  // SchemeDisplayText reads this entry back to decide on its " *" mark.
  net.SelectOption(kOptionSchemeModified, 1);
  QebPrintf("NDS_LobbyOptions: option %u entry %d (\"%s\") written into the scheme, option %u \"true\"\n", uOption,
            iSelected, net.GetOptionText(uOption, uEntry).c_str(), kOptionSchemeModified);
}

// The extra values 1 and 2 count as a choice only on a selector; on another kind of item they mean
// nothing here.
bool IsPlayerChoice(const cNDS_Query* pQuery) {
  if (NDS_IsUserAction(pQuery)) return true;
  return pQuery != nullptr && pQuery->m_pItem != nullptr && pQuery->m_pItem->GetType() == VI2UI_TYPE_PC_SELECTOR &&
         (pQuery->m_ExtraValue == 1 || pQuery->m_ExtraValue == 2);
}

int OptionValue(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable, const ValueField& field) {
  if (pQuery == nullptr) return 0;
  net.SetCurrentOptionList(uTable);
  const int32_t iEntry = EntryOf(pQuery->m_ContextID);
  if (iEntry >= 0) {
    // A query can carry an entry context just to show that entry's text. Without this test,
    // drawing the rows of a list would select each one and rewrite the scheme.
    if (IsPlayerChoice(pQuery)) {
      net.SelectOption(field.uOption, static_cast<uint32_t>(iEntry));
      WriteBack(net, field.uOption, field.eRule);
    }
    PutText(pQuery, net.GetOptionText(field.uOption, static_cast<uint32_t>(iEntry)), field);
    pQuery->m_ResultID = pQuery->m_ContextID;
    return 1;
  }
  if (NDS_IsUserAction(pQuery)) {
    const int32_t iStep = NDS_ButtonStep(pQuery->m_pItem);
    const int32_t iCount = static_cast<int32_t>(net.GetOptionCount(field.uOption));
    // The count test also protects the clamp below, whose upper bound would be -1 for an empty
    // option.
    if (iStep != 0 && iCount > 0) {
      const int32_t iNow = net.GetSelectedOptionIndex(field.uOption);
      const int32_t iNext = std::clamp(iNow + iStep, 0, iCount - 1);
      // At either end the clamp gives the same entry: with 5 entries and entry 4 selected, a step
      // on stays at 4, so the scheme is not marked modified. With nothing selected (-1), a step in
      // either direction lands on entry 0.
      if (iNext != iNow) {
        net.SelectOption(field.uOption, static_cast<uint32_t>(iNext));
        WriteBack(net, field.uOption, field.eRule);
      }
    }
  }
  // The selection is read again because the step above may have moved it. If there is none, -1 + 1
  // gives index 0, which EntryOf rejects.
  const int32_t i = net.GetSelectedOptionIndex(field.uOption);
  PutText(pQuery, net.GetOptionText(field.uOption, SelectedEntry(net, field.uOption)), field);
  pQuery->m_ResultID = XID(kContextLobbyOption, static_cast<uint16_t>(i + 1));
  return 1;
}

// The query and its store must not be null; OptionList checks both before calling. The spare place
// only enlarges the allocation: 4 entries reserve 5 places but add ids 1 to 4.
int FillEntries(cNDS_Query* pQuery, NetSetup& net, uint32_t uOption, bool bSpare) {
  if (!pQuery->m_pStore->CreateIDStore()) return 0;
  const uint32_t n = net.GetOptionCount(uOption);
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(static_cast<int32_t>(n) + (bSpare ? 1 : 0));
  for (uint32_t i = 0; i < n; ++i) pList->Add(XID(kContextLobbyOption, static_cast<uint16_t>(i + 1)));
  pQuery->m_pStore->SetCurrentIndex(net.GetSelectedOptionIndex(uOption));
  return pList->GetCount();
}

int OptionList(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable, uint32_t uOption, ListAction eAction) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr) return 0;
  net.SetCurrentOptionList(uTable);
  if (eAction != ListAction::kNoAction && NDS_IsUserAction(pQuery)) {
    const int32_t iEntry = EntryOf(pQuery->m_ContextID);
    if (iEntry < 0) return 0;
    // Unlike OptionValue, a choice made here is not passed to WriteBack, so the scheme's rules
    // stay as they are.
    net.SelectOption(uOption, static_cast<uint32_t>(iEntry));
    if (eAction == ListAction::kSelectOnly) return 1;
  }
  // After kSelect this refill also moves the store's current index to the entry just chosen.
  return FillEntries(pQuery, net, uOption, true);
}

// User actions are ignored, so a query through here never changes the selection.
int OptionDisplay(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable, uint32_t uOption) {
  if (pQuery == nullptr) return 0;
  net.SetCurrentOptionList(uTable);
  const int32_t i = net.GetSelectedOptionIndex(uOption);
  const XString strText = net.GetOptionText(uOption, SelectedEntry(net, uOption));
  pQuery->m_DisplayText = strText.c_str();
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_TitleToken = strText.c_str();
  pQuery->m_ResultID = XID(kContextLobbyOption, static_cast<uint16_t>(i + 1));
  return 1;
}

int WeaponDisplay(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable, uint32_t uByte) {
  if (pQuery == nullptr) return 0;
  net.SetCurrentOptionList(uTable);
  // Set before the context is checked, so the query gets its context back even when the answer is
  // 0.
  pQuery->m_ResultID = pQuery->m_ContextID;
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kContextEquip || context.GetIndex() == 0) return 0;
  const NetSetup::WeaponInfo info = net.GetWeaponInfo(context.GetIndex() - 1u);
  XString strText;
  using M = SchemeValueMapping;
  if (uByte == 2) {
    // The comparison reduces the setting to 0 or 1 before the lookup, so any non-zero value gets
    // the same text.
    if (const auto* pMap = M::GetMapping_CanDrop()) strText = pMap->GetTextForValue(info.CanDrop != 0);
  } else {
    // Any uByte other than 0 or 2 is read as the delay. Without a mapping the text stays empty,
    // yet the answer is still 1.
    const auto* pMap = uByte == 0 ? M::GetMapping_Ammo() : M::GetMapping_Delay();
    if (pMap) strText = pMap->GetTextForValue(uByte == 0 ? info.Ammo : info.Delay);
  }
  pQuery->m_DisplayText = strText.c_str();
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_TitleToken = strText.c_str();
  return 1;
}

// The -1 keeps "no list" apart from a list with no entries; FillSchemeList relies on it before it
// touches the store.
int FillSchemeEntries(cNDS_Query* pQuery) {
  if (pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return -1;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return -1;
  const uint32_t n = SchemeMan::GetNumSchemes();
  pList->Allocate(static_cast<int32_t>(n));
  const QebPlatform::Gamer primary = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer();
  for (uint32_t i = 0; i < n; ++i) {
    const Scheme scheme = SchemeMan::GetScheme(i);
    const bool bPlayerOwned = scheme.IsValid() && scheme.GetOrigin() >= Scheme::kOrigin_User;
    // The owner matters only for valid schemes of user origin or above. The id carries the
    // scheme's position in SchemeMan, not its row, so skipping scheme 1 of three leaves ids 1 and
    // 3.
    if (scheme.IsDefault() || !bPlayerOwned || scheme.GetGamerOwner() == primary)
      pList->Add(XID(kContextScheme, static_cast<uint16_t>(i + 1)));
  }
  return pList->GetCount();
}

int FillSchemeList(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable) {
  const int iCount = FillSchemeEntries(pQuery);
  if (iCount < 0) return 0;
  net.SetCurrentOptionList(uTable);
  pQuery->m_pStore->SetCurrentIndex(SchemeMan::FindScheme(net.GetOptionText(NetSetup::kOption_Scheme, 0).c_str()));
  return iCount;
}

int FillSavedTeams(cNDS_Query* pQuery, NetSetup* pNet, uint32_t uTable, XID row) {
  if (pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const uint32_t n = pTeams->GetTeamCount();
  pList->Allocate(static_cast<int32_t>(n));
  for (uint32_t i = 0; i < n; ++i) pList->Add(XID(kContextUserTeam, static_cast<uint16_t>(i + 1)));
  // Row index 3 means lobby player 2. With no NetSetup, or a row outside the lobby's players, the
  // list is still filled but its current index is not set.
  if (pNet && row.GetType() != 0 && row.GetIndex() != 0 && row.GetIndex() - 1u < pNet->GetNumLobbyPlayers()) {
    pNet->SetCurrentOptionList(uTable);
    const UserTeam team = pNet->GetLobbyOptionTeam(row.GetIndex() - 1u, 0);
    pQuery->m_pStore->SetCurrentIndex(pTeams->FindTeamByName(UserMan::GetPrimaryPeep(), team.GetTeamName().c_str()));
  }
  return pList->GetCount();
}

XString SchemeDisplayText(const NetSetup& net, const XString& strName, bool bCurrent) {
  const int32_t iScheme = SchemeMan::FindScheme(strName.c_str());
  const bool bBuiltIn = iScheme >= 0 && !SchemeMan::IsPlayerScheme(static_cast<uint32_t>(iScheme));
  // Only a built-in scheme's name is used as a text key; a player's own name, or one not in the
  // list, is shown as typed.
  const XString strShown = bBuiltIn ? GuiTextLib::GetText(strName.c_str()) : strName;
  const bool bModified = net.GetSelectedOptionIndex(kOptionSchemeModified) == 1;
  XString strOut;
  // Option 47 is a single flag for the lobby, so bCurrent keeps the mark off other schemes' names.
  // This test comes first, so a modified built-in scheme gets the star and not the brackets.
  if (bCurrent && bModified)
    strOut.Format("%s *", strShown.c_str());
  else if (bBuiltIn)
    strOut.Format("[%s]", strShown.c_str());
  else
    strOut = strShown;
  return strOut;
}

void SetTeamColour(cNDS_Query* pQuery, uint32_t uIndex) {
  // Passing false keeps the alpha that the team colour itself carries.
  pQuery->m_ColourCode = static_cast<int32_t>(NDS_InGame::PackColour(GetTeamColour(uIndex), false));
}

}  // namespace NDS_LobbyOptions
