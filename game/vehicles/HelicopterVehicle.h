// The flying vehicle: a mobile vehicle on one hover part. The occupant's
// direction inputs build the part's thrust; the vehicle banks with the
// horizontal thrust (or with the land under it while it lands), finds the
// point of the land below it, raises dust there while its rotor runs, lets
// its wreck fall heavily, and for the computer player steers itself
// towards a point (fly-to). It never jumps and never counts as driving.
// Its clips (where its mesh names them): take-off and landing, the thrust
// pose, and the rotor's cycle (spun up at the start of its occupant's turn,
// idling while flown, spun down once the turn has passed and it rests).
//
// Its 28-byte block goes before the mobile vehicle's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/vehicles/MobileVehicle.h"

class HoverVehiclePart;

class HelicopterVehicle : public MobileVehicle {
  QEB_DECLARE_CLASS_RECORD(HelicopterVehicle, XEntityClass)

 public:
  static constexpr int32_t kMask_Helicopter = 9;
  static constexpr uint8_t kHeli_LandAnimDone = 0x01, kHeli_TakeOffAnimDone = 0x02, kHeli_FlyTo = 0x04;
  static constexpr float kDustNear = 300.0f, kDustFar = 600.0f;
  // The computer player's steering: tilt tolerance (degrees), move range.
  static constexpr float kFlyToAngleRange = 10.0f, kFlyToRangeW = 200.0f, kFlyToRangeH = 150.0f;
  static constexpr float kWreckGravity = 1.9f;

  struct HeliData {
    uint8_t m_Flags;
    uint8_t m_Pad[3];
    float m_GroundPoint[2];  // world
    int32_t m_DustEffect;    // -1 none
    float m_DustStrength;
    float m_FlyToTarget[2];  // world
  };
  static_assert(sizeof(HeliData) == 28);
  static_assert(offsetof(HeliData, m_DustEffect) == 12 && offsetof(HeliData, m_FlyToTarget) == 20);
  static constexpr uint32_t kOwnDataSize = sizeof(HeliData);

  HelicopterVehicle();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth,
                    int32_t iMaxHealth) override;
  bool IsResting() override;
  bool CanJump() override { return false; }
  bool IsDriving() override { return false; }
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  bool IsLanding();
  HoverVehiclePart* GetHoverPart();
  // The engine sound's "Thrust": the larger share of the maximum thrust.
  const char* GetEngineSoundParamName() override { return "Thrust"; }
  float GetEngineSoundParamValue() override;
  bool ShouldPlayEngineSound() override;
  void OnTurnStart() override;
  void UpdateAnimations(float fTime) override;
  void UpdateIdleAnim(float fTime) override;
  // The rotor spins up or down on the main channel.
  bool IsOccupiedAnimPlaying() const;
  // The rotor runs: a move clip or the idle clip on the main channel; a
  // helicopter without clips runs it while its occupant flies it.
  bool IsRotorRunning();

  // The computer player's steering towards a world point.
  void StartFlyTo(const CollisionVec2& target);
  void CancelFlyTo();
  void UpdateFlyTo();
  // The landing dust's strength wanted at a distance from the ground point.
  static float DustTargetAt(float fDistance);
  // One step of the dust: strength towards its target, the effect made,
  // moved and let go.
  void UpdateDust(bool bRotorRunning);

  const HeliData& GetHeliData() const { return m_HeliLd; }
  static bool IsValidData(const HeliData& d);

 protected:
  void CreateParts() override;

 private:
  HeliData m_HeliLd;
  float m_fMaxThrust[2] = {0.0f, 0.0f};
  float m_fBankMax = 0.0f;  // radians
  enum HeliAnim : int32_t {
    kHeliAnim_ThrustDir,
    kHeliAnim_TakeOff,
    kHeliAnim_Land,
    kHeliAnim_StartOccupied,
    kHeliAnim_StopOccupied,
    kHeliAnim_IdleOccupied,
    kHeliAnimCount
  };
  std::string m_HeliAnimNames[kHeliAnimCount];
  int32_t GetHeliAnim(int32_t i) const { return FindAnim(m_HeliAnimNames[i]); }
  void PlaySound(int32_t iSlot);
};
