// MinionPayload: a walking animal that fights. It walks through creatures
// and crates, and every "HitDelay" seconds punches each creature, crate,
// vehicle or static gun within its reach (never its launcher's teammates,
// nor the launcher itself until HitDelay has passed): with its explosion
// applied to that target alone, or with "HitDamage" straight. Crates in
// reach are collected for its owner instead. It never explodes: its fuse or
// any explosion request, or more than "HitLimit" punches, take it out of
// play with its removal effect and sound. The small, second small and big
// minions are this code under their own equipment ids. Its 52-byte block
// goes in front of the animal's.
#pragma once

#include <cstddef>

#include "game/equipment/AnimalPayload.h"
#include "qeb/xbase/XString.h"

class MinionPayload : public AnimalPayload {
  QEB_DECLARE_CLASS_RECORD(MinionPayload, XEntityClass)

 public:
  // Land, sentry guns, magnets, barrels, the sea, vehicles and static guns.
  static constexpr uint32_t kMinionCollideSet = 0x361802u;
  static constexpr uint32_t kPunchableSet = 0x30053Cu;
  static constexpr uint32_t kZarnSet = 0x13Cu;

  struct MinionBlock {
    float m_HitDelay;
    float m_HitTimer;
    float m_LauncherGraceTimer;
    float m_TargetSize[2];
    float m_TargetOffset[2];
    uint32_t m_Hits;
    uint32_t m_HitLimit;
    uint32_t m_HitDamage;
    int32_t m_LauncherID;
    int32_t m_LauncherTeam;
    uint8_t m_UseExplosion;
    uint8_t m_Pad0[3];
  };
  static constexpr uint32_t kOwnDataSize = 52;

  MinionPayload();
  ~MinionPayload() override;

  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  void Drop(const PayloadDrop& drop) override;
  void RemoveFromPlay() override;
  // A minion never explodes: it leaves play.
  void Explode(const CollisionVec2& point) override;
  int32_t GetEquipID() override;

  const MinionBlock& GetMinionBlock() const { return m_Minion; }
  // One punch check now; answers how many targets were punched.
  uint32_t PunchCheck();

 private:
  MinionBlock m_Minion;
  XString m_RemoveEffect, m_RemoveSound, m_PunchParticle, m_PunchSound;
};

static_assert(sizeof(MinionPayload::MinionBlock) == MinionPayload::kOwnDataSize);
static_assert(offsetof(MinionPayload::MinionBlock, m_Hits) == 28);
static_assert(offsetof(MinionPayload::MinionBlock, m_UseExplosion) == 48);
