// BigMinionPayload: the big minion: a minion under its own equipment id.
#pragma once

#include "game/equipment/MinionPayload.h"

class BigMinionPayload : public MinionPayload {
  QEB_DECLARE_CLASS_RECORD(BigMinionPayload, XEntityClass)

 public:
  BigMinionPayload();
  ~BigMinionPayload() override;

  int32_t GetEquipID() override { return 107; }
};
