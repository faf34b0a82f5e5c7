// MortarFragmentPayload: a mortar shell's fragment: it faces its flight and goes off on contact,
// passing batting creatures by.
#pragma once

#include "game/equipment/MissilePayload.h"

class MortarFragmentPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(MortarFragmentPayload, XEntityClass)

 public:
  MortarFragmentPayload();
  ~MortarFragmentPayload() override;

  int32_t GetEquipID() override { return 44; }
};
