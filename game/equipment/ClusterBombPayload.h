// ClusterBombPayload: the cluster bomb: a bouncing bomb that goes off by its fuse and releases
// the fragments its equipment data names.
#pragma once

#include "game/equipment/MissilePayload.h"

class ClusterBombPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(ClusterBombPayload, XEntityClass)

 public:
  ClusterBombPayload();
  ~ClusterBombPayload() override;

  int32_t GetEquipID() override { return 2; }
};
