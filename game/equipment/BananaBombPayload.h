// BananaBombPayload: the banana bomb: it bounces, goes off by its fuse and releases its
// fragments.
#pragma once

#include "game/equipment/MissilePayload.h"

class BananaBombPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(BananaBombPayload, XEntityClass)

 public:
  BananaBombPayload();
  ~BananaBombPayload() override;

  int32_t GetEquipID() override { return 3; }
};
