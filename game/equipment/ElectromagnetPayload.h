// ElectromagnetPayload: an electromagnet lying on the landscape. While it
// is active it pulls (attract mode) or pushes (repel mode) every magnetic
// entity within its range; the physics step asks it for its force at the
// entity (AddForce, GetPullAt). A thrown magnet stays active for
// "TurnLifeSpan" turns, an everlasting one for ever; then it goes quiet but
// stays in play as an object that can be damaged and destroyed.
// IndustrialElectromagnetPayload is the same magnet with its own equipment
// data.
//
// Its look follows its mode: the mode's effect follows it from the drop,
// the mode's sound plays there, its mesh ("PayloadMeshName" attracting,
// "PayloadMeshNameRepel" repelling) takes the mode's colour; a hurt magnet
// shows its damage effect once per drop. With "LandscapeObjectDebug" it
// draws its ranges. None of it in an AI simulation.
//
// Its 36-byte logical block goes into the snapshot in front of the base
// payload's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/BasePayload.h"
#include "qeb/xbase/XString.h"

class BaseSound;

class ElectromagnetPayload : public BasePayload {
  QEB_DECLARE_CLASS_RECORD(ElectromagnetPayload, XEntityClass)

 public:
  static constexpr uint32_t kMagnetCollisionTypes = 0x00360F3Eu;
  static constexpr uint32_t kOceanOnly = 0x00040000u;
  static constexpr uint32_t kNeverExpires = 0xFFFFFFFFu;
  static constexpr uint8_t kFlag_InSea = 1u << 0;
  static constexpr uint8_t kFlag_DamageShown = 1u << 1;
  static constexpr uint8_t kFlag_Active = 1u << 2;
  static constexpr int32_t kDebugCircleSegments = 16;
  static constexpr float kDebugDepth = 10.0f;

  struct MagnetBlock {
    float m_DropPosition[2];
    float m_DropVelocity[2];
    uint8_t m_Flags;
    uint8_t m_Attract;
    uint8_t m_Pad[2];
    uint32_t m_ExpiryTurn;
    int32_t m_DamageEffect;
    int32_t m_AttractEffect;
    int32_t m_RepelEffect;
  };
  static constexpr uint32_t kOwnDataSize = 36;

  // The settings of the kind's equipment data.
  struct Tuning {
    uint32_t m_MaxHealth = 0;
    float m_ExplodeDelay = 0.0f;
    float m_Mass = 1.0f;
    float m_BounceLevel = 0.0f;
    float m_BounceFriction = 0.0f;
    float m_AirFriction = 1.0f;
    float m_WindResponse = 0.0f;
    float m_MaxRange = 0.0f;
    float m_ForceAtMaxRange = 0.0f;
    float m_MinRange = 0.0f;
    float m_ForceAtMinRange = 0.0f;
    float m_Tolerance = 0.0f;
    float m_DamageHealthFactor = 0.0f;
    uint32_t m_TurnLifeSpan = 0;
    float m_AttractColour[3] = {1.0f, 1.0f, 1.0f};
    float m_RepelColour[3] = {1.0f, 1.0f, 1.0f};
  };

  ElectromagnetPayload();
  ~ElectromagnetPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A magnet block from outside: flags within the three bits, attract 0
  // or 1, finite drop values.
  static bool IsValidBlock(const uint8_t* pBlock);

  std::string GetName() override { return "Electromagnet"; }
  int32_t GetEquipID() override { return 13; }
  void Drop(const PayloadDrop& drop) override;
  uint32_t GetDropCollisionTypes() override { return kMagnetCollisionTypes; }
  void OnTurnStart() override;
  float GetPlacementAvoidRadius() override { return m_Tuning.m_MaxRange; }
  float GetDeathDelay() override { return m_Tuning.m_ExplodeDelay; }
  bool IsDrowning() override { return (m_Magnet.m_Flags & kFlag_InSea) != 0; }
  void AddPendingDamage(int32_t iDamage, int32_t iType) override;
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
  void RemoveFromPlay() override;
  // "PayloadMeshName" attracting, "PayloadMeshNameRepel" repelling.
  const char* GetPayloadMeshName() override;

  // Adds the magnet's force on an entity at the world point to the force.
  // Reads only the magnet's settings and its position at the start of the
  // step, so several magnets add up the same in any order.
  void AddForce(const CollisionVec2& worldPoint, CollisionVec2& force) const;
  // The force alone, the zero vector outside the magnet's influence.
  CollisionVec2 GetPullAt(const CollisionVec2& worldPoint) const {
    CollisionVec2 force{0.0f, 0.0f};
    AddForce(worldPoint, force);
    return force;
  }

  bool IsActive() const { return (m_Magnet.m_Flags & kFlag_Active) != 0; }
  bool IsAttract() const { return m_Magnet.m_Attract != 0; }
  const MagnetBlock& GetMagnetBlock() const { return m_Magnet; }
  const Tuning& GetTuning() const { return m_Tuning; }
  // For tests and kinds that tune the magnet without equipment data.
  void SetTuning(const Tuning& tuning) { m_Tuning = tuning; }

  // Releases the damage and both mode effects and stops both sounds.
  void StopEffectsAndSounds();
  BaseSound* GetAttractSound() const { return m_pAttractSound; }
  BaseSound* GetRepelSound() const { return m_pRepelSound; }
  const char* GetEffectName(int32_t i) const { return i >= 0 && i < 3 ? m_strEffects[i].c_str() : ""; }
  void SetDebugView(bool bOn) { m_bDebug = bOn; }
  // Circles drawn by the last debug view (for tests).
  int32_t GetDebugCircleCount() const { return m_iDebugCircles; }
  // The colour of the mode (alpha 1).
  void GetModeColour(float afOut[4]) const;

 private:
  void StopSounds();

  MagnetBlock m_Magnet;
  Tuning m_Tuning;
  XString m_strEffects[3];  // damage, attract, repel
  XString m_strRepelMesh;
  BaseSound* m_pAttractSound = nullptr;  // children of the magnet
  BaseSound* m_pRepelSound = nullptr;
  bool m_bDebug = false;
  int32_t m_iDebugCircles = 0;
};

static_assert(sizeof(ElectromagnetPayload::MagnetBlock) == ElectromagnetPayload::kOwnDataSize);
static_assert(offsetof(ElectromagnetPayload::MagnetBlock, m_Flags) == 16);
static_assert(offsetof(ElectromagnetPayload::MagnetBlock, m_ExpiryTurn) == 20);
static_assert(offsetof(ElectromagnetPayload::MagnetBlock, m_RepelEffect) == 32);

class IndustrialElectromagnetPayload : public ElectromagnetPayload {
  QEB_DECLARE_CLASS_RECORD(IndustrialElectromagnetPayload, XEntityClass)

 public:
  std::string GetName() override { return "IndustrialElectromagnet"; }
  int32_t GetEquipID() override { return 77; }
};
