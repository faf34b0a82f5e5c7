// StinkingCarpetBombPayload: the stinking carpet bomb: a carpet bomb whose explosion also
// releases the chained payloads of its data.
#pragma once

#include "game/equipment/CarpetBombPayload.h"

class StinkingCarpetBombPayload : public CarpetBombPayload {
  QEB_DECLARE_CLASS_RECORD(StinkingCarpetBombPayload, XEntityClass)

 public:
  StinkingCarpetBombPayload();
  ~StinkingCarpetBombPayload() override;

  int32_t GetEquipID() override { return 69; }
};
