// SilverGrenadePayload: the silver grenade, a grenade with equipment data
// of its own (it takes the plain grenade's place when the equipment is
// substituted).
#pragma once

#include "game/equipment/GrenadePayload.h"

class SilverGrenadePayload : public GrenadePayload {
  QEB_DECLARE_CLASS_RECORD(SilverGrenadePayload, XEntityClass)

 public:
  SilverGrenadePayload();
  ~SilverGrenadePayload() override;

  int32_t GetEquipID() override { return 37; }
};
