// A health crate: collecting it cures the creature's poison and heals it by
// the crate's own amount or the match's "CrateHealthValue", up to its
// maximum health. It hands out no content.
#pragma once

#include "game/world/BaseCrate.h"

inline constexpr GUID CLSID_HealthCrate = {
    0x810408C1, 0x0EE4, 0x4F79, {0x97, 0x1D, 0x9A, 0x4B, 0x49, 0xCE, 0x10, 0x46}};

class HealthCrate : public BaseCrate {
  QEB_DECLARE_CLASS_RECORD(HealthCrate, XEntityClass)

 public:
  // A creature at this health (the scripted "unhurtable" value) is left as
  // it is.
  static constexpr int32_t kUnchangedHealth = 1000;

  void OnCollected(DestructibleEntity* pCreature) override;
  // The healing a collection gives: the crate's amount when it is 1 or
  // more, else the match's value.
  static int32_t HealingAmount(int32_t iCrateAmount, int32_t iSchemeValue);
  // The health after healing.
  static int32_t HealedHealth(int32_t iHealth, int32_t iMaxHealth, int32_t iAmount);
};
