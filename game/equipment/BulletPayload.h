// The laser uzi's bullet: it flies straight, passes through creatures and
// objects and hits each of them once with a small explosion of its own, and
// ricochets off the land with its speed kept. It never goes off on contact;
// it leaves play only well outside the world (twice the bounds'
// coordinates), or by the missile's own rules (fuse, sea).
//
// Its 272-byte block goes before the missile's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/equipment/MissilePayload.h"

class BulletPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(BulletPayload, XEntityClass)

 public:
  static constexpr int32_t kHistorySize = 5;
  // The task types a bullet passes through and hits.
  static constexpr uint32_t kPassThroughSet = 0x321D1Cu;

  struct BulletBlock {
    int32_t m_HitHistory[kHistorySize];  // newest first; -1 empty
    int32_t m_PassThroughDamage;
    int32_t m_Launcher;
    uint8_t m_Unused[4];
    float m_PrevPosition[2];  // legacy
    float m_LastVelocity[2];  // legacy
    float m_MeshYScale;
    ExplosionDesc m_PassThroughHit;
  };
  static_assert(sizeof(BulletBlock) == 272);
  static_assert(offsetof(BulletBlock, m_PrevPosition) == 32 && offsetof(BulletBlock, m_PassThroughHit) == 52);
  static constexpr uint32_t kOwnDataSize = sizeof(BulletBlock);

  BulletPayload();
  ~BulletPayload() override;

  int32_t GetEquipID() override { return 86; }
  void Drop(const PayloadDrop& drop) override;
  float LogicUpdate(float fLogicalTime) override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);

  // One pass-through test from the previous position to the current one.
  void TestPassThrough();
  const BulletBlock& GetBulletBlock() const { return m_B; }
  // Where the last pass-through test ended (tests set up a path with it).
  void SetPreviousPosition(float x, float y) {
    m_B.m_PrevPosition[0] = x;
    m_B.m_PrevPosition[1] = y;
  }

  // Whether the segment a-b crosses an edge of the box with corners
  // (x0, y0) and (x1, y1).
  static bool SegmentIntersectsBox(const CollisionVec2& a, const CollisionVec2& b, float x0, float y0,
                                   float x1, float y1);

 private:
  bool IsInHistory(PhysicsEntity* pEntity);
  void PushHistory(int32_t iID);

  BulletBlock m_B;
  std::string m_ImpactParticle;
};
