#include "game/frontend/ZarnHUDPlateLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// A value held to a range; a range too small for the span keeps its lower
// end (a plate wider or taller than the screen starts at its left or foot).
float Clamp(float fValue, float fLow, float fHigh) { return fHigh < fLow ? fLow : std::clamp(fValue, fLow, fHigh); }

bool MeetAcross(float ax, float aw, float bx, float bw) {
  return ax - aw * 0.5f < bx + bw * 0.5f + ZarnHUDPlateLayout::kGap &&
         bx - bw * 0.5f < ax + aw * 0.5f + ZarnHUDPlateLayout::kGap;
}

bool MeetUpDown(float ay, float ah, float by, float bh) {
  return ay < by + bh + ZarnHUDPlateLayout::kGap && by < ay + ah + ZarnHUDPlateLayout::kGap;
}

}  // namespace

void ZarnHUDPlateLayout::Arrange(std::vector<Plate>& rPlates, float fScreenWidth, float fScreenHeight) {
  for (Plate& rPlate : rPlates) rPlate.fDx = rPlate.fDy = 0.0f;
  if (!(fScreenWidth > 0.0f) || !(fScreenHeight > 0.0f)) return;
  const float fHalfW = fScreenWidth * 0.5f - kMargin, fHalfH = fScreenHeight * 0.5f - kMargin;
  // Each placed where it may stand on its own (inside the screen), in
  // screen positions: the shifts are taken from them at the end.
  m_Boxes.resize(rPlates.size());
  m_Order.clear();
  for (size_t i = 0; i < rPlates.size(); ++i) {
    const Plate& rPlate = rPlates[i];
    Box& rBox = m_Boxes[i];
    rBox.fX = rPlate.fX;
    rBox.fY = rPlate.fBottom;
    // A plate with no place on the screen's plane (a point behind the
    // camera) is left where it is and moves no other.
    if (!std::isfinite(rPlate.fX) || !std::isfinite(rPlate.fBottom) || !std::isfinite(rPlate.fWidth) ||
        !std::isfinite(rPlate.fHeight))
      continue;
    if (!rPlate.bFixed) {
      rBox.fX = Clamp(rPlate.fX, -fHalfW + rPlate.fWidth * 0.5f, fHalfW - rPlate.fWidth * 0.5f);
      rBox.fY = Clamp(rPlate.fBottom, -fHalfH, fHalfH - rPlate.fHeight);
    }
    m_Order.push_back(i);
  }
  std::sort(m_Order.begin(), m_Order.end(), [&](size_t a, size_t b) {
    if (rPlates[a].bFixed != rPlates[b].bFixed) return rPlates[a].bFixed;
    if (rPlates[a].bFirst != rPlates[b].bFirst) return rPlates[a].bFirst;
    if (m_Boxes[a].fY != m_Boxes[b].fY) return m_Boxes[a].fY < m_Boxes[b].fY;
    return rPlates[a].iKey < rPlates[b].iKey;
  });
  // The first plate met by box i at height fY among the placed ones, or -1.
  size_t uPlaced = 0;
  auto firstMet = [&](size_t i, float fY) -> ptrdiff_t {
    for (size_t k = 0; k < uPlaced; ++k) {
      const size_t j = m_Order[k];
      if (MeetAcross(m_Boxes[i].fX, rPlates[i].fWidth, m_Boxes[j].fX, rPlates[j].fWidth) &&
          MeetUpDown(fY, rPlates[i].fHeight, m_Boxes[j].fY, rPlates[j].fHeight))
        return static_cast<ptrdiff_t>(j);
    }
    return -1;
  };
  for (; uPlaced < m_Order.size(); ++uPlaced) {
    const size_t i = m_Order[uPlaced];
    // Fixed boxes stand; the current creature's plate moves for nothing
    // (its arrow touches it).
    if (rPlates[i].bFixed || rPlates[i].bFirst) continue;
    const float fStart = m_Boxes[i].fY, fHeight = rPlates[i].fHeight;
    // Up past every plate it meets. Each step ends above the plate met, so
    // the walk rises and ends within one step per placed plate (the bound
    // only guards against rounding).
    float fY = fStart;
    for (size_t uSteps = 0; uSteps <= uPlaced; ++uSteps) {
      const ptrdiff_t iMet = firstMet(i, fY);
      if (iMet < 0) break;
      fY = std::max(fY, m_Boxes[iMet].fY + rPlates[iMet].fHeight + kGap);
    }
    if (fY + fHeight > fHalfH || firstMet(i, fY) >= 0) {
      // Off the top: down past the plates instead; where that leaves the
      // screen too, at the top edge over the others.
      fY = fStart;
      for (size_t uSteps = 0; uSteps <= uPlaced; ++uSteps) {
        const ptrdiff_t iMet = firstMet(i, fY);
        if (iMet < 0) break;
        fY = std::min(fY, m_Boxes[iMet].fY - kGap - fHeight);
      }
      if (fY < -fHalfH || firstMet(i, fY) >= 0) fY = fHalfH - fHeight;
    }
    m_Boxes[i].fY = fY;
  }
  for (const size_t i : m_Order) {
    rPlates[i].fDx = m_Boxes[i].fX - rPlates[i].fX;
    rPlates[i].fDy = m_Boxes[i].fY - rPlates[i].fBottom;
  }
}
