/*
 * Turns a value into a fraction of its range and moves a fill towards it in steps. Setting a value
 * updates the caption, picks a target and wakes the pump item; each layout event of the pump then
 * runs one easing step, which asks for another until the target is met. Drawing reads the moving
 * fill to pose the mesh, so the easing and the drawing share nothing but that number and the
 * animation settings.
 */
#include "game/frontend/FeProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiTextItem.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

FeProgressBarImpl::FeProgressBarImpl(Gui::Data* pReader) : GridItemImpl(pReader) {
  if (pReader != nullptr) {
    m_ShowText = pReader->ReadU8() != 0;
    // The name's length is the description's word: no more is read than
    // the block holds or the bound allows.
    const uint32_t uLength = pReader->ReadU32();
    // With a length of 300 and plenty of data left, 255 bytes are taken and the loop below skips
    // 45, so the fill time is read from the right place.
    const uint32_t uTaken = std::min({uLength, pReader->GetSize(), kMaxNameBytes});
    std::string strName(uTaken, '\0');
    if (uTaken > 0) pReader->ReadRaw(strName.data(), uTaken);
    // What the bound left out is passed over.
    for (uint32_t i = uTaken; i < uLength && pReader->GetSize() > 0; ++i) pReader->ReadU8();
    m_AnimationName = Gui::Text(strName.c_str());
    m_TimeToFill = pReader->ReadFloat();
    // Written as a negated comparison so that a NaN from the data is replaced by the minimum too.
    if (!(m_TimeToFill >= kMinTimeToFill)) {
      QEB_ASSERT((m_TimeToFill >= kMinTimeToFill) && "Time to fill musy be at least 0.1 seconds");
      m_TimeToFill = kMinTimeToFill;
    }
  }
  // Has to follow the reading of m_ShowText, which decides whether the text child is hidden.
  LookUpChildren();
  SetFlags(0, Gui::kBaseFlag_Focusable);
}

FeProgressBarImpl::~FeProgressBarImpl() { m_Pump.Release(); }

Gui::BaseItemImpl* FeProgressBarImpl::Factory(Gui::Data* pReader) { return new (std::nothrow) FeProgressBarImpl(pReader); }

void FeProgressBarImpl::LookUpChildren() {
  m_MeshChild = FindChildIndex(g_MeshKey);
  m_TextChild = FindChildIndex(g_TextKey);
  // This only ever hides the text; looking the children up again with m_ShowText on does not make
  // it visible.
  if (!m_ShowText && m_TextChild >= 0) GetChild(m_TextChild)->SetFlags(0, Gui::kBaseFlag_Visible);
}

// EaseStep divides by this time, so it must be above zero.
void FeProgressBarImpl::SetTimeToFill(float fSeconds) {
  QEB_ASSERT(fSeconds > 0.0f && "TimeToFill > 0.0f");
  m_TimeToFill = fSeconds;
}

void FeProgressBarImpl::SetValue(float fValue, bool bImmediate) {
  const float fRange = m_RangeMax - m_RangeMin;
  // With a range of 0 to 200, a value of 50 gives 0.25. An empty range cannot be divided by, so it
  // counts as full from the maximum up and as empty below it.
  float f = fRange != 0.0f ? (fValue - m_RangeMin) / fRange : (fValue >= m_RangeMax ? 1.0f : 0.0f);
  // Not a number (a range of infinities) counts as empty.
  f = std::isnan(f) ? 0.0f : std::min(std::max(f, 0.0f), 1.0f);
  m_CurrentValue = fValue;
  UpdateCaption();
  // The caption is already updated here, so a change too small to move the bar still shows in the
  // text.
  if (std::fabs(m_LastFraction - f) <= 0.00001f) return;
  m_LastFraction = f;
  // Only a bar not yet shown as full aims at the overshoot; one already full gets 1.0 as its
  // target.
  m_TargetFill = (f == 1.0f && m_ShownFill < 0.99999f) ? kOvershoot : f;
  if (bImmediate) {
    m_ShownFill = f;
    m_MovingFill = m_TargetFill;
  }
  if (m_MovingFill > 1.0f && f > m_ShownFill) m_MovingFill = 1.0f;
  if (!m_Pump.Get()) m_Pump.Create(Gui::Hash("Pump"), &FeProgressBarImpl::PumpHandler, this);
  m_Pump.RequestLayout();
}

bool FeProgressBarImpl::EaseStep() {
  // The fill time is the time from empty to the overshoot.
  const float fStep = TaskMan::kLogicStep * kOvershoot / m_TimeToFill;
  bool bFinished = false;
  if (m_MovingFill < m_TargetFill - fStep) {
    m_MovingFill += fStep;
  } else if (m_MovingFill > m_TargetFill + fStep) {
    m_MovingFill -= fStep;
  } else {
    // Within one step of the target on either side the fill snaps to it, so it cannot swing back
    // and forth around it.
    m_MovingFill = m_TargetFill;
    bFinished = true;
  }
  m_ShownFill = std::min(m_MovingFill, 1.0f);
  // This request is what brings the next step; leaving it out at the target ends the chain.
  if (!bFinished) m_Pump.RequestLayout();
  return !bFinished;
}

bool FeProgressBarImpl::PumpHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  auto* pBar = pItem != nullptr ? static_cast<FeProgressBarImpl*>(pItem->GetUserData()) : nullptr;
  if (pBar != nullptr && pEvent != nullptr && pEvent->GetType() == 0) pBar->EaseStep();
  return true;
}

void FeProgressBarImpl::UpdateCaption() {
  if (!m_ShowText) QEB_ASSERT(m_ShowText && "m_ShowText");
  if (m_TextChild < 0 || m_TextChild >= GetCount()) return;
  // Values far out of the integer range are held at its ends.
  const auto whole = [](float f) {
    // Adding a half before cutting rounds 41.5 to 42. The limits are applied as a double because
    // converting an out-of-range value to an integer is undefined.
    const double d = std::trunc(static_cast<double>(f) + 0.5);
    if (std::isnan(d)) return 0;
    return static_cast<int32_t>(std::min(std::max(d, -2147483648.0), 2147483647.0));
  };
  const int32_t iMax = whole(m_RangeMax);
  if (iMax == 0) QEB_ASSERT(0 && "MaxVal > 0");
  const int32_t iCurrent = whole(m_CurrentValue);
  // Compared as unsigned, a negative current value counts as huge and trips the assertion as well.
  if (static_cast<uint32_t>(iCurrent) > static_cast<uint32_t>(iMax)) QEB_ASSERT(0 && "CurrVal <= MaxVal");
  // The longest caption is two numbers of 11 characters and the 3 between them, 25 in all, so it
  // fits with its terminator.
  char szCaption[32];
  std::snprintf(szCaption, sizeof(szCaption), "%d / %d", iCurrent, iMax);
  Gui::TextItem text(GetChild(m_TextChild));
  text.SetText(Gui::Text(szCaption));
}

int32_t FeProgressBarImpl::Submit(int32_t iOrder, const Gui::Placement& placement) {
  const int32_t iNext = ListItemImpl::Submit(iOrder, placement);
  if (m_MeshChild < 0 || m_MeshChild >= GetCount()) return iNext;
  Gui::MeshItem mesh(GetChild(m_MeshChild));
  QEB_ASSERT(!mesh.IsEmpty() && "MeshItem.IsValid()");
  if (mesh.IsEmpty()) return iNext;
  // The index is kept between calls; SetAnimationName puts it back to -1 to force a new search.
  if (m_AnimationIndex == -1) m_AnimationIndex = mesh.FindAnimation(m_AnimationName.c_str());
  if (m_AnimationIndex >= 0) mesh.PlayAnimationIndex(m_AnimationIndex, m_MovingFill, 1.0f);
  return iNext;
}
