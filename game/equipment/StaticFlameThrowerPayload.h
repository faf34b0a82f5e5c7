// StaticFlameThrowerPayload: the flame the static flame thrower sprays. A
// fire payload of its own kind and equipment; it burns as every flame does.
#pragma once

#include "game/equipment/FirePayload.h"

class StaticFlameThrowerPayload : public FirePayload {
  QEB_DECLARE_CLASS_RECORD(StaticFlameThrowerPayload, XEntityClass)

 public:
  StaticFlameThrowerPayload();
  ~StaticFlameThrowerPayload() override;

  int32_t GetEquipID() override { return 123; }
};
