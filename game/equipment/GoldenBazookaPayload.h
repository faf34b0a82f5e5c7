// GoldenBazookaPayload: the golden bazooka's shell, a bazooka shell with
// equipment data of its own (it takes the plain bazooka's place when the
// equipment is substituted).
#pragma once

#include "game/equipment/BazookaPayload.h"

class GoldenBazookaPayload : public BazookaPayload {
  QEB_DECLARE_CLASS_RECORD(GoldenBazookaPayload, XEntityClass)

 public:
  GoldenBazookaPayload();
  ~GoldenBazookaPayload() override;

  int32_t GetEquipID() override { return 36; }
};
