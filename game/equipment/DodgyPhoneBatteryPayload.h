// DodgyPhoneBatteryPayload: a battery thrown like a grenade that, when its
// fuse runs out, does not explode but starts a chain of electric shocks:
// the nearest creature or object within its shock range, then the nearest
// new one to that, one a logic update, up to its shock limit. The shocks
// are then shown one after another, "ShockDelay" apart; one delay after the
// last every target takes the damage of its own shock number at once and
// the battery leaves play. ChargedDodgyPhoneBatteryPayload differs only in
// its data; ElectricSheepBoltPayload is a battery riding on the entity that
// fired it, colliding with nothing.
//
// Its 400-byte logical block goes into the snapshot in front of the
// missile's (the bolt's own 4 bytes in front of that).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/MissilePayload.h"
#include "qeb/xbase/XString.h"

class BaseMesh;
class BaseSound;

class DodgyPhoneBatteryPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(DodgyPhoneBatteryPayload, XEntityClass)

 public:
  static constexpr uint32_t kMaxShocks = 20;
  // Land, creatures on foot, moving, jumping, roping and batting, crates,
  // sentry guns, barrels, vehicles and static guns.
  static constexpr uint32_t kCollisionOnlySet = 0x320D3Eu;
  // What a shock reaches: the creatures above, mines, crates, sentry guns,
  // magnets, barrels, vehicles and static guns.
  static constexpr uint32_t kShockTargetTypes = 0x321F3Cu;
  // Creature types of the search (skipped when out of play).
  static constexpr uint32_t kSearchCreatureTypes = 0x13Cu;
  // Creature types that take the shocked pose.
  static constexpr uint32_t kPoseCreatureTypes = 0x7Cu;
  static constexpr uint32_t kShockedPose = 18;
  static constexpr const char* kBlastEffect = "PFX_SmallExplosion";

  struct BatteryBlock {
    uint8_t m_Started;
    uint8_t m_Finished;
    uint8_t m_Pad0[2];
    float m_SearchPoint[2];  // world
    float m_Range;
    uint32_t m_Limit;  // 0..20
    float m_Delay;
    uint32_t m_Found;  // 0..limit
    float m_Damage[kMaxShocks];
    int32_t m_TargetID[kMaxShocks];    // collision id, -1 none
    int32_t m_TargetZarn[kMaxShocks];  // creature index, -1 none
    float m_ArcTimer[kMaxShocks];
    uint8_t m_ArcVisible[kMaxShocks];
    float m_NextShockTime;
    uint32_t m_Shown;
    int32_t m_LightningGoID;
    float m_LightningGoLength;
    int32_t m_ShockedGoID;
    uint32_t m_Spare[3];
  };
  static constexpr uint32_t kOwnDataSize = 400;

  DodgyPhoneBatteryPayload();
  ~DodgyPhoneBatteryPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // The arcs' looks: a shown arc plays its lightning and the shocked look
  // at its arc timer; the others are hidden at rest.
  float GraphicalUpdate(float fGraphicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Flags 0 or 1, a limit of at most 20 with no more targets found and no
  // more shown than found, ids and indexes of -1 or more, finite times.
  static bool IsValidBlock(const uint8_t* pBlock);

  std::string GetName() override { return "DodgyPhoneBattery"; }
  void RemoveFromPlay() override;
  int32_t GetEquipID() override { return 32; }
  void Drop(const PayloadDrop& drop) override;
  // Its fuse starts the chain instead of an explosion.
  void ClearFuse() override;

  // One link of the chain: the nearest new target to the last link (the
  // battery for the first) within range, stored as target number "found".
  // False, with the search finished, when there is none.
  bool FindNextTarget();
  // The search of one logic update: below the limit, a link found is
  // counted; otherwise the search is finished. Answers whether it counted one.
  bool SearchStep();
  const BatteryBlock& GetBatteryBlock() const { return m_Battery; }
  // Arc i's lightning and the shocked look on its target (null in an AI
  // simulation).
  BaseMesh* GetLightningMesh(uint32_t i) const { return i < kMaxShocks ? m_apLightning[i] : nullptr; }
  BaseMesh* GetShockedMesh(uint32_t i) const { return i < kMaxShocks ? m_apShocked[i] : nullptr; }
  static constexpr float kParkedAt = 10000.0f;
  static constexpr float kShockedAnimRate = 1.385f;

 protected:
  BatteryBlock m_Battery;

 private:
  void Rumble(const CollisionVec2& world);
  void ShowShock(uint32_t uShock);
  void DealDamage();
  void ResetChain();
  // Arc i from its start link to its target: the lightning stands at the
  // start, turned towards the target and stretched to it; the shocked look
  // stands at the target at its size.
  void PlaceArc(uint32_t i);
  void ParkArcs();
  // A target's entity by its collision id (null when gone).
  PhysicsEntity* GetTarget(uint32_t uIndex);

  BaseSound* m_pShockSound = nullptr;
  BaseMesh* m_apLightning[kMaxShocks] = {};
  BaseMesh* m_apShocked[kMaxShocks] = {};
  XString m_LightningMeshName, m_ShockedMeshName;
  // Tweak values.
  float m_RangeTweak = 0.0f;
  float m_LimitTweak = 0.0f;
  float m_DelayTweak = 0.0f;
  XString m_ShockSound, m_ChainSound, m_EndSound, m_EndEffect;
  float m_EffectRepeat = 0.0f;
  float m_EffectCountdown = 0.0f;
  uint32_t m_RumbleSmall = 0, m_RumbleLarge = 0;
  float m_RumbleDuration = 0.0f, m_RumbleDropoffStart = 0.0f, m_RumbleDropoffEnd = 0.0f;
};

class ChargedDodgyPhoneBatteryPayload : public DodgyPhoneBatteryPayload {
  QEB_DECLARE_CLASS_RECORD(ChargedDodgyPhoneBatteryPayload, XEntityClass)

 public:
  ChargedDodgyPhoneBatteryPayload();
  ~ChargedDodgyPhoneBatteryPayload() override;
  std::string GetName() override { return "ChargedDodgyPhoneBattery"; }
  int32_t GetEquipID() override { return 70; }
};

class ElectricSheepBoltPayload : public DodgyPhoneBatteryPayload {
  QEB_DECLARE_CLASS_RECORD(ElectricSheepBoltPayload, XEntityClass)

 public:
  struct BoltBlock {
    int32_t m_HostID;  // collision id of the entity it rides, -1 none
  };
  static constexpr uint32_t kOwnDataSize = 4;

  ElectricSheepBoltPayload();
  ~ElectricSheepBoltPayload() override;

  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);

  std::string GetName() override { return "ElectricSheepBolt"; }
  void RemoveFromPlay() override;
  int32_t GetEquipID() override { return 96; }
  void Drop(const PayloadDrop& drop) override;
  int32_t GetHostID() const { return m_Bolt.m_HostID; }

 private:
  BoltBlock m_Bolt;
};

static_assert(sizeof(DodgyPhoneBatteryPayload::BatteryBlock) == DodgyPhoneBatteryPayload::kOwnDataSize);
static_assert(offsetof(DodgyPhoneBatteryPayload::BatteryBlock, m_Damage) == 28);
static_assert(offsetof(DodgyPhoneBatteryPayload::BatteryBlock, m_NextShockTime) == 368);
static_assert(sizeof(ElectricSheepBoltPayload::BoltBlock) == ElectricSheepBoltPayload::kOwnDataSize);
