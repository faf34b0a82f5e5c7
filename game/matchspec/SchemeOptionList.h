// X-macro list of the scheme options: X(key, mapping name, value type).
// The key is the tree key and the accessor name (Get/Set + key); the
// mapping converts the stored word.
#pragma once

// Expands the caller's macro X once per row, in row order, so code generated from the list covers
// the same options in the same sequence wherever it is used. The first two arguments differ in one
// row: MineFuse is stored under that key but converts through the MineFuseTime mapping, so neither
// can stand in for the other. The third argument has to agree with the value type of the matching
// GetMapping_ accessor; ZarnHealth is the one uint32_t row, the rest are uint8_t or bool.
// HotseatTime, Ammo, Delay and CanDrop have mappings but no row here, so an expansion does not
// reach them.
#define SCHEME_OPTIONS(X)                                            \
  X(TurnTime, TurnTime, uint8_t)                                     \
  X(RoundTimer, RoundTimer, uint8_t)                                 \
  X(NumberOfRounds, NumberOfRounds, uint8_t)                         \
  X(RetreatTime, RetreatTime, uint8_t)                               \
  X(RopeRetreatTime, RopeRetreatTime, uint8_t)                       \
  X(ZarnHealth, ZarnHealth, uint32_t)                                \
  X(EnableZarnSelect, EnableZarnSelect, bool)                        \
  X(TeleportIn, TeleportIn, bool)                                    \
  X(ArtilleryMode, ArtilleryMode, bool)                              \
  X(FallDamage, FallDamage, bool)                                    \
  X(GirderRestriction, GirderRestriction, bool)                      \
  X(JetpackFuel, JetpackFuel, uint8_t)                               \
  X(RopeSwings, RopeSwings, uint8_t)                                 \
  X(IndestructibleLand, IndestructibleLand, bool)                    \
  X(Replays, Replays, bool)                                          \
  X(NumberOfMines, NumberOfMines, uint8_t)                           \
  X(DudMines, DudMines, bool)                                        \
  X(MineFuse, MineFuseTime, uint8_t)                                 \
  X(NumberOfOilDrums, NumberOfOilDrums, uint8_t)                     \
  X(NumberOfElectromagnets, NumberOfElectromagnets, uint8_t)         \
  X(NumberOfSentryGuns, NumberOfSentryGuns, uint8_t)                 \
  X(NumberOfVehicles, NumberOfVehicles, uint8_t)                     \
  X(NumberOfStaticGuns, NumberOfStaticGuns, uint8_t)                 \
  X(NumberOfAntiTankMines, NumberOfAntiTankMines, uint8_t)           \
  X(WeaponPercentage, WeaponPercentage, uint8_t)                     \
  X(UtilityPercentage, UtilityPercentage, uint8_t)                   \
  X(HealthPercentage, HealthPercentage, uint8_t)                     \
  X(HealthValue, HealthValue, uint8_t)                               \
  X(CraftPercentage, CraftPercentage, uint8_t)                       \
  X(CraftValue, CraftValue, uint8_t)                                 \
  X(VehiclePercentage, VehiclePercentage, uint8_t)                   \
  X(CraftingEnabled, CraftingEnabled, bool)                          \
  X(StartingSpecialSauce, StartingSpecialSauce, uint8_t)             \
  X(StartingDonkeyPaste, StartingDonkeyPaste, uint8_t)               \
  X(StartingBananaBombSeeds, StartingBananaBombSeeds, uint8_t)       \
  X(StartingTearsOfAZarn, StartingTearsOfAZarn, uint8_t)
