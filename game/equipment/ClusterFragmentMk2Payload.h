// ClusterFragmentMk2Payload: the second cluster bomb's fragment.
#pragma once

#include "game/equipment/ClusterFragmentPayload.h"

// Changes nothing but the class record and the equipment id, 55, which sets it apart from the
// first fragment.
class ClusterFragmentMk2Payload : public ClusterFragmentPayload {
  QEB_DECLARE_CLASS_RECORD(ClusterFragmentMk2Payload, XEntityClass)

 public:
  ClusterFragmentMk2Payload();
  ~ClusterFragmentMk2Payload() override;

  int32_t GetEquipID() override { return 55; }
};
