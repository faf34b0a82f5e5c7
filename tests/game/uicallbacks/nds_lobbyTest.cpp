// The online lobby's fields over option table 0: the option shapes (a list
// of five entries, a display, the weapon settings), the write-back of the
// turn time into the scheme, the guarded player count, the players and
// their colours, the ready button, the scheme display rule with a banned
// gamer, and the theme field while the generator is busy.
#include "LobbyFieldsTestSupport.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/uicallbacks/NDS_LobbyOptions.h"
#include "game/uicallbacks/nds_lobby.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"

namespace online_lobby_test {

namespace lobby = NDSInterface_lobby;
using NDS_LobbyOptions::kContextLobbyOption;

XID Entry(uint32_t k) { return XID(kContextLobbyOption, static_cast<uint16_t>(k)); }

// The primers as the file's registration binds them to field indices.
class OnlineLobbyFieldsTest : public uicbtest::LobbyFieldsTest {
 protected:
  void SetUp() override {
    uicbtest::LobbyFieldsTest::SetUp();
    ASSERT_TRUE(m_Registry.Initialise({&lobby::__RegisterInterface}));
    Net().SetCurrentOptionList(0);
  }
  int (*Field(uint16_t uIndex))(cNDS_Query*) {
    return reinterpret_cast<int (*)(cNDS_Query*)>(
        m_Registry.GetRegistry().GetCallback(XID(cNDS_System::kFieldType, uIndex)));
  }
  // n players seated by the lobby code.
  static void Seat(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) ASSERT_GE(Net().AddLocalCpuPlayer(), 0);
  }
  cNDS_System m_Registry;
};

TEST_F(OnlineLobbyFieldsTest, AFiveEntryOptionListsInSixPlacesAndADisplayShowsTheSelectedEntry) {
  Net().SetOption(0, 13, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}}, 3);
  Net().SetOption(0, 10, {{"10", 10}, {"20", 20}, {"30", 30}, {"45", 45}, {"60", 60}}, 1);
  cNDS_Store store;
  cNDS_Query list;
  Prepare(list, XID(), false);
  list.m_pStore = &store;
  EXPECT_EQ(Field(0xF6)(&list), 5);
  EXPECT_EQ(store.GetIDList()->GetCapacity(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(store.GetID(i), Entry(static_cast<uint32_t>(i + 1)));
  EXPECT_EQ(store.GetCurrentIndex(), 1);
  cNDS_Query shown;
  Prepare(shown, XID(), false);
  EXPECT_EQ(Field(0x23A)(&shown), 1) << "retreat time";
  EXPECT_STREQ(shown.m_DisplayText.c_str(), "d");
  EXPECT_STREQ(shown.m_TitleToken.c_str(), "d");
  EXPECT_EQ(shown.m_ResultID, Entry(4));
  // A missing option: " " and no entry.
  cNDS_Query missing;
  Prepare(missing, XID(), false);
  EXPECT_EQ(NDS_LobbyOptions::OptionDisplay(&missing, Net(), 0, 99), 1);
  EXPECT_STREQ(missing.m_DisplayText.c_str(), " ");
  EXPECT_EQ(missing.m_ResultID, Entry(0));
}

// The crafting options' displays, each over its own option: crafting on,
// and the starting sauce, paste, seeds and tears (0x258, the sauce's, was
// once left unregistered and showed nothing).
TEST_F(OnlineLobbyFieldsTest, TheCraftingDisplaysEachShowTheirOwnOptionsSelectedEntry) {
  const struct {
    uint16_t uField;
    uint32_t uOption;
  } kRows[] = {{0x257, 42}, {0x258, 43}, {0x259, 44}, {0x25A, 45}, {0x25B, 46}};
  for (const auto& row : kRows) {
    const std::string strOwn = "o" + std::to_string(row.uOption);
    Net().SetOption(0, row.uOption, {{"x", 0}, {strOwn.c_str(), 1}}, 1);
  }
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.uField);
    ASSERT_NE(Field(row.uField), nullptr);
    cNDS_Query shown;
    Prepare(shown, XID(), false);
    EXPECT_EQ(Field(row.uField)(&shown), 1);
    EXPECT_EQ(std::string(shown.m_DisplayText.c_str()), "o" + std::to_string(row.uOption));
    EXPECT_EQ(shown.m_ResultID, Entry(2));
  }
}

TEST_F(OnlineLobbyFieldsTest, TurnTimeEntryKWritesItsMapValueAndTheSchemeNameShowsTheMark) {
  const uint32_t n = Net().GetOptionCount(10);
  ASSERT_GE(n, 3u);
  for (uint32_t k = 1; k <= n; ++k) {
    SCOPED_TRACE(k);
    Net().SelectOption(NDS_LobbyOptions::kOptionSchemeModified, 0);
    EXPECT_EQ(Call(Field(0xCB), Entry(k), true), 1);
    EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), SchemeValueMapping::GetMapping_TurnTime()->GetValue(k - 1));
    EXPECT_EQ(Net().GetSelectedOptionIndex(NDS_LobbyOptions::kOptionSchemeModified), 1);
  }
  const std::string strName = Text(Field(0x70));
  EXPECT_EQ(strName.substr(strName.size() - 2), " *");
  // Choosing the scheme again: not modified, a built-in name in brackets.
  EXPECT_EQ(Call(Field(0x70), XID(NDS_LobbyOptions::kContextScheme, 1), true), 1);
  EXPECT_EQ(Text(Field(0x70)).front(), '[');
}

TEST_F(OnlineLobbyFieldsTest, TheGuardedPlayerCountNeverGoesBelowTheSeatedPlayers) {
  Net().SetOption(0, lobby::kOptionMaxPlayers, {{"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}}, 4);
  Seat(4);
  struct Case {
    uint32_t k;         // the chosen entry, 1-based
    int32_t iSelected;  // afterwards
  };
  for (const Case& c : {Case{1, 2}, Case{4, 3}, Case{3, 2}, Case{5, 4}}) {
    cNDS_Query query;
    Prepare(query, Entry(c.k), true);
    EXPECT_EQ(lobby::NDSPRIMER_LobbyMaxPlayersClamped(&query), 1);
    EXPECT_EQ(Net().GetSelectedOptionIndex(lobby::kOptionMaxPlayers), c.iSelected) << c.k;
    EXPECT_EQ(query.m_ResultID, Entry(c.k));
  }
}

TEST_F(OnlineLobbyFieldsTest, WeaponDisplaysShowTheSettingsOfTheContextWeapon) {
  Net().SetOption(0, NetSetup::kOption_WeaponInfo, {{"w", 0}}, 0);
  const ValueMap<uint8_t>* pAmmo = SchemeValueMapping::GetMapping_Ammo();
  ASSERT_NE(pAmmo, nullptr);
  const uint8_t uAmmo = pAmmo->GetValue(1);
  Net().SetOptionData(0, NetSetup::kOption_WeaponInfo, 3, {uAmmo, 0, 1});
  cNDS_Query query;
  Prepare(query, XID(NDS_LobbyOptions::kContextEquip, 4), false);
  EXPECT_EQ(Field(0x254)(&query), 1);
  EXPECT_STREQ(query.m_DisplayText.c_str(), pAmmo->GetEntryText(1));
  EXPECT_EQ(Call(Field(0x254), Entry(4), false), 0) << "not a weapon";
}

TEST_F(OnlineLobbyFieldsTest, PlayersColoursAndTheReadyButton) {
  Seat(3);
  cNDS_Store store;
  cNDS_Query list;
  Prepare(list, XID(), false);
  list.m_pStore = &store;
  EXPECT_EQ(lobby::NDSPRIMER_LobbyPlayerList(&list), 3);
  EXPECT_EQ(store.GetIDList()->GetCapacity(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store.GetID(i), XID(lobby::kContextGamerId, static_cast<uint16_t>(i + 1)));
  // Player 2's colour entry 2 is green, with the entry's id.
  const Row row = MakeRow(lobby::kContextGamerId, 1);
  Net().SetCurrentOptionList(1);
  Net().SelectOption(static_cast<uint32_t>(Net().GetLobbyPlayerOptionId(1)), 2);
  Net().SetCurrentOptionList(0);
  cNDS_Query colour;
  Prepare(colour, XID(lobby::kContextGamerId, 2), false, row.pField);
  EXPECT_EQ(lobby::NDSPRIMER_LobbyPlayerColour(&colour), 1);
  EXPECT_EQ(static_cast<uint32_t>(colour.m_ColourCode), 0xFFu | (109u << 8) | (192u << 16) | (38u << 24));
  // The ready button shows the state before a toggle.
  cNDS_Query ready;
  Prepare(ready, XID(), true);
  EXPECT_EQ(lobby::NDSPRIMER_LobbyReadyButton(&ready), 1);
  EXPECT_STREQ(ready.m_TitleToken.c_str(), "FE.Multiplayer.Ready");
  EXPECT_EQ(ready.m_Value, 0);
  EXPECT_FALSE(Net().IsRivalReady(0)) << "no session: no toggle";
  Net().ToggleLocalReady();
  EXPECT_FALSE(Net().IsRivalReady(0)) << "no session: no ready-up handshake";
  // In a session the press asks the handshake, and the button shows the
  // mark once the host has it (after the newcomer's options went round:
  // each received one starts the readying again).
  StartOnlineSession();
  for (int i = 0; i < 30; ++i) Net().LogicalUpdate(0.0f);
  cNDS_Query press;
  Prepare(press, XID(), true);
  EXPECT_EQ(lobby::NDSPRIMER_LobbyReadyButton(&press), 1);
  EXPECT_STREQ(press.m_TitleToken.c_str(), "FE.Multiplayer.Ready");
  Net().LogicalUpdate(0.0f);
  cNDS_Query shown;
  Prepare(shown, XID(), false);
  lobby::NDSPRIMER_LobbyReadyButton(&shown);
  EXPECT_STREQ(shown.m_TitleToken.c_str(), "FE.Multiplayer.NotReady");
  EXPECT_EQ(shown.m_Value, 1);
}

// In a session nobody is seated in a local lobby: the players the fields
// list, count and colour are the session's rivals in the lobby slots.
TEST_F(OnlineLobbyFieldsTest, InASessionThePlayersAreTheRivalsInTheLobbySlots) {
  HostWithFriendsDevice();
  ASSERT_EQ(Net().GetNumOccupiedSlots(), 2u);
  cNDS_Store store;
  cNDS_Query list;
  Prepare(list, XID(), false);
  list.m_pStore = &store;
  EXPECT_EQ(lobby::NDSPRIMER_LobbyPlayerList(&list), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(store.GetID(i), XID(lobby::kContextGamerId, static_cast<uint16_t>(i + 1)));
  cNDS_Query count;
  Prepare(count, XID(), false);
  EXPECT_EQ(Field(0x78)(&count), 1);
  EXPECT_EQ(count.m_Value, 2);
  // The friend's colour is its slot's colour option.
  const int32_t iFriend = Net().FindLobbySlotByCode(kFriendCode);
  ASSERT_GE(iFriend, 0);
  const int32_t iColour = Net().GetLobbyPlayerOptionId(static_cast<uint32_t>(iFriend));
  ASSERT_GE(iColour, 0);
  Net().SelectOption(static_cast<uint32_t>(iColour), 2);
  const Row row = MakeRow(lobby::kContextGamerId, static_cast<uint32_t>(iFriend));
  cNDS_Query colour;
  Prepare(colour, XID(lobby::kContextGamerId, static_cast<uint16_t>(iFriend + 1)), false, row.pField);
  EXPECT_EQ(lobby::NDSPRIMER_LobbyPlayerColour(&colour), 1);
  EXPECT_EQ(static_cast<uint32_t>(colour.m_ColourCode), 0xFFu | (109u << 8) | (192u << 16) | (38u << 24));
}

TEST_F(OnlineLobbyFieldsTest, ABannedGamerHidesSchemeAndTeamNames) {
  Seat(1);
  const Row row = MakeRow(lobby::kContextGamerId, 0);
  UserTeam team;
  team.SetTeamName("Own Name");
  team.SetNoUGCTeamName("Team 1");
  Net().SetLobbyOptionTeam(0, 0, &team);
  ASSERT_NO_FATAL_FAILURE(StartOnlineSession());
  EXPECT_STRNE(Text(&lobby::NDSPRIMER_LobbySchemeName).c_str(), "Gui.Custom");
  std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
  ASSERT_FALSE(gamers.empty());
  gamers.front().InsertBan(QebPlatform::kBanType_NoUGC);
  EXPECT_EQ(Text(&lobby::NDSPRIMER_LobbySchemeName), "Gui.Custom");
  cNDS_Query name;
  Prepare(name, XID(lobby::kContextGamerId, 1), false, row.pField);
  EXPECT_EQ(lobby::NDSPRIMER_LobbyPlayerTeamName(&name), 1);
  EXPECT_STREQ(name.m_DisplayText.c_str(), "Team 1");
  gamers.front().RemoveBan(QebPlatform::kBanType_NoUGC);
}

TEST_F(OnlineLobbyFieldsTest, TheThemeChoiceWaitsForAnIdleGenerator) {
  Net().SetOption(0, lobby::kOptionTheme, {{"Farm", 0}, {"Beach", 0}}, 0);
  // Without a world system the generator counts as busy: nothing changes.
  EXPECT_EQ(Call(&lobby::NDSPRIMER_LobbyTheme, Entry(2), true), 1);
  EXPECT_EQ(Net().GetSelectedOptionIndex(lobby::kOptionTheme), 0);
  cNDS_Query shown;
  Prepare(shown, XID(), false);
  EXPECT_EQ(lobby::NDSPRIMER_LobbyTheme(&shown), 1);
  EXPECT_EQ(shown.m_ResultID, Entry(1));
}

}  // namespace online_lobby_test
