// The car: a tank with its own part masks, no hull probes, and a boost
// (a double jump) on every JumpPrimary press, in the air too.
//
// Its one byte goes before the tank's block; nothing writes it.
#pragma once

#include <cstdint>
#include <string>

#include "game/vehicles/TankVehicle.h"

class BrumballCarVehicle : public TankVehicle {
  QEB_DECLARE_CLASS_RECORD(BrumballCarVehicle, XEntityClass)

 public:
  static constexpr int32_t kMask_Side = 11, kMask_Middle = 12, kMask_Body = 13;
  static constexpr uint8_t kUnwrittenFill = 205;
  static constexpr uint32_t kOwnDataSize = 1;

  BrumballCarVehicle();

  bool CanJump() override;
  int32_t GetDoubleJumpInput() override { return kInput_JumpPrimary; }
  // The plain firing clip, not the tank's; idle only while not firing.
  void UpdateFiringAnim(float fTime) override { BaseVehicle::UpdateFiringAnim(fTime); }
  bool IsIdleWithOccupant() override;
  // The boost sound plays while the car boosts upwards in the air.
  void UpdateSounds() override;
  void SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth, int32_t iMaxHealth) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

 protected:
  void GetPartMasks(int32_t& iSide, int32_t& iMiddle, int32_t& iBody) const override;
  bool HasHullProbes() const override { return false; }

 private:
  uint8_t m_CarLd;
  std::string m_BoostSound;
  bool m_bBoostOn = false;
};
