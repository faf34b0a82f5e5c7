// ExplosionHitHistory: the repeat-hit rules one physics entity keeps against
// explosion groups (a group is the launcher's collision id: every fragment
// of one cluster shares it). It stops one group from hitting the same entity
// again within the group's repeat-hit timer and caps the damage a limited
// group deals in one turn.
//
// It lives, as a plain 632-byte block, inside the entity's logical data, so
// it is snapshotted with the entity and copied with memcpy.
#pragma once

#include <cstddef>
#include <cstdint>

struct ExplosionDesc;

struct ExplosionHitRecord {
  int32_t m_Group;  // -1 free
  uint32_t m_HitCount;
  float m_LastHitTime;  // -1 never
  float m_DamageDealt;
  float m_DamageCap;
  uint8_t m_Degrade;
  uint8_t m_LimitActive;
  uint8_t m_Pad[2];
};
static_assert(sizeof(ExplosionHitRecord) == 24);

struct ExplosionHitHistory {
  static constexpr uint32_t kNumGroups = 25;
  // Groupless explosions, and every group once the 25 records are taken.
  static constexpr uint32_t kSharedRecord = kNumGroups;

  void Reset();
  ExplosionHitRecord& Lookup(const ExplosionDesc& desc);
  float GetDegradeFactor(const ExplosionDesc& desc);
  // The damage multiplier of this hit; sets m_HitAccepted. A new turn key
  // forgets every record first.
  float RegisterHit(const ExplosionDesc& desc, uint32_t uTurnKey, float fTime);
  // The whole damage a limited group may still deal.
  float LimitDamage(float fDamage, const ExplosionDesc& desc);
  // A block from outside: flags are 0 or 1, counts and groups in range.
  bool IsValid() const;

  uint32_t m_TurnKey;
  uint8_t m_HitAccepted;
  uint8_t m_Pad[3];
  ExplosionHitRecord m_Records[kNumGroups + 1];
};
static_assert(sizeof(ExplosionHitHistory) == 632);
static_assert(offsetof(ExplosionHitHistory, m_Records) == 8);
