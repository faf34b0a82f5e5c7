/*
 * Keeps the damage on the CPU as two bit planes, carved and added, one bit per land-state pixel.
 * Apply walks the submission queue in order and turns each blast, girder or strike into an
 * XDamageShape, which is then painted row by row. Painting sets the bit in one plane and clears it
 * in the other, so a pixel is never in both and the latest entry wins. The planes are made at the
 * first painting and kept from then on.
 */
#include "common/worldsystem/WS_DamageRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xs/XSpriteSet.h"

// Called before anything is painted. Both planes are made together, so testing one is enough, and
// the flag is raised even if the shape then covers no pixel, which costs Clear some work but never
// leaves damage behind.
void WS_DamageRaster::MakePlanes() {
  m_bMayHoldDamage = true;
  if (m_pCarved) return;
  m_pCarved = QebAllocateZeroed<uint8_t>(kPlaneBytes);
  m_pAdded = QebAllocateZeroed<uint8_t>(kPlaneBytes);
}

void WS_DamageRaster::Clear() {
  // Planes nothing was painted into since they were made or cleared are
  // clear already.
  if (!m_pCarved || !m_bMayHoldDamage) return;
  std::memset(m_pCarved.get(), 0, kPlaneBytes);
  std::memset(m_pAdded.get(), 0, kPlaneBytes);
  m_bMayHoldDamage = false;
}

namespace WS_DamageRasterDetail {

// The columns of row r whose centres the convex shape covers: one run (the
// shape is an intersection of half-planes), estimated from its edges and
// set right by the exact test. False when the row holds none.
bool CoveredRun(const XDamageShape& s, int32_t r, int32_t& cLo, int32_t& cHi) {
  // The row's centre in sub-pixels, four to a pixel: row 3 lies at 14.
  const double py = static_cast<double>(r) * XDamageShape::kSubPixels + XDamageShape::kSubPixels / 2;
  double fLo = -1.0e18, fHi = 1.0e18;
  for (int32_t i = 0; i < s.count; ++i) {
    const int32_t j = i + 1 < s.count ? i + 1 : 0;
    // (x[j] - x[i]) (py - y[i]) - (y[j] - y[i]) (px - x[i]) >= 0
    const double a = static_cast<double>(s.x[j]) - s.x[i], b = static_cast<double>(s.y[j]) - s.y[i];
    // The edge test rearranged to b * px <= k. An edge with b > 0 therefore bounds the run on the
    // right and one with b < 0 on the left; a level edge accepts or refuses the whole row. This
    // needs the corners in counter-clockwise order, with y upwards.
    const double k = a * (py - s.y[i]) + b * s.x[i];
    if (b > 0.0)
      fHi = std::min(fHi, k / b);
    else if (b < 0.0)
      fLo = std::max(fLo, k / b);
    else if (a * (py - s.y[i]) < 0.0)
      return false;
  }
  // Pixel centres px = 4 c + 2.
  const double fHalf = XDamageShape::kSubPixels / 2.0;
  // With bounds 9 and 21 the first column is ceil(7 / 4) = 2, centre 10, and the last is floor(19
  // / 4) = 4, centre 18.
  const double fFirst = std::ceil((fLo - fHalf) / XDamageShape::kSubPixels);
  const double fLast = std::floor((fHi - fHalf) / XDamageShape::kSubPixels);
  // The clamp comes before the cast because an unbounded side is still 1e18, which no int32_t can
  // hold. cHi may drop to c0 - 1, so that an empty run shows as cLo > cHi.
  cLo = static_cast<int32_t>(std::clamp(fFirst, static_cast<double>(s.c0), static_cast<double>(s.c1)));
  cHi = static_cast<int32_t>(
      std::clamp(fLast, static_cast<double>(s.c0) - 1.0, static_cast<double>(s.c1) - 1.0));
  while (cLo > s.c0 && s.Covers(cLo - 1, r)) --cLo;
  while (cLo <= cHi && !s.Covers(cLo, r)) ++cLo;
  while (cHi < s.c1 - 1 && s.Covers(cHi + 1, r)) ++cHi;
  while (cHi >= cLo && !s.Covers(cHi, r)) --cHi;
  return cLo <= cHi;
}

}  // namespace WS_DamageRasterDetail

// The shape's box must lie inside the planes, since its rows and columns index them directly.
// pKeep, if given, has one byte per pixel of that box, row by row from r0, and a nonzero byte
// leaves the pixel's marks as they are.
void WS_DamageRaster::Paint(const XDamageShape& s, bool bAdd, const uint8_t* pKeep) {
  if (s.IsEmpty()) return;
  MakePlanes();
  const int32_t iWidth = s.c1 - s.c0;
  // Row runs instead of every pixel of the box: a long strike or a turned
  // girder covers a small part of its box.
  for (int32_t r = s.r0; r < s.r1; ++r) {
    int32_t cLo = 0, cHi = -1;
    if (!WS_DamageRasterDetail::CoveredRun(s, r, cLo, cHi)) continue;
    for (int32_t c = cLo; c <= cHi; ++c) {
      if (pKeep != nullptr && pKeep[static_cast<size_t>(r - s.r0) * static_cast<size_t>(iWidth) + (c - s.c0)])
        continue;
      const size_t i = static_cast<size_t>(c) / 8 + static_cast<size_t>(r) * kRowBytes;
      const uint8_t uBit = static_cast<uint8_t>(1u << (c % 8));
      // Blasts and stamps raise the carved mark and take a girder's away;
      // girders do the opposite.
      if (bAdd) {
        m_pAdded[i] |= uBit;
        m_pCarved[i] &= static_cast<uint8_t>(~uBit);
      } else {
        m_pCarved[i] |= uBit;
        m_pAdded[i] &= static_cast<uint8_t>(~uBit);
      }
    }
  }
}

// Gives a disc the carved mark, as Paint does without bAdd, but fills whole bytes at a time.
void WS_DamageRaster::PaintBlast(const XDamageShape& s) {
  if (s.IsEmpty()) return;
  MakePlanes();
  for (int32_t r = s.r0; r < s.r1; ++r) {
    const int64_t dy =
        static_cast<int64_t>(r) * XDamageShape::kSubPixels + XDamageShape::kSubPixels / 2 - s.cy;
    // What dy leaves of the squared radius for dx. It is negative when the row's centre line
    // misses the disc; 64 bits hold the squares.
    const int64_t iRest = static_cast<int64_t>(s.radius2) - dy * dy;
    if (iRest < 0) continue;
    // The column centres px = 4 c + 2 with (px - cx)^2 <= rest: an
    // estimate, then set right by the exact test.
    const auto inside = [&](int64_t c) {
      const int64_t dx = c * XDamageShape::kSubPixels + XDamageShape::kSubPixels / 2 - s.cx;
      return dx * dx <= iRest;
    };
    const double fHalf = std::sqrt(static_cast<double>(iRest));
    // With cx = 20 and a rest of 100, the half width is 10: the run goes from ceil(8 / 4) = 2 to
    // floor(28 / 4) = 7, whose centres 10 and 30 are both just inside.
    int64_t cLo = static_cast<int64_t>(
        std::ceil((s.cx - fHalf - XDamageShape::kSubPixels / 2.0) / XDamageShape::kSubPixels));
    int64_t cHi = static_cast<int64_t>(
        std::floor((s.cx + fHalf - XDamageShape::kSubPixels / 2.0) / XDamageShape::kSubPixels));
    while (inside(cLo - 1)) --cLo;
    while (cLo <= cHi && !inside(cLo)) ++cLo;
    while (inside(cHi + 1)) ++cHi;
    while (cHi >= cLo && !inside(cHi)) --cHi;
    // Cut to the box only now: cut earlier, the loops above would walk back out to the disc's true
    // edge.
    cLo = std::max<int64_t>(cLo, s.c0);
    cHi = std::min<int64_t>(cHi, s.c1 - 1);
    if (cLo > cHi) continue;
    uint8_t* pCarved = m_pCarved.get() + static_cast<size_t>(r) * kRowBytes;
    uint8_t* pAdded = m_pAdded.get() + static_cast<size_t>(r) * kRowBytes;
    const size_t uFirst = static_cast<size_t>(cLo) / 8, uLast = static_cast<size_t>(cHi) / 8;
    const auto mark = [&](size_t i, uint32_t uBits) {
      pCarved[i] = static_cast<uint8_t>(pCarved[i] | uBits);
      pAdded[i] = static_cast<uint8_t>(pAdded[i] & ~uBits);
    };
    // Columns 13 to 18 give 0xE0 in byte 1 and 0x07 in byte 2. Columns 10 to 13 share one byte,
    // where both masks together leave 0x3C.
    const uint32_t uLowMask = 0xFFu << (cLo % 8), uHighMask = 0xFFu >> (7 - cHi % 8);
    if (uFirst == uLast) {
      mark(uFirst, uLowMask & uHighMask & 0xFFu);
      continue;
    }
    mark(uFirst, uLowMask & 0xFFu);
    if (uLast > uFirst + 1) {
      std::memset(pCarved + uFirst + 1, 0xFF, uLast - uFirst - 1);
      std::memset(pAdded + uFirst + 1, 0, uLast - uFirst - 1);
    }
    mark(uLast, uHighMask);
  }
}

void WS_DamageRaster::ApplyBlast(const XDamageBlastEntry& blast) {
  PaintBlast(XDamageShape::MakeBlast(blast));
}

void WS_DamageRaster::ApplyGirder(const XDamageGirderEntry& girder) {
  Paint(XDamageShape::MakeGirder(girder), true, nullptr);
}

void WS_DamageRaster::ApplyStrike(const XDamageOmgEntry& strike) {
  const XDamageShape stamp = XDamageShape::MakeStamp(strike);
  // An empty stamp has to leave here, before its box is used as the size of the mask.
  if (stamp.IsEmpty()) return;
  // The occluders keep the beam off the pixels they cover.
  const int32_t iWidth = stamp.c1 - stamp.c0;
  std::vector<uint8_t> keep(static_cast<size_t>(iWidth) * static_cast<size_t>(stamp.r1 - stamp.r0), 0);
  const uint32_t uPieces = std::min(strike.count, XDamageOmgEntry::kMaxOccluders);
  for (uint32_t u = 0; u < uPieces; ++u) {
    const XDamageShape o = XDamageShape::MakeOccluder(strike.occluders[u]);
    // Only the overlap with the stamp's box is visited, which keeps the mask index in range; an
    // occluder beside the stamp gives empty loops.
    const int32_t c0 = std::max(o.c0, stamp.c0), c1 = std::min(o.c1, stamp.c1);
    const int32_t r0 = std::max(o.r0, stamp.r0), r1 = std::min(o.r1, stamp.r1);
    for (int32_t r = r0; r < r1; ++r)
      for (int32_t c = c0; c < c1; ++c)
        if (o.Covers(c, r))
          keep[static_cast<size_t>(r - stamp.r0) * static_cast<size_t>(iWidth) + (c - stamp.c0)] = 1;
  }
  Paint(stamp, false, keep.data());
}

// Reads the queues without emptying them. Order matters where entries overlap: a girder laid over
// a blast hole ends as added land, the reverse as carved.
void WS_DamageRaster::Apply(const XDamageGeomSet& geometry) {
  if (!geometry.HasQueues()) return;
  const XDamageSubmission* pOrder = geometry.GetSubmissionQueue();
  const uint32_t uEntries = std::min(geometry.m_SubmissionQueueCount, XDamageGeomSet::kMaxSubmissions);
  for (uint32_t u = 0; u < uEntries; ++u) {
    const XDamageSubmission& e = pOrder[u];
    // The index counts within the queue of the entry's own kind, so it is checked against that
    // queue's count. An entry that fits no case is skipped.
    if (e.kind == eDamageBlast && e.index < geometry.m_SubmissionQueueCountBLAST)
      ApplyBlast(geometry.GetBlastQueue()[e.index]);
    else if (e.kind == eDamageGirder && e.index < geometry.m_SubmissionQueueCountGIRDER)
      ApplyGirder(geometry.GetGirderQueue()[e.index]);
    else if (e.kind == eDamageOmg && e.index < geometry.m_SubmissionQueueCountOMG)
      ApplyStrike(geometry.GetOmgQueue()[e.index]);
  }
}
