// MingVasePayload: the Ming vase: dynamite whose explosion also releases the chained
// payloads of its data (its shards).
#pragma once

#include "game/equipment/DynamitePayload.h"

class MingVasePayload : public DynamitePayload {
  QEB_DECLARE_CLASS_RECORD(MingVasePayload, XEntityClass)

 public:
  MingVasePayload();
  ~MingVasePayload() override;

  int32_t GetEquipID() override { return 100; }
};
