/*
 * Turns the selected entry of each numbered lobby option into a rule value through the matching
 * value map and collects the results in a MatchRules. Build selects the online or local option
 * list first, because the gathering reads whichever list is current, and then passes the rules to
 * the shared MatchParameters::Build. It passes false for the scheme flag, so an online match also
 * takes its world from the lobby's options. Without a lobby the mapped rules are 0 or false and
 * the equipment gets fixed fallback values.
 */
#include "game/matchspec/CMatchParameters.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/NetSetup.h"

namespace {

// The value of the selected entry of a lobby option through its value map;
// 0 when the option or the map is missing (a missing selection reports).
template <class T>
T OptionValue(const NetSetup* pLobby, uint32_t uOption, const ValueMap<T>* pMap) {
  if (!pLobby || !pMap) return T{};
  // The selected index is signed. A negative one, which StepGeneral treats as no selection,
  // becomes a very large unsigned index here: -1 turns into 4294967295, and the map's lookup has
  // to deal with it.
  return pMap->GetValue(static_cast<uint32_t>(pLobby->GetSelectedOptionIndex(uOption)));
}

}  // namespace

// The option ids run without a gap from 10 to 46, straight after the world options 4 to 9 that
// StepGeneral reads. An id and its map belong together: a shifted id would feed one option's index
// into another option's map.
void CMatchParameters::GatherRules(MatchRules& rules) {
  // Clears whatever the caller's object held, so the result depends on the lobby alone.
  rules = MatchRules();
  const NetSetup* p = NetSetup::GetInstance();
  using M = SchemeValueMapping;
  rules.TurnTime = OptionValue(p, 10, M::GetMapping_TurnTime());
  rules.RoundTimer = OptionValue(p, 11, M::GetMapping_RoundTimer());
  rules.NumberOfRounds = OptionValue(p, 12, M::GetMapping_NumberOfRounds());
  rules.RetreatTime = OptionValue(p, 13, M::GetMapping_RetreatTime());
  rules.HotseatTime = OptionValue(p, 14, M::GetMapping_HotseatTime());
  rules.RopeRetreatTime = OptionValue(p, 15, M::GetMapping_RopeRetreatTime());
  rules.ZarnHealth = OptionValue(p, 16, M::GetMapping_ZarnHealth());
  rules.EnableZarnSelect = OptionValue(p, 17, M::GetMapping_EnableZarnSelect());
  rules.TeleportIn = OptionValue(p, 18, M::GetMapping_TeleportIn());
  rules.ArtilleryMode = OptionValue(p, 19, M::GetMapping_ArtilleryMode());
  rules.FallDamage = OptionValue(p, 20, M::GetMapping_FallDamage());
  rules.GirderRestriction = OptionValue(p, 21, M::GetMapping_GirderRestriction());
  rules.JetpackFuel = OptionValue(p, 22, M::GetMapping_JetpackFuel());
  rules.RopeSwings = OptionValue(p, 23, M::GetMapping_RopeSwings());
  rules.IndestructibleLand = OptionValue(p, 24, M::GetMapping_IndestructibleLand());
  rules.Replays = OptionValue(p, 25, M::GetMapping_Replays());
  rules.NumberOfMines = OptionValue(p, 26, M::GetMapping_NumberOfMines());
  rules.DudMines = OptionValue(p, 27, M::GetMapping_DudMines());
  rules.MineFuse = OptionValue(p, 28, M::GetMapping_MineFuseTime());
  rules.NumberOfOilDrums = OptionValue(p, 29, M::GetMapping_NumberOfOilDrums());
  rules.NumberOfElectromagnets = OptionValue(p, 30, M::GetMapping_NumberOfElectromagnets());
  rules.NumberOfSentryGuns = OptionValue(p, 31, M::GetMapping_NumberOfSentryGuns());
  rules.NumberOfVehicles = OptionValue(p, 32, M::GetMapping_NumberOfVehicles());
  rules.NumberOfStaticGuns = OptionValue(p, 33, M::GetMapping_NumberOfStaticGuns());
  rules.NumberOfAntiTankMines = OptionValue(p, 34, M::GetMapping_NumberOfAntiTankMines());
  rules.WeaponPercentage = OptionValue(p, 35, M::GetMapping_WeaponPercentage());
  rules.UtilityPercentage = OptionValue(p, 36, M::GetMapping_UtilityPercentage());
  rules.HealthPercentage = OptionValue(p, 37, M::GetMapping_HealthPercentage());
  rules.HealthValue = OptionValue(p, 38, M::GetMapping_HealthValue());
  rules.CraftPercentage = OptionValue(p, 39, M::GetMapping_CraftPercentage());
  rules.CraftValue = OptionValue(p, 40, M::GetMapping_CraftValue());
  rules.VehiclePercentage = OptionValue(p, 41, M::GetMapping_VehiclePercentage());
  rules.CraftingEnabled = OptionValue(p, 42, M::GetMapping_CraftingEnabled());
  rules.StartingSpecialSauce = OptionValue(p, 43, M::GetMapping_StartingSpecialSauce());
  rules.StartingDonkeyPaste = OptionValue(p, 44, M::GetMapping_StartingDonkeyPaste());
  rules.StartingBananaBombSeeds = OptionValue(p, 45, M::GetMapping_StartingBananaBombSeeds());
  rules.StartingTearsOfAZarn = OptionValue(p, 46, M::GetMapping_StartingTearsOfAZarn());

  for (int32_t i = 0; i < EquipEnum::kEquip_NumSchemeEquip; ++i) {
    // Without a lobby an entry is still produced, from the constants 0, 0 and 1.
    const NetSetup::WeaponInfo info = p ? p->GetWeaponInfo(static_cast<uint32_t>(i)) : NetSetup::WeaponInfo{0, 0, 1};
    MatchRules::Equip& e = rules.equip[i];
    // Set for each id, so StepSchemeRules writes the whole equipment list. The scheme builder
    // differs: it leaves ids without a block unmarked.
    e.bPresent = true;
    e.Ammo = info.Ammo;
    e.Delay = info.Delay;
    e.CanDrop = info.CanDrop != 0;
  }
}

void CMatchParameters::Build(bool bOnline) {
  // MatchParameters::Build selects the list again, but only after the rules have been read, so the
  // selection is needed here too.
  MatchParameters::SelectOptionList(bOnline);
  MatchRules rules;
  GatherRules(rules);
  MatchParameters::Build(bOnline, false, rules);
}
