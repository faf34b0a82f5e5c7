// SuperSheepPayload: the super sheep walks like any animal until its
// owner's first press; then it flies straight at a fixed speed (8 in the
// air, 4 under water), steered by the owner's left and right controls, one
// full turn per 45 ticks of steering. A press out of the water ends the
// flight: it falls with a third of its speed and goes off at its first
// contact. Flying into land or most entities sets it off; crates met in
// flight are collected for the owner. Its 68-byte block goes in front of
// the animal's. The super flatulence sheep derives from it.
#pragma once

#include <cstddef>

#include "game/equipment/AnimalPayload.h"
#include "game/equipment/PayloadInputLink.h"
#include "game/input/PropertyInput.h"

class SuperSheepPayload : public AnimalPayload {
  QEB_DECLARE_CLASS_RECORD(SuperSheepPayload, XEntityClass)

 public:
  static constexpr const char* kInputKey = "SuperSheepPayload";
  static constexpr int32_t kInput_Fire = 0;
  static constexpr int32_t kInput_AltFire = 1;
  static constexpr int32_t kInput_Left = 2;
  static constexpr int32_t kInput_Right = 3;
  static constexpr float kTurnRate = 1.0f / 45.0f;
  static constexpr float kAirSpeed = 8.0f;
  static constexpr float kWaterSpeed = 4.0f;
  enum FlightMode : int32_t { kMode_Walking = 0, kMode_Flying = 1, kMode_Falling = 2 };

  struct SuperSheepBlock {
    PropertyInput<4> m_Input;
    int32_t m_TriggerInput;
    float m_Steering;
    int32_t m_FlightMode;
    float m_Heading;  // turns: 0 up, 0.25 right, 0.5 down, 0.75 left
    uint8_t m_WasUnderWater;
    uint8_t m_Pad0[3];
    int32_t m_AquaTrail;
    int32_t m_Bubbles;
  };
  static constexpr uint32_t kOwnDataSize = 68;

  SuperSheepPayload();
  ~SuperSheepPayload() override;

  void Initialize() override;
  void OnRemoved() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  static bool IsValidChain(const uint8_t* pBlock);
  void SetUp() override;
  void RemoveFromPlay() override;
  bool GetExplosionDesc(ExplosionDesc& desc, const CollisionVec2& position) override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  int32_t GetEquipID() override { return 18; }
  void Drop(const PayloadDrop& drop) override;
  void HandleGadgetInput(PayloadInputQuery& rQuery) override;
  void ClearFuse() override;

  // --- new operations ---
  virtual void Launch();
  virtual void UpdateFlight();
  virtual void EndFlight();

  void OnTriggerEvent(const LogicalGuiInput::Event& rEvent);
  const SuperSheepBlock& GetSuperSheepBlock() const { return m_Super; }

 protected:
  bool IsBelowWater();

 private:
  void UpdateWaterTrails();
  void StopWaterTrails();

  SuperSheepBlock m_Super;
  PayloadInputLink m_Link;
  uint32_t m_FlightCollideSet = kExtraCollideSet;
  BaseSound* m_pFlyingSound = nullptr;
  BaseSound* m_pEnterWaterSound = nullptr;
  BaseSound* m_pInWaterSound = nullptr;
};

static_assert(sizeof(SuperSheepPayload::SuperSheepBlock) == SuperSheepPayload::kOwnDataSize);
static_assert(offsetof(SuperSheepPayload::SuperSheepBlock, m_TriggerInput) == 40);
static_assert(offsetof(SuperSheepPayload::SuperSheepBlock, m_AquaTrail) == 60);
