/*
 * Builds, resets and copies the record of one explosion byte for byte, and answers distance
 * questions from it. The reach is cached as the larger of the shock and push maxima; the shock
 * query tests that cache before interpolating, while the push query leaves the range test to its
 * caller. Before the range is asked for, CalculateRange must have run since the last move, and the
 * record needs a valid handle or a simulation id other than -1. Callers measure the distances and
 * pass them squared.
 */
#include "game/equipment/ExplosionDesc.h"

#include <cmath>
#include <cstring>

#include "game/effects/ParticleMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/ActivityMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace ExplosionDescRead {

// Required keys ("+"): a missing one is reported by the reader and the
// field keeps its reset value.
void Float(const QebScript::Datum* pDatum, const char* pszKey, float& fOut) {
  QebScript::ToNumber(pDatum, pszKey, fOut);
}

// Linear from 1 at the minimum range to 0 at the maximum, clamped; equal
// ends give 1 everywhere.
float FallOff(float fDistance, float fMin, float fMax) {
  float f = 1.0f;
  // With ends 20 and 100, a distance of 60 gives 0.5, while 10 gives 1.125 and is clamped to 1.
  // The test for equal ends also avoids a division by zero.
  if (fMax != fMin) f = 1.0f - (fDistance - fMin) / (fMax - fMin);
  if (f < 0.0f) f = 0.0f;
  if (f > 1.0f) f = 1.0f;
  return f;
}

}  // namespace ExplosionDescRead

ExplosionDesc::ExplosionDesc() {
  // Reset writes fields only, so without the fill the padding would hold whatever the memory held
  // before, and the byte copies would carry it along.
  std::memset(static_cast<void*>(this), 0xCD, sizeof(*this));
  Reset();
}

ExplosionDesc::ExplosionDesc(float x, float y) : ExplosionDesc() {
  m_X = x;
  m_Y = y;
}

ExplosionDesc::ExplosionDesc(const ExplosionDesc& other) {
  // A memberwise copy need not preserve padding; copying the raw bytes does.
  std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(*this));
}

ExplosionDesc& ExplosionDesc::operator=(const ExplosionDesc& other) {
  if (this != &other) std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(*this));
  return *this;
}

void ExplosionDesc::Reset() {
  m_Handle.m_Owner = 0xFFFFFFFFu;
  m_Handle.m_Serial = 0;
  m_Interest = Interest::kInterest_High;
  m_Cause = 0;
  m_X = 0.0f;
  m_Y = 0.0f;
  // The reach of the explosion has no default of its own: it is zero, so
  // that a block that lacks one of its keys hurts and pushes nothing
  // rather than by whatever the allocation left there.
  m_PushYOffset = 0.0f;
  m_LandGougeRadius = 0.0f;
  m_ShockRangeMin = m_ShockRangeMax = 0.0f;
  m_ShockDamageMin = m_ShockDamageMax = 0.0f;
  m_PushRangeMin = m_PushRangeMax = 0.0f;
  m_PushForceMin = m_PushForceMax = 0.0f;
  m_Range = 0.0f;
  m_DirX = 0.0f;
  m_DirY = -1.0f;
  // Negative means no repeat timer. Zero would count as a timer in RegisterHit, which tests for >=
  // 0.
  m_RepeatHitTimer = -1.0f;
  m_MaxRepeatDamage = 0.0f;
  m_ParticleHash = 0;
  m_LimitDamage = false;
  m_DegradeDamage = false;
  std::memset(m_SoundName, 0, sizeof(m_SoundName));
  m_SimulationID = kInvalidSimID;
  m_ShakeDuration = 0.0f;
  m_ShakeFadeOffDuration = 0.0f;
  m_ShakeMagnitude.Set(0.0f, 0.0f);
  m_ShakeFrequency.Set(0.0f, 0.0f);
  m_GibletFrequencyScale = 1.0f;
  m_RumbleSmall = 0;
  m_RumbleLarge = 0;
  m_RumbleDuration = 0.0f;
  m_RumbleDropoffStart = 0.0f;
  m_RumbleDropoffEnd = 0.0f;
  m_ZarnFlag = false;
  m_ZarnReacted = false;
  m_DamageGroup = -1;
  m_RangeSet = false;
}

void ExplosionDesc::ConstructFromDatum(const QebScript::Datum* pDatum, float x, float y) {
  using ExplosionDescRead::Float;
  // This wipes the handle, simulation id, cause and damage group as well, so callers set those
  // after this call, not before.
  std::memset(static_cast<void*>(this), 0xCD, sizeof(*this));
  Reset();
  float fOffsetX = 0.0f, fOffsetY = 0.0f;
  Float(pDatum, "+EpicentreOffsetX", fOffsetX);
  Float(pDatum, "+EpicentreOffsetY", fOffsetY);
  m_X = x + fOffsetX;
  // The block's y offset points up while y grows downwards, hence the subtraction: y 100 with an
  // offset of 10 puts the epicentre at 90.
  m_Y = y - fOffsetY;
  Float(pDatum, "+PushYOffset", m_PushYOffset);
  Float(pDatum, "+LandGougeRadius", m_LandGougeRadius);
  Float(pDatum, "+ShockRangeMin", m_ShockRangeMin);
  Float(pDatum, "+ShockRangeMax", m_ShockRangeMax);
  Float(pDatum, "+ShockDamageMin", m_ShockDamageMin);
  Float(pDatum, "+ShockDamageMax", m_ShockDamageMax);
  Float(pDatum, "+PushRangeMin", m_PushRangeMin);
  Float(pDatum, "+PushRangeMax", m_PushRangeMax);
  Float(pDatum, "+PushForceMin", m_PushForceMin);
  Float(pDatum, "+PushForceMax", m_PushForceMax);
  Float(pDatum, "+RepeatHitTimer", m_RepeatHitTimer);
  Float(pDatum, "+MaxRepeatDamage", m_MaxRepeatDamage);
  QebScript::ToBool(pDatum, "+LimitDamage", m_LimitDamage);
  QebScript::ToBool(pDatum, "+DegradeDamage", m_DegradeDamage);
  Float(pDatum, "+ShakeMagnitudeX", m_ShakeMagnitude.x);
  Float(pDatum, "+ShakeMagnitudeY", m_ShakeMagnitude.y);
  Float(pDatum, "+ShakeFrequencyX", m_ShakeFrequency.x);
  Float(pDatum, "+ShakeFrequencyY", m_ShakeFrequency.y);
  Float(pDatum, "+ShakeDuration", m_ShakeDuration);
  Float(pDatum, "+ShakeFadeOffDuration", m_ShakeFadeOffDuration);
  // Empty defaults let a block without these names end up with a zeroed sound buffer and particle
  // hash 0.
  const char* pszSound = "";
  const char* pszParticle = "";
  const char* pszInterest = nullptr;
  QebScript::AsText(pDatum, "+ExplosionSoundName", pszSound);
  QebScript::AsText(pDatum, "+ExplosionParticleName", pszParticle);
  if (SUCCEEDED(QebScript::AsText(pDatum, "+ExplosionInterest", pszInterest)) && pszInterest != nullptr)
    m_Interest = Interest::FromShortName(pszInterest);
  Float(pDatum, "+GibletFrequencyScale", m_GibletFrequencyScale);
  // Must follow the reading of both maximum ranges, as the cached range is not updated when they
  // change later.
  CalculateRange();
  SetParticleName(pszParticle);
  SetSoundName(pszSound);
  m_RumbleSmall = 0;
  m_RumbleLarge = 0;
  m_RumbleDuration = 0.0f;
  m_RumbleDropoffStart = 0.0f;
  m_RumbleDropoffEnd = 0.0f;
  // These keys are optional: a block that lacks one keeps the zero set just above.
  QebScript::ToNumber(pDatum, "?Rumble_Small", m_RumbleSmall);
  QebScript::ToNumber(pDatum, "?Rumble_Large", m_RumbleLarge);
  QebScript::ToNumber(pDatum, "?RumbleDuration", m_RumbleDuration);
  QebScript::ToNumber(pDatum, "?RumbleDropoffStart", m_RumbleDropoffStart);
  QebScript::ToNumber(pDatum, "?RumbleDropoffEnd", m_RumbleDropoffEnd);
}

void ExplosionDesc::SetSoundName(const char* pszName) {
  if (pszName == nullptr) pszName = "";
  const size_t uLength = std::strlen(pszName);
  if (uLength >= kMaxNameLen) QebAssertFailed("ExplosionDesc", __LINE__, "name.GetLength()<kMaxNameLen");
  // Keeps the last of the 64 bytes free for the terminator: a name of 70 characters is cut to 63.
  // Clearing the whole buffer first leaves no tail of a longer earlier name in the byte copies.
  const size_t uCopy = uLength < kMaxNameLen ? uLength : kMaxNameLen;
  std::memset(m_SoundName, 0, sizeof(m_SoundName));
  std::memcpy(m_SoundName, pszName, uCopy);
}

uint32_t ExplosionDesc::HashParticleName(const char* pszName) {
  // The particle catalogue's own hash (bytes unsigned, so every machine
  // agrees), so the effect is found by it; no name is 0.
  if (pszName == nullptr || pszName[0] == 0) return 0;
  return static_cast<uint32_t>(ParticleMan::HashName(pszName));
}

void ExplosionDesc::SetParticleName(const char* pszName) { m_ParticleHash = HashParticleName(pszName); }

void ExplosionDesc::SetSimulationID(int32_t iSimID) {
  m_SimulationID = iSimID;
  // A simulated explosion takes no number from the manager and keeps the handle it had. Each call
  // with -1 draws a new handle, so calling it twice gives the record a new identity.
  if (iSimID != kInvalidSimID) return;
  ExplosionMan* pMan = ExplosionMan::GetInstance();
  if (pMan == nullptr) {
    QebAssertFailed("ExplosionDesc", __LINE__, "uIndex != kInvalidIndex");
    return;
  }
  m_Handle = pMan->NewExplosionHandle();
}

void ExplosionDesc::SetPosition(float x, float y) {
  m_X = x;
  m_Y = y;
  m_RangeSet = false;
}

void ExplosionDesc::CalculateRange() {
  // The larger maximum wins, so that a push reaching further than the shock is not cut off: maxima
  // of 80 and 120 give 120.
  m_Range = m_ShockRangeMax >= m_PushRangeMax ? m_ShockRangeMax : m_PushRangeMax;
  m_RangeSet = true;
}

float ExplosionDesc::GetRange() const {
  if (!m_Handle.IsValid() && m_SimulationID == kInvalidSimID)
    QebAssertFailed("ExplosionDesc", __LINE__,
                    "Handle.IsValid() || SimulationID != Simulation::kInvalidSimID");
  if (!m_RangeSet) QebAssertFailed("ExplosionDesc", __LINE__, "m_RangeSet");
  return m_Range;
}

bool ExplosionDesc::IsSameExplosion(const ExplosionDesc& other) const {
  // Without the validity test, two records that never took a handle would compare equal, since
  // Reset gives both the same owner and serial.
  return m_Handle.IsValid() && m_Handle.m_Owner == other.m_Handle.m_Owner &&
         m_Handle.m_Serial == other.m_Handle.m_Serial;
}

bool ExplosionDesc::IsInRange(float fDistSq) const {
  const float fRange = GetRange();
  // Comparing squares saves the root. The strict test means a range of 0 reaches nothing, not even
  // an entity at distance 0.
  return fDistSq < fRange * fRange;
}

float ExplosionDesc::GetShockDamageAt(float fDistSq) const {
  if (!IsInRange(fDistSq)) return 0.0f;
  // The range may come from the push maximum. Past the shock maximum but still in range, the
  // fall-off is 0 and the result is m_ShockDamageMin.
  const float f = ExplosionDescRead::FallOff(std::sqrt(fDistSq), m_ShockRangeMin, m_ShockRangeMax);
  return m_ShockDamageMin + (m_ShockDamageMax - m_ShockDamageMin) * f;
}

float ExplosionDesc::GetShockRangeForDamage(float fDamage) const {
  if (m_ShockDamageMax != m_ShockDamageMin) {
    // Inverts the interpolation of GetShockDamageAt. With damage 10 to 50 over ranges 20 to 100, a
    // damage of 30 gives t = 0.5 and a distance of 60. The result is not clamped, so damage
    // outside 10 to 50 gives a distance outside the two ranges.
    const float t = (fDamage - m_ShockDamageMin) / (m_ShockDamageMax - m_ShockDamageMin);
    return (1.0f - t) * (m_ShockRangeMax - m_ShockRangeMin) + m_ShockRangeMin;
  }
  // Constant damage has no slope to invert: it is either never reached, giving 0, or holds up to
  // the maximum range.
  return fDamage > m_ShockDamageMax ? 0.0f : m_ShockRangeMax;
}

XVector2f ExplosionDesc::GetPushOrigin(bool bLegacyYOffsetMode) const {
  return bLegacyYOffsetMode ? XVector2f{m_X, m_Y + m_PushYOffset} : XVector2f{m_X, m_Y};
}

XVector2f ExplosionDesc::GetPushVector(const XVector2f& entityPos, float fDistSq) const {
  // Taking the offset from the entity equals moving the epicentre down by it. With the epicentre
  // at y 100, an offset of 20 and an entity at 110, the y part is -10, which pushes upwards.
  XVector2f dir{entityPos.x - m_X, (entityPos.y - m_PushYOffset) - m_Y};
  // An entity on the shifted epicentre has no direction of its own, and normalising a near-zero
  // vector would give no usable one.
  if (dir.LengthSquared() < 1e-9f) dir.Set(0.0f, 1.0f);
  // The distance sets only the strength and the positions only the direction, so fDistSq may be
  // measured to another point than entityPos.
  const float f = ExplosionDescRead::FallOff(std::sqrt(fDistSq), m_PushRangeMin, m_PushRangeMax);
  const float fForce = m_PushForceMin + (m_PushForceMax - m_PushForceMin) * f;
  dir.Normalise();
  return XVector2f{dir.x * fForce, dir.y * fForce};
}
