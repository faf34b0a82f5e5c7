// BunkerBusterPayload: a bomb dropped from above that bores into the land
// instead of going off on it. From its first landscape contact it keeps
// "BoreSpeed" times its impact velocity; every contact is a bounce, so the
// bounce explosion of its data gouges the tunnel. It goes off once it has
// bored "BoreDist", when it comes near a creature or object, or at once on
// land that cannot be dug; with no land ahead it stops boring and falls on
// to its next contact. While it bores a digging sound and a digging effect
// follow it. MegaBunkerBusterPayload and TripleBunkerBusterPayload differ
// only in their equipment data.
//
// Its 76-byte logical block goes into the snapshot in front of the
// missile's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/MissilePayload.h"
#include "qeb/xbase/XString.h"

class BaseSound;

class BunkerBusterPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(BunkerBusterPayload, XEntityClass)

 public:
  // Every creature state but kamikazing, mines, crates, sentry guns,
  // magnets, barrels, vehicles and static guns.
  static constexpr uint32_t kImpactSet = 0x321F7Cu;
  static constexpr uint32_t kLandOnly = 1u << TaskType_Land;
  // All four contact directions count as bounces.
  static constexpr uint32_t kAllContacts = 30u;
  static constexpr int32_t kMaskId = 32;
  static constexpr int32_t kMaxApproachSteps = 100;
  static constexpr const char* kFireSound = "Zarns/Weapons/BunkerBusterFire";

  struct BunkerBlock {
    uint8_t m_Boring;
    uint8_t m_DigStarted;
    uint8_t m_Pad0[2];
    float m_BoreDist;
    float m_Bored;
    float m_BoreSpeed;
    float m_DigOffset[2];
    float m_EntryPoint[2];  // legacy; also the last point of the distance measure
    float m_SavedVelocity[2];
    int32_t m_DigEffect;  // -1 none
    float m_GougeRadius;
    float m_GougeRadiusSq;
    float m_ShockMinSq;
    float m_HalfWidth;
    float m_HalfHeight;
    uint8_t m_FireSoundPending;
    uint8_t m_Pad1[3];
    float m_DropPosition[2];  // world
  };
  static constexpr uint32_t kOwnDataSize = 76;

  BunkerBusterPayload();
  ~BunkerBusterPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Flags 0 or 1, finite numbers, squares and sizes not below 0, and a dig
  // effect handle of -1 or more.
  static bool IsValidBlock(const uint8_t* pBlock);

  std::string GetName() override { return "BunkerBuster"; }
  void RemoveFromPlay() override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  int32_t GetEquipID() override { return 21; }
  void Drop(const PayloadDrop& drop) override;

  const BunkerBlock& GetBunkerBlock() const { return m_Bunker; }
  // Whether land lies ahead of the bomb along its flight (the points from
  // the look-ahead point back to the bomb); answers the points queried.
  bool IsLandAhead(uint32_t* pQueries = nullptr);
  // The entity of the impact set with its collision on that a walk in id
  // order meets last within the gouge radius: explodes at the first point
  // towards it within the shock range min. Answers whether it exploded.
  bool CheckProximity();

 private:
  void StartDigEffect();
  void StopDigEffect();
  void StopBurrowSound();

  BunkerBlock m_Bunker;
  BaseSound* m_pBurrowSound = nullptr;
  // Tweak values.
  XString m_BurrowSound, m_DigPFX;
  float m_BoreSpeedTweak = 0.0f;
  float m_BoreDistTweak = 0.0f;
  float m_DigOffsetTweak[2] = {0.0f, 0.0f};
};

class MegaBunkerBusterPayload : public BunkerBusterPayload {
  QEB_DECLARE_CLASS_RECORD(MegaBunkerBusterPayload, XEntityClass)

 public:
  MegaBunkerBusterPayload();
  ~MegaBunkerBusterPayload() override;
  std::string GetName() override { return "MegaBunkerBuster"; }
  int32_t GetEquipID() override { return 94; }
};

class TripleBunkerBusterPayload : public BunkerBusterPayload {
  QEB_DECLARE_CLASS_RECORD(TripleBunkerBusterPayload, XEntityClass)

 public:
  TripleBunkerBusterPayload();
  ~TripleBunkerBusterPayload() override;
  std::string GetName() override { return "TripleBunkerBuster"; }
  int32_t GetEquipID() override { return 68; }
};

static_assert(sizeof(BunkerBusterPayload::BunkerBlock) == BunkerBusterPayload::kOwnDataSize);
static_assert(offsetof(BunkerBusterPayload::BunkerBlock, m_DigEffect) == 40);
