// HomingMissilePayload: the homing missile. It flies as a plain missile for
// "HomingDelay" seconds after its launch, then locks on to the point its
// launcher marked and steers towards it for "HomingPeriod" seconds, then
// flies on unguided. It goes off on contact like a bazooka shell.
// HomingClustilePayload is the same missile whose explosion also releases
// the chained payloads of its data.
//
// Its 32-byte block goes in front of the missile's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/MissilePayload.h"

class BaseSound;

class HomingMissilePayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(HomingMissilePayload, XEntityClass)

 public:
  static constexpr uint32_t kImpactSet = 0x321D3Eu;

  struct HomingBlock {
    uint8_t m_SteeringTaken;
    uint8_t m_Pad0[3];
    float m_Target[2];    // legacy
    float m_Steering[2];  // legacy velocity
    float m_DelayTimer;
    float m_HomingTimer;
    uint8_t m_Locked;
    uint8_t m_Dud;
    uint8_t m_HomingLook;
    uint8_t m_Pad1;
  };
  static_assert(sizeof(HomingBlock) == 32);
  static_assert(offsetof(HomingBlock, m_Target) == 4 && offsetof(HomingBlock, m_DelayTimer) == 20);
  static_assert(offsetof(HomingBlock, m_Locked) == 28);
  static constexpr uint32_t kOwnDataSize = sizeof(HomingBlock);

  HomingMissilePayload();
  ~HomingMissilePayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);

  int32_t GetEquipID() override { return 22; }
  void Drop(const PayloadDrop& drop) override;
  void StartTrail() override;
  void StopTrail() override;

  const HomingBlock& GetHomingBlock() const { return m_H; }

 private:
  // The flight look ("Red" playing, rotation mode 1) or the homing look
  // ("Blue", rotation mode 2, facing the flight).
  void SetHomingLook(bool bHoming);
  void Steer();

  HomingBlock m_H;
  BaseSound* m_pFlightSound = nullptr;  // a child of the missile, which owns it
  float m_fMaxSpeed = 32.0f;
  float m_fSeekFactor = 1.5f;
  float m_fIgnoreDistance = 1.0f;
};

class HomingClustilePayload : public HomingMissilePayload {
  QEB_DECLARE_CLASS_RECORD(HomingClustilePayload, XEntityClass)

 public:
  HomingClustilePayload();
  ~HomingClustilePayload() override;

  int32_t GetEquipID() override { return 65; }
};
