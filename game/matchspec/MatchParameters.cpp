/*
 * Writes a complete MatchSpec from the lobby, the local settings and a MatchRules that one of the
 * two builders has filled. Build restarts the record, runs the general, team, rule and camera
 * steps while the match is open, then repairs and locks it. The order matters: team and alliance
 * counts go in before the entries they cover, the rule step reads the stored team count back, and
 * the camera step reads the stored match type. ApplyRulesToLockedMatch instead reloads an existing
 * match from its own datum and replaces only the fields that come from the rules.
 */
#include "game/matchspec/MatchParameters.h"

#include <cstdio>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/Scheme.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/saves/SaveGameMan.h"
#include "game/world/RLGRules.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/base/SysClock.h"

namespace {

// StepGeneral writes these six ids into each match it sets up, online or local, so a change here
// affects both builders.
constexpr GUID kMatchLogicGuid = {0x4644A97A, 0xB7C4, 0x4673, {0xAE, 0x18, 0x59, 0x72, 0x4A, 0x61, 0xF3, 0x82}};
constexpr GUID kMatchEnderGuid = {0x5E4591C7, 0xE112, 0x4991, {0x8B, 0xF8, 0x04, 0xD0, 0x1E, 0x3D, 0xBC, 0xFA}};
constexpr GUID kRoundLogicGuid = {0x5999F1E0, 0x8061, 0x4949, {0x9A, 0x46, 0x2A, 0x45, 0xDA, 0xAF, 0x45, 0x3D}};
constexpr GUID kRoundEnderGuid = {0x230F8D83, 0x7DFF, 0x42C6, {0xBD, 0xCD, 0xAD, 0xCD, 0xF4, 0xE8, 0x90, 0x09}};
constexpr GUID kTurnEnderGuid = {0x6F983133, 0x7A70, 0x4EDD, {0x8F, 0x2A, 0x55, 0x2D, 0xB2, 0x54, 0xEA, 0x19}};
constexpr GUID kZarnPlacerGuid = {0x5D613C01, 0xF8D5, 0x4958, {0xBA, 0x52, 0x53, 0xF1, 0x6D, 0x6C, 0xF1, 0x4E}};

// Lobby option ids of the world.
enum : uint32_t {
  // These ids address the lobby's option list, so they must keep in step with its order. The rule
  // options follow from id 10 in CMatchParameters::GatherRules.
  kOption_WorldTheme = 4,
  kOption_LandType = 5,
  kOption_Variation = 6,
  kOption_WorldSeed = 7,
  kOption_WorldSize = 8,
  kOption_WorldBuildings = 9,
};

bool ReadSaveFlag(const QebScript::Datum* pData, const char* pszKey) {
  // The default covers both a gamer without save data and save data without the key, so only a
  // stored node can turn a flag off.
  bool b = true;  // both are true when absent
  const QebScript::Datum* pNode = pData ? pData->Find(pszKey) : nullptr;
  if (pNode) pNode->GetValue().ToBool(b);
  return b;
}

// Writes the part of the match that does not depend on MatchRules: fixed identity fields, the
// world, the placement seed and the primary player's pre-order flags. It needs an open match.
void StepGeneral(bool bOnline, bool bFromScheme) {
  MatchSpec::SetObjectiveToUnlock("");
  MatchSpec::SetPerfectObjective("");
  MatchSpec::SetInitialCommentary("");
  MatchSpec::SetMissionName("Custom Match");
  MatchSpec::SetMissionID(1);
  MatchSpec::SetIsUserMission(false);
  MatchSpec::SetIsVerifiedCompletable(false);
  MatchSpec::SetIsBossLevel(false);
  MatchSpec::SetIsBonusLevel(false);
  MatchSpec::SetBackgroundIndex(0);
  MatchSpec::SetPlayerName("User Match Player");
  // While the force flag is on, GetIsNetworkGame returns true whatever is stored. Clearing it lets
  // the value written below from bOnline count.
  MatchSpec::SetForceNetworkGame(false);
  MatchSpec::SetMatchSpecVersion(static_cast<int32_t>(kMatchSpecCurrentVersion));
  MatchSpec::SetIsNetworkGame(bOnline);
  MatchSpec::SetExec(kMatchExec_Default);
  // StepCamera reads this type back to choose the animation zoom, so it has to be written before
  // that step.
  MatchSpec::SetType(kMatchType_Normal);
  MatchSpec::SetAmbientColour(XColor4ub{255, 255, 255, 255});
  MatchSpec::SetMatchLogicGuid(kMatchLogicGuid);
  MatchSpec::SetMatchEnderGuid(kMatchEnderGuid);
  MatchSpec::SetRoundLogicGuid(kRoundLogicGuid);
  MatchSpec::SetRoundEnderGuid(kRoundEnderGuid);
  MatchSpec::SetTurnEnderGuid(kTurnEnderGuid);
  MatchSpec::SetZarnPlacerGuid(kZarnPlacerGuid);
  MatchSpec::SetCrateStartOffScreenInterest(false);

  NetSetup* pLobby = NetSetup::GetInstance();
  // The lobby's world options count only for the options builder, online, with a lobby present. A
  // scheme build, a local match or a missing lobby takes the world from RLGRules instead.
  if (!bFromScheme && bOnline && pLobby) {
    const int32_t nTheme = pLobby->GetSelectedOptionIndex(kOption_WorldTheme);
    // A negative index means no theme is selected. It is caught before the cast, which would
    // otherwise ask for a huge entry number, and an empty theme is used.
    const XString theme = nTheme >= 0 ? pLobby->GetOptionText(kOption_WorldTheme, static_cast<uint32_t>(nTheme)) : XString();
    MatchSpec::SetWorldTheme(theme);
    // The template depends on three choices together: the theme's text and the selected values,
    // not the indices, of land type and variation.
    MatchSpec::SetWorldThemeTemplate(ThemeMan::GetSeedTemplateName(
        theme.c_str(), static_cast<uint32_t>(pLobby->GetSelectedOptionValue(kOption_LandType)),
        static_cast<uint32_t>(pLobby->GetSelectedOptionValue(kOption_Variation))));
    MatchSpec::SetWorldSeed(static_cast<uint32_t>(pLobby->GetSelectedOptionValue(kOption_WorldSeed)));
    MatchSpec::SetWorldSize(static_cast<uint32_t>(pLobby->GetSelectedOptionValue(kOption_WorldSize)));
    // Only the option value 1 turns buildings on; any other value leaves them off.
    MatchSpec::SetWorldBuildings(pLobby->GetSelectedOptionValue(kOption_WorldBuildings) == 1);
  } else {
    const RLGRules* pRules = RLGRules::GetInstance();
    MatchSpec::SetWorldTheme(pRules->GetThemeName());
    MatchSpec::SetWorldThemeTemplate(pRules->GetThemeTemplate());
    MatchSpec::SetWorldSeed(pRules->GetWorldSeed());
    MatchSpec::SetWorldSize(static_cast<uint32_t>(pRules->GetWorldSize()));
    MatchSpec::SetWorldBuildings(pRules->GetWorldBuildings());
  }

  // The placement seed is the host's millisecond clock (or the one a
  // scripted run fixes with /PLACEMENTSEED); peers receive it with the
  // MatchSpec.
  uint32_t uPlacementSeed = static_cast<uint32_t>(sys::ClockTicks() / 1000);
  // The cast above keeps the low 32 bits of the millisecond count, which is enough for a seed. A
  // configured value replaces it only when the option reads back as exactly S_OK, and 0 is then
  // accepted as a seed like any other number.
  if (uint32_t uFixed = 0; GameOptions::GetUint("PlacementSeed", uFixed) == S_OK) {
    uPlacementSeed = uFixed;
    std::printf("MatchParameters: the placement seed is fixed at %u\n", uFixed);
  }
  MatchSpec::SetPlacementSeed(uPlacementSeed);

  UserMan* pUsers = UserMan::GetInstance();
  const Sibling primary = pUsers->GetPeepSibling(pUsers->GetPrimaryPeep());
  // The pre-order flags come from the primary player's save data, which is found by gamer code.
  // Without a valid player there is no code to look up, so both flags are written as false and the
  // build goes on.
  if (!primary.IsValid()) {
    QEB_ASSERT(0 && "How did we get here..?");
    MatchSpec::SetPreOrderVehicles(false);
    MatchSpec::SetPreOrderWeapons(false);
  } else {
    const QebScript::Datum* pData = SaveGameMan::GetInstance()->FindGamerData(primary.GetGamerCode());
    MatchSpec::SetPreOrderVehicles(ReadSaveFlag(pData, "PreOrderVehicles"));
    MatchSpec::SetPreOrderWeapons(ReadSaveFlag(pData, "PreOrderWeapons"));
  }
}

// The rank decides on the reward weapons in StepTeams. Local players, and everyone offline, use
// the local placement. A remote player is looked up by the code of the lobby slot; code 0 gives
// rank 10, which is beyond both reward limits.
uint32_t PlayerRank(bool bOnline, const NetSetup::LobbyPlayer& player, const NetSetup& lobby) {
  if (!bOnline || player.bIsLocal) return NetRank::GetPlacement(false);
  const uint64_t uCode = lobby.GetLobbyPlayerCode(player.uSlot);
  return uCode == 0 ? 10 : lobby.GetPlayerRank(uCode);
}

// Compares in 64 bits before narrowing, so a large value ends at the upper bound instead of
// wrapping. 0 becomes 1, 4 stays 4, and 4294967297 becomes 6, where a plain cast would have made
// it 1.
uint32_t ClampAlliance(uint64_t uValue) {
  if (uValue < 1) return 1;
  if (uValue > MatchParameters::kMaxLobbyTeams) return MatchParameters::kMaxLobbyTeams;
  return static_cast<uint32_t>(uValue);
}

// Fills teams, their creatures and then the alliances. Each count is set before the entries below
// it, because the setters check an index against the stored count and setting a count clears the
// presence bits of its elements.
void StepTeams(bool bOnline, const MatchRules& rules) {
  NetSetup* pLobby = NetSetup::GetInstance();
  uint32_t n = pLobby ? pLobby->GetNumLobbyPlayers() : 0;
  // Capped here because SetNumTeams refuses a count above its capacity and then changes nothing.
  if (n > MatchParameters::kMaxLobbyTeams) n = MatchParameters::kMaxLobbyTeams;
  MatchSpec::SetNumTeams(n);
  // Runs on across the teams, so no two creatures share a start position. With two teams of four,
  // the first stands at -2500 to -2350 and the second begins at -2300.
  float fX = -2500.0f;
  for (uint32_t i = 0; i < n; ++i) {
    const NetSetup::LobbyPlayer& player = *pLobby->GetLobbyPlayer(i);
    if (player.bIsComputer) {
      // A selected index of -1 becomes a very large number through the cast, so the single test
      // against 4 covers both a missing and an excessive skill. Such a team gets the last level
      // name.
      const uint32_t uSkill = static_cast<uint32_t>(pLobby->GetSelectedOptionIndex(player.uSkillOption));
      if (uSkill > 4) QEB_ASSERT(!"Incorrect AI level being selected.");
      // The stored name also marks the team as computer-controlled, since IsAITeam tests whether
      // this field has content.
      MatchSpec::SetTeamAICharacter(i, MatchParameters::GetCpuLevelName(uSkill > 4 ? 4 : uSkill));
    } else {
      MatchSpec::SetTeamAICharacter(i, "");
    }
    uint64_t uSize = pLobby->GetSelectedOptionValue(player.uTeamSizeOption);
    // Capped while still 64 bits wide, so that the narrowing below cannot wrap: 60 becomes 48.
    if (uSize > MatchParameters::kMaxLobbyTeamSize) uSize = MatchParameters::kMaxLobbyTeamSize;
    const uint32_t uZarns = static_cast<uint32_t>(uSize);
    // Needed before the creature loop, whose setters check k against this count.
    MatchSpec::SetTeamZarnCount(i, uZarns);

    const UserTeam theTeam = pLobby->GetLobbyOptionTeam(i);
    const char* teamName = theTeam.GetTeamName().c_str();
    QEB_ASSERT(QebStrlen(teamName)>0 && "invalid team name from NetSetup::GetLobbyOptionTeam");
    QEB_ASSERT(QebStrlen(theTeam.GetSpeechBank())>0 && "invalid speech bank from NetSetup::GetLobbyOptionTeam");
    QEB_ASSERT(QebStrlen(theTeam.GetGravestones())>0 && "invalid gravestone from NetSetup::GetLobbyOptionTeam");

    MatchSpec::SetTeamTitle(i, false, theTeam.GetTeamName());
    MatchSpec::SetTeamUGCRestrictedName(i, theTeam.GetNoUGCTeamName());
    MatchSpec::SetTeamIsPlayerTeam(i, false);
    MatchSpec::SetTeamSpeechBank(i, theTeam.GetSpeechBank());
    MatchSpec::SetTeamGravestoneGID(i, theTeam.GetGravestones());
    MatchSpec::SetTeamHeadAttachmentGID(i, theTeam.GetHeadAttachment());
    MatchSpec::SetTeamEyesAttachmentGID(i, theTeam.GetEyesAttachment());
    MatchSpec::SetTeamMouthAttachmentGID(i, theTeam.GetMouthAttachment());
    MatchSpec::SetTeamVictoryDanceAnim(i, theTeam.GetVictoryDance());
    MatchSpec::SetTeamFanFareGID(i, theTeam.GetFanFare());

    const uint32_t r = PlayerRank(bOnline, player, *pLobby);
    // Rank 1 may use both reward weapons and ranks 2 to 5 only the grenade, and only if the team
    // has them switched on. Rank 10, given to a remote player without a code, gets neither.
    MatchSpec::SetTeamUsesRewardBazooka(i, r == 1 ? theTeam.UsesRewardBazooka() : false);
    MatchSpec::SetTeamUsesRewardGrenade(i, r <= 5 ? theTeam.UsesRewardGrenade() : false);

    MatchSpec::SetTeamIsZarnSelectEnabled(i, rules.EnableZarnSelect);
    // The starting amounts come from the rules, so each team begins with the same stock.
    MatchSpec::SetTeamBonusValues(i, rules.StartingSpecialSauce, rules.StartingDonkeyPaste,
                                  rules.StartingBananaBombSeeds, rules.StartingTearsOfAZarn);

    for (uint32_t k = 0; k < uZarns; ++k) {
      MatchSpec::SetZarnTitle(i, k, false, theTeam.GetZarnName(k));
      MatchSpec::SetZarnUGCRestrictedName(i, k, theTeam.GetZarnNoUGCName(k));
      MatchSpec::SetZarnHealth(i, k, rules.ZarnHealth);
      MatchSpec::SetZarnFacing(i, k, kFacing_Left);
      MatchSpec::SetZarnPlacementMode(i, k, static_cast<eZarnPlacementMode>(rules.TeleportIn ? 2 : 1));
      // The height is the same for each creature; only the horizontal position moves on.
      MatchSpec::SetZarnPosition(i, k, XVector2f{fX, 50000.0f});
      fX += 50.0f;
      MatchSpec::SetZarnHasTurn(i, k, true);
      MatchSpec::SetZarnIsVital(i, k, false);
      MatchSpec::SetZarnIsSleeping(i, k, false);
      MatchSpec::SetZarnDropsGravestone(i, k, true);
      MatchSpec::SetZarnCanWalk(i, k, !rules.ArtilleryMode);
      MatchSpec::SetZarnStartsHidden(i, k, false);
      MatchSpec::SetZarnSpawnInVehicle(i, k, true);
    }
  }

  // Alliances: the distinct alliance values in first-seen order.
  std::vector<uint32_t> values;
  // Holds the clamped value per team, so that the passes below group teams without asking the
  // lobby again. Values 3, 1, 3 give the list 3, 1: alliance 0 holds teams 0 and 2, and alliance 1
  // holds team 1.
  std::vector<uint32_t> playerValue(n);
  for (uint32_t i = 0; i < n; ++i) {
    const NetSetup::LobbyPlayer& player = *pLobby->GetLobbyPlayer(i);
    playerValue[i] = ClampAlliance(pLobby->GetSelectedOptionValue(player.uAllianceOption));
    bool bSeen = false;
    for (uint32_t v : values) bSeen = bSeen || v == playerValue[i];
    if (!bSeen) values.push_back(playerValue[i]);
  }
  MatchSpec::SetNumAlliances(static_cast<uint32_t>(values.size()));
  for (uint32_t a = 0; a < values.size(); ++a) {
    MatchSpec::SetAllianceTitleLabel(a, "Alliance Name");
    uint32_t uCount = 0;
    for (uint32_t i = 0; i < n; ++i)
      if (playerValue[i] == values[a]) ++uCount;
    // The teams are counted in a pass of their own because the count must be stored before
    // SetAllianceTeam can fill the positions under it.
    MatchSpec::SetNumAllianceTeams(a, uCount);
    uint32_t uPos = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (playerValue[i] != values[a]) continue;
      // The colour follows the chosen alliance value, not the alliance's place in the list, so
      // allied teams share a colour. Value 3 gives colour index 2 even when it was seen first, and
      // the clamp to 1 to 6 keeps the index within 0 to 5.
      MatchSpec::SetTeamColourIndex(i, values[a] - 1);
      MatchSpec::SetAllianceTeam(a, uPos++, i);
    }
  }
}

// Declared ahead for StepRules. ApplyRulesToLockedMatch also calls it directly, to leave the fixed
// settings of StepRules out.
void StepSchemeRules(uint32_t uTeams, const MatchRules& rules);

void StepRules(uint32_t uTeams, const MatchRules& rules) {
  // Fixed at 1; the rule NumberOfRounds goes to SetRoundsToWin in StepSchemeRules.
  MatchSpec::SetNumRounds(1);
  MatchSpec::SetLogicalRandomSeed(0);
  // The first of these calls after Initialise also sets the size of the star score list.
  MatchSpec::SetStarScore(0, 1000);
  MatchSpec::SetStarScore(1, 2000);
  MatchSpec::SetStarScore(2, 3000);
  MatchSpec::SetIsRoundTimerVisible(true);
  MatchSpec::SetDisableWeaponsEndTurn(false);
  MatchSpec::SetWaterRiseSetting(static_cast<eWaterRiseRate>(2));
  MatchSpec::SetIsWindEnabled(true);
  MatchSpec::SetWindDirection(kWindDirection_Random);
  MatchSpec::SetWindPower(kWindPower_Random);
  MatchSpec::SetNumCratesPerTurn(1);
  StepSchemeRules(uTeams, rules);
}

// The rules a scheme (or a lobby's options) sets: equipment, times, counts.
void StepSchemeRules(uint32_t uTeams, const MatchRules& rules) {
  // Gives the match-wide equipment list its names, which SetEquipCrateSpawn below searches by. The
  // teams' own lists are not touched by this call.
  MatchSpec::ResetSchemeEquip();
  for (uint32_t t = 0; t < uTeams; ++t)
    for (int32_t i = 0; i < EquipEnum::kEquip_NumSchemeEquip; ++i)
      if (rules.equip[i].bPresent) MatchSpec::SetTeamEquip(t, i, rules.equip[i].Ammo, rules.equip[i].Delay);
  for (int32_t i = 0; i < EquipEnum::kEquip_NumSchemeEquip; ++i)
    if (rules.equip[i].bPresent) MatchSpec::SetEquipCrateSpawn(i, rules.equip[i].CanDrop);

  MatchSpec::SetRoundsToWin(rules.NumberOfRounds);
  MatchSpec::SetMineFuseSecs(rules.MineFuse);
  MatchSpec::SetJetPackFuel(rules.JetpackFuel);
  // A fuel rule of 255 means unlimited. The number itself is stored as well, and this flag tells
  // it apart from a plain amount.
  MatchSpec::SetJetPackInfiniteFuel(rules.JetpackFuel == 255);
  // The setter asserts on 0 and writes nothing, so a rule must be at least 1 to be stored.
  MatchSpec::SetNumRopeSwings(rules.RopeSwings);
  // Stored in minutes, while the turn, hot seat and retreat times below are in seconds.
  // GetRoundTimeSecs converts it, for example 15 to 900.
  MatchSpec::SetRoundTimeMins(rules.RoundTimer);
  MatchSpec::SetTurnTimeSecs(rules.TurnTime);
  MatchSpec::SetHotSeatTimeSecs(rules.HotseatTime);
  MatchSpec::SetDefaultRetreatTimeSecs(rules.RetreatTime);
  MatchSpec::SetRopeRetreatTimeSecs(rules.RopeRetreatTime);
  MatchSpec::SetCrateHealthChance(rules.HealthPercentage);
  MatchSpec::SetCrateHealthValue(rules.HealthValue);
  MatchSpec::SetCrateWeaponChance(rules.WeaponPercentage);
  MatchSpec::SetCrateUtilityChance(rules.UtilityPercentage);
  MatchSpec::SetCrateCogChance(rules.CraftPercentage);
  MatchSpec::SetCraftValue(rules.CraftValue);
  MatchSpec::SetCrateVehicleChance(rules.VehiclePercentage);
  MatchSpec::SetFallDamage(rules.FallDamage);
  MatchSpec::SetGirderRestriction(rules.GirderRestriction);
  MatchSpec::SetLandIndestructible(rules.IndestructibleLand);
  MatchSpec::SetAreDudMinesEnabled(rules.DudMines);
  MatchSpec::SetRandomMineCount(rules.NumberOfMines);
  MatchSpec::SetRandomBarrelCount(rules.NumberOfOilDrums);
  MatchSpec::SetRandomSentryGunCount(rules.NumberOfSentryGuns);
  MatchSpec::SetRandomElectromagnetCount(rules.NumberOfElectromagnets);
  MatchSpec::SetRandomVehicleCount(rules.NumberOfVehicles);
  MatchSpec::SetRandomStaticGunCount(rules.NumberOfStaticGuns);
  MatchSpec::SetRandomTankMineCount(rules.NumberOfAntiTankMines);
  MatchSpec::SetAllowReplays(rules.Replays);
  MatchSpec::SetCraftingEnabled(rules.CraftingEnabled);
}

void StepCamera(bool bOnline) {
  MatchSpec::SetInitialCameraPosition(XVector2f{0.0f, -50.0f});
  MatchSpec::SetInitialCameraZoom(kCameraZoom_Far);
  MatchSpec::SetInitialCameraAnimationPosition(XVector2f{0.0f, 0.0f});
  MatchSpec::SetInitialCameraAnimationZoom(
      static_cast<eCameraZoomType>(MatchSpec::GetType() == kMatchType_Normal ? 3 : 0));
  MatchSpec::SetInitialCameraAnimationCustomZoom(210.0f);
  // Starts at 0, so there is a defined time to pass on even if the option lookup writes nothing.
  float fIntroTime = 0.0f;
  GameOptions::GetFloat("Zoom", bOnline ? "OnlineDeathMatchIntroTime" : "OfflineDeathMatchIntroTime", fIntroTime);
  MatchSpec::SetInitialCameraAnimationTime(fIntroTime);
  MatchSpec::SetCameraBufferTR(XVector2f{20.0f, 20.0f});
  MatchSpec::SetCameraBufferBL(XVector2f{20.0f, 20.0f});
  MatchSpec::SetBackgroundScale(XVector2f{1.0f, 1.0f});
  MatchSpec::SetBackgroundOffset(XVector2f{0.0f, 0.0f});
}

}  // namespace

namespace MatchParameters {

// Does nothing without a lobby. Both builders call it before gathering rules, and Build calls it
// again before the steps read the lobby.
void SelectOptionList(bool bOnline) {
  if (NetSetup* pLobby = NetSetup::GetInstance()) pLobby->SetCurrentOptionList(bOnline ? 0 : 1);
}

// The result is never null: an index past 4 falls back to the last name. The strings are static,
// so the caller does not free them.
const char* GetCpuLevelName(uint32_t uIndex) {
  static const char* const kNames[5] = {"Dadedize", "Flatzarn", "Earthzarn", "Tapezarn", "Zizodar"};
  return uIndex < 5 ? kNames[uIndex] : kNames[4];
}

void Build(bool bOnline, bool bFromScheme, const MatchRules& rules) {
  SelectOptionList(bOnline);
  // Initialise asserts a dead state, so an earlier match has to be ended first. From there the
  // state moves from dead to init to open, and the lock below closes it.
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  StepGeneral(bOnline, bFromScheme);
  StepTeams(bOnline, rules);
  // Uses the stored count rather than the lobby's, so the cap made in StepTeams holds here too:
  // eight lobby players still mean six teams.
  StepRules(MatchSpec::GetNumTeams(), rules);
  // The lists of individually placed objects are written as empty. The numbers of mines, barrels
  // and other random objects were stored by StepRules in fields of their own.
  MatchSpec::SetNumVehicles(0);
  MatchSpec::SetNumMines(0);
  MatchSpec::SetNumOilBarrels(0);
  MatchSpec::SetNumCrates(0);
  MatchSpec::SetNumSentryGuns(0);
  MatchSpec::SetNumElectromagnets(0);
  StepCamera(bOnline);
  QebPtr<QebScript::Datum> pErrors;
  // Repairing has to come before the lock, because LockMatch takes write access away and runs the
  // completeness check. The collected errors are dropped on return.
  MatchSpec::DebugRepair(pErrors);
  MatchSpec::LockMatch();
}

// Takes a copy of the match as a datum, restarts the record, loads the copy and writes the rules
// over it.
bool ApplyRulesToLockedMatch(const MatchRules& rules) {
  if (!MatchSpec::IsAlive()) return false;
  QebPtr<QebScript::Datum> pMatch;
  MatchSpec::ToDatum(pMatch);
  // Up to here nothing has changed, so a failed copy leaves the existing match as it was.
  if (!pMatch) return false;
  // The set-up is opened again from its own text, so every field the rules
  // leave keeps its value.
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  // Has to come before the rules, because it would otherwise put the old values back over them.
  MatchSpec::FromDatum(pMatch.Get());
  // Only the rule fields are replaced. Settings fixed in StepRules, such as wind and star scores,
  // stay as the match had them.
  StepSchemeRules(MatchSpec::GetNumTeams(), rules);
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  MatchSpec::LockMatch();
  return true;
}

}  // namespace MatchParameters
