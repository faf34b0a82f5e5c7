// BananaFragmentPayload: a banana bomb's fragment: it goes off on contact, a creature on a rope
// included, and flies on over the sea.
#pragma once

#include "game/equipment/MissilePayload.h"

class BananaFragmentPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(BananaFragmentPayload, XEntityClass)

 public:
  BananaFragmentPayload();
  ~BananaFragmentPayload() override;

  int32_t GetEquipID() override { return 43; }
};
