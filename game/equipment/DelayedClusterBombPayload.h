// DelayedClusterBombPayload: the delayed cluster bomb, whose fragments bounce and wait for their own
// fuses (their data says so).
#pragma once

#include "game/equipment/ClusterBombPayload.h"

class DelayedClusterBombPayload : public ClusterBombPayload {
  QEB_DECLARE_CLASS_RECORD(DelayedClusterBombPayload, XEntityClass)

 public:
  DelayedClusterBombPayload();
  ~DelayedClusterBombPayload() override;

  int32_t GetEquipID() override { return 88; }
};
