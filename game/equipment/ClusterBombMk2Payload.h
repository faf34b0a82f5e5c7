// ClusterBombMk2Payload: the second cluster bomb, a cluster bomb with equipment data of its own.
#pragma once

#include "game/equipment/ClusterBombPayload.h"

class ClusterBombMk2Payload : public ClusterBombPayload {
  QEB_DECLARE_CLASS_RECORD(ClusterBombMk2Payload, XEntityClass)

 public:
  ClusterBombMk2Payload();
  ~ClusterBombMk2Payload() override;

  int32_t GetEquipID() override { return 54; }
};
