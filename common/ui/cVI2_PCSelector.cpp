/*
 * Shows one element of a data store as text and steps through the elements on left and right. A
 * step changes m_NDSDataIndex and the store's selection and sets m_bDataChanged; RefreshData then
 * queries the binding for that element and turns the answer into the text that Render draws.
 * SendValueTo reads the store's selection, so the selection has to be set before anything is sent.
 * With m_bSSPageController set, a step changes only the index and marks the data dirty, and no
 * element is queried or sent.
 */
#include "common/ui/cVI2_PCSelector.h"

#include <json/json.h>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cNDS_Base_Store.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xbase/QebAssert.h"
#include "common/ui/cVUZ_Report.h"

namespace cVI2_PCSelectorDetail {
// Values of m_LastStep, where 0 means that no step is waiting for a refresh.
constexpr int32_t kStepPrevious = 1;
constexpr int32_t kStepNext = 2;
}  // namespace cVI2_PCSelectorDetail

using namespace cVI2_PCSelectorDetail;

cVI2_PCSelector::cVI2_PCSelector() { cVI2_PCSelector::Reset(); }

cVI2_PCSelector::~cVI2_PCSelector() {
  // The qualified call names the version that runs during destruction. Reset does not touch
  // m_Store, so the store is released separately.
  cVI2_PCSelector::Reset();
  m_Store.Release();
}

XIDBase* cVI2_PCSelector::Clone() const {
  auto* pItem = new cVI2_PCSelector();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  pItem->CopyFrameFrom(*this);
  pItem->m_bForceUppercase = m_bForceUppercase;
  pItem->m_bDataWrap = m_bDataWrap;
  pItem->m_bLeftLit = m_bLeftLit;
  pItem->m_bRightLit = m_bRightLit;
  pItem->m_bSSPageController = m_bSSPageController;
  pItem->m_Justifcation = m_Justifcation;
  pItem->m_Text = m_Text;
  pItem->m_Token = m_Token;
  pItem->m_Value = m_Value;
  pItem->m_TextWidth = m_TextWidth;
  pItem->m_FontID = m_FontID;
  // The font is shared with the clone as a pointer, unlike the store below. m_FilledCurrent is not
  // copied and stays at the -1 that the constructor's Reset gave it.
  pItem->m_pFont = m_pFont;
  pItem->m_FontYAdjust = m_FontYAdjust;
  pItem->m_TextColourR = m_TextColourR;
  pItem->m_TextColourG = m_TextColourG;
  pItem->m_TextColourB = m_TextColourB;
  pItem->m_TextColourA = m_TextColourA;
  // Each selector deletes its own store: the clone takes a copy.
  pItem->m_Store.CopyFrom(m_Store);
  pItem->m_LastStep = m_LastStep;
  pItem->m_LocalFieldID = m_LocalFieldID;
  return pItem;
}

void cVI2_PCSelector::Reset() {
  m_Justifcation = 1;
  m_bForceUppercase = 0;
  m_bDataWrap = 0;
  m_bLeftLit = 0;
  m_bRightLit = 0;
  m_bSSPageController = 0;
  m_Value = 0;
  m_TextWidth = 0.0f;
  m_FontID = 0;
  m_pFont = nullptr;
  m_FontYAdjust = 0.0f;
  m_TextColourR = m_TextColourG = m_TextColourB = m_TextColourA = 1.0f;
  m_LastStep = 0;
  m_FilledCurrent = -1;
  m_LocalFieldID = 0;
  cVI2_PCListFrame::Reset();
}

// ---------------------------------------------------------------- text

void cVI2_PCSelector::ResolveFont() {
  // Only a valid ID with an index of 1000 or more is looked up. Any other ID takes the default
  // font and m_FontID is overwritten with that font's ID, which SaveJSON would then write.
  FM_FontManager* pFonts = FM_FontManager::PeekInstance();
  const XID id = XID::FromU32(m_FontID);
  if (id.IsValid() && id.GetIndex() >= 1000) {
    m_pFont = pFonts ? pFonts->GetFont(id) : nullptr;
    QEB_ASSERT(m_pFont && "m_pFont != NULL");
    return;
  }
  m_pFont = pFonts ? pFonts->GetDefaultFont() : nullptr;
  QEB_ASSERT(m_pFont && "m_pFont != NULL");
  if (m_pFont) m_FontID = m_pFont->GetXID().ToU32();
}

void cVI2_PCSelector::SetText(const char* pszText, bool bUtf8) {
  if (!pszText || !pszText[0]) {
    m_Text = "";
    MarkDirty(kDirtyAppearance);
    return;
  }
  cVUZ_String strText(pszText);
  // Upper-casing comes before the comparison because m_Text holds the converted form: with the
  // flag set, "ok" matches a stored "OK" and the method ends without measuring or marking
  // anything.
  if (m_bForceUppercase == 1) strText.MakeUpper();
  if (strText == m_Text) return;
  m_Text = strText;
  WriteFlag(kFlagItem25, bUtf8);
  ResolveFont();
  if (m_pFont) m_TextWidth = static_cast<float>(m_pFont->GetTextWidth(m_Text.c_str(), false));
  // Rounds to a whole number, so 41.6 becomes 42 and 41.3 becomes 41. Without a font the earlier
  // width is kept.
  m_TextWidth = static_cast<float>(static_cast<int32_t>(m_TextWidth + 0.5f));
  MarkDirty(kDirtyAppearance);
}

// ---------------------------------------------------------------- focus and input

bool cVI2_PCSelector::OnFocus() {
  cVI2_2DP::OnFocus();
  // Render picks its colour by focus, so gaining or losing focus changes the appearance.
  MarkDirty(kDirtyAppearance);
  SendValueTo(m_NDSID.m_SendToID);
  return true;
}

bool cVI2_PCSelector::OnFocusLost() {
  cVI2_2DP::OnFocusLost();
  MarkDirty(kDirtyAppearance);
  return true;
}

bool cVI2_PCSelector::CanTakeFocus() const {
  // The focusable flag is required in every case; being always focusable only waives the test that
  // the item and its parents are active.
  if (!(m_Flags & kFlagFocusable)) return false;
  if (IsAlwaysFocusable()) return true;
  return IsActiveWithParents();
}

void cVI2_PCSelector::RecordDirtyAction() {
  // Group -1 means no group. RefreshData asks the scene about the same group and resets the
  // selection when another item is reported as having set it.
  if (m_NDSID.m_DirtyActionGroup != -1 && m_pOwnerScene) m_pOwnerScene->SetDirtyAction(m_NDSID.m_DirtyActionGroup, this);
}

bool cVI2_PCSelector::OnLeft(bool bPressed, float) {
  RecordDirtyAction();
  return StepPrevious(bPressed);
}

bool cVI2_PCSelector::OnRight(bool bPressed, float) {
  RecordDirtyAction();
  return StepNext(bPressed);
}

bool cVI2_PCSelector::OnAccept(bool bPressed, int32_t) {
  // The press is taken without effect; the send, the dirty action and the navigation happen once,
  // on release.
  if (bPressed) return true;
  SendValueTo(m_NDSID.m_SendToOnAcceptID);
  RecordDirtyAction();
  return NavigateFromData();
}

bool cVI2_PCSelector::StepPrevious(bool bPressed) { return Step(bPressed, false); }

bool cVI2_PCSelector::StepNext(bool bPressed) { return Step(bPressed, true); }

bool cVI2_PCSelector::Step(bool bPressed, bool bNext) {
  // The lit flags follow the button: a press lights one side and puts out the other, and a release
  // clears both without stepping.
  m_bLeftLit = bNext ? 0 : 1;
  m_bRightLit = bNext ? 1 : 0;
  if (!bPressed) {
    m_bLeftLit = 0;
    m_bRightLit = 0;
    MarkDirty(kDirtyAppearance);
    return true;
  }
  // Kept until RefreshData has passed it to the query, which is how the answer can depend on the
  // direction of the step.
  m_LastStep = bNext ? kStepNext : kStepPrevious;
  const int32_t i = m_NDSDataIndex;
  const int32_t n = m_NDSDataMaxElements;
  // With 5 elements, next from 4 gives 0 when wrapping and stays at 4 otherwise; previous from 0
  // gives 4 or stays at 0. With no elements a wrapping previous computes -1, which is raised to 0.
  int32_t iNew = i;
  if (bNext) {
    if (i + 1 <= n - 1)
      iNew = i + 1;
    else if (m_bDataWrap)
      iNew = 0;
  } else if (i > 0) {
    iNew = i - 1;
  } else {
    iNew = m_bDataWrap ? n - 1 : i;
    if (iNew < 0) iNew = 0;
  }
  SetNDSDataIndex(iNew);
  if (m_bSSPageController) {
    // In page mode RefreshData returns at once unless kDirtyData is set, so the step has to set
    // it.
    MarkDirty(kDirtyData);
    m_bDataChanged = 1;
    return true;
  }
  // The selection moves first because GetIDAtSelection and SendValueTo below both read it; in the
  // other order they would use the element stepped away from.
  if (m_Store.GetStore()) m_Store.SetSelection(0, iNew);
  const cNDS_Field* pField = m_NDSID.GetField();
  // A custom field's step is not recorded as the last list selection; a binding with no field is.
  if (!(pField && pField->m_bCustom) && g_pNDSSystem) g_pNDSSystem->m_LastListSelection = m_Store.GetIDAtSelection(0);
  m_bDataChanged = 1;
  // The result travels back through OnLeft or OnRight to the navigation, where false on a press
  // makes it try a focus move.
  return SendValueTo(m_NDSID.m_SendToID);
}

bool cVI2_PCSelector::SendValueTo(XID targetID) { return SendIDTo(targetID, m_Store.GetIDAtSelection(0)); }

// ---------------------------------------------------------------- data

void cVI2_PCSelector::ResetSelection() {
  MarkDirty(kDirtyData);
  SetNDSDataIndex(0);
  SetFrameValue(0);
  SetCursorRow(0);
  m_bDataChanged = 1;
}

bool cVI2_PCSelector::RefreshData() {
  QEB_ASSERT(m_pOwnerScene && "pOwnerScene != NULL");
  // Count and index are taken before cVI2_2DP::RefreshData runs, so that the values afterwards can
  // be compared with them and the index put back.
  const int32_t iCount0 = m_Store.GetCount();
  const int32_t iIndex0 = m_NDSDataIndex;
  cNDS_ID& binding = m_NDSID;
  bool bReset = false;
  if (binding.m_DirtyActionGroup != -1 && m_pOwnerScene &&
      m_pOwnerScene->IsDirtyActionSetByOther(binding.m_DirtyActionGroup, this)) {
    ResetSelection();
    bReset = true;
  }
  if (m_bSSPageController) {
    // A dirty page controller skips the whole query branch and only has its flags updated at the
    // end.
    if (!(m_DirtyFlags & kDirtyData)) return true;
  } else {
    if (binding.m_MonitorID.IsValid() && binding.CheckMonitor(this)) {
      ResetSelection();
      bReset = true;
    }
    // Index 0 is in force while cVI2_2DP::RefreshData runs; the saved index returns further down
    // if the method gets that far.
    if (m_DirtyFlags & kDirtyData) SetNDSDataIndex(0);
    if (!cVI2_2DP::RefreshData()) return true;
    cNDS_Field* pField = binding.GetField();
    const bool bCustom = pField && pField->m_bCustom;
    // Without a valid local field or a custom field there is nothing to query an element's text
    // from.
    if (!XID::FromU32(m_LocalFieldID).IsValid() && !bCustom) return true;
    const cVI2_2DP* pParent = m_pOwnerScene ? binding.GetDataParent(m_pOwnerScene) : nullptr;
    if (pParent && pParent->m_bDataChanged) {
      m_bDataChanged = 1;
      const int32_t iCount = m_Store.GetCount();
      if (iCount != iCount0) {
        const int32_t iPos = m_Store.GetStore() ? m_Store.GetSelection(0) : 0;
        SetNDSDataIndex(iPos >= 0 && iPos < iCount ? iPos : 0);
      }
      if (iCount >= 1) m_Store.SetSelection(0, 0);
    }
    // With index 3, a store going from 6 entries to 4 gives index 0, though 3 would still fit; one
    // that stays at 6 or grows keeps 3.
    SetNDSDataIndex(m_Store.GetCount() < iCount0 ? 0 : iIndex0);
    if (m_bDataRefreshed) {
      // The fill's current entry is shown when the selector opens on new
      // data or the data names another entry; a refill naming the same one
      // keeps the player's step. Showing it writes nothing.
      const int32_t iCurrent = m_Store.GetCurrentIndex();
      if (m_Store.TakesCurrentOnFill(bReset || iCount0 == 0, m_FilledCurrent)) {
        SetNDSDataIndex(iCurrent);
        m_bDataChanged = 1;
      }
      // Stored after the test above, which needs the entry named by the earlier fill.
      m_FilledCurrent = iCurrent;
    }
    if (!m_bDataChanged) return true;

    // The query works on a copy, so the selector's own binding keeps its field, parent and hinge
    // while the copy is narrowed to one element.
    cNDS_ID copy = binding;
    copy.m_Index = static_cast<uint32_t>(m_NDSDataIndex);
    copy.m_OffsetIndex = -1;
    if (bCustom) {
      // A custom field has the element's number as its ID, so element 3 is asked for as 3.
      // Otherwise the ID comes from the store and the field from m_LocalFieldID, with parent and
      // hinge cleared.
      copy.m_ID = XID::FromU32(static_cast<uint32_t>(m_NDSDataIndex));
    } else {
      // An empty store has no element to name, so the refresh ends before the query.
      if (m_Store.GetCount() < 1) return false;
      copy.m_FieldID = XID::FromU32(m_LocalFieldID);
      copy.m_DataParentID = XID();
      copy.m_HingeGet = -1;
      copy.m_ID = m_Store.GetID(m_NDSDataIndex);
    }
    cNDS_Query query;
    query.m_pItem = this;
    query.m_ExtraValue = m_LastStep;
    // The answer itself is only logged; what the call leaves in query is used whatever it is.
    const int iAnswer = copy.Prime(&query, false);
    // A step of the player's reaching the game: one line each.
    if (m_LastStep != 0)
      VUZ_Debug("Selector '%s' steps to element %d (%u, %u) of field %u, answered %d: \"%s\"", GetName(),
                m_NDSDataIndex, static_cast<unsigned>(copy.m_ID.GetType()), static_cast<unsigned>(copy.m_ID.GetIndex()),
                static_cast<unsigned>(copy.m_FieldID.GetIndex()), iAnswer, query.m_DisplayText.c_str());
    query.m_Index = m_NDSDataIndex;
    m_Value = query.m_Value;
    // Cleared once the query and the log line have used it, so a later refresh without a step
    // passes 0.
    m_LastStep = 0;
    SetNDSGlobalContext(query.m_ResultID.ToU32());
    if (!query.m_DisplayText.IsEmpty()) SetTokenResolved(query.m_bTokenResolved);
    SetTitleText(query.m_DisplayText.c_str(), query.m_bDisplayTextLiteral);
    SetValueFromQuery(query);
    // Brings the store's selection into line with the index before the sends below read it. A
    // changed element therefore reaches m_SendToOnAcceptID even without an accept.
    if (m_Store.GetStore()) m_Store.SetSelection(0, m_NDSDataIndex);
    SendValueTo(binding.m_SendToOnAcceptID);
    if (m_bDirtyOnFocus) SendValueTo(binding.m_SendToID);
  }
  MarkDirty(kDirtyAppearance);
  ClearDirty(kDirtyData);
  return true;
}

// ---------------------------------------------------------------- drawing

void cVI2_PCSelector::Render() {
  // The colour is set before the base draws: red with focus, white without.
  if (IsFocused())
    SetColour(1.0f, 0.0f, 0.0f, 1.0f);
  else
    SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  cVI2_2DP::Render();
  if (m_Text.IsEmpty() || !IsActiveWithParents()) return;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(pSystem && "pSystem != NULL");
  // Without a font there is nothing to draw the text with.
  if (!pSystem || !m_pFont) return;
  const float fW = m_Rect[2];
  const float fH = m_Rect[3];
  // GetX and GetY are taken as the item's centre, and the result is relative to the middle of the
  // UI. For a UI 1280 wide, an item at X 200 and 100 wide has its left at -640 + 150 + 0.375 =
  // -489.625.
  const float fLeft = -0.5f * pSystem->GetUIWidth() + (GetX() - fW / 2.0f) + 0.375f;
  const float fTop = 0.5f * pSystem->GetUIHeight() - (GetY() - fH / 2.0f) + 0.375f;
  // The font object is shared, at least with clones, so placement, alignment and box are set
  // afresh before each draw.
  m_pFont->ResetPlacement();
  m_pFont->SetAlignment(m_Justifcation);
  m_pFont->SetBox(fLeft, fTop, fLeft + fW, fTop + fH);
  float afMatrix[16];
  GetWorldMatrixArray(afMatrix);
  const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The text goes one layer above the item's own, and kFlagItem25 carries the UTF-8 choice made in
  // SetText.
  m_pFont->DrawText(static_cast<int32_t>(GetRenderLayer()), m_Layer + 1, afMatrix, m_Text.c_str(), afBlack,
                    (m_Flags & kFlagItem25) != 0);
  ClearDirty(kDirtyAppearance);
}

// ---------------------------------------------------------------- file

bool cVI2_PCSelector::SaveJSON(Json::Value& value) {
  if (!cVI2_PCListFrame::SaveJSON(value)) return false;
  // The block and key names, spelling included, must match those in LoadJSON; a key that differs
  // would load as 0 or false. Text, value and lit flags are running state and are not written.
  Json::Value& block = value["selbox"];
  block["m_bForceUppercase"] = m_bForceUppercase != 0;
  block["m_bDataWrap"] = m_bDataWrap != 0;
  block["m_bSSPageController"] = m_bSSPageController != 0;
  block["m_Justifcation"] = m_Justifcation;
  block["m_FontID"] = m_FontID;
  block["m_FontYAdjust"] = m_FontYAdjust;
  block["m_TextColourR"] = m_TextColourR;
  block["m_TextColourG"] = m_TextColourG;
  block["m_TextColourB"] = m_TextColourB;
  block["m_TextColourA"] = m_TextColourA;
  block["m_LocalFieldID"] = m_LocalFieldID;
  return true;
}

bool cVI2_PCSelector::LoadJSON(const Json::Value& value) {
  if (!cVI2_PCListFrame::LoadJSON(value)) return false;
  using namespace cVI2_JsonRead;
  // Missing keys give 0 rather than Reset's values: without this block the text colours load as 0,
  // not 1, and m_Justifcation as 0, not 1.
  const Json::Value& block = Member(value, "selbox");
  m_FontID = UInt(Member(block, "m_FontID"));
  FM_FontManager* pFonts = FM_FontManager::PeekInstance();
  const XID fontID = XID::FromU32(m_FontID);
  // Cleared first so that one test below covers a missing or uninitialised manager, an invalid ID
  // and a font not found. Unlike ResolveFont, the fallback here keeps the file's m_FontID.
  m_pFont = nullptr;
  if (pFonts && pFonts->IsInitialised() && fontID.IsValid()) m_pFont = pFonts->GetFont(fontID);
  if (!m_pFont) {
    m_pFont = pFonts ? pFonts->GetDefaultFont() : nullptr;
    QEB_ASSERT(m_pFont && "m_pFont != NULL");
  }
  m_bForceUppercase = Bool(Member(block, "m_bForceUppercase")) ? 1 : 0;
  m_bDataWrap = Bool(Member(block, "m_bDataWrap")) ? 1 : 0;
  m_bSSPageController = Bool(Member(block, "m_bSSPageController")) ? 1 : 0;
  m_Justifcation = Int(Member(block, "m_Justifcation"));
  m_FontYAdjust = Float(Member(block, "m_FontYAdjust"));
  m_TextColourR = Float(Member(block, "m_TextColourR"));
  m_TextColourG = Float(Member(block, "m_TextColourG"));
  m_TextColourB = Float(Member(block, "m_TextColourB"));
  m_TextColourA = Float(Member(block, "m_TextColourA"));
  m_LocalFieldID = UInt(Member(block, "m_LocalFieldID"));
  return true;
}
