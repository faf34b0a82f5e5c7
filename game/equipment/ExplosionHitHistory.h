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
#include <cstring>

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
  // A block from outside: flags are 0 or 1, counts and groups in range,
  // and the group records in use the first ones (as Lookup takes them).
  bool IsValid() const;

  // The summed form of a block (TickSums::IsSumming), given to
  // add(pointer, size) piece by piece: the turn key and the hit flag, the
  // number of group records in use, those records (they come first: a
  // group takes the first free record, and records are freed all at once)
  // and the shared record. The free records are left out unread: no rule
  // reads their fields, and a group that takes one makes it afresh (Lookup).
  template <class AddFn>
  static void AddSummedBlock(const uint8_t* pBlock, AddFn&& add);

  uint32_t m_TurnKey;
  uint8_t m_HitAccepted;
  uint8_t m_Pad[3];
  ExplosionHitRecord m_Records[kNumGroups + 1];
};
static_assert(sizeof(ExplosionHitHistory) == 632);
static_assert(offsetof(ExplosionHitHistory, m_Records) == 8);

template <class AddFn>
void ExplosionHitHistory::AddSummedBlock(const uint8_t* pBlock, AddFn&& add) {
  constexpr uint32_t kRecordsAt = offsetof(ExplosionHitHistory, m_Records);
  constexpr uint32_t kRecordSize = sizeof(ExplosionHitRecord);
  const auto groupOf = [pBlock](uint32_t i) {
    int32_t iGroup;
    std::memcpy(&iGroup, pBlock + kRecordsAt + kRecordSize * i + offsetof(ExplosionHitRecord, m_Group), 4);
    return iGroup;
  };
  uint32_t uInUse = 0;
  while (uInUse < kNumGroups && groupOf(uInUse) != -1) ++uInUse;
  uint8_t head[kRecordsAt + sizeof uInUse];
  std::memcpy(head, pBlock, kRecordsAt);
  std::memcpy(head + kRecordsAt, &uInUse, sizeof uInUse);
  add(head, static_cast<uint32_t>(sizeof head));
  add(pBlock + kRecordsAt, kRecordSize * uInUse);
  add(pBlock + kRecordsAt + kRecordSize * kSharedRecord, kRecordSize);
}
