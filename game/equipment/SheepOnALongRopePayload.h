// SheepOnALongRopePayload: the sheep on a long rope: a sheep on a rope under its own equipment id (its data give a longer rope).
#pragma once

#include "game/equipment/SheepOnARopePayload.h"

class SheepOnALongRopePayload : public SheepOnARopePayload {
  QEB_DECLARE_CLASS_RECORD(SheepOnALongRopePayload, XEntityClass)

 public:
  SheepOnALongRopePayload();
  ~SheepOnALongRopePayload() override;

  int32_t GetEquipID() override { return 72; }
};
