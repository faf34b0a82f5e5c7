// MingVaseFragmentPayload: a shard of the Ming vase, a cluster fragment with data of its own.
#pragma once

#include "game/equipment/ClusterFragmentPayload.h"

class MingVaseFragmentPayload : public ClusterFragmentPayload {
  QEB_DECLARE_CLASS_RECORD(MingVaseFragmentPayload, XEntityClass)

 public:
  MingVaseFragmentPayload();
  ~MingVaseFragmentPayload() override;

  int32_t GetEquipID() override { return 101; }
};
