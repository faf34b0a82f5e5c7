// GasGrenadePayload: the gas grenade: a grenade whose explosion releases its chained payloads
// (the gas of its data).
#pragma once

#include "game/equipment/GrenadePayload.h"

class GasGrenadePayload : public GrenadePayload {
  QEB_DECLARE_CLASS_RECORD(GasGrenadePayload, XEntityClass)

 public:
  GasGrenadePayload();
  ~GasGrenadePayload() override;

  int32_t GetEquipID() override { return 53; }
};
