// KX7BazookaPayload: the KX7 bazooka's shell: a bazooka shell whose explosion releases its
// chained payloads.
#pragma once

#include "game/equipment/BazookaPayload.h"

class KX7BazookaPayload : public BazookaPayload {
  QEB_DECLARE_CLASS_RECORD(KX7BazookaPayload, XEntityClass)

 public:
  KX7BazookaPayload();
  ~KX7BazookaPayload() override;

  int32_t GetEquipID() override { return 45; }
};
