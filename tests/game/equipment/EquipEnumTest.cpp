// The equipment table: ids, flags, slots, the reward substitution and the
// name lookup.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/frontend/WeaponPanelTeam.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/MatchSpecSetup.h"

namespace EquipEnumTestFlags {

// Sets the turn's reward flags for one test and clears them after.
struct RewardFlags {
  RewardFlags(bool bBazooka, bool bGrenade) {
    EquipEnum::SetRewardBazookaActive(bBazooka);
    EquipEnum::SetRewardGrenadeActive(bGrenade);
  }
  // Both flags go to false, not back to their earlier values, so one of these inside another would
  // also clear the outer one's flags.
  ~RewardFlags() {
    EquipEnum::SetRewardBazookaActive(false);
    EquipEnum::SetRewardGrenadeActive(false);
  }
};

}  // namespace EquipEnumTestFlags

using EquipEnumTestFlags::RewardFlags;

TEST(EquipEnum, ValidIdsAndTurnControls) {
  // Id 35 lies inside the table, and its row is named Nothing, yet it is not valid; 125 is the
  // last row.
  EXPECT_FALSE(EquipEnum::IsValidEquip(35));
  EXPECT_TRUE(EquipEnum::IsValidEquip(0));
  EXPECT_TRUE(EquipEnum::IsValidEquip(125));
  EXPECT_FALSE(EquipEnum::IsValidEquip(126));
  EXPECT_FALSE(EquipEnum::IsValidEquip(-1));
  for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id)
    EXPECT_EQ(EquipEnum::IsTurnControl(id), id == 28 || id == 29 || id == 56) << id;
  EXPECT_EQ(EquipEnum::kEquip_SkipGo, 29);
  EXPECT_EQ(EquipEnum::kEquip_LaserUzi, 86);
}

TEST(EquipEnum, ThirtyFivePanelSlotsEachUsedOnce) {
  std::set<uint16_t> slots;
  int nOnPanel = 0;
  for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id) {
    const uint16_t uSlot = EquipEnum::GetPanelSlot(id);
    if (uSlot == EquipEnum::kNoPanelSlot) continue;
    ++nOnPanel;
    EXPECT_LT(uSlot, 35u);
    slots.insert(uSlot);
  }
  // Both counts are needed: 35 rows with 35 different slots, all below 35, prove that slots 0 to
  // 34 are each used once. The set alone would hide two rows sharing a slot.
  EXPECT_EQ(nOnPanel, 35);
  EXPECT_EQ(slots.size(), 35u);
  // A slot is not simply the id: two blocks of five trade places, so id 25 sits in slot 30 and id
  // 30 in slot 25.
  for (int32_t id = 25; id <= 29; ++id) EXPECT_EQ(EquipEnum::GetPanelSlot(id), id + 5);
  for (int32_t id = 30; id <= 34; ++id) EXPECT_EQ(EquipEnum::GetPanelSlot(id), id - 5);
}

TEST(EquipEnum, FlagsVehiclesAndPayloadsFollowTheTable) {
  EXPECT_TRUE(EquipEnum::IsUsableInVehicleType(28, 1));
  EXPECT_FALSE(EquipEnum::IsUsableInVehicleType(0, 1));
  EXPECT_TRUE(EquipEnum::IsUsableInVehicleType(0, 0));
  EXPECT_TRUE(EquipEnum::IsUsableInVehicleType(28, 33));  // the type is taken modulo 32
  EXPECT_TRUE(EquipEnum::IsAnimal(17));
  EXPECT_TRUE(EquipEnum::IsUtility(7));
  EXPECT_TRUE(EquipIsVehicleWeapon(114));
  EXPECT_TRUE(EquipIsStaticGun(125));
  EXPECT_TRUE(EquipEnum::IsCraftedVariant(55));
  EXPECT_FALSE(EquipEnum::IsWeapon(55));
  EXPECT_EQ(EquipEnum::GetGadgetType(34), 20u);
  EXPECT_FALSE(EquipEnum::HasPayload(5));
  EXPECT_EQ(EquipEnum::GetIconResourceID(62), 151u);
  EXPECT_EQ(EquipEnum::GetDelayedIconResourceID(62), 2001u);
  EXPECT_EQ(EquipEnum::GetUnavailableIconResourceID(62), 71u);
  // Every payload kind 1..81 is served by exactly one row, the mine by two.
  int anUses[PayloadEnum::kPayload_Max] = {};
  // The counts need both reward flags clear. With the bazooka flag set, id 0 would answer 75
  // instead of 1, leaving kind 1 unused and kind 75 counted twice. Rows answering 0 land in the
  // first element, which the check below skips.
  for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id) ++anUses[EquipEnum::GetPayloadID(id)];
  for (int32_t k = 1; k < PayloadEnum::kPayload_Max; ++k)
    EXPECT_EQ(anUses[k], k == PayloadEnum::kPayload_Mine ? 2 : 1) << PayloadEnum::GetPayloadName(k);
}

TEST(EquipEnum, RewardFlagsSubstituteTheBazookaAndTheGrenade) {
  {
    RewardFlags flags(true, false);
    EXPECT_EQ(EquipEnum::GetPayloadID(0), 75u);
    EXPECT_TRUE(EquipEnum::IsRewardWeapon(0));
    // The name stays the same although the payload follows the substitution, so under this flag a
    // name does not lead back to its id: id 0 gives Bazooka, and Bazooka gives 36.
    EXPECT_STREQ(EquipEnum::GetEquipName(0), "Bazooka");
    EXPECT_EQ(EquipEnum::FindEquipID("Bazooka"), 36);
    EXPECT_EQ(EquipEnum::FindEquipID("bazooka"), 0);  // only the exact name is redirected
    EXPECT_EQ(EquipEnum::GetPayloadID(1), 2u);
    EXPECT_EQ(EquipEnum::GetSubstitutedID(0), 36);
    EXPECT_EQ(EquipEnum::GetIconResourceID(0), 402u);          // no panel team: the turn's flags
    EXPECT_EQ(EquipEnum::GetDelayedIconResourceID(0), 2015u);  // not substituted
    EXPECT_EQ(std::string(EquipEnum::GetPromptTextKey(0).c_str()), "Gui.WeaponPanel.GoldenBazooka.Prompt");
  }
  {
    RewardFlags flags(false, true);
    EXPECT_EQ(EquipEnum::GetPayloadID(1), 76u);
    EXPECT_EQ(EquipEnum::FindEquipID("Grenade"), 37);
  }
  EXPECT_EQ(EquipEnum::GetPayloadID(0), 1u);
  EXPECT_FALSE(EquipEnum::IsRewardWeapon(0));
  EXPECT_STREQ(EquipEnum::GetEquipName(0), "Bazooka");
  EXPECT_EQ(EquipEnum::FindEquipID("Bazooka"), 0);
  // The variant is a pairing that does not need the flags, which are clear by now; id 2, which has
  // no reward form, answers itself.
  EXPECT_EQ(EquipEnum::GetRewardVariant(0), 36);
  EXPECT_EQ(EquipEnum::GetRewardVariant(1), 37);
  EXPECT_EQ(EquipEnum::GetRewardVariant(2), 2);
}

TEST(EquipEnum, NamesAndTextKeys) {
  struct Case {
    const char* pszName;
    int32_t iId;
  };
  const Case kCases[] = {
      {"bazooka", 0},        {"Bazooka$", 126},  {"Sheep On A Rope", 126},  {"SHEEPONAROPE", 30},
      {"Nothing", 35},       {"KX7Bazooka", 45}, {"StaticDubstepGun", 125}, {"", 126},
      {"GoldenBazooka", 36}, {"Golden", 126},
  };
  // The lookup ignores case but needs the whole name, without added spaces, so SHEEPONAROPE finds
  // 30 while Golden finds nothing. An unknown or empty name answers 126, one past the last row, so
  // a result must be tested before it is used as an id.
  for (const Case& c : kCases) EXPECT_EQ(EquipEnum::FindEquipID(c.pszName), c.iId) << c.pszName;
  EXPECT_EQ(EquipEnum::FindEquipID(nullptr), 126);
  // Every row's own name finds it.
  for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id)
    EXPECT_EQ(EquipEnum::FindEquipID(EquipEnum::GetEquipName(id)), id);
  EXPECT_STREQ(EquipEnum::GetEquipName(-1), "[unknown equip]");
  EXPECT_STREQ(EquipEnum::GetEquipName(126), "[unknown equip]");
  EXPECT_EQ(std::string(EquipEnum::GetPromptTextKey(200).c_str()), "ERROR:Unknown equip ID <200>");
  EXPECT_EQ(std::string(EquipEnum::GetPromptTextKey(17).c_str()), "Gui.WeaponPanel.Sheep.Prompt");
  // No text: the display name is the row's name.
  EXPECT_EQ(std::string(EquipEnum::GetDisplayName(17).c_str()), "Sheep");
  EXPECT_EQ(std::string(EquipEnum::GetDisplayName(-5).c_str()), "[unknown equip]");
}

TEST(EquipEnum, IdsOutsideTheTableGetTheFallbackAndAReport) {
  // Ids reach the accessors from replays and peers.
  const int32_t kIds[] = {-1, 126, 0x7FFFFFFF, -2147483647 - 1};
  // These are the nearest ids on either side of the table and the two ends of the int32_t range,
  // so a check that tests only one bound fails here.
  for (int32_t id : kIds) {
    QebAssertCapture asserts;
    EXPECT_EQ(EquipEnum::GetGadgetType(id), 0u);
    EXPECT_EQ(EquipEnum::GetPayloadID(id), 0u);
    EXPECT_FALSE(EquipEnum::HasPayload(id));
    EXPECT_FALSE(EquipEnum::IsWeapon(id));
    EXPECT_FALSE(EquipEnum::IsAnimal(id));
    EXPECT_FALSE(EquipIsStaticGun(id));
    EXPECT_FALSE(EquipEnum::IsRewardWeapon(id));
    EXPECT_EQ(EquipEnum::GetIconResourceID(id), 0u);
    EXPECT_EQ(EquipEnum::GetPanelSlot(id), EquipEnum::kNoPanelSlot);
    EXPECT_FALSE(EquipEnum::IsUsableInVehicleType(id, 1));
    EXPECT_FALSE(EquipEnum::IsTurnControl(id));
    // Eleven accessors are called above, and the bound allows one report from each. It is a lower
    // bound, so an accessor that reports twice also passes. The capture is declared inside the
    // loop to give each id its own count.
    EXPECT_GE(asserts.Count(), 11u) << id;
    EXPECT_TRUE(asserts.HasExpression("(0 <= EquipID) && (EquipID < kEquip_Max)"));
  }
}

TEST(EquipEnum, ThePanelShowsTheRewardWeaponsOfItsOwnTeam) {
  QebScript::Datum::InitSystem();
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  MatchSpec::SetTeamUsesRewardBazooka(1, true);
  MatchSpecDebug::EndHack();
  ASSERT_TRUE(MatchSpec::IsAlive());
  ASSERT_TRUE(MatchSpec::TeamUsesRewardBazooka(1));
  WeaponPanelTeam::Set(1);
  // The icon and the prompt key ask the panel's team, which has the reward bazooka; the payload
  // does not.
  EXPECT_EQ(EquipEnum::GetIconResourceID(0), 402u);
  EXPECT_EQ(std::string(EquipEnum::GetPromptTextKey(0).c_str()), "Gui.WeaponPanel.GoldenBazooka.Prompt");
  EXPECT_EQ(EquipEnum::GetPayloadID(0), 1u);  // the turn's flags are clear
  WeaponPanelTeam::Set(0);
  {
    // The panel's team wins over the turn's flags.
    RewardFlags flags(true, false);
    // Team 0 was not given the reward, so it shows the plain icon 29, although the same flag gives
    // 402 when the panel has no team.
    EXPECT_EQ(EquipEnum::GetIconResourceID(0), 29u);
  }
  // This takes the panel's team away again; a team left set would go on deciding the icon in later
  // tests of the same program.
  WeaponPanelTeam::Set(-1);
  MatchSpec::Kill();
  EXPECT_FALSE(MatchSpec::IsAlive());
  QebScript::Datum::ShutdownSystem();
}
