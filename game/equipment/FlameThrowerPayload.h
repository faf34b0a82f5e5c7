// FlameThrowerPayload: the flame the flame thrower sprays.
#pragma once

#include "game/equipment/FirePayload.h"

class FlameThrowerPayload : public FirePayload {
  QEB_DECLARE_CLASS_RECORD(FlameThrowerPayload, XEntityClass)

 public:
  FlameThrowerPayload();
  ~FlameThrowerPayload() override;

  int32_t GetEquipID() override { return 40; }
};
