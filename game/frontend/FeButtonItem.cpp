/*
 * Swaps the mesh of a button's child to suit its state, and turns a press into an event or a
 * change of screen. A table of mesh names, derived once from the normal names, is searched for the
 * child's mesh, and the row found supplies the name for each later state. Presses and highlight
 * changes leave look bits in the item flags; UpdateHighlight, run by Submit, consumes them, and
 * TickPress asks for another layout while some are pending. The row must be resolved before a
 * state can show, and Submit and Render must scale the children alike.
 */
#include "game/frontend/FeButtonItem.h"

#include <cstring>
#include <new>
#include <vector>

#include "game/frontend/FeScreenManager.h"
#include "game/frontend/FeSounds.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiTextItem.h"

namespace {

// The normal names of the table's rows, in order (a name that comes twice
// keeps the first row: the second is never chosen).
const char* const kNormalNames[] = {
    "FE_BackButton_01", "FE_Freemode_01", "FE_LeaderboardsButton_01", "FE_OptionsButton_01", "FE_PlayButton_01",
    "FE_PlayButtonClick_01", "FE_ReplayButton_01", "FE_ExitButton_01", "FE_TapestryButton_01", "FE_ArrowDown_01",
    "FE_ArrowLeft_01", "FE_ArrowUp_01", "FE_ArrowRight_01", "FE_MetalButtonTab", "FE_PanelButton_Small",
    "FE_PanelButton_Medium", "FE_PanelButton_Large", "FE_Button_001", "FE_TabHowToPlay_01", "FE_TabControls_01",
    "FE_TabVideo_01", "FE_TabAudio_01", "FE_TabCredits_01", "FE_VolumeSegment_01", "FE_MetalButtonTab",
    "FE_PanelButton_Small", "FE_PanelButton_Medium", "FE_PanelButton_Large", "FE_ALevelSelect_Frame_01",
    "FE_ALevelSelect_Frame_02", "FE_ALevelSelect_Frame_03", "FE_ALevelSelect_Frame_04", "FE_ALevelSelect_Frame_05",
    "FE_PlayButtonClick_01", "FE_LeaderboardsButtonClick_01", "FE_TapestryButtonClick_01",
    "FE_OptionsButtonClick_01", "FE_ALevelSelect_ArrowLeft_01", "FE_ALevelSelect_ArrowRight_01",
    "FE_ALevelSelect_ThemeTabD_01", "FE_ALevelSelect_ThemeTabD_02", "FE_ALevelSelect_ThemeTabD_03",
    "FE_ALevelSelect_Steam_01", "FE_ALevelSelect_BlackStrip_01", "FE_ALevelSelect_ArrowUp_01",
    "FE_ALevelSelect_ArrowDown_01", "FE_ALevelSelect_MedButton_01", "FE_ACommunity_01", "FE_ACommunityC_01",
    "FE_ARewards_01", "FE_ARewardsC_01", "FE_ALeaderBoard_Button_01", "FE_ALeaderBoard_Button_02",
    "FE_ALeaderBoard_Button_03", "FE_ALeaderBoard_Button_04", "FE_ALeaderBoard_BlackStrip_01", "FE_ANextbutton_01",
    "FE_ATwitchTab_01", "FE_ATwitchButton_01", "FE_LevelSelectPanel_01", "FE_LevelSelectPanel_02",
    "FE_LevelSelectPanel_03", "FE_ASettings_Tab_01", "FE_ASettings_TabH_01", "FE_ASettings_Tab_02",
    "FE_ASettings_TabH_02", "FE_ASettings_Tab_03", "FE_ASettings_TabH_03", "FE_ASettings_Tab_04",
    "FE_ASettings_TabH_04", "FE_ASettings_Tab_05", "FE_ASettings_TabH_05", "FE_ASettings_BlackStrip_01",
    "FE_ALevelSelect_Settings_01", "FE_ALevelSelect_Refresh_01", "FE_SteamPanel", "FE_AMapeNode_Unlocked_01",
    "FE_AMapeNode_Locked_01", "FE_boss_car01_unlocked", "FE_boss_car02_unlocked", "FE_boss_slide01_unlocked",
    "FE_boss_buzzsaw01_unlocked", "FE_boss_cannon01_unlocked", "FE_boss_buzzsaw02_unlocked",
    "FE_node_bonusLevel01_unlocked", "FE_node_factoryInterior_unlocked", "FE_node_factoryExterior_unlocked",
    "FE_boss_car01", "FE_boss_car02", "FE_boss_slide01", "FE_boss_buzzsaw01", "FE_boss_cannon01",
    "FE_boss_buzzsaw02", "FE_node_generic_01", "FE_node_generic_02", "FE_node_generic_03", "FE_node_movie_01",
    "FE_node_movie_02", "FE_node_movie_03", "FE_node_bonusLevel01", "FE_boss_boulder01", "FE_boss_squasher01",
    "FE_boss_tower01", "FE_boss_dragon01", "FE_boss_crab01", "FE_boss_spider01", "FE_RewardScreenCrate_01",
};
constexpr uint32_t kMeshRows = sizeof(kNormalNames) / sizeof(kNormalNames[0]);
// A changed row count stops the build here; FillRow tells the panel rows 14 to 16 from 25 to 27 by
// index, so rows added or removed before them shift those ranges.
static_assert(kMeshRows == 107);

// N with X put in front of its last part that begins with an underscore.
std::string Insert(const std::string& n, const char* x) {
  // "FE_BackButton_01" with "Highlight" gives "FE_BackButtonHighlight_01"; a name without an
  // underscore gets x at its end.
  const size_t uAt = n.rfind('_');
  if (uAt == std::string::npos) return n + x;
  return n.substr(0, uAt) + x + n.substr(uAt);
}

std::string Replace(const std::string& n, const char* from, const char* to) {
  // Only the first match is replaced, and a name without one comes back unchanged.
  const size_t uAt = n.find(from);
  if (uAt == std::string::npos) return n;
  return n.substr(0, uAt) + to + n.substr(uAt + std::strlen(from));
}

bool EndsWith(const std::string& n, const char* tail) {
  const size_t uLen = std::strlen(tail);
  // The size test must come first: for a shorter name the unsigned subtraction would wrap round
  // and compare would throw.
  return n.size() >= uLen && n.compare(n.size() - uLen, uLen, tail) == 0;
}

bool IsOneOf(const std::string& n, std::initializer_list<const char*> names) {
  for (const char* p : names)
    if (n == p) return true;
  return false;
}

// The disabled, highlighted and pressed names of row r.
void FillRow(uint32_t r, FeButtonMeshSet& row) {
  const std::string n = kNormalNames[r];
  // All variants start as the normal name, so a row that no branch below matches, such as
  // "FE_Button_001", shows one mesh in every state.
  std::string d = n, h = n, p = n;
  // The first and second rows of the three panel buttons differ.
  const bool bFirstPanel = r >= 14 && r <= 16;
  const bool bSecondPanel = r >= 25 && r <= 27;
  if (IsOneOf(n, {"FE_BackButton_01", "FE_Freemode_01", "FE_LeaderboardsButton_01", "FE_OptionsButton_01",
                  "FE_PlayButton_01", "FE_ReplayButton_01", "FE_ExitButton_01", "FE_TapestryButton_01",
                  "FE_ArrowDown_01", "FE_ArrowLeft_01", "FE_ArrowUp_01", "FE_ArrowRight_01"})) {
    h = Insert(n, "Highlight");
    p = Insert(n, "Click");
  } else if (IsOneOf(n, {"FE_PlayButtonClick_01", "FE_LeaderboardsButtonClick_01", "FE_TapestryButtonClick_01",
                         "FE_OptionsButtonClick_01"})) {
    // These rows are already the clicked look, so only the disabled name changes:
    // "FE_PlayButtonClick_01" falls back to "FE_PlayButton_01".
    d = Replace(n, "Click", "");
  } else if (n == "FE_MetalButtonTab" || bSecondPanel) {
    // The suffix goes at the very end here, as in "FE_PanelButton_Small_Highlighted", while the
    // first panel rows get "FE_PanelButtonHighlighted_Small".
    h = p = n + "_Highlighted";
  } else if (bFirstPanel) {
    h = p = Insert(n, "Highlighted");
  } else if (n == "FE_VolumeSegment_01") {
    h = p = "FE_VolumeSegment_02";
  } else if (IsOneOf(n, {"FE_ALevelSelect_Frame_01", "FE_ALevelSelect_Frame_02", "FE_ALevelSelect_Frame_03",
                         "FE_ALevelSelect_Frame_04", "FE_ALevelSelect_Frame_05", "FE_ALevelSelect_Steam_01",
                         "FE_ATwitchTab_01", "FE_ATwitchButton_01"})) {
    h = p = Insert(n, "H");
  } else if (IsOneOf(n, {"FE_ALevelSelect_ArrowLeft_01", "FE_ALevelSelect_ArrowRight_01"})) {
    d = Insert(n, "G");
    h = p = Insert(n, "H");
  } else if (IsOneOf(n, {"FE_ALevelSelect_ThemeTabD_01", "FE_ALevelSelect_ThemeTabD_02",
                         "FE_ALevelSelect_ThemeTabD_03"})) {
    // "FE_ALevelSelect_ThemeTabD_01" is highlighted as "FE_ALevelSelect_ThemeTabH_01" and pressed
    // as "FE_ALevelSelect_ThemeTab_01"; disabled keeps the D mesh.
    h = Replace(n, "TabD", "TabH");
    p = Replace(n, "TabD", "Tab");
  } else if (IsOneOf(n, {"FE_ALevelSelect_BlackStrip_01", "FE_ACommunity_01", "FE_ARewards_01",
                         "FE_ASettings_Tab_01", "FE_ASettings_Tab_03", "FE_ASettings_Tab_04", "FE_ASettings_Tab_05",
                         "FE_ALevelSelect_Settings_01", "FE_ALevelSelect_Refresh_01"})) {
    h = Insert(n, "H");
  } else if (n == "FE_ASettings_Tab_02") {
    d = p = "FE_ASettings_Tab_01";
    h = "FE_ASettings_TabH_02";
  } else if (IsOneOf(n, {"FE_ALevelSelect_ArrowUp_01", "FE_ALevelSelect_ArrowDown_01", "FE_ANextbutton_01"})) {
    d = Insert(n, "G");
    h = Insert(n, "H");
  } else if (n == "FE_ALevelSelect_MedButton_01") {
    d = Insert(n, "G");
  } else if (IsOneOf(n, {"FE_ALeaderBoard_BlackStrip_01", "FE_ASettings_BlackStrip_01"})) {
    h = Replace(n, "BlackStrip", "WhiteStrip");
  } else if (IsOneOf(n, {"FE_LevelSelectPanel_01", "FE_LevelSelectPanel_02", "FE_LevelSelectPanel_03"})) {
    h = Insert(n, "Highlighted");
  } else if (n == "FE_SteamPanel") {
    h = p = "FE_SteamPanelHighlight";
  } else if (IsOneOf(n, {"FE_AMapeNode_Unlocked_01", "FE_AMapeNode_Locked_01"})) {
    d = "FE_AMapeNode_Locked_01";
    h = p = "FE_AMapeNode_HIghlight_01";
  } else if (EndsWith(n, "_unlocked")) {
    // "FE_boss_car01_unlocked" is disabled as "FE_boss_car01_locked" and both highlighted and
    // pressed as "FE_boss_car01_selected". The plain "FE_boss_car01" row lacks the ending and
    // keeps one mesh.
    d = Replace(n, "_unlocked", "_locked");
    h = p = Replace(n, "_unlocked", "_selected");
  }
  // This column order is the one kColumnOfState maps the mesh states to, so the two must change
  // together.
  row.Names[0] = n;
  row.Names[1] = d;
  row.Names[2] = h;
  row.Names[3] = p;
  row.Enabled = true;
}

const std::vector<FeButtonMeshSet>& MeshSetTable() {
  // Built on the first call and never changed afterwards, so the row pointers that buttons keep in
  // m_ResourceData stay valid.
  static const std::vector<FeButtonMeshSet> table = [] {
    // The extra last row is never filled; its Enabled stays false, which is what ends the search
    // in ResolveMeshSet.
    std::vector<FeButtonMeshSet> rows(kMeshRows + 1);
    for (uint32_t r = 0; r < kMeshRows; ++r) FillRow(r, rows[r]);
    return rows;
  }();
  return table;
}

// The table's columns by mesh state: disabled, normal, highlighted, pressed.
constexpr int32_t kColumnOfState[4] = {1, 0, 2, 3};

}  // namespace

const FeButtonMeshSet* FeButtonItemImpl::GetMeshSets() { return MeshSetTable().data(); }
uint32_t FeButtonItemImpl::GetMeshSetCount() { return kMeshRows; }

// The target and the byte are read after the base class has taken its own fields, in the order of
// the description; without a reader the defaults stand. The virtual calls made here reach this
// class's versions even when a derived button is being built.
FeButtonItemImpl::FeButtonItemImpl(Gui::Data* pReader) : FeBaseButtonImpl(pReader) {
  if (pReader != nullptr) {
    m_Target = pReader->ReadHash();
    m_bOutsideFragments = pReader->ReadU8() != 0;
  }
  // Comes before SetMeshState, which cannot change the mesh while m_ResourceData is null.
  ResolveMeshSet();
  m_Scale = Gui::Point(1.0f, 1.0f);
  SetMeshState(kMesh_Normal);
  UpdateHighlight();
}

FeButtonItemImpl::~FeButtonItemImpl() = default;

Gui::BaseItemImpl* FeButtonItemImpl::Factory(Gui::Data* pReader) {
  return new (std::nothrow) FeButtonItemImpl(pReader);
}

// Without a usable "Mesh" child the function returns early and m_ResourceData keeps its earlier
// value, null for a new button.
void FeButtonItemImpl::ResolveMeshSet() {
  Gui::BaseItemImpl* pChild = FindChild(g_MeshKey);
  if (pChild == nullptr) return;
  QEB_ASSERT(pChild->IsKindOf(Gui::MeshItemImpl::g_TypeId));
  auto* pMesh = Gui::KindOf<Gui::MeshItemImpl>(pChild);
  if (pMesh == nullptr) return;
  const Gui::Text name = pMesh->GetMeshName();
  // pszName borrows from the local name, which must therefore outlive the search. The null case
  // becomes an empty string because a std::string cannot be compared with a null pointer.
  const char* pszName = name.c_str() != nullptr ? name.c_str() : "";
  // Only the normal names are compared and the first match wins, so "FE_PlayButtonClick_01" finds
  // row 5 and not its repeat in row 33.
  const FeButtonMeshSet* pRow = GetMeshSets();
  while (pRow->Enabled && pRow->Names[0] != pszName) ++pRow;
  m_ResourceData = pRow;
  if (!m_ResourceData->Enabled)
    QebAssertFailed(__FILE__, __LINE__,
                    "m_ResourceData->Enabled != 0 && \"The horribly horrible array needs updating!\"");
}

// The state is recorded even when no mesh can be switched, so GetMeshState gives the last state
// asked for, not proof of what is shown.
void FeButtonItemImpl::SetMeshState(int32_t iState) {
  m_MeshState = iState;
  Gui::BaseItemImpl* pChild = FindChild(g_MeshKey);
  auto* pMesh = pChild != nullptr ? Gui::KindOf<Gui::MeshItemImpl>(pChild) : nullptr;
  if (pMesh == nullptr || m_ResourceData == nullptr || iState < 0 || iState > kMesh_Pressed) return;
  // The enum starts with disabled but the row starts with normal, hence the mapping:
  // kMesh_Disabled, 0, reads column 1 and kMesh_Normal, 1, reads column 0.
  pMesh->SetMeshName(m_ResourceData->Names[kColumnOfState[iState]].c_str());
}

void FeButtonItemImpl::SetVisible(bool bOn) {
  // The first argument holds the bits to set, the second those to clear.
  SetFlags(bOn ? Gui::kBaseFlag_Visible : 0u, bOn ? 0u : Gui::kBaseFlag_Visible);
}

void FeButtonItemImpl::SetFlagAndRefresh(bool bOn) {
  // Stored before the state is applied again, so that an override of SetMeshState already sees the
  // new value through GetFlag.
  m_bFlag = bOn;
  SetMeshState(m_MeshState);
}

// Repeats the constructor's last steps: a scale given through SetScale goes back to 1, while the
// target and the sound setting are kept.
void FeButtonItemImpl::Refresh() {
  ResolveMeshSet();
  m_Scale = Gui::Point(1.0f, 1.0f);
  SetMeshState(kMesh_Normal);
  UpdateHighlight();
}

void FeButtonItemImpl::Press(int32_t iUser) {
  // A dying button is on the kill list: it neither presses nor sends.
  if (IsDying()) return;
  // Only marks the press; UpdateHighlight later clears the bit and calls OnPressUp.
  SetFlags(kLook_Pressed, 0);
  Gui::UserEventImpl event(Gui::kEvent_ButtonPressed, this, iUser);
  const bool bHandled = HandleEvent(&event);
  // A button with no target counts as handled: it plays the select sound and changes no screen,
  // even if no handler took the event.
  if (bHandled || m_Target.IsEmpty()) {
    if (m_bSounds) FeSounds::PlaySelectSound();
  } else if (m_Target == g_BackTarget) {
    if (m_bSounds) FeSounds::PlayBackSound();
    Gui::UserEventImpl back(Gui::kEvent_Back, this, iUser);
    HandleEvent(&back);
  } else {
    Gui::TreeItemImpl* pParent = GetParent();
    QEB_ASSERT((pParent == 0) || pParent->IsKindOf(Gui::BaseItemImpl::g_TypeId));
    // The screen change is given the parent's parent, or an empty handle when the button has no
    // parent.
    Gui::Handle grandparent(pParent != nullptr ? pParent->GetParent() : nullptr);
    FeScreenManager::ChangeScreen(grandparent, m_Target, static_cast<uint32_t>(iUser));
    // The button's own fields are still read after the event and the screen change, so neither may
    // destroy the button before Press returns.
    if (m_bSounds) FeSounds::PlaySelectSound();
  }
  RequestLayout();
}

void FeButtonItemImpl::OnHighlight(int32_t) {
  if (m_bSounds) FeSounds::PlayHighlightSound();
  SetMeshState(kMesh_Highlighted);
  // A highlight that returns before the update must not be started twice. If the button is shown
  // and OnUnhighlight has just set the off bit, this sets nothing and clears that bit, so the
  // shown state simply carries on.
  const uint32_t uSet = AreAnyFlags(kLook_HighlightShown) ? 0u : kLook_HighlightOn;
  SetFlags(uSet, kLook_HighlightOff);
  RequestLayout();
}

void FeButtonItemImpl::OnUnhighlight(int32_t) {
  SetMeshState(kMesh_Normal);
  // Clearing the on bit drops a highlight that was asked for but not yet shown.
  SetFlags(kLook_HighlightOff, kLook_HighlightOn);
  RequestLayout();
}

// Turns the pending bits into the lasting one: on becomes shown, off removes shown. OnHighlight
// and OnUnhighlight each clear the other's bit, so between them they never leave both pending.
void FeButtonItemImpl::UpdateHighlight() {
  if (AreAnyFlags(kLook_HighlightOn) && !AreAnyFlags(kLook_HighlightShown))
    SetFlags(kLook_HighlightShown, kLook_HighlightOn);
  if (AreAnyFlags(kLook_HighlightOff)) SetFlags(0, kLook_HighlightOff | kLook_HighlightShown);
  if (AreAnyFlags(kLook_Pressed)) {
    // The bit is cleared before OnPressUp, so one press gives one call.
    SetFlags(0, kLook_Pressed);
    ClearPressedMask();
    OnPressUp();
  }
  FeBaseButtonImpl::UpdateHighlight();
}

void FeButtonItemImpl::TickPress() {
  if (IsDying() || !AreAnyFlags(kLook_Pressed | kLook_HighlightOn | kLook_HighlightOff)) return;
  // A hidden button, or one under a hidden ancestor, asks for nothing: Submit leaves a hidden
  // button before UpdateHighlight, so its bits would stay and the request would repeat on each
  // tick.
  for (Gui::TreeItemImpl* p = this; p != nullptr; p = p->GetParent()) {
    auto* pItem = Gui::KindOf<Gui::BaseItemImpl>(p);
    if (pItem != nullptr && !pItem->AreAnyFlags(Gui::kBaseFlag_Visible)) return;
  }
  RequestLayout();
}

Gui::Placement FeButtonItemImpl::Scaled(const Gui::Placement& placement) const {
  Gui::Placement scale;
  scale.a = m_Scale.x;
  scale.d = m_Scale.y;
  // The scale sits between the button's own placement and those of its children, which Submit and
  // Render multiply on afterwards.
  return placement * scale;
}

int32_t FeButtonItemImpl::Submit(int32_t iOrder, const Gui::Placement& placement) {
  const bool bEnabled = AreAnyFlags(Gui::kBaseFlag_Enabled);
  // The two sides are equal exactly when the flag and the mesh disagree. An enabled button in the
  // disabled state goes to normal, a disabled one in any other state goes to disabled, and an
  // enabled, highlighted one is left alone.
  if (bEnabled == (m_MeshState == kMesh_Disabled)) SetMeshState(bEnabled ? kMesh_Normal : kMesh_Disabled);
  if (!AreAnyFlags(Gui::kBaseFlag_Visible)) {
    ReleaseResources();
    // A hidden button uses up no order numbers.
    return iOrder;
  }
  Prepare();
  UpdateHighlight();
  const Gui::Placement scaled = Scaled(placement);
  // Each child starts from the order the one before it returned, so array order is submission
  // order.
  for (int32_t i = 0; i < m_Count; ++i) iOrder = m_ppChildren[i]->Submit(iOrder, scaled * m_pPlacements[i]);
  return iOrder;
}

void FeButtonItemImpl::Render(const Gui::Placement& placement) {
  // Calls the root item's version directly, with the unscaled placement; the children are drawn by
  // the loop below, with the scale.
  Gui::BaseItemImpl::Render(placement);
  if (!AreAnyFlags(Gui::kBaseFlag_Visible)) return;
  const Gui::Placement scaled = Scaled(placement);
  for (int32_t i = 0; i < m_Count; ++i) m_ppChildren[i]->Render(scaled * m_pPlacements[i]);
}

// Gives null for a missing title, and the setters below then do nothing. They write straight to
// the text item and the button keeps no copy, so a title added later does not receive earlier
// settings.
Gui::TextItemImpl* FeButtonItemImpl::FindTitle() const {
  Gui::BaseItemImpl* pChild = FindChild(g_TitleKey);
  if (pChild == nullptr) return nullptr;
  QEB_ASSERT(pChild->IsKindOf(Gui::TextItemImpl::g_TypeId));
  return Gui::KindOf<Gui::TextItemImpl>(pChild);
}

void FeButtonItemImpl::SetTitleColour(const Gui::Colour& colour) {
  if (Gui::TextItemImpl* pTitle = FindTitle()) pTitle->SetColour(colour);
}

void FeButtonItemImpl::SetTitleColours(const Gui::Colour& top, const Gui::Colour& bottom) {
  if (Gui::TextItemImpl* pTitle = FindTitle()) pTitle->SetColours(top, bottom);
}

void FeButtonItemImpl::SetTitleSize(float fSize) {
  if (Gui::TextItemImpl* pTitle = FindTitle()) pTitle->SetFontSize(fSize);
}
