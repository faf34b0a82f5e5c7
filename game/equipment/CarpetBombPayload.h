// CarpetBombPayload: a bomb dropped from above that bounces along the ground
// in random hops, with a looping flight sound, until its bounces run out and
// it goes off. Each hop is thrown away from the surface it touched; with
// "DegradeVelocityOnBounce" each hop is weaker than the last. A bomb lying
// still hops again at once.
//
// Its 36-byte logical block goes into the snapshot in front of the
// missile's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/MissilePayload.h"
#include "qeb/xapp/XRandomLatch.h"
#include "qeb/xbase/XString.h"

class BaseSound;

class CarpetBombPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(CarpetBombPayload, XEntityClass)

 public:
  // Land, creatures on foot (not walking), sentry guns, vehicles and static
  // guns: what the bomb hops off.
  static constexpr uint32_t kHopSet = 0x300936u;

  struct CarpetBlock {
    XRandomLatch m_Latches[2];
    float m_Hop[2];
    int32_t m_DivisorBase;  // the remaining bounces + 1, taken at the drop
    uint8_t m_BouncePending;
    uint8_t m_Pad0[3];
    int32_t m_ContactDirection;  // 1..4
  };
  static constexpr uint32_t kOwnDataSize = 36;

  CarpetBombPayload();
  ~CarpetBombPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);

  void RemoveFromPlay() override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  int32_t GetEquipID() override { return 31; }
  void Drop(const PayloadDrop& drop) override;

  const CarpetBlock& GetCarpetBlock() const { return m_Carpet; }
  BaseSound* GetFlightSound() const { return m_pFlightSound; }
  // For tests that tune the hops without equipment data.
  void SetHopTuning(float fPowerX, float fPowerY, bool bDegrade, bool bRandomise);

 private:
  void Hop();

  CarpetBlock m_Carpet;
  BaseSound* m_pFlightSound = nullptr;  // a child of the bomb, which owns it
  float m_BouncePowerX = 0.0f;
  float m_BouncePowerY = 0.0f;  // negated: legacy y points down
  XString m_TrailSound;
  bool m_DegradeVelocityOnBounce = false;
  bool m_RandomiseBounce = false;
};

static_assert(sizeof(CarpetBombPayload::CarpetBlock) == CarpetBombPayload::kOwnDataSize);
static_assert(offsetof(CarpetBombPayload::CarpetBlock, m_Hop) == 16);
static_assert(offsetof(CarpetBombPayload::CarpetBlock, m_ContactDirection) == 32);
