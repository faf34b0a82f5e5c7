// DronePayload: a small flying machine the player steers through the turn
// with the creature's movement controls. It hovers against gravity, lifts
// off the ground when steered, banks with its sideways speed, can pick up
// and carry mines, sentry guns, magnets and static guns, collects the crates
// it touches for its owner and takes damage from explosions. Fire, the turn
// clock running out or its health reaching 0 end it with an explosion
// effect and no blast of its own. It has no payload kind or equipment row:
// whatever launches it makes it by class and may give it its tuning (else
// it reads "scripts:/scripts/Drone.txt").
//
// Its 100-byte logical block goes into the snapshot in front of the
// missile's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/MissilePayload.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/PropertyInput.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

class BaseSound;
namespace Gui {
class BaseItemImpl;
class BaseEventImpl;
}  // namespace Gui
namespace QebScript {
class Datum;
}

class DronePayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(DronePayload, XEntityClass)

 public:
  // The inputs of its record, in the order of the creature's channels.
  enum Input : int32_t {
    kInput_Fire = 0,
    kInput_AltFire,
    kInput_Left,
    kInput_Right,
    kInput_Up,
    kInput_Down,
    kNumInputs
  };
  static constexpr int32_t kCollisionMask = 31;
  // Land, creatures on foot, moving, jumping and batting, crates, barrels,
  // the sea, vehicles and static guns.
  static constexpr uint32_t kCollisionOnlySet = 0x36051Eu;
  // Mines, sentry guns, magnets and static guns.
  static constexpr uint32_t kPickUpTypes = 0x201A00u;
  static constexpr float kSteerThreshold = 0.25f;
  static constexpr uint32_t kMaxLift = 20;
  // Pressed or released this update.
  static constexpr uint8_t kEdgeBits = 0xA0u;
  static constexpr const char* kLinkName = "DronePayload";

  struct DroneBlock {
    PropertyInput<kNumInputs> m_Input;
    uint8_t m_Parked;
    uint8_t m_Pad0[3];
    int32_t m_MovingLeft, m_MovingRight, m_MovingUp, m_MovingDown;
    uint32_t m_Lift;    // 0..20
    int32_t m_Carried;  // collision id, -1 none
    float m_CarryOffset[2];
    float m_SideStrength;
    float m_LiftStrength;
  };
  static constexpr uint32_t kOwnDataSize = 100;

  // The tuning as read.
  struct Tuning {
    float m_MaxFlightSpeed = 0.0f;
    float m_GravityScale = 0.0f;
    float m_BankMaxTurns = 0.0f;
    XString m_ExplosionParticle, m_ExplosionSound, m_TrailSound, m_IdleSound;
    uint32_t m_Health = 0;
    bool m_CanPickUp = false;
    float m_CrateCollect[2] = {0.0f, 0.0f};
  };

  DronePayload();
  ~DronePayload() override;

  void Initialize() override;
  void OnRemoved() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Input states and flags in range, a lift of at most 20, a carried id of
  // -1 or more, finite offsets and strengths.
  static bool IsValidBlock(const uint8_t* pBlock);

  std::string GetName() override { return "Drone"; }
  void RemoveFromPlay() override;
  // No blast of its own: it leaves play.
  void Explode(const CollisionVec2& point) override;
  // Explosions push and hurt it, as any physics entity.
  bool ApplyExplosion(const ExplosionDesc& desc) override;
  int32_t GetEquipID() override;
  void Drop(const PayloadDrop& drop) override;
  void HandleGadgetInput(PayloadInputQuery& rQuery) override;

  // The tuning the launcher names; read at once (and by Initialize).
  void SetTuningDatum(const QebScript::Datum* pDatum);
  const Tuning& GetTuning() const { return m_Tuning; }
  // One message of the logical input tree, as the input link delivers it.
  void OnGuiInput(const LogicalGuiInput::Event& rEvent);
  const DroneBlock& GetDroneBlock() const { return m_Drone; }
  uint32_t GetInputOwner() const { return m_uInputOwner; }

 private:
  static bool OnDroneGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  void ReadTuning();
  float GetInputValue(int32_t i) const;
  void Steer();
  void Carry();
  void CollectCrates();

  DroneBlock m_Drone;
  Tuning m_Tuning;
  const QebScript::Datum* m_pTuningDatum = nullptr;  // the launcher's, borrowed
  QebPtr<QebScript::Datum> m_pFileTuning;
  BaseSound* m_pTrailSound = nullptr;
  BaseSound* m_pIdleSound = nullptr;
  uint32_t m_uInputOwner = 0;
  bool m_bLinkRegistered = false;
};

static_assert(sizeof(DronePayload::DroneBlock) == DronePayload::kOwnDataSize);
static_assert(offsetof(DronePayload::DroneBlock, m_Parked) == 56);
static_assert(offsetof(DronePayload::DroneBlock, m_Carried) == 80);
