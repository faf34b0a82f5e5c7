// VozuzurUzadirBombBluePayload: a blue bomb of the Vozuzur Uzadir: a carpet bomb turned along its
// flight.
#pragma once

#include "game/equipment/CarpetBombPayload.h"

class VozuzurUzadirBombBluePayload : public CarpetBombPayload {
  QEB_DECLARE_CLASS_RECORD(VozuzurUzadirBombBluePayload, XEntityClass)

 public:
  VozuzurUzadirBombBluePayload();
  ~VozuzurUzadirBombBluePayload() override;

  int32_t GetEquipID() override { return 109; }
};
