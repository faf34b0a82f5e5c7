// TurkeyBombPayload: the turkey bomb: a holy hand grenade whose explosion also releases
// the chained payloads of its data.
#pragma once

#include "game/equipment/HolyHandGrenadePayload.h"

class TurkeyBombPayload : public HolyHandGrenadePayload {
  QEB_DECLARE_CLASS_RECORD(TurkeyBombPayload, XEntityClass)

 public:
  TurkeyBombPayload();
  ~TurkeyBombPayload() override;

  int32_t GetEquipID() override { return 112; }
};
