/*
 * Fills a MatchRules from the scheme data held by the lobby and hands it to the shared
 * MatchParameters::Build. The plain rules are copied one by one from a Scheme object, while the
 * equipment settings are read by name from the scheme's datum tree. Equipment the scheme does not
 * mention stays unmarked, so the build leaves its defaults alone. Build passes true for the scheme
 * flag, which makes the world come from the random landscape rules even online.
 */
#include "game/equipment/EquipEnum.h"
#include "game/matchspec/MatchParametersScheme.h"
#include "game/matchspec/Scheme.h"
#include "game/netplay/NetSetup.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebDefs.h"

namespace {
// A missing key and a value that does not convert both give 0, so a caller cannot tell them from a
// stored 0. The block itself must not be null.
uint32_t BlockNumber(const QebScript::Datum* pBlock, const char* pszKey) {
  uint32_t u = 0;
  const QebScript::Datum* pNode = pBlock->FindChild(pszKey);
  // Resets the number after a failed conversion, so nothing the attempt may have left behind is
  // returned.
  if (pNode && FAILED(pNode->GetValue().ToNumber(u))) u = 0;
  return u;
}
}  // namespace

// The Scheme object lives only for this call. Each value is copied into the rules, which can then
// be used without it.
void MatchParametersScheme::GatherRules(MatchRules& rules) {
  rules = MatchRules();
  NetSetup* pLobby = NetSetup::GetInstance();
  Scheme::Description d;
  // Without a lobby the scheme is built on null data, and the getters below are still called on
  // it.
  d.Data = pLobby ? pLobby->GetSchemeData() : nullptr;
  d.Origin = Scheme::kOrigin_Working;
  const Scheme scheme(d);

  rules.NumberOfRounds = scheme.GetNumberOfRounds();
  rules.MineFuse = scheme.GetMineFuse();
  rules.JetpackFuel = scheme.GetJetpackFuel();
  rules.RopeSwings = scheme.GetRopeSwings();
  rules.RoundTimer = scheme.GetRoundTimer();
  rules.TurnTime = scheme.GetTurnTime();
  rules.HotseatTime = scheme.GetHotseatTime();
  rules.RetreatTime = scheme.GetRetreatTime();
  rules.RopeRetreatTime = scheme.GetRopeRetreatTime();
  rules.HealthPercentage = scheme.GetHealthPercentage();
  rules.HealthValue = scheme.GetHealthValue();
  rules.WeaponPercentage = scheme.GetWeaponPercentage();
  rules.UtilityPercentage = scheme.GetUtilityPercentage();
  rules.CraftPercentage = scheme.GetCraftPercentage();
  rules.CraftValue = scheme.GetCraftValue();
  rules.VehiclePercentage = scheme.GetVehiclePercentage();
  rules.FallDamage = scheme.GetFallDamage();
  rules.GirderRestriction = scheme.GetGirderRestriction();
  rules.IndestructibleLand = scheme.GetIndestructibleLand();
  rules.DudMines = scheme.GetDudMines();
  rules.NumberOfMines = scheme.GetNumberOfMines();
  rules.NumberOfOilDrums = scheme.GetNumberOfOilDrums();
  rules.NumberOfSentryGuns = scheme.GetNumberOfSentryGuns();
  rules.NumberOfElectromagnets = scheme.GetNumberOfElectromagnets();
  rules.NumberOfVehicles = scheme.GetNumberOfVehicles();
  rules.NumberOfStaticGuns = scheme.GetNumberOfStaticGuns();
  rules.NumberOfAntiTankMines = scheme.GetNumberOfAntiTankMines();
  rules.Replays = scheme.GetReplays();
  rules.CraftingEnabled = scheme.GetCraftingEnabled();
  rules.ZarnHealth = scheme.GetZarnHealth();
  rules.EnableZarnSelect = scheme.GetEnableZarnSelect();
  rules.TeleportIn = scheme.GetTeleportIn();
  rules.ArtilleryMode = scheme.GetArtilleryMode();
  rules.StartingSpecialSauce = scheme.GetStartingSpecialSauce();
  rules.StartingDonkeyPaste = scheme.GetStartingDonkeyPaste();
  rules.StartingBananaBombSeeds = scheme.GetStartingBananaBombSeeds();
  rules.StartingTearsOfAZarn = scheme.GetStartingTearsOfAZarn();

  for (int32_t i = 0; i < EquipEnum::kEquip_NumSchemeEquip; ++i) {
    // Blocks are matched by equipment name, so their order in the scheme does not matter.
    const QebScript::Datum* pBlock = scheme.FindDatum(EquipEnum::GetEquipName(i));
    if (!pBlock) continue;  // no block: the equipment keeps its defaults
    MatchRules::Equip& e = rules.equip[i];
    // The mark covers the block as a whole: a block that gives only a delay still sets ammo to 0
    // in the match.
    e.bPresent = true;
    // Rules hold ammo and delay in eight bits, so only the low byte is kept: 10 stays 10, while
    // 300 would arrive as 44.
    e.Ammo = static_cast<uint8_t>(BlockNumber(pBlock, "ammo"));
    e.Delay = static_cast<uint8_t>(BlockNumber(pBlock, "delay"));
    // Dropping in crates has to be stated: a missing or unreadable entry counts as false.
    bool bCanDrop = false;
    const QebScript::Datum* pDrop = pBlock->FindChild("candrop");
    if (pDrop && FAILED(pDrop->GetValue().ToBool(bCanDrop))) bCanDrop = false;
    e.CanDrop = bCanDrop;
  }
}

void MatchParametersScheme::Build(bool bOnline) {
  MatchParameters::SelectOptionList(bOnline);
  MatchRules rules;
  GatherRules(rules);
  MatchParameters::Build(bOnline, true, rules);
}
