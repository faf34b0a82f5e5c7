// HolyHandGrenadePayload: a bouncing grenade with a ceremony. Once it lies
// still with its fuse run out it plays its fanfare and its activation
// animation; the explosion follows after the missile's fuse-expire delay.
// The holy mine grenade and the turkey bomb are the same grenade whose
// explosion also releases chained payloads.
//
// Its 1-byte logical block (activated) goes into the snapshot in front of
// the missile's.
#pragma once

#include <cstdint>

#include "game/equipment/MissilePayload.h"
#include "qeb/xbase/XString.h"

class HolyHandGrenadePayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(HolyHandGrenadePayload, XEntityClass)

 public:
  struct HolyBlock {
    uint8_t m_Activated;
  };
  static constexpr uint32_t kOwnDataSize = 1;
  static constexpr float kStillThreshold = 1.52587890625e-05f;

  HolyHandGrenadePayload();
  ~HolyHandGrenadePayload() override;

  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  static bool IsValidBlock(const uint8_t* pBlock);

  int32_t GetEquipID() override { return 4; }
  void Drop(const PayloadDrop& drop) override;

  bool IsActivated() const { return m_Holy.m_Activated != 0; }

 private:
  HolyBlock m_Holy;
  XString m_ActivateAnim;
};

static_assert(sizeof(HolyHandGrenadePayload::HolyBlock) == HolyHandGrenadePayload::kOwnDataSize);
