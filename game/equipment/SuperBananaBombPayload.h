// SuperBananaBombPayload: the super banana bomb. It bounces and goes off by
// its fuse or, earlier, at a press of the fire control that launched it;
// its explosion releases its fragments.
#pragma once

#include "game/equipment/SuperBananaPayload.h"

class SuperBananaBombPayload : public SuperBananaPayload {
  QEB_DECLARE_CLASS_RECORD(SuperBananaBombPayload, XEntityClass)

 public:
  SuperBananaBombPayload();
  ~SuperBananaBombPayload() override;

  int32_t GetEquipID() override { return 73; }
};
