// Z1RocketPayload: a rocket that waits a number of turns before it flies.
// Dropped with its launch velocity and a delay, it hangs hidden and still at
// its drop point; each turn end counts the delay down, and the turn end that
// finds it at 0 shows the rocket, gives it back its velocity and gravity and
// holds that turn end while it flies. It has no payload kind or equipment
// row of its own: whatever launches it makes it by class.
//
// Its 20-byte logical block goes into the snapshot in front of the
// missile's.
#pragma once

#include <cstdint>

#include "game/equipment/MissilePayload.h"

class Z1RocketPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(Z1RocketPayload, XEntityClass)

 public:
  // Land, every creature state but in a vehicle or kamikazing, crates,
  // sentry guns, magnets, barrels, vehicles and static guns.
  static constexpr uint32_t kImpactSet = 0x321D3Eu;

  struct Z1Block {
    uint32_t m_Delay;      // turns still to wait
    int32_t m_LastTurn;    // the turn count at the last turn end seen, -1 none
    float m_LaunchVelocity[2];
    float m_LaunchGravity;
  };
  static constexpr uint32_t kOwnDataSize = 20;

  Z1RocketPayload();
  ~Z1RocketPayload() override;

  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Finite launch velocity, a gravity response of 0..2, a last turn of -1
  // or more.
  static bool IsValidBlock(const uint8_t* pBlock);

  std::string GetName() override { return "Z1Rocket"; }
  int32_t GetEquipID() override;
  void Drop(const PayloadDrop& drop) override;
  bool HoldsTurnEnd() override;
  // Hidden while it waits.
  float GetMeshScale() override { return IsWaiting() ? 0.0f : 1.0f; }
  // Held at its drop point until the turn end that launches it.
  bool IsWaiting() const;

  const Z1Block& GetZ1Block() const { return m_Z1; }

 private:
  // Still, weightless and of no interest to the camera.
  void Hold();

  Z1Block m_Z1;
};

static_assert(sizeof(Z1RocketPayload::Z1Block) == Z1RocketPayload::kOwnDataSize);
