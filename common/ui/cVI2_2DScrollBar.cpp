/*
 * Converts between a slider offset in track units and the scroll offset of a controlled list
 * frame. Input handlers change m_SliderOffset and call ApplySlider, which scales it to the
 * content, moves the frame and then sets the slider from where the frame ended up. Paging works
 * the other way round: it picks a target row and hands it to ApplySliderAt. SyncSliderFromList
 * follows a list that moved by itself. All of them take their figures from GetControlled, and the
 * slider's length has to be updated before the free travel is worked out.
 */
#include "common/ui/cVI2_2DScrollBar.h"

#include <json/json.h>

#include <algorithm>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_PCListFrame.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace cVI2_2DScrollBarDetail {
// Track units moved by one up or down input, and the wheel's step when there is no data to derive
// one from.
constexpr float kStep = 2.0f;
// Keeps the slider large enough to grab when the content is very long.
constexpr float kMinSlider = 10.0f;
}  // namespace cVI2_2DScrollBarDetail

using namespace cVI2_2DScrollBarDetail;

XIDBase* cVI2_2DScrollBar::Clone() const {
  auto* pBar = new cVI2_2DScrollBar();
  QEB_ASSERT(pBar && "clone");
  pBar->CopyFrom(*this);
  return pBar;
}

// The flags are added after the base Reset, so they are set whatever that does to m_Flags.
void cVI2_2DScrollBar::Reset() {
  m_bDragging = 0;
  m_ControlledItemID = XID();
  m_SliderOffset = 0.0f;
  m_SliderLength = 32.0f;
  for (float& f : m_SliderColour) f = 1.0f;
  cVI2_2DP::Reset();
  m_Flags |= kFlagClickable | kFlagFocusable | kFlagAlwaysFocusable;
}

// Looks the item up by index on each call and keeps no pointer, so a removed item simply gives
// null. The bar itself, items without a value and items that are not list frames give null too,
// and pOut is then left untouched.
cVI2_PCListFrame* cVI2_2DScrollBar::GetControlled(Measures* pOut) const {
  if (!m_ControlledItemID.IsValid() || !m_pOwnerScene) return nullptr;
  cVI2_2DP* pItem = m_pOwnerScene->GetItem(m_ControlledItemID.GetIndex());
  if (!pItem || pItem == this || pItem->HasNoValue()) return nullptr;
  auto* pFrame = dynamic_cast<cVI2_PCListFrame*>(pItem);
  if (!pFrame) return nullptr;
  if (pOut) {
    Measures& m = *pOut;
    m.iRowHeight = pFrame->GetRowHeight();
    m.bDropDown = pFrame->GetType() == VI2UI_TYPE_DROPDOWN;
    m.uContent = static_cast<uint32_t>(pFrame->GetNDSDataMaxElements()) * static_cast<uint32_t>(m.iRowHeight);
    // One row fewer than the frame has counts as visible. With 50 elements, 11 rows and a row
    // height of 20, the content is 1000, the visible part 200 and the range 800.
    m.uVisible = static_cast<uint32_t>(pFrame->GetRowCount() - 1) * static_cast<uint32_t>(m.iRowHeight);
    // Unsigned: it wraps when the content is shorter than the window, so compare uVisible with
    // uContent, or read it as signed, before using it.
    m.uRange = m.uContent - m.uVisible;
    // Uses the slider length of the moment. After UpdateSliderLength it is out of date and has to
    // be computed again.
    m.iFree = static_cast<int32_t>(TrackLength() - m_SliderLength);
  }
  return pFrame;
}

void cVI2_2DScrollBar::UpdateSliderLength(const Measures& m) {
  const float fTrack = TrackLength();
  const float fContent = static_cast<float>(m.uContent);
  if (fTrack > fContent || fContent <= 0.0f) {
    m_SliderLength = fTrack;
    return;
  }
  // The slider takes the same share of the track as the track does of the content. A track of 200
  // over content of 1000 gives 40, and over 8000 it gives 5, which is raised to 10. The result is
  // rounded to a whole unit.
  const float s = fTrack / (fContent / fTrack);
  m_SliderLength = static_cast<float>(static_cast<int32_t>(std::max(std::min(s, fTrack), kMinSlider) + 0.5f));
}

// Moves the frame to the slider. It refreshes the length first, as the content may have changed
// since the last call.
void cVI2_2DScrollBar::ApplySlider() {
  Measures m;
  cVI2_PCListFrame* pItem = GetControlled(&m);
  if (!pItem) return;
  UpdateSliderLength(m);
  m.iFree = static_cast<int32_t>(TrackLength() - m_SliderLength);
  // A slider placed for its old length (a to-the-end before the content
  // grew) ends at the track's end: the window never passes the last row.
  m_SliderOffset = std::max(std::min(m_SliderOffset, static_cast<float>(std::max(m.iFree, 0))), 0.0f);
  if (m.uVisible >= m.uContent || m.iFree <= 0) {
    // Everything fits (or the slider fills the track): the top.
    pItem->SetScrollOffset(0.0f);
    m_SliderOffset = 0.0f;
    return;
  }
  const float fRange = static_cast<float>(m.uRange);
  const float fFree = static_cast<float>(m.iFree);
  // With a range of 800 and a free travel of 160, offset 40 scrolls to 200.
  float fPos = fRange / fFree * m_SliderOffset;
  if (m.bDropDown && m.iRowHeight > 0) {
    const int32_t iPos = static_cast<int32_t>(fPos);
    // Drop-downs scroll by whole rows: with rows of 30, 200 is cut to 180.
    fPos = static_cast<float>(iPos - iPos % m.iRowHeight);
  }
  ApplySliderAt(fPos);
}

// Does not refresh the slider's length; it works with the one already set.
void cVI2_2DScrollBar::ApplySliderAt(float fPos) {
  Measures m;
  cVI2_PCListFrame* pItem = GetControlled(&m);
  if (!pItem) return;
  m.iFree = static_cast<int32_t>(TrackLength() - m_SliderLength);
  if (m.uVisible >= m.uContent || m.iFree <= 0 || m.uRange == 0) {
    pItem->SetScrollOffset(0.0f);
    m_SliderOffset = 0.0f;
    return;
  }
  pItem->SetScrollOffset(fPos);
  // The offset is read back from the frame, which may not have taken fPos as given, so the slider
  // shows the real position. For 200 of 800 on a travel of 160 that is 40.
  m_SliderOffset = static_cast<float>(
      static_cast<int32_t>(pItem->GetScrollOffset() / static_cast<float>(m.uRange) * static_cast<float>(m.iFree) + 0.5f));
}

// Sets the slider from the list's first data row and leaves the list's scroll alone unless
// everything fits. Row 12 at height 20 is 240 of 800, which puts the slider at 48 of 160.
void cVI2_2DScrollBar::SyncSliderFromList() {
  Measures m;
  cVI2_PCListFrame* pItem = GetControlled(&m);
  if (!pItem) return;
  UpdateSliderLength(m);
  m.iFree = static_cast<int32_t>(TrackLength() - m_SliderLength);
  if (m.uVisible < m.uContent) {
    const float fRows = static_cast<float>(m.iRowHeight) * static_cast<float>(pItem->GetNDSDataIndex());
    m_SliderOffset = static_cast<float>(
        static_cast<int32_t>(fRows / static_cast<float>(m.uRange) * static_cast<float>(m.iFree) + 0.5f));
  } else {
    pItem->SetScrollOffset(0.0f);
    m_SliderOffset = 0.0f;
  }
}

// Moves by one visible height and lands on a row boundary.
void cVI2_2DScrollBar::Page(bool bDown) {
  Measures m;
  const cVI2_PCListFrame* pItem = GetControlled(&m);
  if (!pItem) return;
  // As a signed value, content shorter than the window gives a negative range, which the next test
  // catches.
  const int32_t iRange = static_cast<int32_t>(m.uRange);
  if (iRange <= 0 || m.iFree <= 0) {
    m_SliderOffset = 0.0f;
  } else {
    const float fFree = static_cast<float>(m.iFree);
    // Paged from where the window is: the slider's whole pixels only
    // approximate it and would page a row or more short.
    float fCur = pItem->GetScrollOffset();
    if (m.bDropDown && m.iRowHeight > 0) {
      const int32_t iCur = static_cast<int32_t>(fCur);
      fCur = static_cast<float>(iCur - iCur % m.iRowHeight);
    }
    const float fVisible = static_cast<float>(m.uVisible);
    int32_t iTarget = static_cast<int32_t>(bDown ? fVisible + fCur : fCur - fVisible);
    iTarget = std::max(std::min(iTarget, iRange), 0);
    // Rounded down to a row: paging down 200 from 50 gives 250, then 240. The range is itself a
    // multiple of the row height, so the last page still reaches the end.
    if (m.iRowHeight > 0) iTarget -= iTarget % m.iRowHeight;
    m_SliderOffset = static_cast<float>(iTarget) / static_cast<float>(iRange) * fFree;
    // The window goes to the target row itself: taken back through the
    // slider, the float could fall a hair short and a row early.
    ApplySliderAt(static_cast<float>(iTarget));
    return;
  }
  // Reached only when there is nothing to scroll; it puts the frame at the top.
  ApplySlider();
}

// To the top. Like the three actions below, it acts on the release and takes the press without
// moving.
bool cVI2_2DScrollBar::OnScrollAction7(bool bPressed, float) {
  if (!bPressed) {
    m_SliderOffset = 0.0f;
    ApplySlider();
  }
  return true;
}

bool cVI2_2DScrollBar::OnScrollAction8(bool bPressed, float) {
  if (!bPressed) {
    Measures m;
    // The end of the track for the slider's length at the content as it is
    // now (it grows as a chat box's messages come).
    if (GetControlled(&m)) {
      UpdateSliderLength(m);
      m.iFree = static_cast<int32_t>(TrackLength() - m_SliderLength);
    }
    // Without a controlled item iFree is still 0, so the slider goes to the top.
    m_SliderOffset = static_cast<float>(static_cast<uint32_t>(std::max(m.iFree, 0)));
    ApplySlider();
  }
  return true;
}

bool cVI2_2DScrollBar::OnScrollAction9(bool bPressed, float) {
  if (!bPressed) PageUp();
  return true;
}

bool cVI2_2DScrollBar::OnScrollAction10(bool bPressed, float) {
  if (!bPressed) PageDown();
  return true;
}

bool cVI2_2DScrollBar::OnUp(bool, float) {
  // The outer max comes last on purpose: for a slider longer than its track the upper bound is
  // negative, and the offset still ends at 0.
  m_SliderOffset = std::max(std::min(m_SliderOffset - kStep, TrackLength() - m_SliderLength), 0.0f);
  ApplySlider();
  return true;
}

bool cVI2_2DScrollBar::OnDown(bool, float) {
  m_SliderOffset = std::max(std::min(m_SliderOffset + kStep, TrackLength() - m_SliderLength), 0.0f);
  ApplySlider();
  return true;
}

bool cVI2_2DScrollBar::OnWheel(float fAmount) {
  Measures m;
  const cVI2_PCListFrame* pItem = GetControlled(&m);
  float fStep = kStep;
  if (pItem && pItem->GetNDSDataMaxElements() > 0)
    fStep = static_cast<float>(m.iFree) / static_cast<float>(pItem->GetNDSDataMaxElements());
  m_SliderOffset = std::max(std::min(m_SliderOffset - fAmount * fStep, static_cast<float>(m.iFree)), 0.0f);
  ApplySlider();
  return true;
}

// Above the slider pages up, below it pages down, and on it starts a drag that lasts until the
// release.
void cVI2_2DScrollBar::OnPointerPressed(float, float fY) {
  if (!XDisplayManager::GetInstance()->GetCurrent()) return;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(p2D && "pSystem != NULL");
  if (!p2D) return;
  // The pointer comes in UI units from the top (the UI's height, not the
  // display's pixels).
  const float fSliderTop = p2D->GetUIHeight() * 0.5f - m_FinalPos[1] - TrackLength() * 0.5f + m_SliderOffset;
  if (fY < fSliderTop)
    PageUp();
  else if (fY > fSliderTop + m_SliderLength)
    PageDown();
  else
    m_bDragging = 1;
}

void cVI2_2DScrollBar::OnPointerMoved(float, float) {
  if (!m_bDragging) return;
  // The pointer's own movement since the last front-end update, y down as
  // the track's offset (the input system's delta runs the other way: the
  // previous position less the new one).
  const float fDy = gRFlowSystem.GetDragVector()[1];
  if (fDy == 0.0f) return;
  m_SliderOffset = std::max(std::min(m_SliderOffset + fDy, TrackLength() - m_SliderLength), 0.0f);
  ApplySlider();
}

void cVI2_2DScrollBar::SetControlledItem(XID id) {
  // The old item is unlinked first, so setting the same item again leaves it linked.
  if (m_pOwnerScene && m_ControlledItemID.IsValid())
    if (auto* pOld = dynamic_cast<cVI2_PCListFrame*>(m_pOwnerScene->GetItem(m_ControlledItemID.GetIndex())))
      pOld->SetScrollBarLink(XID());
  m_ControlledItemID = id;
  if (m_pOwnerScene && id.IsValid())
    if (auto* pNew = dynamic_cast<cVI2_PCListFrame*>(m_pOwnerScene->GetItem(id.GetIndex())))
      pNew->SetScrollBarLink(m_ID);
}

// ---------------------------------------------------------------- drawing

void cVI2_2DScrollBar::DrawTrack() {
  if (XPrimitive* pSub = AddQuadRecord()) FillQuad(*pSub, -1.0f);
}

void cVI2_2DScrollBar::DrawSlider() {
  XPrimitive* pSub = AddQuadRecord();
  if (!pSub) return;
  FillQuad(*pSub, -1.0f);
  const float fW = m_Rect[2];
  const float fH = m_Rect[3];
  pSub->fWidth = 0.6f * fW;
  pSub->fHeight = m_SliderLength - 8.0f;
  // Centres the narrower slider: for a width of 20 it is 12 wide and starts at -6.
  pSub->fX = (fW - 0.6f * fW) * 0.5f - fW / 2.0f;
  // Four units are left free at each end, matching the 8 taken off the height.
  pSub->fY = fH / 2.0f - (m_SliderOffset + 4.0f);
  const float fAlpha = m_FinalColours.GetCorner(1).a;
  for (auto& afCorner : pSub->aafCornerColours) {
    for (int i = 0; i < 3; ++i) afCorner[i] = m_SliderColour[i];
    afCorner[3] = fAlpha;
  }
  // One above the track, so that the slider is drawn over it.
  pSub->iOrder = m_Layer + 1;
}

bool cVI2_2DScrollBar::DrawEditorTrack() {
  if (!IsEditorMode()) return true;
  if (GetControlled()) DrawTrack();
  return false;
}

void cVI2_2DScrollBar::Render() {
  if (!DrawEditorTrack()) return;
  Measures m;
  cVI2_PCListFrame* pItem = GetControlled(&m);
  if (!pItem) return;
  // LoadJSON and ReplaceID change only the ID, so the link back from the item is made here, at
  // drawing.
  pItem->SetScrollBarLink(m_ID);
  UpdateSliderLength(m);
  DrawTrack();
  DrawSlider();
}

// ---------------------------------------------------------------- file

bool cVI2_2DScrollBar::SaveJSON(Json::Value& value) {
  if (!cVI2_2DP::SaveJSON(value)) return false;
  Json::Value& block = value["ScrollBar"];
  block["m_ControlledItemID"] = m_ControlledItemID.ToU32();
  block["m_SliderColour_r"] = m_SliderColour[0];
  block["m_SliderColour_g"] = m_SliderColour[1];
  block["m_SliderColour_b"] = m_SliderColour[2];
  block["m_SliderColour_a"] = m_SliderColour[3];
  return true;
}

bool cVI2_2DScrollBar::LoadJSON(const Json::Value& value) {
  const bool bResult = cVI2_2DP::LoadJSON(value);
  using namespace cVI2_JsonRead;
  const Json::Value& block = Member(value, "ScrollBar");
  m_ControlledItemID = XID::FromU32(UInt(Member(block, "m_ControlledItemID")));
  m_SliderColour[0] = Float(Member(block, "m_SliderColour_r"));
  m_SliderColour[1] = Float(Member(block, "m_SliderColour_g"));
  m_SliderColour[2] = Float(Member(block, "m_SliderColour_b"));
  m_SliderColour[3] = Float(Member(block, "m_SliderColour_a"));
  m_Flags |= kFlagClickable | kFlagFocusable | kFlagAlwaysFocusable;
  return bResult;
}

void cVI2_2DScrollBar::ReplaceID(XID oldID, XID newID, bool bKeepTree) {
  cVI2_2DP::ReplaceID(oldID, newID, bKeepTree);
  // Keeps the bar on its item when that item is given a new ID.
  if (m_ControlledItemID.ToU32() == oldID.ToU32()) m_ControlledItemID = newID;
}
