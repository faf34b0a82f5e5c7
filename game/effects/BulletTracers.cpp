/*
 * Turns shots into tracer records and each live record into one line segment per update. A shot
 * comes in through AddShot, or through QueueShot and the next Update; Add places it in the first
 * free record and fixes its speed and length there. Update derives a tracer's place from its step
 * count, so speed is a distance per update, not per second. DrawSegment draws thickness and colour
 * afresh for each segment, so a change of those settings shows on tracers already in flight, while
 * new speeds and lengths reach later shots only.
 */
#include "game/effects/BulletTracers.h"

#include "game/effects/WorldLines.h"
#include "game/tasktree/Property.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

namespace BulletTracersLocal {

void Report(int32_t iLine, const char* pszExpr) { QebAssertFailed("BulletTracers.cpp", iLine, pszExpr); }

HRESULT ReadValue(const QebScript::Datum* pDatum, const char* pszKey, float& rOut) {
  return QebScript::ToNumber(pDatum, pszKey, rOut);
}
HRESULT ReadValue(const QebScript::Datum* pDatum, const char* pszKey, uint32_t& rOut) {
  return QebScript::ToNumber(pDatum, pszKey, rOut);
}
HRESULT ReadValue(const QebScript::Datum* pDatum, const char* pszKey, XColor4f& rOut) {
  return QebScript::ToColour(pDatum, pszKey, rOut);
}

// A key that cannot be read is reported and leaves the member as it was.
template <class T>
void Read(const QebScript::Datum* pDatum, const char* pszKey, T& rOut) {
  // The reader works on a copy, so a conversion that fails part way cannot leave rOut half
  // written.
  T value = rOut;
  // The null test comes first, so ReadValue is not called without a datum.
  if (pDatum == nullptr || ReadValue(pDatum, pszKey, value) < 0) {
    Report(__LINE__, "XSUCCEEDED(Result)");
    return;
  }
  rOut = value;
}

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

}  // namespace BulletTracersLocal

// BuckFire has to be read before Spread and BuckNo, which are looked up only when it is on and
// otherwise keep their earlier values. A null datum changes no number or colour and gives nine
// reports, or eleven when buck fire was already on.
void BulletTracers::LoadSettings(const QebScript::Datum* pDatum) {
  using namespace BulletTracersLocal;
  Read(pDatum, "TracerColour", m_Colour);
  Read(pDatum, "TracerColourVariation", m_ColourVariation);
  Read(pDatum, "TracerThickness", m_fThickness);
  Read(pDatum, "TracerThicknessVariation", m_fThicknessVariation);
  Read(pDatum, "TracerSpeed", m_fSpeed);
  Read(pDatum, "TracerSpeedVariation", m_fSpeedVariation);
  Read(pDatum, "TracerLength", m_fLength);
  Read(pDatum, "TracerLengthVariation", m_fLengthVariation);
  bool bBuck = m_bBuckFire != 0;
  if (pDatum == nullptr || QebScript::ToBool(pDatum, "BuckFire", bBuck) < 0)
    Report(__LINE__, "XSUCCEEDED(Result)");
  m_bBuckFire = bBuck ? 1 : 0;
  if (m_bBuckFire != 0) {
    Read(pDatum, "Spread", m_fSpread);
    Read(pDatum, "BuckNo", m_uBuckNo);
  }
}

// Clears the tracers, the kept segments and the queue but not the loaded settings. The queue and
// segment arrays keep their old contents; only their counts drop to zero.
void BulletTracers::Reset() {
  for (TracerRecord& r : m_Records) r = TracerRecord{0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0};
  m_iSegments = 0;
  m_iQueued = 0;
}

int32_t BulletTracers::CountActive() const {
  int32_t n = 0;
  for (const TracerRecord& r : m_Records) n += r.m_Active != 0 ? 1 : 0;
  return n;
}

// The variation is the full width of the band around the base, not a distance to either side: with
// base 10 and variation 4, a draw of 0.25 gives 9 and a draw of 0.5 gives 10.
float BulletTracers::Vary(float fBase, float fVariation) const {
  return fBase + (QebGraphicalRandomFloat() - 0.5f) * fVariation;
}

void BulletTracers::Add(const XVector2f& origin, const XVector2f& dir, float fPathLength) {
  TracerRecord* pFree = nullptr;
  for (TracerRecord& r : m_Records)
    if (r.m_Active == 0) {
      pFree = &r;
      break;
    }
  // The draws happen whether or not a slot is free, as for every shot.
  const float fSpeed = Vary(m_fSpeed, m_fSpeedVariation);
  // Speed and length are drawn in separate statements, which fixes the order in which they take
  // their random numbers.
  const float fLength = Vary(m_fLength, m_fLengthVariation);
  if (pFree == nullptr) {
    BulletTracersLocal::Report(__LINE__, "tracerAdded");
    return;
  }
  *pFree = TracerRecord{1, origin.x, origin.y, dir.x, dir.y, fPathLength, fLength, fSpeed, 0};
}

// With buck fire off this adds one tracer; otherwise one for each of m_uBuckNo pellets, each
// taking its own record, so a single call can fill several of the 64.
void BulletTracers::AddShot(const XVector2f& origin, const XVector2f& target) {
  if (Property::IsSimulationUpdate()) return;
  const float fPath = (target - origin).Length();
  if (m_bBuckFire == 0) {
    XVector2f d = target - origin;
    d.Normalise();
    Add(origin, d, fPath);
    return;
  }
  // The fan spreads across the shot's line.
  XVector2f u = target - origin;
  u.Normalise();
  // At most one component changes sign here, so that the offset (u.y, u.x) used below is at right
  // angles to the shot. For a shot along (0.6, 0.8), u becomes (0.6, -0.8) and the offset (-0.8,
  // 0.6); for (-0.6, 0.8), u becomes (0.6, 0.8) and the offset (0.8, 0.6).
  if (origin.x > target.x && u.x < 0.0f) u.x = -u.x;
  if (target.x > origin.x) u.y = -u.y;
  const float n = static_cast<float>(m_uBuckNo);
  for (uint32_t i = 0; i < m_uBuckNo; ++i) {
    // With four pellets and a spread of 2 the offsets are -1, -0.5, 0 and 0.5. A pellet count of
    // zero never reaches the division, as the loop does not run.
    const float fOffset = ((0.5f * n - n + static_cast<float>(i)) / n) * m_fSpread;
    const XVector2f aim{target.x + fOffset * u.y, target.y + fOffset * u.x};
    XVector2f d = aim - origin;
    d.Normalise();
    // Pellets share the centre line's path length, so the fan ends on an arc around the origin
    // rather than on a straight line through the target.
    Add(origin, d, fPath);
  }
}

// Stores only the two end points and draws no random numbers; those are left to AddShot when
// Update empties the queue. With buck fire the whole fan waits as one entry.
void BulletTracers::QueueShot(const XVector2f& origin, const XVector2f& target) {
  if (Property::IsSimulationUpdate()) return;
  if (m_iQueued >= kMaxTracers) {
    BulletTracersLocal::Report(__LINE__, "tracerAdded");
    return;
  }
  m_Queued[m_iQueued][0] = origin;
  m_Queued[m_iQueued][1] = target;
  ++m_iQueued;
}

void BulletTracers::Update() {
  // A simulation update returns before the queue is touched, so waiting shots stay for the next
  // real update.
  if (Property::IsSimulationUpdate()) return;
  // Queued shots go in before the records are advanced, so a new tracer is drawn in this same
  // update, starting at its origin.
  for (int32_t i = 0; i < m_iQueued; ++i) AddShot(m_Queued[i][0], m_Queued[i][1]);
  m_iQueued = 0;
  m_iSegments = 0;
  for (TracerRecord& r : m_Records) {
    if (r.m_Active == 0) continue;
    const float fTravelled = r.m_Speed * static_cast<float>(r.m_Steps);
    // Retires a tracer whose tail has passed the end without drawing it. With path 10, length 3
    // and speed 6 it draws 0 to 3 and 6 to 9, then finds 12 and stops.
    if (fTravelled > r.m_PathLength) {
      r.m_Active = 0;
      continue;
    }
    float fEnd = fTravelled + r.m_TracerLength;
    bool bLast = false;
    // The head is cut off at the path's end and that segment is the last. With path 10, length 3
    // and speed 4 the segments are 0 to 3, 4 to 7 and 8 to 10.
    if (fEnd >= r.m_PathLength) {
      fEnd = r.m_PathLength;
      bLast = true;
    }
    DrawSegment(r.m_StartX + r.m_DirX * fTravelled, r.m_StartY + r.m_DirY * fTravelled,
                r.m_StartX + r.m_DirX * fEnd, r.m_StartY + r.m_DirY * fEnd);
    ++r.m_Steps;
    if (bLast) r.m_Active = 0;
  }
}

void BulletTracers::DrawSegment(float x1, float y1, float x2, float y2) {
  // Update zeroes the count and draws at most one segment per record, so the limit matches the
  // size of the record set.
  if (Property::IsSimulationUpdate() || m_iSegments >= kMaxTracers) return;
  using BulletTracersLocal::Clamp01;
  Segment& s = m_Segments[m_iSegments++];
  s.m_Thickness = Vary(m_fThickness, m_fThicknessVariation);
  s.m_Colour.r = Clamp01(Vary(m_Colour.r, m_ColourVariation.r));
  s.m_Colour.g = Clamp01(Vary(m_Colour.g, m_ColourVariation.g));
  s.m_Colour.b = Clamp01(Vary(m_Colour.b, m_ColourVariation.b));
  s.m_Colour.a = Clamp01(Vary(m_Colour.a, m_ColourVariation.a));
  s.m_X1 = x1;
  s.m_Y1 = y1;
  s.m_X2 = x2;
  s.m_Y2 = y2;
  const float afA[3] = {x1, y1, kDrawDepth}, afB[3] = {x2, y2, kDrawDepth};
  const float afColour[4] = {s.m_Colour.r, s.m_Colour.g, s.m_Colour.b, s.m_Colour.a};
  WorldLines::Draw(kLayer, afA, afB, s.m_Thickness, afColour);
}
