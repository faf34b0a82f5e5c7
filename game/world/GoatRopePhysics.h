// A rope controller whose rope stretches with the roper's speed: each tick
// the last stretch is taken back and a new one, at most the largest
// stretch, is added. Its 12-byte block comes in front of the controller's.
#pragma once

#include "game/world/NinjaRopePhysics.h"

inline constexpr GUID CLSID_GoatRopePhysics = {
    0x7FC2F193, 0x98D6, 0x490C, {0x8A, 0xE5, 0xA4, 0x68, 0x18, 0x54, 0xF4, 0xFA}};

class GoatRopePhysics : public NinjaRopePhysics {
  QEB_DECLARE_CLASS_RECORD(GoatRopePhysics, XEntityClass)

 public:
  struct GoatData {
    float m_LastStretch;
    float m_MaxStretch;
    float m_StretchPerSpeed;
  };
  static constexpr uint32_t kOwnDataSize = 12;

  GoatRopePhysics();
  TASK_DECLARE_LOGICAL_DATA()
  // Its own block is watched by the functions that write it, as the rope's
  // is: an idle goat keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  void ApplyInput() override;
  // Set by the owning payload; there is no default.
  void SetStretch(float fMaxStretch, float fStretchPerSpeed);
  const GoatData& GetGoatData() const { return m_GoatLd; }

 private:
  GoatData m_GoatLd;
};

static_assert(sizeof(GoatRopePhysics::GoatData) == GoatRopePhysics::kOwnDataSize);
