// The kamikaze (gadget kind 23): the owner creature becomes a burning
// projectile. After an optional wind-up it flies straight along its aim at
// a constant speed, blasting every creature, vehicle or object its target
// area sweeps over and gouging the land along its path; when the flight
// ends the creature dies with its own explosion.
//
// Before the flight end it flies through everything; land ends the flight
// early only on an indestructible cell (or anywhere when all land is
// indestructible). A vehicle or static gun met head-on stops it at once.
//
// Its 64-byte logical block goes before the melee gadget's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/PunchGadget.h"

class BaseSound;
struct ExplosionDesc;

class KamikazeGadget : public PunchGadget {
  QEB_DECLARE_CLASS_RECORD(KamikazeGadget, XEntityClass)

 public:
  enum KamikazeState : int32_t { kKamikaze_Ready, kKamikaze_Flying, kKamikaze_Ending, kKamikaze_Done, kKamikaze_Max };
  // TestLandAndGouge's answers.
  enum LandAnswer : int32_t { kLand_None, kLand_Land, kLand_Hard };

  struct KamikazeData {
    int32_t m_State;
    int32_t m_CreatureIndex;     // -1 after select
    float m_VehicleStopAngle;    // radians
    float m_StepLength;          // per tick
    float m_BodyRotation;        // radians, fixed at the start
    float m_WindUpEnd;
    float m_FlightEnd;           // earliest time a contact ends the flight
    float m_PoseMark;
    float m_PosX, m_PosY;        // landscape (y down)
    float m_PrevCentreX, m_PrevCentreY;  // world
    float m_DirX, m_DirY;        // unit, landscape
    uint8_t m_DebugLines;
    uint8_t m_WindUpPending;
    uint8_t m_Pad[2];
    uint32_t m_TickCounter;      // flying ticks since the start
  };
  static_assert(sizeof(KamikazeData) == 64);
  static_assert(offsetof(KamikazeData, m_PosX) == 32 && offsetof(KamikazeData, m_DirX) == 48);
  static_assert(offsetof(KamikazeData, m_DebugLines) == 56 && offsetof(KamikazeData, m_TickCounter) == 60);
  static constexpr uint32_t kOwnDataSize = sizeof(KamikazeData);

  KamikazeGadget();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  int32_t UpdateTrailEffect(const GadgetParams& rParams) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;

  int32_t GetKamikazeState() const { return m_KamLd.m_State; }
  const KamikazeData& GetKamikazeData() const { return m_KamLd; }
  // Entities blasted on the last flying tick and land holes cut so far in
  // this flight (tests and benchmarks).
  uint32_t GetLastBlastCount() const { return m_uLastBlasts; }
  uint32_t GetGougeCount() const { return m_uGouges; }

  static bool IsValidData(const KamikazeData& d);

  // The use's own Finish below (private) would hide the task's.
  using TaskObject::Finish;

 private:
  void UpdateReady(GadgetParams& rParams);
  void UpdateFlying(GadgetParams& rParams);
  void Finish(GadgetParams& rParams);
  int32_t TestLandAndGouge(const ExplosionDesc& desc, int32_t iWidth, int32_t iHeight);
  void StopTorchSound();

  KamikazeData m_KamLd;
  BaseSound* m_pTorchSound = nullptr;  // a child of the gadget, which owns it
  bool m_bLandIndestructible = false;
  uint32_t m_uLastBlasts = 0;
  uint32_t m_uGouges = 0;
};
