// StaticMortarFragmentPayload: a fragment of the static mortar's shell: as a mortar fragment, and it
// passes sentry guns by too.
#pragma once

#include "game/equipment/MissilePayload.h"

class StaticMortarFragmentPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(StaticMortarFragmentPayload, XEntityClass)

 public:
  StaticMortarFragmentPayload();
  ~StaticMortarFragmentPayload() override;

  int32_t GetEquipID() override { return 121; }
};
