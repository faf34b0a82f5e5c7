// OilFirePayload: a flame of burning oil, sprayed by an oil barrel that
// goes up. It is a flame of its own task type, so the barrel's oil and the
// flame thrower's flames can be told apart.
#pragma once

#include "game/equipment/FirePayload.h"

class OilFirePayload : public FirePayload {
  QEB_DECLARE_CLASS_RECORD(OilFirePayload, XEntityClass)

 public:
  OilFirePayload();
  ~OilFirePayload() override;

  // (Outside a simulation the oil's mesh would be set up here at once; the
  // payload meshes join with the payload presentation.)
  int32_t GetEquipID() override { return 47; }
};
