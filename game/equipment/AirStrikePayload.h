// AirStrikePayload: the bomb that air strikes drop from above. A plain
// missile turned along its flight that goes off on the first contact with
// land, a creature or an object (the sea only slows it), with a looping
// flight sound that follows it and stops when it sinks or leaves play.
// DemonStrikePayload is the same bomb whose explosion also releases the
// chained payloads of its data.
#pragma once

#include "game/equipment/MissilePayload.h"

class BaseSound;

class AirStrikePayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(AirStrikePayload, XEntityClass)

 public:
  static constexpr uint32_t kImpactSet = 0x321D3Eu;

  AirStrikePayload();
  ~AirStrikePayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RemoveFromPlay() override;
  int32_t GetEquipID() override { return 20; }
  void Drop(const PayloadDrop& drop) override;
  BaseSound* GetFlightSound() const { return m_pFlightSound; }

 private:
  BaseSound* m_pFlightSound = nullptr;  // a child of the bomb, which owns it
};

class DemonStrikePayload : public AirStrikePayload {
  QEB_DECLARE_CLASS_RECORD(DemonStrikePayload, XEntityClass)

 public:
  DemonStrikePayload();
  ~DemonStrikePayload() override;

  int32_t GetEquipID() override { return 62; }
};
