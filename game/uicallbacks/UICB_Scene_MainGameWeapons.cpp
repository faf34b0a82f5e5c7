// The in-match HUD's weapons panel and its crafting tab (see
// UICB_Scene_MainGame.h).
#include <cstdio>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTabButton.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/WeaponPanelTeam.h"
#include "game/gadgets/GadgetMan.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/ReplayMan.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/NDS_PanelEquip.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "game/uicallbacks/nds_in_game_equip.h"
#include "game/world/LegacyWeapons.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

using UICB_Scene_MainGame::kPanelSlide;

// The toolkit's input codes the panel reads.
constexpr int32_t kCodePointerClick = 11;
constexpr int32_t kCodePanelButton = 25;
constexpr int32_t kCodeTabButton = 26;
// The focus highlight's textures and the panel's slide.
constexpr uint16_t kHighlightNormal = 4;
constexpr uint16_t kHighlightCrafting = 170;
// An item's "ON USER 1" event, started on an item and all below it.
constexpr int32_t kEventOnUser1 = 9;
constexpr int32_t kBroadcastOwnAndBelow = 1;
constexpr float kSlideEase = 0.125f;
constexpr int32_t kPointerDevice = 1;
// The HUD overlay bit of the open panel.
constexpr int32_t kPanelOverlayBit = 0;

uint32_t s_uPanelRefreshes = 0;

using UICB_SceneSupport::SetActive;

cVI2_Navigation* Navigation() { return cVI2_2DSystem::PeekNavigation(); }

cVI2_2DP* Focused() {
  const cVI2_Navigation* pNav = Navigation();
  return pNav ? pNav->GetFocusedItem() : nullptr;
}

void Focus(cVI2_2DP* pItem) {
  if (pItem == nullptr) return;
  if (cVI2_2DScene* pScene = gUICB_MainGame_DATA.m_pScene) pScene->GetFocusSystem().FocusItem(pItem);
  if (cVI2_Navigation* pNav = Navigation()) pNav->SetFocusedItem(pItem);
}

// A textured item shows the icon as a field's answer would give it (the
// blank plate for none), its place in the icons' atlas included.
void ShowIcon(cVI2_2DP* pItem, uint16_t uIcon) {
  if (pItem == nullptr) return;
  cNDS_Query query;
  NDS_PanelEquip::SetIcon(query, uIcon);
  pItem->SetValueFromQuery(query);
}

void SetHighlight(uint16_t uTexture) {
  cVI2_2DP* p = gUICB_MainGame_DATA.m_pFocusHighlight;
  if (p != nullptr && p->GetResID() != XID(cNDS_Query::kTextureType, uTexture).ToU32()) ShowIcon(p, uTexture);
}

// A cell's text as one of the panel's fields gives it for the cell's
// equipment (the field's own rules: hidden numbers are a blank).
void ShowField(cVI2_2DP* pItem, XID cell, int (*pfnPrimer)(cNDS_Query*)) {
  if (pItem == nullptr) return;
  cNDS_Query query;
  query.m_pItem = pItem;
  query.m_ContextID = cell;
  query.m_DisplayText = " ";
  pfnPrimer(&query);
  pItem->SetTitleText(query.m_DisplayText.IsEmpty() ? " " : query.m_DisplayText.c_str(), true);
}

// The focus highlight stands over the focused cell, at its place and
// size, and is away while the focus is on no cell.
void PlaceHighlight(cVI2_2DP* pFocused, bool bCell) {
  cVI2_2DP* pHighlight = gUICB_MainGame_DATA.m_pFocusHighlight;
  if (pHighlight == nullptr) return;
  if (!bCell || pFocused == nullptr) {
    SetActive(pHighlight, false);
    return;
  }
  SetActive(pHighlight, true);
  if (pHighlight->GetX() != pFocused->GetX() || pHighlight->GetY() != pFocused->GetY()) {
    pHighlight->SetPosition(pFocused->GetX(), pFocused->GetY());
    pHighlight->MarkDirty(cVI2_2DP::kDirtyAppearance);
  }
}

// The ammunition or delay text the focused panel cell shows ("" without one).
const char* FocusedCellText(cVI2_2DP* const (&apTexts)[UICB_MainGameData::kPanelCellCount],
                            const cVI2_2DP* pFocused) {
  for (int i = 0; i < UICB_MainGameData::kPanelCellCount; ++i)
    if (gUICB_MainGame_DATA.m_pWeaponElements[i] == pFocused && apTexts[i] != nullptr &&
        apTexts[i]->GetType() == VI2UI_TYPE_TEXT)
      return static_cast<const cVI2_2DTxt*>(apTexts[i])->GetText().c_str();
  return "";
}

bool InLobbyLocal() {
  const NetSetup* pSetup = NetSetup::GetInstance();
  return pSetup != nullptr && pSetup->GetLobbyKind() == NetSetup::kLobbyType_Local;
}

bool IsActiveWithParents(const cVI2_2DP* pItem) { return pItem != nullptr && pItem->IsActiveWithParents(); }

void SelectTab(cVI2_2DP* pTab) {
  if (pTab && pTab->GetType() == VI2UI_TYPE_TABBUTTON) static_cast<cVI2_2DTabButton*>(pTab)->Select();
}
void UnfocusTab(cVI2_2DP* pTab) {
  if (pTab) pTab->OnFocusLost();
}

int32_t CurrentTeam() {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  return pTurn ? static_cast<int32_t>(pTurn->GetCurrentTeamIndex()) : -1;
}

Zarn* CurrentZarn() {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return pZarns ? pZarns->GetCurrentZarnEntity() : nullptr;
}

bool IsCraftingAvailable(int32_t iTeam) {
  const CraftingMan* pCrafting = CraftingMan::GetInstance();
  return pCrafting != nullptr && iTeam >= 0 && pCrafting->IsCraftingEnabledForTeam(iTeam);
}

// The crafting page's items that read the chosen weapon itself (not a row
// of the variation list): the dismantle buttons, the cancel button (its
// field takes a weapon as its context) and the page's figures.
template <typename Fn>
void ForEachChosenWeaponItem(Fn&& fn) {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  for (cVI2_2DP* p : data.m_pDismantleButtons)
    if (p != nullptr) fn(p);
  if (data.m_pCancelButton != nullptr) fn(data.m_pCancelButton);
  for (cVI2_2DP* p : data.m_pCraftFigures)
    if (p != nullptr) fn(p);
}

void MarkCraftingPageDirty() {
  for (cVI2_2DP* p : gUICB_MainGame_DATA.m_pCraftButtons)
    if (p != nullptr) p->MarkDirty(cVI2_2DP::kDirtyData);
  ForEachChosenWeaponItem([](cVI2_2DP* p) { p->MarkDirty(cVI2_2DP::kDirtyData); });
}

// The crafting engine objects' descriptions (UI meshes by index): the
// slots' cog, and the ingredients' stars by kind (red, green, yellow, blue).
constexpr uint16_t kCogResource = 102;
constexpr uint16_t kStarsResources[TeamLogic::kIngredientTypes] = {105, 104, 106, 103};

uint32_t MeshResource(uint16_t uIndex) { return XID(cRM_System::kTypeScene, uIndex).ToU32(); }

// Whether the engine object plays the animation of the description now
// (the only one its queue holds).
bool IsPlaying(const cVI2_2DP* pItem, uint32_t uResource, const char* pszAnimation) {
  if (pItem == nullptr || pItem->GetType() != VI2UI_TYPE_QEB) return false;
  const auto* pQeb = static_cast<const cVI2_2DQeb*>(pItem);
  return pQeb->GetDataResourceID() == uResource && pQeb->GetAnimationQueue().size() == 1 &&
         pQeb->GetAnimationQueue().front() == pszAnimation;
}

// The index (0 to 4) of the crafting slot the item is, or -1.
int32_t CraftingSlotOf(const cVI2_2DP* pItem) {
  for (int32_t k = 0; k < UICB_MainGameData::kCraftingSlots; ++k)
    if (pItem != nullptr && gUICB_MainGame_DATA.m_pCraftingSlots[k] == pItem) return k;
  return -1;
}

bool IsDismantleButton(const cVI2_2DP* pItem) {
  for (cVI2_2DP* p : gUICB_MainGame_DATA.m_pDismantleButtons)
    if (p != nullptr && p == pItem) return true;
  return false;
}

bool IsWeaponCell(const cVI2_2DP* pItem) {
  for (cVI2_2DP* p : gUICB_MainGame_DATA.m_pWeaponElements)
    if (p != nullptr && p == pItem) return true;
  return false;
}

// The weapon a click on a cell takes, under the vehicle and gadget rules.
void TakeWeapon(int32_t iTeam, int32_t e, int32_t iSlot) {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  Zarn* pZarn = CurrentZarn();
  if (pTeams == nullptr || pZarn == nullptr || !pTeams->IsEquipAvailable(static_cast<uint32_t>(iTeam), e)) return;
  const bool bRestricted = pZarn->IsInVehicle() && pZarn->IsUsingStaticGun();
  const GadgetMan* pGadgets = GadgetMan::GetInstance();
  bool bAllowed = true;
  if (pGadgets != nullptr && NDS_PanelEquip::IsFlightGadgetKind(pGadgets->GetCurrentGadgetType()) &&
      pGadgets->GetCurrentGadgetType() != 6)
    bAllowed = pGadgets->IsSelectAllowed();
  if (bRestricted && e != EquipEnum::kEquip_SkipGo && !bAllowed) return;
  if (iSlot >= 0 && !pTeams->IsUpgradeSlotReady(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iSlot))) return;
  LegacyWeapons::RequestWeapon(e);
  if (ReplayFileMan* pReplay = ReplayFileMan::GetInstance()) pReplay->RecordPanelWeapon(e);
  UICB_Scene_MainGame::CloseWeaponsPanel(-1);
}

// The panel is the focus group, of the items its shown page holds; the
// first cell takes the focus (in crafting mode the cancel button takes it
// from there under the keys).
void RebuildPanelFocus() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  if (data.m_pScene && data.m_pWeaponsPanel) data.m_pScene->GetFocusSystem().Rebuild(data.m_pWeaponsPanel, false);
  Focus(data.m_pWeaponElements[0]);
}

// A click on a cell in crafting mode: the recipe's variations pick the
// craft panel that takes the focus.
void ChooseCraftingPanel(int32_t e, int32_t iSlot, bool bPointer) {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  const CraftingMan* pCrafting = CraftingMan::GetInstance();
  if (pCrafting == nullptr || e < 0 || e >= EquipEnum::kEquip_Max) return;
  uint32_t n = pCrafting->GetRecipe(e).GetVariationCount();
  UICB_Scene_MainGame::ChooseCraftSelection(e);
  if (iSlot >= 0) {
    const int32_t iOf = pCrafting->GetRecipe(e).GetVariationOf();
    if (iOf >= 0 && iOf < EquipEnum::kEquip_Max) n = pCrafting->GetRecipe(iOf).GetVariationCount();
  }
  data.m_pLastCraftedFrom = Focused();
  SetHighlight(kHighlightCrafting);
  struct Choice {
    int32_t iButton;
    float fY;
  };
  static constexpr Choice kChoices[] = {{5, -10.0f}, {3, -70.0f}, {0, -126.0f}};
  if (n > 2) return;
  const Choice& c = kChoices[n];
  if (!bPointer) Focus(data.m_pCraftButtons[c.iButton]);
  if (data.m_pVariations) data.m_pVariations->SetPosition(data.m_pVariations->GetX(), c.fY);
}

}  // namespace

namespace UICB_Scene_MainGame {

uint32_t GetPanelRefreshes() { return s_uPanelRefreshes; }

cVI2_2DP* FindWeaponCell(int32_t iEquip) {
  for (cVI2_2DP* pCell : gUICB_MainGame_DATA.m_pWeaponElements) {
    if (pCell == nullptr) continue;
    const XID id = pCell->GetUserData();
    if (id.GetType() == ES_Types::GAME_EQUIP && id.GetIndex() == iEquip + 1) return pCell;
  }
  return nullptr;
}

void OpenWeaponsPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  if (data.m_iWeaponsPanelState == 0 || data.m_iWeaponsPanelState == 3) {
    if (data.m_iWeaponsPanelState == 0) {
      SoundMan::PlaySound("Zarns/HUD/HudIn");
      SetActive(data.m_pWeaponsPanel, true);
    }
    data.m_fWeaponsPanelTargetX = data.m_fWeaponsPanelShownX;
    data.m_iWeaponsPanelState = 2;
    RefreshPanelEquipment();
    QebPrintf("HUD weapons panel opens for team %d\n", static_cast<int>(GetPanelTeam()));
    if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->AddWeaponsPanelEvent(true);
  }
  // The open panel holds the game's input back (the key that picks a
  // weapon must not also make the creature jump); for the turn's own team
  // at once. (The hot seat ends through the turn logic's own input once
  // the player acts.)
  const bool bLocal = GetPanelTeam() == CurrentTeam();
  NetGame::SetGuiLock(kPanelOverlayBit, true, bLocal);
}

void PlayRecordedPanelWeapon() {
  ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
  int32_t iEquip = 0;
  if (pReplay == nullptr || !pReplay->TakePanelWeapon(EquipEnum::kEquip_Max, iEquip)) return;
  QebPrintf("The replay's weapons panel takes %s\n", EquipEnum::GetEquipName(iEquip));
  LegacyWeapons::RequestWeapon(iEquip);
}

void PlayRecordedInputHold() {
  ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
  bool bHeld = false;
  if (pReplay == nullptr || !pReplay->TakeInputHold(bHeld)) return;
  QebPrintf("The replay's HUD %s the turn's input\n", bHeld ? "holds back" : "no longer holds back");
  NetGame::SetGuiLock(kRecordedHoldBit, bHeld, true);
}

void CloseWeaponsPanel(int32_t iTeam) {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  if (iTeam != -1 && iTeam != WeaponPanelTeam::Get()) return;
  if (data.m_iWeaponsPanelState == 1 || data.m_iWeaponsPanelState == 2) {
    SoundMan::PlaySound("Zarns/HUD/HudOut");
    data.m_fWeaponsPanelTargetX = data.m_fWeaponsPanelShownX + kPanelSlide;
    data.m_iWeaponsPanelState = 3;
    g_bCraftingMode = false;
    RefreshPanelEquipment();
    if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->AddWeaponsPanelEvent(false);
  }
  NetGame::SetGuiLock(kPanelOverlayBit, false, iTeam == -1 || iTeam == CurrentTeam());
}

void SlideWeaponsPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  cVI2_2DP* pPanel = data.m_pWeaponsPanel;
  if (pPanel == nullptr) return;
  const float x = pPanel->GetX();
  pPanel->SetPosition(x + (data.m_fWeaponsPanelTargetX - x) * kSlideEase, pPanel->GetY());
}

void MakeWeaponCellsClickable() {
  for (cVI2_2DP* pCell : gUICB_MainGame_DATA.m_pWeaponElements)
    if (pCell) {
      pCell->WriteFlag(cVI2_2DP::kFlagClickable, true);
      pCell->WriteFlag(cVI2_2DP::kFlagFocusable, true);
    }
}

void ParkWeaponsPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  if (cVI2_2DP* pPanel = data.m_pWeaponsPanel)
    pPanel->SetPosition(data.m_fWeaponsPanelShownX + kPanelSlide, pPanel->GetY());
  data.m_fWeaponsPanelTargetX = data.m_fWeaponsPanelShownX;
  SetActive(data.m_pWeaponsPanel, false);
  // The panel opens on its weapons page (the scene made every item active).
  SelectTab(data.m_pWeaponsTab);
  SetActive(data.m_pCraftingPanel, false);
  MakeWeaponCellsClickable();
  data.m_bWeaponsPanelPlaced = true;
}

void RefreshPanelEquipment() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  ++s_uPanelRefreshes;
  // The cells may show other equipment now: the name is written again.
  data.m_pNamedCell = nullptr;
  uint16_t auCells[NDSInterface_in_game_equip::kPanelCells];
  NDSInterface_in_game_equip::PanelCellEquipment(true, auCells);
  const int32_t iTeam = GetPanelTeam();
  for (int32_t i = 0; i < NDSInterface_in_game_equip::kPanelCells; ++i) {
    cVI2_2DP* pCell = data.m_pWeaponElements[i];
    if (pCell == nullptr) continue;
    const XID cell(ES_Types::GAME_EQUIP, auCells[i]);
    pCell->SetUserData(cell);
    ShowField(data.m_pWeaponAmmos[i], cell, NDSInterface_in_game_equip::NDSPRIMER_PanelEquipAmmo);
    ShowField(data.m_pWeaponDelays[i], cell, NDSInterface_in_game_equip::NDSPRIMER_PanelEquipDelay);
    // The cell shows its equipment's icon as the team's state gives it
    // (held, delayed or out of reach); an empty cell the blank plate.
    const int32_t e = static_cast<int32_t>(auCells[i]) - 1;
    ShowIcon(pCell, e >= 0 && iTeam >= 0
                        ? NDSInterface_in_game_equip::PanelCellIconIndex(static_cast<uint32_t>(iTeam), e)
                        : 0);
    pCell->MarkDirty(cVI2_2DP::kDirtyData | cVI2_2DP::kDirtyAppearance);
  }
  // The crafting buttons' colours and the page's figures follow what the
  // team may craft now and what it has.
  MarkCraftingPageDirty();
}

void ChooseCraftSelection(int32_t e) {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  const XID selection(ES_Types::GAME_EQUIP, static_cast<uint16_t>(e + 1));
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_CraftPreviewEquipment = e + 1;
  if (data.m_pVariations) data.m_pVariations->SetUserData(selection);
  // The list's rows are the craft buttons' weapons (their binding reads
  // the row at its offset); dismantling takes the chosen weapon itself.
  if (cVI2_2DP* pList = data.m_pCraftVariationList) {
    pList->GetNDSID().m_ID = selection;
    pList->MarkDirty(cVI2_2DP::kDirtyData);
  }
  ForEachChosenWeaponItem([&selection](cVI2_2DP* p) { p->GetNDSID().m_ID = selection; });
  MarkCraftingPageDirty();
  QebPrintf("HUD crafting page: %s chosen\n", EquipEnum::GetEquipName(e));
}

bool IsCraftButtonFocused() {
  const UICB_MainGameData& data = gUICB_MainGame_DATA;
  const cVI2_2DP* pFocused = Focused();
  if (pFocused == nullptr) return false;
  for (cVI2_2DP* p : data.m_pCraftButtons)
    if (p == pFocused) return !(g_bDismantleSelected = false);
  for (cVI2_2DP* p : data.m_pCraftPanels)
    if (p == pFocused) return !(g_bDismantleSelected = false);
  return false;
}

bool DoesPanelPressCount(int32_t iPresserTeam) {
  const int32_t iPanelTeam = WeaponPanelTeam::Get();
  if (iPresserTeam < 0) return false;
  if (iPresserTeam == iPanelTeam) return true;
  if (iPanelTeam != -1) return false;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr || !pTeams->IsTeamInPlay(static_cast<uint32_t>(iPresserTeam))) return false;
  const int32_t iCurrent = CurrentTeam();
  return iPresserTeam == iCurrent || (iCurrent >= 0 && MatchSpec::IsAITeam(static_cast<uint32_t>(iCurrent))) ||
         NetSetup::IsSessionActive();
}

void UpdateCraftingSlots() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  TeamLogic* pTeams = TeamLogic::GetInstance();
  const int32_t iTeam = GetPanelTeam();
  if (pTeams == nullptr || iTeam < 0) return;
  const uint32_t uTeam = static_cast<uint32_t>(iTeam);
  // A crafting slot's cell names the weapon in the slot, as a weapon cell
  // names its own: a click on it takes that weapon, and a crafted
  // variation, which has no cell among the 35, is marked in its slot.
  for (int32_t k = 0; k < UICB_MainGameData::kCraftingSlots; ++k) {
    if (cVI2_2DP* pSlot = data.m_pCraftingSlots[k]) {
      const int32_t e = pTeams->GetUpgradeSlotEquip(uTeam, static_cast<uint32_t>(k));
      pSlot->SetUserData(e == EquipEnum::kEquip_Nothing ? XID(ES_Types::GAME_EQUIP, 0) : NDS_PanelEquip::EquipXID(e));
    }
  }
  // A weapon whose crafting completed: the open panel marks its cell (its
  // children's "ON USER 1") and the team says so, once.
  if (const int32_t e = pTeams->GetPendingFocusEquip(uTeam); e != TeamLogic::kEquip_Nothing && data.m_iWeaponsPanelState == 1) {
    if (cVI2_2DP* pCell = UICB_Scene_MainGame::FindWeaponCell(e)) {
      if (CraftingMan* pCrafting = CraftingMan::GetInstance()) pCrafting->PlayCraftedSpeech(iTeam);
      for (cVI2_2DP* pChild = pCell->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNext())
        pChild->StartEventScoped(0.0f, kEventOnUser1, kBroadcastOwnAndBelow, XID(IPE2D_TYPE_GLOBAL, 0));
      QebPrintf("HUD weapons panel: %s crafted, its cell marked\n", EquipEnum::GetEquipName(e));
    } else {
      QebPrintf("HUD weapons panel: %s crafted, shown in no cell of the panel\n", EquipEnum::GetEquipName(e));
    }
    pTeams->SetPendingFocusEquip(uTeam, TeamLogic::kEquip_Nothing);
  }
  for (uint32_t kind = 0; kind < TeamLogic::kIngredientTypes; ++kind) {
    if (!pTeams->IsIngredientNew(uTeam, kind)) continue;
    if (data.m_pCraftingIngredientFX[kind] == nullptr)
      QebAssertFailed(__FILE__, __LINE__, "pCurrentIngredientFX != NULL");
    else
      UICB_SceneSupport::PlayEngineObjectResource(data.m_pCraftingIngredientFX[kind],
                                                  MeshResource(kStarsResources[kind]), "Go", false);
    pTeams->ClearIngredientNew(uTeam, kind);
    // The page's costs count what the team has now.
    MarkCraftingPageDirty();
  }
  const uint32_t uCog = MeshResource(kCogResource);
  for (int32_t k = 0; k < UICB_MainGameData::kCraftingSlots; ++k) {
    cVI2_2DP* pCell = data.m_pCraftingSlots[k];
    cVI2_2DP* pCog = data.m_pCraftingCogs[k];
    cVI2_2DP* pDelay = data.m_pCraftingDelays[k];
    cVI2_2DP* pAmmo = data.m_pCraftingAmmos[k];
    cVI2_2DP* pIcon = data.m_pCraftingTextures[k];
    if (!pCell || !pCog || !pDelay || !pAmmo || !pIcon) continue;
    const int32_t e = pTeams->GetUpgradeSlotEquip(uTeam, static_cast<uint32_t>(k));
    if (!pTeams->IsUpgradeSlotReady(uTeam, static_cast<uint32_t>(k))) {
      SetActive(pCell, true);
      SetActive(pCog, true);
      SetActive(pDelay, false);
      SetActive(pAmmo, false);
      SetActive(pIcon, true);
      ShowIcon(pIcon, EquipEnum::GetDelayedIconResourceID(e));
      if (!IsPlaying(pCog, uCog, "Go")) {
        UICB_SceneSupport::PlayEngineObjectResource(pCog, uCog, "Go", true);
        QebPrintf("HUD crafting slot %d: its cog turns, %s being crafted\n", k + 1, EquipEnum::GetEquipName(e));
      }
      continue;
    }
    if (e == EquipEnum::kEquip_Nothing) {
      SetActive(pAmmo, false);
      SetActive(pDelay, false);
      SetActive(pIcon, false);
      const bool bActivated = !pCog->HasFlags(cVI2_2DP::kFlagActive);
      if (bActivated) SetActive(pCog, true);
      if (bActivated || !IsPlaying(pCog, uCog, "Stop")) {
        if (IsPlaying(pCog, uCog, "Go")) QebPrintf("HUD crafting slot %d: its cog stands still\n", k + 1);
        UICB_SceneSupport::PlayEngineObjectResource(pCog, uCog, "Stop", false);
      }
      continue;
    }
    const uint8_t uDelay = pTeams->GetEquipDelay(uTeam, e);
    const uint8_t uAmmo = pTeams->GetAmmo(uTeam, e);
    SetActive(pCell, true);
    SetActive(pIcon, true);
    SetActive(pCog, false);
    SetActive(pAmmo, uAmmo != 0 && uAmmo != 255);
    SetActive(pDelay, uDelay != 0);
    char acText[8];
    std::snprintf(acText, sizeof(acText), "%u", static_cast<unsigned>(uAmmo));
    pAmmo->SetTitleText(acText, true);
    std::snprintf(acText, sizeof(acText), "%u", static_cast<unsigned>(uDelay));
    pDelay->SetTitleText(acText, true);
    ShowIcon(pIcon, NDSInterface_in_game_equip::PanelCellIconIndex(uTeam, e));
  }
}

void UpdateWeaponsPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  bool bParkedNow = false;
  if (!data.m_bWeaponsPanelPlaced) {
    ParkWeaponsPanel();
    bParkedNow = true;
  }
  UpdateCraftingSlots();
  const bool bPointer = RawInputTranslator::GetLastDeviceKind() == kPointerDevice;
  const bool bPointerChanged = bPointer != data.m_bPointerMode;
  data.m_bPointerMode = bPointer;
  if (bPointerChanged || bParkedNow) {
    for (cVI2_2DP* pTab : {data.m_pWeaponsTab, data.m_pCraftingTab}) {
      if (pTab == nullptr) continue;
      pTab->WriteFlag(cVI2_2DP::kFlagFocusable, bPointer);
      pTab->WriteFlag(cVI2_2DP::kFlagAlwaysFocusable, bPointer);
    }
  }
  const int32_t iTeam = GetPanelTeam();
  if (!IsCraftingAvailable(iTeam) && IsActiveWithParents(data.m_pCraftingTab)) SetActive(data.m_pCraftingTab, false);
  const bool bLocal = iTeam >= 0 && iTeam == CurrentTeam();
  cVI2_2DP* pPanel = data.m_pWeaponsPanel;
  if ((data.m_iWeaponsPanelState == 2 || data.m_iWeaponsPanelState == 3) && pPanel) {
    SlideWeaponsPanel();
    const float x = pPanel->GetX();
    const float target = data.m_fWeaponsPanelTargetX;
    if (data.m_iWeaponsPanelState == 2) {
      if (static_cast<int>(x) <= static_cast<int>(target)) {
        data.m_iWeaponsPanelState = 1;
        data.m_pLastHighlightedCell = Focused();
        RebuildPanelFocus();
        // The mouse's person keeps the cell the pointer moved onto while
        // the panel slid in: how long the slide takes is the frames'
        // business, which cell is taken the person's.
        if (bPointer && IsWeaponCell(data.m_pLastHighlightedCell)) Focus(data.m_pLastHighlightedCell);
      }
    } else if (static_cast<float>(static_cast<int>(x)) + 1.0f >= static_cast<float>(static_cast<int>(target))) {
      data.m_iWeaponsPanelState = 0;
      WeaponPanelTeam::Set(-1);
      SetActive(pPanel, false);
      if (data.m_pWeaponsTab) {
        SelectTab(data.m_pWeaponsTab);
        g_bCraftingMode = false;
        RefreshPanelEquipment();
        UnfocusTab(data.m_pCraftingTab);
        UnfocusTab(data.m_pWeaponsTab);
      }
    }
  }
  if (InLobbyLocal() && data.m_iHudState != kHudState_InTurn) return;
  const int32_t iCode = UICB_SceneSupport::GetLastInputCode();
  cVI2_2DP* pFocused = Focused();
  if (data.m_iWeaponsPanelState == 1 || data.m_iWeaponsPanelState == 2) {
    if (g_bSelectWeaponsTab) {
      g_bSelectWeaponsTab = false;
      SelectTab(data.m_pWeaponsTab);
    }
    const bool bCraftPanel = IsActiveWithParents(data.m_pCraftingPanel);
    if (bCraftPanel != g_bCraftingMode) {
      g_bCraftingMode = bCraftPanel;
      RefreshPanelEquipment();
      // The other page's items are the ones the focus (and the pointer) may
      // now take: the crafting page's buttons were never in the list the
      // panel's opening made.
      RebuildPanelFocus();
    }
    const bool bCraftFocus = IsCraftButtonFocused();
    if (!bCraftFocus && IsDismantleButton(pFocused)) g_bDismantleSelected = true;
    SetActive(data.m_pVariations, bCraftFocus || IsDismantleButton(pFocused));
    // The focused weapon's name: under the pointer, and under the keys'
    // focus too (the keys' road has no other way to read it).
    const bool bCellFocused = IsWeaponCell(pFocused);
    if (data.m_pWeaponName && bCellFocused) {
      const int32_t e = NDS_PanelEquip::EquipOf(pFocused->GetUserData());
      if (e >= 0 && pFocused != data.m_pNamedCell) {
        const XString strName = EquipEnum::GetDisplayName(e);
        data.m_pWeaponName->SetTitleText(strName.c_str(), true);
        data.m_pNamedCell = pFocused;
        QebPrintf("HUD weapons panel: the focus is on %s (ammunition \"%s\", delay \"%s\")\n",
                  EquipEnum::GetShownEquipName(e),
                  FocusedCellText(data.m_pWeaponAmmos, pFocused), FocusedCellText(data.m_pWeaponDelays, pFocused));
      }
    }
    PlaceHighlight(pFocused, bCellFocused);
  }
  bool bHandled = false;
  const bool bPanelShown = data.m_iWeaponsPanelState == 1 || data.m_iWeaponsPanelState == 2;
  if (data.m_iHudState != kHudState_Start && data.m_iHudState != kHudState_WaitForOpen && bPanelShown) {
    if (!g_bCraftingMode) {
      SetHighlight(kHighlightNormal);
    } else if (pFocused != nullptr && pFocused != data.m_pCancelButton && !bPointer) {
      Focus(data.m_pCancelButton);
      SetHighlight(kHighlightCrafting);
    }
    if (iCode == kCodePanelButton && (IsCraftButtonFocused() || IsDismantleButton(pFocused))) {
      const NUI_Cache* pCache = NUI_Cache::GetInstance();
      const int32_t e = pCache ? pCache->m_CraftPreviewEquipment - 1 : -1;
      SetHighlight(kHighlightNormal);
      Focus(FindWeaponCell(e));
      bHandled = true;
    }
    if (iCode == kCodeTabButton && IsCraftingAvailable(iTeam) && data.m_pWeaponsTab && data.m_pCraftingTab)
      SelectTab(IsActiveWithParents(data.m_pCraftingPanel) ? data.m_pWeaponsTab : data.m_pCraftingTab);
    if (iCode == kCodePointerClick && IsWeaponCell(pFocused)) {
      const int32_t e = NDS_PanelEquip::EquipOf(pFocused->GetUserData());
      const int32_t iSlot = CraftingSlotOf(pFocused);
      if (e >= 0) {
        if (g_bCraftingMode)
          ChooseCraftingPanel(e, iSlot, bPointer);
        else if (bLocal)
          TakeWeapon(iTeam, e, iSlot);
      }
    }
  }
  if (data.m_iWeaponsPanelState == 1 && pFocused != data.m_pLastHighlightedCell && IsWeaponCell(pFocused)) {
    SoundMan::PlaySound("Zarns/HUD/HudHighlight");
    data.m_pLastHighlightedCell = pFocused;
  }
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (iCode != kCodePanelButton || bHandled || data.m_iHudState == kHudState_Start ||
      data.m_iHudState == kHudState_WaitForOpen || gRFlowSystem.IsExceptionDialogShown() ||
      (pCache && pCache->m_bPlatformPromptInGame))
    return;
  if (data.m_bChatShown && data.m_bChatTyping) return;
  const cVI2_Navigation* pNav = Navigation();
  int32_t iPresser = UserMan::GetTeamForGuiUser(pNav ? pNav->m_LastUser : -1);
  // In a match between people on one machine the keys stand for the team
  // whose turn it is.
  if (iPresser < 0 || (!MatchSpec::GetIsNetworkGame() && MatchSpec::IsAITeam(static_cast<uint32_t>(iPresser))))
    iPresser = CurrentTeam() >= 0 && !MatchSpec::IsAITeam(static_cast<uint32_t>(CurrentTeam())) ? CurrentTeam() : -1;
  if (!DoesPanelPressCount(iPresser)) return;
  WeaponPanelTeam::Set(iPresser);
  if (g_bCraftingMode) {
    g_bCraftingMode = false;
    RefreshPanelEquipment();
  }
  if (data.m_iWeaponsPanelState == 0 || data.m_iWeaponsPanelState == 3)
    OpenWeaponsPanel();
  else
    CloseWeaponsPanel(iPresser);
}

}  // namespace UICB_Scene_MainGame
