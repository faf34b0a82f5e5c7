// GoatOnARopePayload: a sheep on a rope whose rope stretches with its
// speed (the stretchy rope controller) and whose slow rebounds get a random
// kick of ("MinimumBounce" + r) × "RandomBounceMultiplier". Its 8-byte
// block goes in front of the sheep on a rope's.
#pragma once

#include "game/equipment/SheepOnARopePayload.h"

class GoatOnARopePayload : public SheepOnARopePayload {
  QEB_DECLARE_CLASS_RECORD(GoatOnARopePayload, XEntityClass)

 public:
  struct GoatBlock {
    float m_MinimumBounce;
    float m_RandomBounceMultiplier;
  };
  static constexpr uint32_t kOwnDataSize = 8;

  GoatOnARopePayload();
  ~GoatOnARopePayload() override;

  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);
  void CreateRopePhysics() override;
  void Drop(const PayloadDrop& drop) override;
  void Rebound(PhysicsEntity* pOther) override;
  int32_t GetEquipID() override { return 113; }
  const GoatBlock& GetGoatBlock() const { return m_Goat; }

 private:
  GoatBlock m_Goat;
};

static_assert(sizeof(GoatOnARopePayload::GoatBlock) == GoatOnARopePayload::kOwnDataSize);
