// The online lobby's player, session player and chat fields over a lobby
// this device hosts (or joins) on the confab layer (the lobby mesh): the
// shortened names, the list of players who can be heard, the host's kick
// and the mute toggles, the list of remote session players, the chat entry
// and the chat players' colours.
#include <string>
#include <vector>

#include "LobbyFieldsTestSupport.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/VoiceChatState.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/nds_game_lobby_chat.h"
#include "game/uicallbacks/nds_gamer.h"
#include "game/uicallbacks/nds_lobby.h"
#include "game/uicallbacks/nds_rivals.h"
#include "game/world/TeamColours.h"
#include "qeb/qebplatform/QebPlatformConfab.h"

namespace gamer_fields_test {

namespace gamer = NDSInterface_gamer;
namespace rivals = NDSInterface_rivals;
namespace chat = NDSInterface_game_lobby_chat;
using NDSInterface_lobby::kContextGamerId;

XID Gamer(uint16_t k) { return XID(kContextGamerId, k); }
XID Rival(uint16_t k) { return XID(rivals::kContextRival, k); }

class GamerFieldsTest : public uicbtest::LobbyFieldsTest {
 protected:
  void TearDown() override {
    if (NUI_Cache* pCache = Cache()) pCache->m_bMuteAllVoices = false;
    m_pChat = nullptr;
    uicbtest::LobbyFieldsTest::TearDown();
  }
  // The session, with this device's player first when bHost; otherwise a
  // remote host holds it and this device joins second.
  uint64_t OpenSession(bool bHost) {
    return OpenSessionAfter(bHost ? std::vector<confabmesh::Rival>{}
                                  : std::vector<confabmesh::Rival>{{0xB055u, "Host"}});
  }
  // The session on the confab layer: these players' devices first (the
  // first one hosting), then this device's.
  uint64_t OpenSessionAfter(const std::vector<confabmesh::Rival>& early) {
    EXPECT_TRUE(StartPlatform());
    m_pLobby.reset();  // one mesh at a time: it owns the confab layer's clocks
    m_pLobby = std::make_unique<lobby_support::Devices>(std::vector<uint32_t>{});
    for (const confabmesh::Rival& rival : early) m_pLobby->Join(std::vector<confabmesh::Rival>{rival});
    m_pLobby->Join(Platform::GetPortal().GetGamers());
    EXPECT_TRUE(m_pLobby->AllKnow());
    m_pLobby->Play(static_cast<uint32_t>(early.size()));
    return lobby_support::Devices::kLobby;
  }
  // The lobby set-up takes the session's members into its slots.
  static void TakeRoster() {
    Net().LogicalUpdate(0.0f);
    Net().UpdateRivalRoster();
  }
  // The ids a list field fills.
  static std::vector<XID> List(int (*pfn)(cNDS_Query*), int* pResult = nullptr) {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    const int iResult = pfn(&query);
    if (pResult) *pResult = iResult;
    std::vector<XID> ids;
    if (store.GetIDList())
      for (int32_t i = 0; i < store.GetIDList()->GetCount(); ++i) ids.push_back(store.GetID(i));
    return ids;
  }
  // Pending kick messages reaching this device: the kicked codes.
  static std::vector<uint64_t> KicksReceived() {
    std::vector<uint64_t> codes;
    uint64_t uCode = 0;
    while (Net().ReceiveFriendlyKick(uCode)) codes.push_back(uCode);
    return codes;
  }
  QebPtr<NetChat> m_pChat;
};

TEST_F(GamerFieldsTest, NamesPastSixteenBytesAreCutAndShownAsTheyStand) {
  const struct {
    const char* pszName;
    const char* pszShown;
  } kCases[] = {
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP..."},  // 20 characters
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},         // exactly 16 bytes
      {"%s%n%x%s%s%s%s%s", "%s%n%x%s%s%s%s%s"},         // a peer's text, never a format
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9..."},  // 18 bytes: past 16, all 9 characters kept
  };
  for (const auto& c : kCases) {
    Net().Clear();
    ASSERT_EQ(Net().AddLocalPlayer(c.pszName), 0);
    EXPECT_EQ(Text(&gamer::NDSPRIMER_GamerName, Gamer(1)), std::string(c.pszShown)) << c.pszName;
  }
  EXPECT_EQ(Text(&gamer::NDSPRIMER_GamerName, XID()), " ");
  EXPECT_EQ(Text(&gamer::NDSPRIMER_GamerName, Gamer(5)), "") << "no such player: an empty name";
  EXPECT_EQ(Text(&gamer::NDSPRIMER_GamerPresentMark, Gamer(1)), " ");
  EXPECT_EQ(Text(&gamer::NDSPRIMER_GamerPresentMark, XID(13002, 1)), "-");
}

// The mark is the ready-up handshake's: this device's own shows at once,
// the friend's is not there.
TEST_F(GamerFieldsTest, TheReadyStateFollowsTheLocalPlayersMark) {
  OpenSession(true);
  JoinFriend(0xF00Du, "Friend");
  TakeRoster();
  // The newcomer's options go round, each starting the readying again.
  for (int i = 0; i < 30; ++i) Net().LogicalUpdate(0.0f);
  cNDS_Query before;
  Prepare(before, Gamer(1), false);
  EXPECT_EQ(gamer::NDSPRIMER_GamerReadyState(&before), 1);
  EXPECT_STREQ(before.m_TitleToken.c_str(), "FE.Multiplayer.NotReady");
  EXPECT_EQ(before.m_Value, 0);
  Net().ToggleLocalReady();
  cNDS_Query after;
  Prepare(after, Gamer(1), false);
  gamer::NDSPRIMER_GamerReadyState(&after);
  EXPECT_STREQ(after.m_TitleToken.c_str(), "FE.Multiplayer.Ready");
  EXPECT_EQ(after.m_Value, 1);
  cNDS_Query friends;
  Prepare(friends, Gamer(2), false);
  gamer::NDSPRIMER_GamerReadyState(&friends);
  EXPECT_EQ(friends.m_Value, 0);
  EXPECT_EQ(Text(&gamer::NDSPRIMER_GamerReadyState, XID()), "Not Ready");
}

// Two humans with voices and a computer player without: the voice list
// holds the two humans, and nobody while every voice is muted.
TEST_F(GamerFieldsTest, TheVoiceListHoldsTheAudibleHumansOnly) {
  OpenSession(true);
  JoinFriend(0xF00Du, "Friend");
  JoinFriend(0xC0DEu, "CPU");
  TakeRoster();
  ASSERT_EQ(Net().GetNumOccupiedSlots(), 3u);
  Net().SetSlotVoiceFlag(0, true);
  Net().SetSlotVoiceFlag(1, true);
  Net().SetSlotVoiceFlag(2, false);  // the computer player has no voice
  EXPECT_EQ(List(&gamer::NDSPRIMER_GamerVoiceList), (std::vector<XID>{Gamer(1), Gamer(2)}));
  // A muted player drops out; mute-all empties the list.
  Net().SetSlotVoiceMuted(1, true);
  EXPECT_EQ(List(&gamer::NDSPRIMER_GamerVoiceList), (std::vector<XID>{Gamer(1)}));
  Cache()->m_bMuteAllVoices = true;
  int iResult = -1;
  EXPECT_TRUE(List(&gamer::NDSPRIMER_GamerVoiceList, &iResult).empty());
  EXPECT_EQ(iResult, 0);
}

TEST_F(GamerFieldsTest, TheHostsKickSendsTheKickedPlayersCodeAndAClientsSendsNothing) {
  {
    OpenSession(true);
    JoinFriend(0xF00Du, "Friend");
    TakeRoster();
    ASSERT_TRUE(NetSetup::IsSessionMaster());
    EXPECT_EQ(Call(&gamer::NDSPRIMER_GamerKick, Gamer(2), false), 1);
    EXPECT_TRUE(KicksReceived().empty()) << "no action, no kick";
    EXPECT_EQ(Call(&gamer::NDSPRIMER_GamerKick, Gamer(2), true), 1);
    EXPECT_EQ(KicksReceived(), (std::vector<uint64_t>{0xF00Du}));
    EXPECT_EQ(Call(&gamer::NDSPRIMER_GamerKick, Gamer(6), true), 1);
    EXPECT_TRUE(KicksReceived().empty()) << "past the seated players";
    Platform::SetConfab(QebPlatform::Confab());
  }
  OpenSession(false);
  TakeRoster();
  ASSERT_TRUE(NetSetup::IsSessionActive());
  ASSERT_FALSE(NetSetup::IsSessionMaster());
  EXPECT_EQ(Call(&gamer::NDSPRIMER_GamerKick, Gamer(1), true), 1);
  EXPECT_TRUE(KicksReceived().empty());
}

// A kick of this device's player reaches the set-up as its kicked flag; a
// kick of someone else's does not.
TEST_F(GamerFieldsTest, AKickOfTheLocalPlayerRaisesTheKickedFlag) {
  OpenSession(true);
  JoinFriend(0xF00Du, "Friend");
  TakeRoster();
  ASSERT_TRUE(Net().KickPlayer(1));
  Net().LogicalUpdate(0.0f);
  EXPECT_FALSE(Net().IsKicked());
  ASSERT_TRUE(Net().KickPlayer(0));
  Net().LogicalUpdate(0.0f);
  EXPECT_TRUE(Net().IsKicked());
  EXPECT_TRUE(Net().StartLeaveSession(10));
  EXPECT_FALSE(Net().IsKicked());
  EXPECT_TRUE(Net().TakeKickedNotice()) << "the main menu tells of it";
}

// A remote player joined before this device and two after it: the remote
// list holds their places around the local player's.
TEST_F(GamerFieldsTest, RemoteRivalsAreListedAtTheirPlacesAndTheirMuteTogglesBack) {
  OpenSessionAfter({{0xF0u, "Early"}});
  JoinFriend(0xF1u, "Remote One");
  JoinFriend(0xF2u, "Remote Two Has A Long Name");
  TakeRoster();
  ASSERT_EQ(Platform::GetConfab().GetRivals().size(), 4u);
  ASSERT_TRUE(Platform::GetConfab().GetRivals()[1].IsLocal());
  EXPECT_EQ(List(&rivals::NDSPRIMER_RemoteRivalList), (std::vector<XID>{Rival(1), Rival(3), Rival(4)}));
  EXPECT_EQ(Text(&rivals::NDSPRIMER_RivalName, Rival(3)), "Remote One");
  EXPECT_EQ(Text(&rivals::NDSPRIMER_RivalName, Rival(4)), "Remote Two Has A...");
  EXPECT_EQ(Text(&rivals::NDSPRIMER_RivalName, Rival(9)), " ");
  EXPECT_EQ(Text(&rivals::NDSPRIMER_RivalName, Gamer(3)), " ");
  const QebPlatform::Rival remote = Platform::GetConfab().GetRivals()[3];
  ASSERT_FALSE(VoiceChatState::IsRivalMuted(remote));
  EXPECT_EQ(Call(&rivals::NDSPRIMER_RivalMuteToggle, Rival(4), false), 1);
  EXPECT_FALSE(VoiceChatState::IsRivalMuted(remote)) << "no action, no change";
  Call(&rivals::NDSPRIMER_RivalMuteToggle, Rival(4), true);
  EXPECT_TRUE(VoiceChatState::IsRivalMuted(remote));
  EXPECT_TRUE(Net().GetSlotVoiceMuted(3)) << "the lobby keeps the mute for its slot";
  Call(&rivals::NDSPRIMER_RivalMuteToggle, Rival(4), true);
  EXPECT_FALSE(VoiceChatState::IsRivalMuted(remote));
  EXPECT_FALSE(Net().GetSlotVoiceMuted(3));
  // The gamer field's toggle does the same by lobby slot.
  Call(&gamer::NDSPRIMER_GamerMuteToggle, Gamer(3), true);
  EXPECT_TRUE(VoiceChatState::IsRivalMuted(Platform::GetConfab().GetRivals()[2]));
  Call(&gamer::NDSPRIMER_GamerMuteToggle, Gamer(3), true);
  EXPECT_FALSE(VoiceChatState::IsRivalMuted(Platform::GetConfab().GetRivals()[2]));
}

// Two players of this device joined first, two remote ones after them:
// the remote list holds places 3 and 4, the chat list all four; a list
// refilled in its own store holds the same rows, and a departure shrinks
// both.
TEST_F(GamerFieldsTest, TwoLocalAndTwoRemotePlayersListTheRemoteOnesAtPlacesThreeAndFour) {
  EXPECT_TRUE(StartPlatform());
  m_pLobby.reset();  // one mesh at a time: it owns the confab layer's clocks
  m_pLobby = std::make_unique<lobby_support::Devices>(std::vector<uint32_t>{});
  const uint32_t uHere = m_pLobby->Join(std::vector<confabmesh::Rival>{{0xA1u, "Here One"}, {0xA2u, "Here Two"}});
  JoinFriend(0xF1u, "Remote One");
  const uint32_t uLeaving = JoinFriend(0xF2u, "Remote Two");
  ASSERT_TRUE(m_pLobby->AllKnow());
  m_pLobby->Play(uHere);
  cNDS_Store remoteStore;
  cNDS_Store chatStore;
  const auto fill = [](int (*pfn)(cNDS_Query*), cNDS_Store& store) {
    cNDS_Query query;
    query.m_pStore = &store;
    const int iCount = pfn(&query);
    std::vector<XID> ids;
    for (int32_t i = 0; i < store.GetCount(); ++i) ids.push_back(store.GetID(i));
    EXPECT_EQ(iCount, static_cast<int>(ids.size()));
    EXPECT_EQ(store.GetID(store.GetCount()), XID()) << "the row past the last stays empty";
    return ids;
  };
  const std::vector<XID> everyone{XID(chat::kContextUser, 1), XID(chat::kContextUser, 2), XID(chat::kContextUser, 3),
                                  XID(chat::kContextUser, 4)};
  for (int iFill = 0; iFill < 2; ++iFill) {
    EXPECT_EQ(fill(&rivals::NDSPRIMER_RemoteRivalList, remoteStore), (std::vector<XID>{Rival(3), Rival(4)})) << iFill;
    EXPECT_EQ(fill(&chat::NDSPRIMER_LobbyChatPlayerList, chatStore), everyone) << iFill;
  }
  m_pLobby->Leave(uLeaving);
  EXPECT_EQ(fill(&rivals::NDSPRIMER_RemoteRivalList, remoteStore), (std::vector<XID>{Rival(3)}));
  EXPECT_EQ(fill(&chat::NDSPRIMER_LobbyChatPlayerList, chatStore),
            (std::vector<XID>{everyone[0], everyone[1], everyone[2]}));
}

TEST_F(GamerFieldsTest, WithoutASessionTheSessionFieldsListNobody) {
  int iResult = -1;
  EXPECT_TRUE(List(&rivals::NDSPRIMER_RemoteRivalList, &iResult).empty());
  EXPECT_EQ(iResult, 1);
  EXPECT_TRUE(List(&chat::NDSPRIMER_LobbyChatPlayerList, &iResult).empty());
  EXPECT_EQ(iResult, 0);
  EXPECT_EQ(Call(&chat::NDSPRIMER_LobbyChatPlayer, XID(chat::kContextUser, 1), false), 0);
  EXPECT_EQ(Call(&rivals::NDSPRIMER_RivalMuteToggle, Rival(1), true), 1);
}

TEST_F(GamerFieldsTest, AChatLineIsSentAndTheEntryEmptiedAnEmptyLineSendsNothing) {
  OpenSession(true);
  JoinFriend(0xF00Du, "Friend");
  TakeRoster();
  m_pChat = new NetChat;
  auto* pEntry = static_cast<cVI2_2DTextEntry*>(Item("TXT_ChatEntry", nullptr, VI2UI_TYPE_TEXT_ENTRY));
  for (const char* pszLine : {"", "hello there"}) {
    pEntry->SetText(pszLine, true);
    cNDS_Query query;
    Prepare(query, XID(), true, pEntry);
    query.m_DisplayText = "stale";
    EXPECT_EQ(chat::NDSPRIMER_LobbyChatEntry(&query), 1);
    EXPECT_STREQ(query.m_DisplayText.c_str(), "");
    EXPECT_TRUE(query.m_bForceDisplayText);
  }
  ASSERT_EQ(m_pChat->GetQueuedCount(), 1u);
  const std::string strSent = m_pChat->GetQueue()[0].strText;
  EXPECT_EQ(strSent.substr(strSent.size() - 11), "hello there") << strSent;
  // The chat box's seen action clears the second new-message flag.
  m_pChat->MarkNewMessage();
  Call(&chat::NDSPRIMER_LobbyChatSeen, XID(), false);
  EXPECT_TRUE(m_pChat->IsNewMessage2());
  Call(&chat::NDSPRIMER_LobbyChatSeen, XID(), true);
  EXPECT_FALSE(m_pChat->IsNewMessage2());
}

// In the lobby a chat player shows its colour choice; a session player
// the lobby does not seat stays white.
TEST_F(GamerFieldsTest, ChatPlayersTakeTheirLobbyColourOrStayWhite) {
  OpenSession(true);
  JoinFriend(0xF00Du, "Friend");
  TakeRoster();
  EXPECT_EQ(List(&chat::NDSPRIMER_LobbyChatPlayerList),
            (std::vector<XID>{XID(chat::kContextUser, 1), XID(chat::kContextUser, 2)}));
  // The friend's lobby slot carries its colour option: the colour chosen
  // there shows.
  const int32_t iFriend = Net().FindLobbySlotByCode(0xF00Du);
  ASSERT_EQ(iFriend, 1);
  Net().SelectOption(Net().GetLobbyPlayerOptionId(1), 2);
  cNDS_Query seated;
  Prepare(seated, XID(chat::kContextUser, 2), false);
  EXPECT_EQ(chat::NDSPRIMER_LobbyChatPlayer(&seated), 1);
  EXPECT_STREQ(seated.m_DisplayText.c_str(), "Friend");
  EXPECT_EQ(static_cast<uint32_t>(seated.m_ColourCode), NDS_InGame::PackColour(GetTeamColour(2), true));
  // A rival that has no lobby slot yet (the roster has not taken it): white.
  JoinFriend(0xBEEFu, "Other");
  ASSERT_LT(Net().FindLobbySlotByCode(0xBEEFu), 0);
  cNDS_Query unseated;
  Prepare(unseated, XID(chat::kContextUser, 3), false);
  EXPECT_EQ(chat::NDSPRIMER_LobbyChatPlayer(&unseated), 1);
  EXPECT_STREQ(unseated.m_DisplayText.c_str(), "Other");
  EXPECT_EQ(static_cast<uint32_t>(unseated.m_ColourCode), 0xFFFFFFFFu);
  cNDS_Query nobody;
  Prepare(nobody, XID(chat::kContextUser, 7), false);
  EXPECT_EQ(chat::NDSPRIMER_LobbyChatPlayer(&nobody), 1);
  EXPECT_STREQ(nobody.m_DisplayText.c_str(), " ");
  EXPECT_EQ(static_cast<uint32_t>(nobody.m_ColourCode), 0xFFFFFFFFu);
}

// In a match a chat player takes the colour of the match team its player
// plays, whatever its lobby colour; one no team's peep plays keeps the
// lobby's; after the match the lobby's colour again.
TEST_F(GamerFieldsTest, InAMatchAChatPlayerTakesTheColourOfTheTeamItPlays) {
  OpenSession(true);
  JoinFriend(0xF00Du, "Friend");
  JoinFriend(0xBEEFu, "Other");
  TakeRoster();
  ASSERT_EQ(Net().FindLobbySlotByCode(0xF00Du), 1);
  ASSERT_EQ(Net().FindLobbySlotByCode(0xBEEFu), 2);
  Net().SelectOption(Net().GetLobbyPlayerOptionId(1), 2);
  Net().SelectOption(Net().GetLobbyPlayerOptionId(2), 3);
  const auto colour = [](uint16_t uPlayer) {
    cNDS_Query query;
    Prepare(query, XID(chat::kContextUser, uPlayer), false);
    EXPECT_EQ(chat::NDSPRIMER_LobbyChatPlayer(&query), 1);
    return static_cast<uint32_t>(query.m_ColourCode);
  };
  const uint32_t uFriendsLobbyColour = NDS_InGame::PackColour(GetTeamColour(2), true);
  const uint32_t uOthersLobbyColour = NDS_InGame::PackColour(GetTeamColour(3), true);
  ASSERT_EQ(colour(2), uFriendsLobbyColour);
  MatchSpec::Initialise();
  MatchSpec::SetNumTeams(2);
  MatchSpec::SetTeamColourIndex(0, 4);
  MatchSpec::SetTeamColourIndex(1, 5);
  UserMan::Clear();
  const PeepIndex uPeep = UserMan::AddGuestPeep();
  ASSERT_LT(uPeep, UserMan::kMaxPeeps);
  UserMan::SetTeamPeep(1, uPeep);
  UserMan::SetPeepRivalCode(uPeep, 0xF00Du);
  ASSERT_TRUE(MatchSpec::IsAlive());
  EXPECT_EQ(colour(2), NDS_InGame::PackedTeamColour(1, true));
  EXPECT_NE(colour(2), uFriendsLobbyColour) << "the test's team colour should differ from the lobby's";
  EXPECT_EQ(colour(3), uOthersLobbyColour) << "no team's peep plays the other: its lobby colour";
  MatchSpec::ResetFinal();
  UserMan::Clear();
  EXPECT_EQ(colour(2), uFriendsLobbyColour);
}

}  // namespace gamer_fields_test
