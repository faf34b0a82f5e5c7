// BazookaPayload: the bazooka shell, the plain missile. It flies along its
// velocity and goes off on the first contact with land, a creature, a crate
// or any other member of its impact set; the sea only slows it down. Its
// looping flight sound ("TrailSound") plays with its trail, follows it and
// stops in the sea and when it leaves play.
#pragma once

#include "game/equipment/MissilePayload.h"

class BaseSound;

class BazookaPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(BazookaPayload, XEntityClass)

 public:
  static constexpr uint32_t kImpactSet = 0x321D3Eu;

  BazookaPayload();
  ~BazookaPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  int32_t GetEquipID() override { return 0; }
  void Drop(const PayloadDrop& drop) override;
  void StartTrail() override;
  void StopTrail() override;
  // Null in an AI simulation.
  BaseSound* GetFlightSound() const { return m_pFlightSound; }

 private:
  BaseSound* m_pFlightSound = nullptr;  // a child task; not logical
  XString m_TrailSound;                  // "TrailSound"
};
