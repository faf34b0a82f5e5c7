// SmallMinionPayload: the small minion: a minion under its own equipment id (its data differ).
#pragma once

#include "game/equipment/MinionPayload.h"

class SmallMinionPayload : public MinionPayload {
  QEB_DECLARE_CLASS_RECORD(SmallMinionPayload, XEntityClass)

 public:
  SmallMinionPayload();
  ~SmallMinionPayload() override;

  int32_t GetEquipID() override { return 105; }
};
