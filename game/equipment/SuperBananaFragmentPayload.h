// SuperBananaFragmentPayload: a fragment of the super banana bomb. It goes
// off by its fuse or at the next press of the fire control, and releases
// nothing further.
#pragma once

#include "game/equipment/SuperBananaPayload.h"

class SuperBananaFragmentPayload : public SuperBananaPayload {
  QEB_DECLARE_CLASS_RECORD(SuperBananaFragmentPayload, XEntityClass)

 public:
  SuperBananaFragmentPayload();
  ~SuperBananaFragmentPayload() override;

  int32_t GetEquipID() override { return 74; }
};
