// FirePayload: one burning flame. It is thrown (by the flame thrower, or
// sprayed by a burst oil barrel), drifts upwards while airborne, sticks to
// the land, burns holes into it at intervals that grow as it dies down,
// sets fire to the creatures and objects it touches or that stand near it,
// and goes out after a random lifetime. A flame in the sea goes out.
//
// All its randomness comes from its own set of sixteen pre-drawn numbers
// (the flame manager hands each pooled flame its set), so a flame behaves
// the same on every machine and inside the AI's simulations.
//
// Its 128-byte logical block goes into the snapshot in front of the
// missile's. The kinds (flame thrower, oil fire) differ only in their
// equipment id and task type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/MissilePayload.h"
#include "qeb/xbase/XString.h"

class FirePayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(FirePayload, XEntityClass)

 public:
  static constexpr uint8_t kFlag_BurnPending = 1u << 0;
  static constexpr uint8_t kFlag_LandContact = 1u << 1;
  static constexpr uint32_t kNumRandoms = 16;
  static constexpr uint32_t kNumRandomSets = 64;
  static constexpr float kLifeEpsilon = 1.0e-9f;
  // Creatures on foot, crates, sentry guns, electromagnets, barrels,
  // vehicles and static guns catch fire.
  static constexpr uint32_t kAffectedSet = 0x321D3Cu;
  // Of those, the ones a burn also pushes.
  static constexpr uint32_t kPushSet = 0x2093Cu;
  // What a flame bumps into: land, creatures, sentry guns, barrels,
  // vehicles and static guns.
  static constexpr uint32_t kCollisionSet = 0x320806u;
  // The flame's look turns to its falling pose above this speed.
  static constexpr float kFallLookSpeed = 6.0f;
  static constexpr float kFallLookContactTime = 0.2f;

  struct FireBlock {
    uint8_t m_Flags;
    uint8_t m_Pad0[3];
    float m_Randoms[kNumRandoms];
    float m_Life;
    float m_LifeStep;
    float m_BurnTimer;         // -1 not running
    float m_DamageDelayTimer;  // -1 not running
    float m_TimeSinceContact;  // -1 stopped
    int32_t m_BurnStage;       // 0..3; 4 from the drop to the first update
    int32_t m_RandomIndex;     // 0..15
    int32_t m_BurnAnimId;
    int32_t m_FallAnimId;
    int32_t m_LifeTimeAnimId;
    uint8_t m_Contact;
    uint8_t m_Sinking;
    uint8_t m_Pad1[2];
    int32_t m_ContactEntity;  // collision id, -1 none
    float m_ContactDirection[2];
    uint32_t m_Spare;
  };
  static constexpr uint32_t kOwnDataSize = 128;

  FirePayload();
  ~FirePayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A flame block from outside: flags, life, timers, stage and indices in
  // range; a bad block is refused whole.
  static bool IsValidBlock(const uint8_t* pBlock);

  void RemoveFromPlay() override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  int32_t GetEquipID() override;
  void Drop(const PayloadDrop& drop) override;
  float GetNextRandom() override;

  // Sea entry: a hiss and steam, never a splash.
  virtual const char* GetSeaEntrySound() const { return "Zarns/Weapons/FireHiss"; }
  virtual const char* GetSeaEntryEffect() const { return "PFX_Steam"; }
  virtual bool MakesSeaSplash() const { return false; }

  // Reads the flame's sixteen numbers of the set from the shared table
  // "RandomNumbers" of its equipment data (r0 .. r1023).
  void LoadRandomSet(uint32_t uSet);

  // The flame manager's grouping mark (-1 not grouped); not logical data:
  // the groups are rebuilt from the flames every step.
  int32_t GetFlameGroup() const { return m_FlameGroup; }
  void SetFlameGroup(int32_t iGroup) { m_FlameGroup = iGroup; }

  const FireBlock& GetFireBlock() const { return m_Fire; }
  // The land burn radius of the life band (1 at life 0.75 or more ... 4
  // below 0.25).
  uint32_t GetBurnRadius(float fLife) const;

  // For tests that tune a flame without equipment data: the values apply
  // from the next drop (and the set replaces the random numbers at once).
  struct Tuning {
    float m_DriftMin, m_DriftMax;
    float m_DamageDelayMin, m_DamageDelayMax;
    float m_VelocityPushScale;
    float m_BurnPeriodFactor;
    float m_RandomAdditionLaunchForce;
    uint32_t m_BurnRadius[4];
    float m_LifetimeMin, m_LifetimeMax;
    float m_HarmlessPeriod;
  };
  void SetTuning(const Tuning& tuning);
  void SetRandomSet(const float (&afRandoms)[kNumRandoms]);

 private:
  void ReadLifetimeKeys();
  void UpdateTimers();
  bool UpdateSea();
  void ContactBurn();
  void AreaBurn();
  bool IsBurnDue();
  void BurnLand();
  // A burn's two blasts: the full one (its range set) and the same without
  // the push.
  static void PrepareBurns(ExplosionDesc& full, ExplosionDesc& still);
  // The blast that burns the entity, or null: it must lie within range of
  // the full blast; entities outside the push set are tested (and burned)
  // without the push.
  static const ExplosionDesc* ChooseBurn(PhysicsEntity* pEntity, const ExplosionDesc& full,
                                         const ExplosionDesc& still);
  void OnBurned(PhysicsEntity* pEntity, const ExplosionDesc& desc);
  void UpdateLook();
  float GraphicalUpdate(float fGraphicalTime) override;

  FireBlock m_Fire;
  int32_t m_FlameGroup = -1;
  // Tuning (equipment data).
  float m_DriftMin = 0.0f;
  float m_DriftMax = 0.0f;
  float m_DamageDelayMin = 0.0f;
  float m_DamageDelayMax = 0.0f;
  float m_VelocityPushScale = 0.0f;
  float m_BurnPeriodFactor = 1.0f;
  float m_RandomAdditionLaunchForce = 0.0f;
  uint32_t m_BurnRadius[4] = {0, 0, 0, 0};
  float m_LifetimeMin = 1.0f;
  float m_LifetimeMax = 1.0f;
  float m_HarmlessPeriod = 0.0f;
  XString m_ExpireSound;
  XString m_BurnAnim, m_FallAnim, m_LifeTimeAnim;
  bool m_bTuned = false;
};

static_assert(sizeof(FirePayload::FireBlock) == FirePayload::kOwnDataSize);
static_assert(offsetof(FirePayload::FireBlock, m_Life) == 68);
static_assert(offsetof(FirePayload::FireBlock, m_BurnStage) == 88);
static_assert(offsetof(FirePayload::FireBlock, m_Contact) == 108);
static_assert(offsetof(FirePayload::FireBlock, m_ContactEntity) == 112);
