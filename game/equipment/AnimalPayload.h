// AnimalPayload: the walking animals (sheep, old ladies, super sheep, skunk,
// minions, animals on a rope). A missile that, once it rests on the ground,
// walks in the direction it faces: it climbs steps up to its walk height,
// steps down drops up to its cliff height, and at walls, cliffs, bumps and
// the water's edge turns, jumps or goes off as its data says. Outside AI
// simulations it collects the crates it passes for its owner's team and
// plays its run, jump and sink animations and run sounds; inside one it
// passes through crates.
//
// Its 40-byte logical block goes into the snapshot in front of the
// missile's; each kind's own block comes in front of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/MissilePayload.h"
#include "qeb/xmath/XVector2.h"

class BaseSound;

class AnimalPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(AnimalPayload, XEntityClass)

 public:
  enum AnimalAnimState : int32_t {
    kAnim_None = 0,
    kAnim_Run = 1,
    kAnim_Jump = 2,
    kAnim_Sink = 3,
    kAnim_FlySuper = 4,
    kAnim_FlyAqua = 5,
    kAnim_FallSuper = 6,
    kAnim_Attack = 7,
    kAnim_Rope = 8,
    kAnim_RopeFire = 9,
    kAnim_NotShown = 10,
  };
  static constexpr int32_t kBlockMarker = 123;
  // Land, creatures on foot and roping, batting creatures, crates, sentry
  // guns, magnets, barrels, the sea, vehicles and static guns.
  static constexpr uint32_t kExtraCollideSet = 0x361D3Eu;
  static constexpr float kWalkTimerSecs = 0.1f;
  // The single-precision pi, as a double, for the jump and flight angles.
  static constexpr double kPi = 3.1415927410125732;

  struct AnimalBlock {
    int32_t m_Marker;
    uint32_t m_TickCount;
    int32_t m_ShownAnim;
    int32_t m_CurrentAnim;
    int32_t m_NextAnim;
    float m_WalkTimer;
    float m_AttackTimer;
    float m_AttackDuration;
    float m_HalfWidth;
    uint8_t m_Walking;
    uint8_t m_OnRope;
    uint8_t m_RopeFiring;
    uint8_t m_Pad0;
  };
  static constexpr uint32_t kOwnDataSize = 40;

  // The walk settings of the equipment data.
  struct Tunables {
    int32_t m_WalkSpeed = 0;
    int32_t m_WalkHeight = 0;
    int32_t m_CliffHeight = 0;
    int32_t m_JumpDownAngle = 0;
    int32_t m_JumpDownSpeed = 0;
    int32_t m_JumpClearAngle = 0;
    int32_t m_JumpClearSpeed = 0;
    float m_WalkSpriteYOffset = 0.0f;
    float m_RoofProximityDist = 0.0f;
    float m_JumpSteepDist = 0.0f;
    bool m_CanMoveWhenDeployed = false;
    float m_JumpBlock1[2] = {0.0f, 0.0f};
    float m_JumpBlock2[2] = {0.0f, 0.0f};
    float m_CrateCollectSize[2] = {0.0f, 0.0f};
  };

  AnimalPayload();
  ~AnimalPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  // Marker 123, animation states 0..10, the byte flags 0 or 1 and timers
  // that are numbers in range.
  static bool IsValidBlock(const uint8_t* pBlock);
  // This block and the missile's behind it: a kind refuses its whole data
  // when any part of it is bad, so a refused restore changes nothing.
  static bool IsValidChain(const uint8_t* pBlock);

  void SetUp() override;
  void RemoveFromPlay() override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  // In an AI simulation the animal passes through crates.
  bool IgnoresCollisionWith(PhysicsEntity* pOther) override;
  int32_t GetEquipID() override;
  void Drop(const PayloadDrop& drop) override;
  void HandleGadgetInput(PayloadInputQuery& rQuery) override;

  // --- new operations ---
  // A jump at the angle (degrees from straight up toward the facing) with
  // the speed parameter: (r × 2 + 5) × speed / 100, r the next random.
  virtual void Jump(int32_t iAngleDegrees, int32_t iSpeed);
  // The attack animation holds for its length; other states follow then.
  void SetAnimState(int32_t iState);

  const AnimalBlock& GetAnimalBlock() const { return m_Animal; }
  const Tunables& GetTunables() const { return m_Tun; }
  // For tests and kinds that set the walk up without equipment data.
  void SetTunables(const Tunables& t) { m_Tun = t; }
  void SetAttackDuration(float f) { m_Animal.m_AttackDuration = f; }

 protected:
  // Stops both run sounds (stop type 1).
  void StopRunSounds();
  // The owner's gadget's movement permissions: withheld while in play.
  void WithholdMovement(PayloadInputQuery& rQuery);
  void SetOnRope(bool b) { m_Animal.m_OnRope = b ? 1 : 0; }
  void SetRopeFiring(bool b) { m_Animal.m_RopeFiring = b ? 1 : 0; }
  // The crate touch of a contact (outside AI simulations): true when the
  // owner collected it.
  bool TouchCrateForOwner(PhysicsEntity* pOther);
  // The gas of the old ladies: the chained payloads where it stands and,
  // outside AI simulations, the sound there.
  void ReleaseGas(const XString& strSound);
  // Out of play or in the sea: the camera loses interest in it.
  void DropActivityInterest();
  // The owner's creature (null without one).
  DestructibleEntity* GetOwnerCreature();
  // World position of the legacy position, as a sound point.
  XVector2f GetSoundPoint();
  // "Try": moves only where the physics manager finds nothing.
  bool TryMoveTo(float x, float y) { return MoveIfFreeXY(x, y); }
  // The extra collide-with set (minions have their own).
  uint32_t m_ExtraCollideSet = kExtraCollideSet;

  AnimalBlock m_Animal;
  Tunables m_Tun;
  BaseSound* m_pRunSoundLandscape = nullptr;
  BaseSound* m_pRunSoundVehicle = nullptr;

 private:
  void ReadTunables();
  void WalkStep();
  void AnimationStep();
  void CollectCrates();
  void ChooseAnimation();
};

static_assert(sizeof(AnimalPayload::AnimalBlock) == AnimalPayload::kOwnDataSize);
static_assert(offsetof(AnimalPayload::AnimalBlock, m_WalkTimer) == 20);
static_assert(offsetof(AnimalPayload::AnimalBlock, m_HalfWidth) == 32);
static_assert(offsetof(AnimalPayload::AnimalBlock, m_Walking) == 36);
