// DelayedClusterFragmentPayload: the delayed cluster bomb's fragment: it bounces like a grenade and goes
// off by its fuse.
#pragma once

#include "game/equipment/ClusterFragmentPayload.h"

class DelayedClusterFragmentPayload : public ClusterFragmentPayload {
  QEB_DECLARE_CLASS_RECORD(DelayedClusterFragmentPayload, XEntityClass)

 public:
  DelayedClusterFragmentPayload();
  ~DelayedClusterFragmentPayload() override;

  int32_t GetEquipID() override { return 89; }
};
