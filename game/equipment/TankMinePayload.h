// TankMinePayload: the mine that only vehicles set off (an occupied vehicle
// or a creature driving one); creatures on foot neither light nor push it.
#pragma once

#include "game/equipment/MinePayload.h"

class TankMinePayload : public MinePayload {
  QEB_DECLARE_CLASS_RECORD(TankMinePayload, XEntityClass)

 public:
  static constexpr uint32_t kTankTriggerMask = 0x00100040u;

  TankMinePayload();
  ~TankMinePayload() override;

  int32_t GetEquipID() override { return 76; }
  void Drop(const PayloadDrop& drop) override;
};
