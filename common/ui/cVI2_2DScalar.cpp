/*
 * Keeps a shown fraction apart from a target fraction, so that a bar can glide between values.
 * Setting a value moves the target; Render then moves the shown fraction and ApplyFraction writes
 * it to the item's scale. With easing off, both fractions take the new value at once.
 */
#include "common/ui/cVI2_2DScalar.h"

#include <json/json.h>

#include <cmath>

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

cVI2_2DScalar::cVI2_2DScalar() {
  ResetScalar();
  cVI2_2DP::Reset();
  m_fCurrent = 0.0f;
  m_fTarget = 0.0f;
  m_fLerpSpeed = 0.1f;
}

cVI2_2DScalar::~cVI2_2DScalar() { ResetScalar(); }

// The two fractions and the easing speed are not touched here, so Reset() keeps them.
void cVI2_2DScalar::ResetScalar() {
  m_bActivated = false;
  m_uRange = 100;
  m_uValue = 100;
  m_iStartPercent = -1;
  m_bLerp = true;
}

void cVI2_2DScalar::Reset() {
  ResetScalar();
  cVI2_2DP::Reset();
}

XIDBase* cVI2_2DScalar::Clone() const {
  auto* pItem = new cVI2_2DScalar();
  QEB_ASSERT(pItem && "clone");
  // The fields of this class are copied one by one below, so a new field needs its own line.
  pItem->CopyFrom(*this);
  pItem->m_bActivated = m_bActivated;
  pItem->m_uValue = m_uValue;
  pItem->m_iStartPercent = m_iStartPercent;
  pItem->m_uRange = m_uRange;
  pItem->m_fCurrent = m_fCurrent;
  pItem->m_fTarget = m_fTarget;
  pItem->m_fLerpSpeed = m_fLerpSpeed;
  pItem->m_bLerp = m_bLerp;
  return pItem;
}

void cVI2_2DScalar::SetIntValue(int32_t iValue) {
  m_uValue = static_cast<uint32_t>(iValue);
  QEB_ASSERT(m_uRange > 0 && "m_uRange > 0");
  // A range of 0 leaves the bar where it is.
  if (m_uRange > 0) m_fTarget = static_cast<float>(m_uValue) / static_cast<float>(m_uRange);
  if (!m_bLerp) {
    m_fCurrent = m_fTarget;
    ApplyFraction(m_fCurrent);
  }
}

// Only the shown fraction moves: 40 puts it at 0.4, and an easing bar then glides from there to
// its target. A negative percentage is just stored.
void cVI2_2DScalar::SetIntValue2(int32_t iPercent) {
  m_iStartPercent = iPercent;
  if (iPercent >= 0) m_fCurrent = static_cast<float>(iPercent) * 0.01f;
}

void cVI2_2DScalar::ApplyFraction(float fFraction) {
  if (m_SideLockX != 0) {
    // An unchanged scale returns before MarkDirty, so a resting bar is not marked again.
    if (m_Scale.x == fFraction) return;
    m_Scale.x = fFraction;
  } else if (m_SideLockY != 0) {
    if (m_Scale.y == fFraction) return;
    m_Scale.y = fFraction;
  } else {
    VUZ_Warning("You need to set a Side Lock for this scalar");
    return;
  }
  MarkDirty(kDirtyScale);
}

void cVI2_2DScalar::Render() {
  if (!IsActiveWithParents()) return;
  if (m_bLerp && m_fCurrent != m_fTarget) {
    cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
    const float fRatio = p2D ? static_cast<float>(p2D->GetClock().GetFrameRatio()) : 1.0f;
    // With ratio 1 and speed 0.1, a bar at 0 with target 1 goes to 0.1, then to 0.19.
    m_fCurrent += fRatio * m_fLerpSpeed * (m_fTarget - m_fCurrent);
    // The steps shrink with the gap, so the last tiny gap is closed here to end the easing.
    if (std::fabs(m_fCurrent - m_fTarget) < 1.1920929e-7f) m_fCurrent = m_fTarget;
  }
  if (!m_bLerp) m_fCurrent = m_fTarget;
  ApplyFraction(m_fCurrent);
  cVI2_2DP::Render();
}

bool cVI2_2DScalar::SaveJSON(Json::Value& value) {
  if (!cVI2_2DP::SaveJSON(value)) return false;
  Json::Value& block = value["scl"];
  block["m_bLerp"] = m_bLerp;
  block["m_fLerpSpeed"] = m_fLerpSpeed;
  return true;
}

bool cVI2_2DScalar::LoadJSON(const Json::Value& value) {
  using cVI2_JsonRead::Member;
  if (!cVI2_2DP::LoadJSON(value)) return false;
  const Json::Value& block = Member(value, "scl");
  m_bLerp = cVI2_JsonRead::Bool(Member(block, "m_bLerp"));
  m_fLerpSpeed = cVI2_JsonRead::Float(Member(block, "m_fLerpSpeed"));
  return true;
}
