// The static mortar's shell (equipment StaticMortarGun): a shell with the
// bazooka's flight settings that, when it goes off, releases its chained
// fragments (StaticMortarFragment) as the equipment data describes them.
// Its trail starts at the drop, never in an AI simulation.
#pragma once

#include "game/equipment/MissilePayload.h"

class StaticMortarPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(StaticMortarPayload, XEntityClass)

 public:
  StaticMortarPayload();
  ~StaticMortarPayload() override;

  int32_t GetEquipID() override { return 120; }
  void Drop(const PayloadDrop& drop) override;
};
