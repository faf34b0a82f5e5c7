// HolyMineGrenadePayload: the holy mine grenade: a holy hand grenade whose explosion also
// releases the chained payloads of its data.
#pragma once

#include "game/equipment/HolyHandGrenadePayload.h"

class HolyMineGrenadePayload : public HolyHandGrenadePayload {
  QEB_DECLARE_CLASS_RECORD(HolyMineGrenadePayload, XEntityClass)

 public:
  HolyMineGrenadePayload();
  ~HolyMineGrenadePayload() override;

  int32_t GetEquipID() override { return 75; }
};
