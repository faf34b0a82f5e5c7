// PoisonedDynamitePayload: poisoned dynamite: dynamite whose explosion also releases the chained
// payloads of its data (its poison).
#pragma once

#include "game/equipment/DynamitePayload.h"

class PoisonedDynamitePayload : public DynamitePayload {
  QEB_DECLARE_CLASS_RECORD(PoisonedDynamitePayload, XEntityClass)

 public:
  PoisonedDynamitePayload();
  ~PoisonedDynamitePayload() override;

  int32_t GetEquipID() override { return 63; }
};
