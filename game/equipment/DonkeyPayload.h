// DonkeyPayload: the concrete donkey that falls upright from above the
// target. It never goes off on contact: it bounces off land, creatures and
// objects, playing its "Go" kick at every collision, until the missile's
// bounce and fuse rules set it off; it stays in play further below the world
// than other entities. AngryDonkeyPayload is the same donkey whose explosion
// also releases the chained payloads of its data.
#pragma once

#include "game/equipment/MissilePayload.h"

class DonkeyPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(DonkeyPayload, XEntityClass)

 public:
  // Land, creatures on foot, jumping, roping and batting, sentry guns,
  // vehicles and static guns.
  static constexpr uint32_t kCollisionOnlySet = 0x300936u;
  // How far below the world's bottom a donkey stays in play (others 800).
  static constexpr float kBelowWorldDepth = 1000.0f;

  DonkeyPayload();
  ~DonkeyPayload() override;

  void Initialize() override;
  void RemoveFromPlay() override;
  bool IsBelowWorld(float fDepth) override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  int32_t GetEquipID() override { return 23; }
  void Drop(const PayloadDrop& drop) override;
};

class AngryDonkeyPayload : public DonkeyPayload {
  QEB_DECLARE_CLASS_RECORD(AngryDonkeyPayload, XEntityClass)

 public:
  AngryDonkeyPayload();
  ~AngryDonkeyPayload() override;

  int32_t GetEquipID() override { return 66; }
};
