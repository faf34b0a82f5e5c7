// BazookaPayload: the bazooka shell, the plain missile. It flies along its
// velocity and goes off on the first contact with land, a creature, a crate
// or any other member of its impact set; the sea only slows it down.
#pragma once

#include "game/equipment/MissilePayload.h"

class BazookaPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(BazookaPayload, XEntityClass)

 public:
  static constexpr uint32_t kImpactSet = 0x321D3Eu;

  BazookaPayload();
  ~BazookaPayload() override;

  int32_t GetEquipID() override { return 0; }
  void Drop(const PayloadDrop& drop) override;
};
