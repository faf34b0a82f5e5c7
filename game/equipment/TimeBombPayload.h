// TimeBombPayload: the unwanted present (equipment 33). A thrown package
// that lands, rights itself and counts down in turns: at the end of every
// turn after the throw it holds the turn's end a moment, shows its number
// switching down, and when the count runs out it explodes, with one of five
// explosions that grow with the number of turns it waited.
// ReallyUnwantedPresentPayload (equipment 81) is the same package with its
// own data.
//
// Its 1,228-byte logical block goes into the snapshot in front of the base
// payload's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/equipment/BasePayload.h"
#include "game/equipment/ExplosionDesc.h"
#include "qeb/xbase/XString.h"

class BaseSound;

class TimeBombPayload : public BasePayload {
  QEB_DECLARE_CLASS_RECORD(TimeBombPayload, XEntityClass)

 public:
  static constexpr uint32_t kMaxTurns = 5;
  // Land, creatures (on foot, moving, jumping, batting), crates, sentry
  // guns, magnets, barrels, the sea, vehicles and static guns.
  static constexpr uint32_t kFlightCollisionTypes = 0x00361D1Eu;
  static constexpr uint32_t kOceanOnly = 0x00040000u;

  struct TimeBombBlock {
    float m_DropPosition[2];
    float m_DropVelocity[2];
    uint8_t m_InSea;
    uint8_t m_Pad0[3];
    uint32_t m_DropTurn;
    uint32_t m_FuseTurns;  // 1..5
    int32_t m_SeenTurn;    // -1 none
    float m_Spare[2];      // 20 and 0.1
    float m_BounceTimer;
    float m_ImpactAirTime;
    uint32_t m_MaxTurnDelay;
    uint32_t m_TurnsPassed;  // ~0u before the first switch
    uint32_t m_SwitchTurn;
    int32_t m_SpareMarker;
    float m_SwitchEndTime;
    uint8_t m_SwitchPending;
    uint8_t m_Counting;
    uint8_t m_Pad1[2];
    ExplosionDesc m_Explosions[kMaxTurns];
    float m_EpicentreOffsets[kMaxTurns][2];
    float m_LoseInterestTime;
    uint8_t m_UnwrapPending;
    uint8_t m_ImpactPending;
    uint8_t m_Pad2[2];
    float m_EventPoint[2];
  };
  static constexpr uint32_t kOwnDataSize = 1228;

  TimeBombPayload();
  ~TimeBombPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Flags 0 or 1, counters and turns in reach, finite times and points, and
  // explosion names that end inside their buffers.
  static bool IsValidBlock(const uint8_t* pBlock);

  std::string GetName() override { return "UnwantedPresent"; }
  void RemoveFromPlay() override;
  void Explode(const CollisionVec2& point) override;
  bool IsDrowning() override { return m_Bomb.m_InSea != 0; }
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  int32_t GetEquipID() override { return 33; }
  void Drop(const PayloadDrop& drop) override;
  bool HoldsTurnEnd() override;

  // "One" .. "Five"; any other number is reported and gives "".
  static const char* GetNumberWord(uint32_t n);
  // The five explosions of the "Turn1" .. "Turn5" blocks, with the shared
  // keys of the payload's data.
  void LoadTurnExplosions();
  // The explosion for the turns waited so far, at the package.
  ExplosionDesc GetTurnExplosion();

  const TimeBombBlock& GetTimeBombBlock() const { return m_Bomb; }

 private:
  // Plays the idle or switch clip of the number (the format text with its
  // word); answers the clip's length in seconds (0 without one).
  float PlayNumberClip(const XString& strFormat, uint32_t uNumber, bool bRestart);
  void DropCameraInterest();
  // The package's place at the drop: the drop point when free, else back
  // along the throw until free, within reach of the point.
  void PlaceAtDrop(const PayloadDrop& drop);

  TimeBombBlock m_Bomb;
  BaseSound* m_pFuseSound = nullptr;
  // Tweak values.
  float m_PayloadDeathDelay = 0.0f;
  float m_UprightSpeed = 0.0f;
  float m_LoseInterestDelay = 1.0f;
  XString m_ImpactEffect, m_ImpactSound, m_UnwrapSound, m_FuseSoundID, m_IdleAnimName, m_ExplosionAnimName,
      m_SwitchEffect;
};

class ReallyUnwantedPresentPayload : public TimeBombPayload {
  QEB_DECLARE_CLASS_RECORD(ReallyUnwantedPresentPayload, XEntityClass)

 public:
  ReallyUnwantedPresentPayload();
  ~ReallyUnwantedPresentPayload() override;

  std::string GetName() override { return "ReallyUnwantedPresent"; }
  int32_t GetEquipID() override { return 81; }
};

static_assert(sizeof(TimeBombPayload::TimeBombBlock) == TimeBombPayload::kOwnDataSize);
static_assert(offsetof(TimeBombPayload::TimeBombBlock, m_Explosions) == 72);
static_assert(offsetof(TimeBombPayload::TimeBombBlock, m_LoseInterestTime) == 1212);
