// RagnavorPayload: the meteor that the random strikes drop from far above
// the world. A missile turned along its flight that goes off on contact with
// land, creatures and objects (not sentry guns or the sea), looping its
// "Go" from the drop and its "Sink" once in the sea.
// RozeveradurPayload is the same meteor whose explosion also releases the
// chained payloads of its data.
#pragma once

#include "game/equipment/MissilePayload.h"

class RagnavorPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(RagnavorPayload, XEntityClass)

 public:
  static constexpr uint32_t kImpactSet = 0x32151Eu;
  // The share of its speed a meteor keeps as it enters the sea (others 0.8).
  static constexpr float kSeaEntryFactor = 0.99f;

  RagnavorPayload();
  ~RagnavorPayload() override;

  int32_t GetEquipID() override { return 24; }
  void Drop(const PayloadDrop& drop) override;
  void RemoveFromPlay() override;
  void OnEnteredSea() override;
};

class RozeveradurPayload : public RagnavorPayload {
  QEB_DECLARE_CLASS_RECORD(RozeveradurPayload, XEntityClass)

 public:
  RozeveradurPayload();
  ~RozeveradurPayload() override;

  int32_t GetEquipID() override { return 80; }
};
