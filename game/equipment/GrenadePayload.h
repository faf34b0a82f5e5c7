// GrenadePayload: the thrown grenade. It never goes off on contact: it
// bounces off land, creatures, crates, barrels, vehicles and the sea, turns
// with the spin the physics gives it, and goes off by its fuse.
#pragma once

#include "game/equipment/MissilePayload.h"

class GrenadePayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(GrenadePayload, XEntityClass)

 public:
  // What a grenade bounces off.
  static constexpr uint32_t kBounceSet = kSetA;

  GrenadePayload();
  ~GrenadePayload() override;

  int32_t GetEquipID() override { return 1; }
  void Drop(const PayloadDrop& drop) override;
};
