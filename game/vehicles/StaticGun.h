// A gun emplacement: a creature walks up, enters it, aims and fires its
// weapon and leaves again; it never drives. One part that only falls and
// lands. While the gun is empty and on the first four updates after a
// creature has taken it, the weapon's laser-sight owner flag stays cleared.
// The aim clip is posed at the weapon's aim, and the firing clip flashes on
// the aim channel in step with the weapon's bullet delay.
//
// Its 4-byte block (the take-over count) goes before the vehicle base's.
#pragma once

#include <cstdint>

#include "game/vehicles/BaseVehicle.h"

class StaticGun : public BaseVehicle {
  QEB_DECLARE_CLASS_RECORD(StaticGun, XEntityClass)

 public:
  static constexpr int32_t kTakeOverUpdates = 4;
  static constexpr int32_t kOwnerFlag_LaserSight = 12;
  static constexpr uint32_t kOwnDataSize = 4;
  // The occupied gun's mesh depth.
  static constexpr float kOccupiedMeshDepth = 4.32f;

  StaticGun() = default;

  void SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth,
                    int32_t iMaxHealth) override;
  float LogicUpdate(float fLogicalTime) override;
  void RemoveFromPlay() override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  // The firing flash at the logical time t: whether the firing clip shows.
  bool UpdateFiringFlash(float t);
  // The aim clip posed at the aim (its end at aim 0, its start at 1); the
  // firing clip in its place while the flash shows.
  void UpdateAimAnim(float fTime) override;
  void UpdateFiringAnim(float fTime) override;
  float GetAimTime() const { return m_fAimTime; }
  int32_t GetTakeOverCount() const { return m_iTakeOver; }
  float GetFlashOnTime() const { return m_fFlashOn; }
  float GetFlashOffTime() const { return m_fFlashOff; }
  bool IsManualFireOfBullets() const { return m_bManualFire; }
  // The flash times of a weapon with this delay between bullets.
  static void FlashTimes(float fDelay, float& fOn, float& fOff);
  // The take-over count and the vehicle base's block from outside.
  static bool IsValidChain(const uint8_t* pIn);

 protected:
  void CreateParts() override;

 private:
  int32_t m_iTakeOver = 0;
  float m_fDelayBetweenBullets = 0.0f;
  float m_fFlashOn = 0.5f;
  float m_fFlashOff = 0.5f;
  bool m_bManualFire = false;
  bool m_bFlashShown = false;
  float m_fNextFlashToggle = 0.0f;
  float m_fAimTime = 0.0f;
};

// The static sniper's aim sways once the gun is damaged; the laser sight
// shows only while the sway is steady.
class StaticSniper : public StaticGun {
  QEB_DECLARE_CLASS_RECORD(StaticSniper, XEntityClass)

 public:
  struct SwayData {
    float m_Phase[2];
    float m_Amplitude;
    float m_Rate[2];
  };
  static_assert(sizeof(SwayData) == 20);
  static constexpr uint32_t kOwnDataSize = sizeof(SwayData);

  StaticSniper();

  void SetUp() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  // One sway step at the logical time t; answers whether the aim is steady.
  bool StepSway(float t);
  const SwayData& GetSwayData() const { return m_Sway; }
  void SetSwayPhases(float p1, float p2) {
    m_Sway.m_Phase[0] = p1;
    m_Sway.m_Phase[1] = p2;
  }

 private:
  SwayData m_Sway;
};
