// The build of a whole MatchSpec from the lobby and a rules set.
//
// Two builders share these steps: the scheme builder takes its rules from
// the lobby's scheme (MatchParametersScheme), the options builder from the
// lobby's option lists through the value maps (CMatchParameters). The rules
// are gathered first into MatchRules; the build is the same afterwards.
//
// Input from the lobby is bounded: at most six teams, at most 48 creatures
// per team, and alliance values 1 to 6.
#pragma once

#include <cstdint>

#include "game/equipment/EquipEnum.h"

struct MatchRules {
  // Match-wide rules.
  uint8_t NumberOfRounds = 0;
  uint8_t MineFuse = 0;
  uint8_t JetpackFuel = 0;
  uint8_t RopeSwings = 0;
  uint8_t RoundTimer = 0;
  uint8_t TurnTime = 0;
  uint8_t HotseatTime = 0;
  uint8_t RetreatTime = 0;
  uint8_t RopeRetreatTime = 0;
  uint8_t HealthPercentage = 0;
  uint8_t HealthValue = 0;
  uint8_t WeaponPercentage = 0;
  uint8_t UtilityPercentage = 0;
  uint8_t CraftPercentage = 0;
  uint8_t CraftValue = 0;
  uint8_t VehiclePercentage = 0;
  bool FallDamage = false;
  bool GirderRestriction = false;
  bool IndestructibleLand = false;
  bool DudMines = false;
  uint8_t NumberOfMines = 0;
  uint8_t NumberOfOilDrums = 0;
  uint8_t NumberOfSentryGuns = 0;
  uint8_t NumberOfElectromagnets = 0;
  uint8_t NumberOfVehicles = 0;
  uint8_t NumberOfStaticGuns = 0;
  uint8_t NumberOfAntiTankMines = 0;
  bool Replays = false;
  bool CraftingEnabled = false;
  // Per-team rules (the same for every team).
  uint32_t ZarnHealth = 0;
  bool EnableZarnSelect = false;
  bool TeleportIn = false;
  bool ArtilleryMode = false;
  uint8_t StartingSpecialSauce = 0;
  uint8_t StartingDonkeyPaste = 0;
  uint8_t StartingBananaBombSeeds = 0;
  uint8_t StartingTearsOfAZarn = 0;
  // Per-equipment settings of ids 0 to 34; an equipment without settings
  // keeps its defaults.
  struct Equip {
    bool bPresent = false;
    uint8_t Ammo = 0;
    uint8_t Delay = 0;
    bool CanDrop = false;
  };
  Equip equip[EquipEnum::kEquip_NumSchemeEquip];
};

namespace MatchParameters {

// The lobby bounds.
inline constexpr uint32_t kMaxLobbyTeams = 6;
inline constexpr uint32_t kMaxLobbyTeamSize = 48;

// CPU level names by skill index 0 to 4.
const char* GetCpuLevelName(uint32_t uIndex);

// Selects the lobby's option list: 0 online, 1 the local set-up.
void SelectOptionList(bool bOnline);

// Builds the MatchSpec (Kill, Initialise, OpenMatch, the steps,
// DebugRepair, LockMatch). bFromScheme chooses where the world comes from
// when online (the random landscape rules for the scheme builder, the
// lobby's world options for the options builder).
void Build(bool bOnline, bool bFromScheme, const MatchRules& rules);

// Takes the rules (equipment, times, counts) into a match set-up that is
// already locked (a level's own), its teams, world and camera kept; the
// set-up is locked again. False when there is no set-up to take them.
bool ApplyRulesToLockedMatch(const MatchRules& rules);

}  // namespace MatchParameters
