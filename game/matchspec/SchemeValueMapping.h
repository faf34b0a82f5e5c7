// The forty value maps of the scheme options, read at start from
// "scripts:/scripts/SchemeOptions.txt" and kept in a fixed table indexed by
// mapping id.
//
// SchemeOptions.txt holds one block per option, named like the mapping
// without its prefix ("TurnTime"); inside, "type" (uint8, uint32, float32 or
// bool) and one "Option" block per entry with "DisplayString" and "Value".
#pragma once

#include <cstdint>

#include "game/matchspec/ValueMap.h"
#include "qeb/xbase/XString.h"
#include "sys/base/SysTypes.h"

namespace QebScript {
class Datum;
}

enum MappingID : uint32_t {
  kMapping_TurnTime = 0,
  kMapping_RoundTimer = 1,
  kMapping_NumberOfRounds = 2,
  kMapping_RetreatTime = 3,
  kMapping_HotseatTime = 4,
  kMapping_RopeRetreatTime = 5,
  kMapping_ZarnHealth = 6,
  kMapping_EnableZarnSelect = 7,
  kMapping_TeleportIn = 8,
  kMapping_ArtilleryMode = 9,
  kMapping_FallDamage = 10,
  kMapping_GirderRestriction = 11,
  kMapping_JetpackFuel = 12,
  kMapping_RopeSwings = 13,
  kMapping_IndestructibleLand = 14,
  kMapping_Replays = 15,
  kMapping_NumberOfMines = 16,
  kMapping_DudMines = 17,
  kMapping_MineFuseTime = 18,
  kMapping_NumberOfOilDrums = 19,
  kMapping_NumberOfElectromagnets = 20,
  kMapping_NumberOfSentryGuns = 21,
  kMapping_NumberOfVehicles = 22,
  kMapping_NumberOfStaticGuns = 23,
  kMapping_NumberOfAntiTankMines = 24,
  kMapping_WeaponPercentage = 25,
  kMapping_UtilityPercentage = 26,
  kMapping_HealthPercentage = 27,
  kMapping_HealthValue = 28,
  kMapping_CraftPercentage = 29,
  kMapping_CraftValue = 30,
  kMapping_VehiclePercentage = 31,
  kMapping_Ammo = 32,
  kMapping_Delay = 33,
  kMapping_CraftingEnabled = 34,
  kMapping_StartingSpecialSauce = 35,
  kMapping_StartingDonkeyPaste = 36,
  kMapping_StartingBananaBombSeeds = 37,
  kMapping_StartingTearsOfAZarn = 38,
  kMapping_CanDrop = 39,
  kNumMappings = 40,
};

class SchemeValueMapping {
 public:
  static constexpr const char* kOptionsPath = "scripts:/scripts/SchemeOptions.txt";

  // Loads every map from SchemeOptions.txt. A second call reports
  // "!g_bInitialised" and returns.
  static void Initialise();
  // Loads every map from a tree already read (the root of SchemeOptions.txt).
  static void InitialiseFromDatum(const QebScript::Datum* pSchemeOptions);
  static void Shutdown();
  static bool IsInitialised();

  // "kMapping_" and the table name for 0 to 39, "kNumMappings" for 40;
  // "Unknown" (reported) otherwise.
  static XString GetMappingName(uint32_t uId);
  // The id whose name equals "kMapping_" + name without regard to case; 40
  // when none does.
  static uint32_t FindMappingId(const char* pszName);

  // The map of an id (null when not loaded).
  static const ValueMapBase* GetMapping(uint32_t uId);

  static const ValueMap<uint8_t>* GetMapping_TurnTime();
  static const ValueMap<uint8_t>* GetMapping_RoundTimer();
  static const ValueMap<uint8_t>* GetMapping_NumberOfRounds();
  static const ValueMap<uint8_t>* GetMapping_RetreatTime();
  static const ValueMap<uint8_t>* GetMapping_HotseatTime();
  static const ValueMap<uint8_t>* GetMapping_RopeRetreatTime();
  static const ValueMap<uint32_t>* GetMapping_ZarnHealth();
  static const ValueMap<bool>* GetMapping_EnableZarnSelect();
  static const ValueMap<bool>* GetMapping_TeleportIn();
  static const ValueMap<bool>* GetMapping_ArtilleryMode();
  static const ValueMap<bool>* GetMapping_FallDamage();
  static const ValueMap<bool>* GetMapping_GirderRestriction();
  static const ValueMap<uint8_t>* GetMapping_JetpackFuel();
  static const ValueMap<uint8_t>* GetMapping_RopeSwings();
  static const ValueMap<bool>* GetMapping_IndestructibleLand();
  static const ValueMap<bool>* GetMapping_Replays();
  static const ValueMap<uint8_t>* GetMapping_NumberOfMines();
  static const ValueMap<bool>* GetMapping_DudMines();
  static const ValueMap<uint8_t>* GetMapping_MineFuseTime();
  static const ValueMap<uint8_t>* GetMapping_NumberOfOilDrums();
  static const ValueMap<uint8_t>* GetMapping_NumberOfElectromagnets();
  static const ValueMap<uint8_t>* GetMapping_NumberOfSentryGuns();
  static const ValueMap<uint8_t>* GetMapping_NumberOfVehicles();
  static const ValueMap<uint8_t>* GetMapping_NumberOfStaticGuns();
  static const ValueMap<uint8_t>* GetMapping_NumberOfAntiTankMines();
  static const ValueMap<uint8_t>* GetMapping_WeaponPercentage();
  static const ValueMap<uint8_t>* GetMapping_UtilityPercentage();
  static const ValueMap<uint8_t>* GetMapping_HealthPercentage();
  static const ValueMap<uint8_t>* GetMapping_HealthValue();
  static const ValueMap<uint8_t>* GetMapping_CraftPercentage();
  static const ValueMap<uint8_t>* GetMapping_CraftValue();
  static const ValueMap<uint8_t>* GetMapping_VehiclePercentage();
  static const ValueMap<uint8_t>* GetMapping_Ammo();
  static const ValueMap<uint8_t>* GetMapping_Delay();
  static const ValueMap<bool>* GetMapping_CraftingEnabled();
  static const ValueMap<uint8_t>* GetMapping_StartingSpecialSauce();
  static const ValueMap<uint8_t>* GetMapping_StartingDonkeyPaste();
  static const ValueMap<uint8_t>* GetMapping_StartingBananaBombSeeds();
  static const ValueMap<uint8_t>* GetMapping_StartingTearsOfAZarn();
  static const ValueMap<bool>* GetMapping_CanDrop();
};

// Digits in groups of three with the separator between groups: 1234567
// with "," gives "1,234,567".
void FormatWithSeparators(int32_t nValue, XString& text, const char* pszSeparator);
