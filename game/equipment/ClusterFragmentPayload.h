// ClusterFragmentPayload: a cluster bomb's fragment: it goes off at its first contact with land,
// a creature on foot, a crate, a sentry gun, a magnet, a barrel, the sea or a
// vehicle, and flies through everything else.
#pragma once

#include "game/equipment/MissilePayload.h"

class ClusterFragmentPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(ClusterFragmentPayload, XEntityClass)

 public:
  ClusterFragmentPayload();
  ~ClusterFragmentPayload() override;

  int32_t GetEquipID() override { return 42; }
};
