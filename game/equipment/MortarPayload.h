// MortarPayload: the mortar shell: it goes off on contact and releases its fragments.
#pragma once

#include "game/equipment/MissilePayload.h"

class MortarPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(MortarPayload, XEntityClass)

 public:
  MortarPayload();
  ~MortarPayload() override;

  int32_t GetEquipID() override { return 41; }
};
