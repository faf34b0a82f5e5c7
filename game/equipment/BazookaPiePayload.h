// BazookaPiePayload: the bazooka pie: a bazooka shell whose explosion releases its chained
// payloads.
#pragma once

#include "game/equipment/BazookaPayload.h"

class BazookaPiePayload : public BazookaPayload {
  QEB_DECLARE_CLASS_RECORD(BazookaPiePayload, XEntityClass)

 public:
  BazookaPiePayload();
  ~BazookaPiePayload() override;

  int32_t GetEquipID() override { return 52; }
};
