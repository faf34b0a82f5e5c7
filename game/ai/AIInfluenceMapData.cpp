/*
 * Keeps the influence map's shared geometry and fine grid, and smooths that grid.
 * ComputeInfluenceGridMetrics has to run before WorldToFine, because the scales start at zero and
 * would put every position in column 0, row 0. BlurInfluenceGrid changes the fine grid in place
 * and uses the blur grid as the store between its two passes.
 */
#include "game/ai/AIInfluenceMapData.h"

#include <cstring>

#include "game/world/CollisionMask.h"
#include "qeb/xmath/XTranscendental.h"

AIInfluenceMapData::Metrics AIInfluenceMapData::s_Metrics = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
uint16_t AIInfluenceMapData::s_Fine[kFineCount] = {};
uint16_t AIInfluenceMapData::s_Blur[kFineCount] = {};
AIInfluenceMapData::Resume AIInfluenceMapData::s_Resume = {{0, 0, 0}, {0, 0, 0}, 0, 0, 0};
bool AIInfluenceMapData::s_TimeSlice = true;

void AIInfluenceMapData::ResetAll() {
  std::memset(s_Fine, 0, sizeof(s_Fine));
  std::memset(s_Blur, 0, sizeof(s_Blur));
  std::memset(&s_Resume, 0, sizeof(s_Resume));
  s_TimeSlice = true;
}

// The casts cut toward zero. With left 0 and width 4900 the scale is 0.01, so x = 250 gives column
// 2, while x = -50 still gives column 0, not -1.
void AIInfluenceMapData::WorldToFine(float fX, float fY, int32_t& iColumn, int32_t& iRow) {
  iColumn = static_cast<int32_t>((fX - s_Metrics.m_Left) * s_Metrics.m_InvW49);
  iRow = static_cast<int32_t>((fY - s_Metrics.m_Bottom) * s_Metrics.m_InvH25);
}

void ComputeInfluenceGridMetrics(const CollisionRect& bounds) {
  AIInfluenceMapData::Metrics& m = AIInfluenceMapData::s_Metrics;
  m.m_Left = bounds.left;
  m.m_Top = bounds.top;
  m.m_Right = bounds.right;
  m.m_Bottom = bounds.bottom;
  m.m_W = bounds.right - bounds.left;
  m.m_W7 = m.m_W / 7.0f;
  m.m_W49 = m.m_W / 49.0f;
  m.m_H = bounds.top - bounds.bottom;
  m.m_H5 = m.m_H / 5.0f;
  m.m_H25 = m.m_H / 25.0f;
  // Degenerate bounds give no scale rather than infinities.
  m.m_InvW49 = m.m_W > 0.0f ? 49.0f / m.m_W : 0.0f;
  m.m_InvH25 = m.m_H > 0.0f ? 25.0f / m.m_H : 0.0f;
}

void BlurInfluenceGrid(int32_t r) {
  constexpr int32_t kMaxRadius = 8;
  if (r < 1 || r > kMaxRadius) return;
  float afWeight[2 * kMaxRadius + 1];
  float fSum = 0.0f;
  const float fSigma = 0.25f * static_cast<float>(r);
  for (int32_t k = 0; k <= 2 * r; ++k) {
    const float d = static_cast<float>(k - r) / fSigma;
    afWeight[k] = XMath::Exp(-0.5f * d * d);
    fSum += afWeight[k];
  }
  // Weights that sum to one keep the 16-bit sums below from growing past the input's range.
  for (int32_t k = 0; k <= 2 * r; ++k) afWeight[k] /= fSum;
  using D = AIInfluenceMapData;
  auto clampTo = [](int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
  for (int32_t c = 0; c < D::kFineColumns; ++c)
    for (int32_t y = 0; y < D::kFineRows; ++y) {
      uint16_t uSum = 0;
      for (int32_t k = 0; k <= 2 * r; ++k) {
        // Past an edge the border square is read again, so no weight is lost there.
        const int32_t cc = clampTo(c - r + k, D::kFineColumns - 1);
        // With r = 2 the weights are about 0, 0.106, 0.787, 0.106 and 0: a flat field of 100
        // becomes 10 + 78 + 10 = 98, then 97 after the second pass.
        uSum = static_cast<uint16_t>(uSum + static_cast<uint16_t>(static_cast<float>(D::Fine(cc, y)) * afWeight[k]));
      }
      D::s_Blur[y * D::kFineColumns + c] = uSum;
    }
  for (int32_t c = 0; c < D::kFineColumns; ++c)
    for (int32_t y = 0; y < D::kFineRows; ++y) {
      uint16_t uSum = 0;
      for (int32_t k = 0; k <= 2 * r; ++k) {
        const int32_t yy = clampTo(y - r + k, D::kFineRows - 1);
        uSum = static_cast<uint16_t>(
            uSum + static_cast<uint16_t>(static_cast<float>(D::s_Blur[yy * D::kFineColumns + c]) * afWeight[k]));
      }
      D::Fine(c, y) = uSum;
    }
}
