// SmallMinion2Payload: the second small minion: a minion under its own equipment id.
#pragma once

#include "game/equipment/MinionPayload.h"

class SmallMinion2Payload : public MinionPayload {
  QEB_DECLARE_CLASS_RECORD(SmallMinion2Payload, XEntityClass)

 public:
  SmallMinion2Payload();
  ~SmallMinion2Payload() override;

  int32_t GetEquipID() override { return 106; }
};
