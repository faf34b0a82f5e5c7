// VozuzurUzadirBombRedPayload: a red bomb of the Vozuzur Uzadir: a carpet bomb turned along its
// flight.
#pragma once

#include "game/equipment/CarpetBombPayload.h"

class VozuzurUzadirBombRedPayload : public CarpetBombPayload {
  QEB_DECLARE_CLASS_RECORD(VozuzurUzadirBombRedPayload, XEntityClass)

 public:
  VozuzurUzadirBombRedPayload();
  ~VozuzurUzadirBombRedPayload() override;

  int32_t GetEquipID() override { return 110; }
};
