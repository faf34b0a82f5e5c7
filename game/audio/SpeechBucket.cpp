/*
 * Translates between speech bucket numbers and their names through one constant table, in which
 * the position of a name is its bucket number. Both directions are stateless; a bad number or a
 * null text is reported through the assert handler and still gets a usable answer.
 */
#include "game/audio/SpeechBucket.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace speech_bucket {

// The order is the contract: moving or inserting a name renumbers the buckets after it. If kCount
// grows without a new name here, the array still compiles, but its tail holds null pointers that
// FromName would hand to strcmp.
const char* const kNames[SpeechBucket::kCount] = {
    "Jump", "ThrownIntoAir", "ZarnBounce", "FireWeapon", "UseRope", "TimedWeapon", "HighDamageWeaponA",
    "WeaponSwap", "DamageInflicted", "Traitor", "Mistake", "FireDamage", "BigDamage", "Friendly", "ZarnDeath",
    "Crate", "HealthCrate", "CraftCrateSpawns", "VehicleCrateSpawns", "Skip", "NoDamage", "WeaponMissed",
    "BazookaMiss", "WaterDeath", "ShortOnTime", "NoAction", "FiveSecondsLeft", "TurnStart", "Grenade", "Airstrike",
    "UseKamikaze", "FirePunch", "UseTeleport", "ZarnSelect", "EnemyProximity", "Mercy", "Friendly", "NeedHelp",
    "LowHealth", "Domination", "WeaponDrop", "FirstBlood", "WeaponAvailable", "Victory", "RevengeHit",
    "HomingWeapon", "GrenadeLanded", "HighDamageWeaponB", "EnterVehicle", "EnterStaticGun", "VehicleWeaponHit",
    "StaticGunHit", "OccupiedVehicleDestroyed", "OccupiedStaticGunDestroyed", "CommandeerVehicle",
    "CommandeerStaticGun", "VehicleKill", "StaticGunKill", "CraftingInitiated", "CraftingCompleted",
    "CraftedWeaponFired", "ZarnEntersBuilding", "ZarnEntersOccupiedBuilding", "Cough", "CoughLowHealth", "Scream",
    "Sneeze", "SneezeLowHealth"};

}  // namespace speech_bucket

const char* SpeechBucket::GetName(int32_t iBucket) {
  if (iBucket < 0 || iBucket >= kCount) {
    QebAssertFailed("SpeechBucket", __LINE__, "bucketEnum >= 0 && bucketEnum < kCount");
    return "";
  }
  return speech_bucket::kNames[iBucket];
}

int32_t SpeechBucket::FromName(const char* pszName) {
  if (pszName == nullptr) {
    QebAssertFailed("SpeechBucket", __LINE__, "pszStr1 && pszStr2 && \"QebStrcmp does not handle NULL strings\"");
    return -1;
  }
  for (int32_t i = 0; i < kCount; ++i)
    if (std::strcmp(speech_bucket::kNames[i], pszName) == 0) return i;
  // An unknown name is an ordinary outcome and goes unreported, unlike a null one, so callers have
  // to test for -1 before using the result as a bucket.
  return -1;
}
