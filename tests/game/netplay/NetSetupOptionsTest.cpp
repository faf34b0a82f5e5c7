/*
 * Builds the lobby's option tables and checks how values are selected in them, how ids lead to a
 * table's or a player's options, and how a team is packed to bytes and read back. The fixture sets
 * up the value maps, an empty theme list and a new NetSetup, which the tests reach through Net().
 * Lookups by id go to the table last chosen with SetCurrentOptionList, so a test sets it before it
 * reads. Adding a local player also switches that table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/equipment/EquipEnum.h"
#include "game/matchspec/Scheme.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/LobbyTeamDescription.h"
#include "game/netplay/NetSetup.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/support/SourceData.h"

namespace {

// The shipped scheme value maps, and the world resources with or without
// landscape themes.
class NetSetupOptionsTest : public ::testing::Test {
 protected:
  // The theme manager and NetSetup are shared by the whole process, so both are torn down and
  // started again here. Otherwise themes or players left by an earlier test would change the
  // option counts.
  NetSetupOptionsTest() {
    lobby_support::LoadShippedValueMaps();
    Themes().Shutdown();
    Themes().Initialise();
    NetSetup::Destroy();
    m_pSetup = NetSetup::Create();
  }
  ~NetSetupOptionsTest() override {
    NetSetup::Destroy();
    Themes().Shutdown();
    SchemeValueMapping::Shutdown();
  }
  static WSRM_ThemeManager& Themes() { return WSRM_System::GetInstance()->GetThemeManager(); }
  static Scheme DefaultScheme() {
    Scheme::Description d;
    d.Data = lobby_support::ParseDataFile("Scripts/Schemes/Default.txt", "Scheme");
    d.Origin = Scheme::kOrigin_Working;
    return Scheme(d);
  }
  NetSetup& Net() { return *m_pSetup; }
  // Net() dereferences this, so a test that destroys and recreates the setup has to store the new
  // pointer here.
  NetSetup* m_pSetup = nullptr;
};

TEST_F(NetSetupOptionsTest, TheBuiltTablesHoldTheLobbyOptionsInTheirOrder) {
  Net().RebuildOptionTables();
  EXPECT_EQ(Net().GetCurrentOptionList(), 0u);
  EXPECT_EQ(Net().CountOptions(0), 48u) << "without themes option 4 is absent";
  EXPECT_EQ(Net().CountOptions(1), 48u);
  EXPECT_EQ(Net().CountOptions(2), 1u);
  EXPECT_EQ(Net().FindOption(4), nullptr);
  Themes().AddTheme("Farm");
  Themes().AddTheme("Ice");
  // Themes are taken up when the tables are built, so adding them shows only after a rebuild: 48
  // options become 49.
  Net().RebuildOptionTables();
  ASSERT_EQ(Net().CountOptions(0), 49u);
  // Listed by position, not by id: option 4 comes second, and 16 only after 27.
  const int32_t kOrder[] = {2,  4,  3,  7,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 22, 23, 26,
                            28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 18, 17, 19,
                            20, 21, 24, 25, 27, 16, 48, 42, 43, 44, 45, 46, 47, 49, 55};
  for (uint32_t i = 0; i < 49; ++i) {
    ASSERT_NE(Net().GetTableEntry(0, i), nullptr) << i;
    EXPECT_EQ(Net().GetTableEntry(0, i)->GetId(), kOrder[i]) << i;
  }
  // Position 0 holds option 2, the player count. Its values start at 2, so index 4 is 6 players.
  NetOptions& players = *Net().GetTableEntry(0, 0);
  EXPECT_EQ(players.GetSelectedIndex(), 4);
  EXPECT_EQ(players.GetValue(4), 6u);
  EXPECT_STREQ(Net().GetOptionText(4, 1).c_str(), "Ice");
  EXPECT_EQ(Net().GetSelectedOptionIndex(4), 0);
  const NetOptions* pWeapons = Net().FindOption(NetSetup::kOption_WeaponInfo);
  ASSERT_NE(pWeapons, nullptr);
  ASSERT_EQ(pWeapons->GetOptionCount(false), 35u);
  for (uint32_t i = 0; i < 35; ++i) {
    // Until a scheme is applied, each of the 35 weapons has this same record.
    const NetSetup::WeaponInfo info = Net().GetWeaponInfo(i);
    EXPECT_EQ(info.Ammo, 255);
    EXPECT_EQ(info.Delay, 0);
    EXPECT_EQ(info.CanDrop, 1);
  }
  // Option 10 has one entry for each entry of the turn time map, so an index into the map is also
  // an index into the option. The scheme test below relies on that.
  EXPECT_EQ(Net().GetOptionCount(10), SchemeValueMapping::GetMapping_TurnTime()->GetNumEntries());
  // Option 54 is looked up by id, which works only while its own table is the current one.
  Net().SetCurrentOptionList(2);
  EXPECT_STREQ(Net().GetSelectedOptionText(54).c_str(), "0");
  // Every option of the lobby's table was marked changed for the next host
  // message.
  for (uint32_t i = 0; i < 49; ++i) EXPECT_TRUE(Net().GetTableEntry(0, i)->IsChanged()) << i;
}

TEST_F(NetSetupOptionsTest, ASchemeSelectsItsValuesAndItsWeaponSettings) {
  Net().RebuildOptionTables();
  Net().SetCurrentOptionList(1);
  Scheme scheme = DefaultScheme();
  const ValueMap<uint8_t>* pTurn = SchemeValueMapping::GetMapping_TurnTime();
  ASSERT_GE(pTurn->GetNumEntries(), 3u);
  // Entry 2 is chosen because it differs from entry 0, which is what an unknown value and the
  // untouched table 0 give.
  scheme.SetTurnTime(pTurn->GetValue(2));
  // Building the tables leaves the options marked as changed. The marks are taken off first, so
  // that the IsChanged check below can pass only through ApplySchemeToOptions.
  for (uint32_t i = 0; i < Net().CountOptions(1); ++i) Net().GetTableEntry(1, i)->TakeChanged();
  Net().ApplySchemeToOptions(scheme);
  EXPECT_EQ(Net().GetSelectedOptionIndex(10), 2);
  EXPECT_TRUE(Net().FindOption(10)->IsChanged());
  // Entry 0 of option 3 carries the name of the applied scheme.
  EXPECT_STREQ(Net().GetOptionText(3, 0).c_str(), scheme.GetDisplayName().c_str());
  // The weapons' settings come from the scheme's equipment blocks.
  const QebScript::Datum* pBlock = scheme.FindDatum(EquipEnum::GetEquipName(0));
  ASSERT_NE(pBlock, nullptr);
  uint32_t uAmmo = 0;
  ASSERT_TRUE(SUCCEEDED(pBlock->FindChild("ammo")->GetValue().ToNumber(uAmmo)));
  EXPECT_EQ(Net().GetWeaponInfo(0).Ammo, uAmmo);
  // Table 0 is another table: untouched.
  Net().SetCurrentOptionList(0);
  EXPECT_EQ(Net().GetSelectedOptionIndex(10), 0);
  // A value the map lacks is reported and selects entry 0.
  Net().SetCurrentOptionList(1);
  // The capture has to exist before the scheme is applied again, since it counts the assertion
  // raised for 201.
  scheme.SetTurnTime(201);
  QebAssertCapture asserts;
  Net().ApplySchemeToOptions(scheme);
  EXPECT_EQ(Net().GetSelectedOptionIndex(10), 0);
  EXPECT_GE(asserts.Count(), 1u);
}

TEST_F(NetSetupOptionsTest, FindOptionSearchesTheTableOrThePlayersByItsId) {
  Net().RebuildOptionTables();
  ASSERT_EQ(Net().AddLocalPlayer("Ann"), 0);
  EXPECT_EQ(Net().GetCurrentOptionList(), 1u) << "a local player's alliance is picked in table 1";
  // Adding Ann made table 1 current; the id checks that follow are about table 0.
  Net().SetCurrentOptionList(0);
  EXPECT_EQ(Net().FindOption(0x100000), nullptr);
  Net().AddOptionValue(0x100000, 5, "", nullptr, 0, true, false);
  ASSERT_NE(Net().FindOption(0x100000), nullptr) << "ids up to 0x100000 are the table's";
  EXPECT_EQ(Net().FindOption(0x100001), nullptr) << "larger ones are the players'";
  const int32_t iRecord = Net().GetPlayerOptionTrackingIndex(Net().GetLobbyPlayer(0)->uCode);
  ASSERT_EQ(iRecord, 0);
  const NetSetup::PlayerOptionTracking& record = Net().GetPlayerOptionTracking(0);
  // A record's four options have ids of their own above 0x100000: record 0 uses 0x100032 to
  // 0x100035, and the next record's lie 0x1000 higher. The second player's alliance option is
  // therefore 0x101034.
  const int32_t kIds[4] = {0x100032, 0x100033, 0x100034, 0x100035};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Net().FindOption(kIds[i]), record.options[i].get());
  EXPECT_EQ(Net().GetSelectedOptionValue(0x100033), 3u);
  EXPECT_EQ(Net().GetSelectedOptionValue(0x100035), 4u);
  EXPECT_EQ(Net().GetOptionCount(0x100032), 10u);
  ASSERT_EQ(Net().AddLocalCpuPlayer(), 1);
  EXPECT_EQ(Net().GetLobbyPlayerOptionId(1), 0x100034 + 0x1000);
}

TEST_F(NetSetupOptionsTest, PickFreeAllianceTriesOneZeroThenTheRest) {
  EXPECT_EQ(Net().PickFreeAlliance(0, true), 1) << "alone";
  // Each computer player picks its alliance as it is seated, so the picks show the search order
  // one by one.
  for (int32_t i = 0; i < 6; ++i) ASSERT_GE(Net().AddLocalCpuPlayer(), 0);
  const int32_t kPicked[6] = {1, 0, 2, 3, 4, 5};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(Net().GetSelectedOptionIndex(Net().GetLobbyPlayerOptionId(i)), kPicked[i]) << i;
  EXPECT_EQ(Net().PickFreeAlliance(6, true), 0) << "all six taken";
  // Player 2 holds index 2. With its own choice left out, 1 and 0 are still taken by others, so
  // the search comes to 2 again.
  EXPECT_EQ(Net().PickFreeAlliance(2, true), 2) << "the player's own choice does not count";
}

TEST_F(NetSetupOptionsTest, LocalCodesAreUniqueSoNoTwoPlayersShareARecord) {
  // Drawn from rand: seed it so that the draws repeat.
  for (uint32_t uSeed = 1; uSeed < 40; ++uSeed) {
    // A new setup for each seed gives six free records; m_pSetup must follow it, or Net() would
    // use the destroyed one.
    NetSetup::Destroy();
    m_pSetup = NetSetup::Create();
    std::srand(uSeed);
    for (int32_t i = 0; i < 6; ++i) ASSERT_GE(Net().AddLocalCpuPlayer(), 0);
    for (uint32_t i = 0; i < 6; ++i) {
      const uint64_t uCode = Net().GetLobbyPlayer(i)->uCode;
      EXPECT_NE(uCode, 0u);
      EXPECT_LE(uCode, 32767u);
      // The lookup goes by code alone. If two players had the same code, both would find the same
      // record and one of these indexes would be wrong.
      EXPECT_EQ(Net().GetPlayerOptionTrackingIndex(uCode), static_cast<int32_t>(i));
    }
  }
}

TEST_F(NetSetupOptionsTest, SelectingThePlayerCountInASessionKeepsRoomForThePlayers) {
  Net().RebuildOptionTables();
  lobby_support::Devices devices({1});
  devices.Play(0);
  Net().SetNumOccupiedSlots(4);
  QebAssertCapture asserts;
  for (uint32_t i = 0; i < 5; ++i) {
    // Going back to index 4 (6 players) first makes a refusal visible. With four slots occupied,
    // the values 2 and 3 are refused and 6 stays; 4, 5 and 6 are taken.
    Net().SelectOption(2, 4);
    Net().SelectOption(2, i);
    EXPECT_EQ(Net().GetSelectedOptionValue(2), i < 2 ? 6u : i + 2u) << "value " << i + 2;
  }
  // One assertion for each refused value, 2 and 3.
  EXPECT_EQ(asserts.Count(), 2u);
  // Without a session nothing holds it up.
  Platform::SetConfab(QebPlatform::Confab());
  // Four slots are still occupied, yet 2 is accepted, so the limit depends on the running session.
  Net().SelectOption(2, 0);
  EXPECT_EQ(Net().GetSelectedOptionValue(2), 2u);
}

TEST_F(NetSetupOptionsTest, ATeamDescriptionHolds27StringsAndRoundTrips) {
  UserTeam team;
  team.SetNames("Mud Larks", "", "Team 1");
  team.SetResources("Speech", "Stone", "Hat", "Eyes", "Mouth", "Dance", "Fanfare");
  team.SetRewardWeapons(true, false);
  team.SetZarnName(3, "Boggy");
  std::vector<uint8_t> bytes(4096);
  uint8_t* pEnd = LobbyTeamDescription::Write(team, bytes.data(), bytes.data() + bytes.size());
  ASSERT_NE(pEnd, nullptr);
  // The buffer starts out zeroed, so it is cut to the written length before the zeros are counted.
  // Each remaining zero then ends one string.
  bytes.resize(static_cast<size_t>(pEnd - bytes.data()));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 27);
  UserTeam empty;
  std::vector<uint8_t> none(64);
  pEnd = LobbyTeamDescription::Write(empty, none.data(), none.data() + none.size());
  ASSERT_NE(pEnd, nullptr);
  // 27 terminators plus one character for each of the two reward flags.
  EXPECT_EQ(pEnd - none.data(), 27 + 2) << "empty names are single 0 bytes; the flags are \"0\"";
  // Through a player's team option.
  ASSERT_EQ(Net().AddLocalPlayer("Ann"), 0);
  // Entry 3 of the player's team list takes the description; the entry's text is then the team's
  // name.
  Net().SetLobbyOptionTeam(0, 3, &team);
  const UserTeam back = Net().GetLobbyOptionTeam(0, 3);
  EXPECT_STREQ(back.GetTeamName().c_str(), "Mud Larks");
  EXPECT_STREQ(back.GetNoUGCTeamName().c_str(), "Team 1");
  EXPECT_STREQ(back.GetFanFare().c_str(), "Fanfare");
  EXPECT_TRUE(back.UsesRewardBazooka());
  EXPECT_FALSE(back.UsesRewardGrenade());
  EXPECT_STREQ(back.GetZarnName(3).c_str(), "Boggy");
  EXPECT_STREQ(Net().GetOptionText(Net().GetLobbyPlayerTeamOptionId(0), 3).c_str(), "Mud Larks");
  // A description whose strings do not all end within it is refused whole.
  UserTeam kept = team;
  // Without its last byte the final string has no terminator. Read fails and leaves the team
  // passed in as it was.
  EXPECT_FALSE(LobbyTeamDescription::Read(bytes.data(), static_cast<uint32_t>(bytes.size() - 1), kept));
  EXPECT_STREQ(kept.GetTeamName().c_str(), "Mud Larks");
  // One that does not fit a lobby message is refused.
  UserTeam huge;
  huge.SetNames(XString(std::string(70000, 'x').c_str()), "", "");
  // The refusal comes before anything is replaced, so entry 3 still gives the earlier team.
  Net().SetLobbyOptionTeam(0, 3, &huge);
  EXPECT_STREQ(Net().GetLobbyOptionTeam(0, 3).GetTeamName().c_str(), "Mud Larks");
}

}  // namespace
