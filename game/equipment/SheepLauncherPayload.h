// SheepLauncherPayload: the sheep launcher's sheep: a plain sheep under its own equipment id.
#pragma once

#include "game/equipment/SheepPayload.h"

class SheepLauncherPayload : public SheepPayload {
  QEB_DECLARE_CLASS_RECORD(SheepLauncherPayload, XEntityClass)

 public:
  SheepLauncherPayload();
  ~SheepLauncherPayload() override;

  int32_t GetEquipID() override { return 102; }
};
