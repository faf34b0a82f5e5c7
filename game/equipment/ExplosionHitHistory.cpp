/*
 * Keeps, per damage group, when explosions last hit and how much they may still deal, so that
 * repeated hits can be refused, weakened or capped. RegisterHit comes first: it clears the history
 * on a new turn key, decides acceptance and sets the flags that LimitDamage then reads from the
 * same record. Explosions without a limited group share one record.
 */
#include "game/equipment/ExplosionHitHistory.h"

#include "game/equipment/ExplosionDesc.h"

namespace ExplosionHitHistoryLocal {
// Whole damage, truncated; a value no int32 holds (or NaN) would make the
// conversion undefined, so it saturates.
float Truncate(float f) {
  if (!(f == f)) return 0.0f;
  // 2147483520 is the largest float below 2^31, so the cast stays in range.
  if (f >= 2147483520.0f) return 2147483520.0f;
  if (f <= -2147483520.0f) return -2147483520.0f;
  return static_cast<float>(static_cast<int32_t>(f));
}

// A record as no hit has touched it (never hit, nothing dealt), of a group
// or free (-1).
ExplosionHitRecord FreshRecord(int32_t iGroup) {
  ExplosionHitRecord r{};
  r.m_Group = iGroup;
  r.m_LastHitTime = -1.0f;
  return r;
}
}  // namespace ExplosionHitHistoryLocal

void ExplosionHitHistory::Reset() {
  for (ExplosionHitRecord& r : m_Records) r = ExplosionHitHistoryLocal::FreshRecord(-1);
  m_HitAccepted = 1;
  m_Pad[0] = m_Pad[1] = m_Pad[2] = 0;
}

ExplosionHitRecord& ExplosionHitHistory::Lookup(const ExplosionDesc& desc) {
  // Looking up can change the history: a group seen for the first time claims the first free
  // record, and once none is free it falls back to the shared one.
  if (!desc.m_LimitDamage || desc.m_DamageGroup == -1) return m_Records[kSharedRecord];
  for (uint32_t i = 0; i < kNumGroups; ++i)
    if (m_Records[i].m_Group == desc.m_DamageGroup) return m_Records[i];
  for (uint32_t i = 0; i < kNumGroups; ++i) {
    if (m_Records[i].m_Group != -1) continue;
    // Made afresh: what a free record held is no group's.
    m_Records[i] = ExplosionHitHistoryLocal::FreshRecord(desc.m_DamageGroup);
    return m_Records[i];
  }
  return m_Records[kSharedRecord];
}

float ExplosionHitHistory::GetDegradeFactor(const ExplosionDesc& desc) {
  const ExplosionHitRecord& r = Lookup(desc);
  if (!r.m_Degrade || r.m_HitCount == 0) return 1.0f;
  // The count includes the current hit: the first gets 1, the second 0.5, the third a third.
  return 1.0f / static_cast<float>(r.m_HitCount);
}

float ExplosionHitHistory::RegisterHit(const ExplosionDesc& desc, uint32_t uTurnKey, float fTime) {
  if (uTurnKey != m_TurnKey) {
    Reset();
    m_TurnKey = uTurnKey;
  }
  ExplosionHitRecord& r = Lookup(desc);
  m_HitAccepted = 1;
  r.m_LimitActive = 0;
  r.m_Degrade = desc.m_DegradeDamage ? 1 : 0;
  float fMultiplier = 1.0f;
  if (desc.m_RepeatHitTimer >= 0.0f) {
    // With a last hit at 10.0 and a timer of 0.5, a hit at 10.4 is refused and one at 10.5
    // accepted. A refused hit still returns 1, so callers must check m_HitAccepted, and it does
    // not restart the timer.
    if (r.m_LastHitTime != -1.0f && fTime < r.m_LastHitTime + desc.m_RepeatHitTimer) {
      m_HitAccepted = 0;
    } else if (desc.m_LimitDamage) {
      // The cap only grows within a turn, to the largest limit seen by this record.
      if (desc.m_MaxRepeatDamage > r.m_DamageCap) r.m_DamageCap = desc.m_MaxRepeatDamage;
      r.m_LimitActive = 1;
      if (r.m_DamageCap > r.m_DamageDealt) {
        ++r.m_HitCount;
        fMultiplier = GetDegradeFactor(desc);
      } else {
        fMultiplier = 0.0f;
      }
    }
  } else if (desc.m_LimitDamage) {
    // A limited group without a timer may never hit.
    m_HitAccepted = 0;
  }
  if (m_HitAccepted) r.m_LastHitTime = fTime;
  return fMultiplier;
}

float ExplosionHitHistory::LimitDamage(float fDamage, const ExplosionDesc& desc) {
  float fD = ExplosionHitHistoryLocal::Truncate(fDamage);
  const ExplosionHitRecord& r = Lookup(desc);
  const float fMax = desc.m_MaxRepeatDamage;
  if (r.m_LimitActive && fMax > r.m_DamageDealt) {
    // With a limit of 50 and 45 dealt, a hit of 12.7 is cut to 5.
    if (r.m_DamageDealt + fDamage > fMax) fD = ExplosionHitHistoryLocal::Truncate(fMax - r.m_DamageDealt);
    // A hit truncated to nothing still deals 1 if the limit has room for a whole point.
    if (fD == 0.0f && GetDegradeFactor(desc) != 0.0f) fD = r.m_DamageDealt + 1.0f <= fMax ? 1.0f : 0.0f;
  }
  return fD;
}

bool ExplosionHitHistory::IsValid() const {
  if (m_HitAccepted > 1) return false;
  for (const ExplosionHitRecord& r : m_Records)
    if (r.m_Degrade > 1 || r.m_LimitActive > 1) return false;
  // Records are claimed from the front and freed only all together, so a used one after a free one
  // marks a corrupt state.
  for (uint32_t i = 1; i < kNumGroups; ++i)
    if (m_Records[i - 1].m_Group == -1 && m_Records[i].m_Group != -1) return false;
  return true;
}
