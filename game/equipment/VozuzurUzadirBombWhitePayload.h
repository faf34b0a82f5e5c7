// VozuzurUzadirBombWhitePayload: a white bomb of the Vozuzur Uzadir: a carpet bomb turned along
// its flight.
#pragma once

#include "game/equipment/CarpetBombPayload.h"

class VozuzurUzadirBombWhitePayload : public CarpetBombPayload {
  QEB_DECLARE_CLASS_RECORD(VozuzurUzadirBombWhitePayload, XEntityClass)

 public:
  VozuzurUzadirBombWhitePayload();
  ~VozuzurUzadirBombWhitePayload() override;

  int32_t GetEquipID() override { return 111; }
};
