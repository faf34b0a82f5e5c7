#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GuiTextLib.h"
#include "game/gui/GuiTextLibImpl.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/support/SourceData.h"

namespace {

struct MarkupRow {
  const char* pszLine;
  const char* pszText;
  std::vector<FM_ColourMarker> spans;  // colour (start only), position, end flag
};

FM_ColourMarker Start(uint32_t uAt, float r, float g, float b) {
  FM_ColourMarker m;
  m.afColour[0] = r;
  m.afColour[1] = g;
  m.afColour[2] = b;
  m.uIndex = uAt;
  return m;
}
FM_ColourMarker End(uint32_t uAt) {
  FM_ColourMarker m;
  m.uIndex = uAt;
  m.bPop = true;
  return m;
}

TEST(NetChatMarkup, ColourTagsBecomeRunsAndOtherBracketsStay) {
  const MarkupRow kRows[] = {
      {"[colour=#FF8000]Al:[/colour] hi", "Al: hi", {Start(0, 1.0f, 128.0f / 255.0f, 0.0f), End(3)}},
      {"[colour=#D98FD3][/colour]x", "x", {Start(0, 217.0f / 255.0f, 143.0f / 255.0f, 211.0f / 255.0f), End(0)}},
      {"a [b] c", "a [b] c", {}},
      {"[colour=#ZZ1G0f]x", "x", {Start(0, 0.0f, 1.0f / 255.0f, 15.0f / 255.0f)}},
      {"[colour=#FF8000", "[colour=#FF8000", {}},
      {"[colour=#FF80001]x", "[colour=#FF80001]x", {}},  // 15 characters: no colour
      {"x[[/colour]]", "x]", {End(1)}},  // the tag runs from the first "[" to the next "]"
      {"", "", {}},
  };
  for (const MarkupRow& row : kRows) {
    SCOPED_TRACE(row.pszLine);
    std::string strText;
    std::vector<FM_ColourMarker> spans;
    NetChat::ParseMarkup(row.pszLine, strText, spans);
    EXPECT_EQ(strText, row.pszText);
    ASSERT_EQ(spans.size(), row.spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].uIndex, row.spans[i].uIndex) << i;
      EXPECT_EQ(spans[i].bPop, row.spans[i].bPop) << i;
      if (spans[i].bPop) continue;
      for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(spans[i].afColour[c], row.spans[i].afColour[c]) << i << " " << c;
      EXPECT_EQ(spans[i].afColour[3], 1.0f);
    }
  }
}

TEST(NetChatNames, ATypedNameFindsTheOnlyHolderOrTheUniqueBestScoreAmongRemoteRivals) {
  const std::vector<NetChat::RivalName> rivals = {
      {"Me", 1, true}, {"Alan", 2, false}, {"Al", 3, false}, {"Bob", 4, false}, {"Bot", 5, false}};
  struct Row {
    const char* pszWord;
    uint64_t uCode;
    const char* pszRewritten;
  } const kRows[] = {
      {"Al hi", 3, "Al hi"},        // Al 2+20 against Alan 2+10
      {"lan hi", 2, "lan hi"},      // the only holder
      {"al hi", NetChat::kNoRival, "al hi"},  // names are compared case by case
      {"Bo hi", NetChat::kNoRival, "Bo hi"},  // Bob and Bot tie
      {"Me hi", NetChat::kNoRival, "Me hi"},  // the local player is no target
      {" hi", NetChat::kNoRival, " hi"},
      {"ob", 4, "ob"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszWord);
    std::string strWord = row.pszWord;
    EXPECT_EQ(NetChat::FindRivalByName(strWord, rivals), row.uCode);
    EXPECT_EQ(strWord, row.pszRewritten);
  }
  // A name that several hold and one scores best for is written out whole.
  const std::vector<NetChat::RivalName> two = {{"Alana", 7, false}, {"xAlan", 8, false}};
  std::string strWord = "Alan hi";
  EXPECT_EQ(NetChat::FindRivalByName(strWord, two), 7u);
  EXPECT_EQ(strWord, "Alana hi");
}

class NetChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetSetup::Destroy();
    m_pSetup = NetSetup::Create();
    m_pChat = new NetChat;
  }
  void TearDown() override {
    m_pChat = nullptr;
    NetSetup::Destroy();
  }
  QebPtr<NetChat> m_pChat;
  NetSetup* m_pSetup = nullptr;
};

TEST_F(NetChatTest, TheHistoryKeepsAHundredLinesCutsLongOnesAndDropsUnterminatedOnes) {
  for (int i = 0; i < 101; ++i) {
    const std::string strLine = "line " + std::to_string(i);
    m_pChat->ReceiveLine(0x77, strLine.c_str(), strLine.size() + 1);
  }
  ASSERT_EQ(m_pChat->GetMessages().GetCount(), NetChat::kMaxHistory);
  EXPECT_EQ(m_pChat->GetMessages().GetMessage(0).m_Text, "line 1");
  EXPECT_EQ(m_pChat->GetMessages().GetMessage(99).m_Text, "line 100");
  EXPECT_TRUE(m_pChat->IsNewMessage());

  const std::string strLong(700, 'x');
  m_pChat->ReceiveLine(0x77, strLong.c_str(), strLong.size() + 1);
  EXPECT_EQ(m_pChat->GetMessages().GetMessage(99).m_Text, std::string(NetChat::kMaxLineBytes, 'x'));
  const char kUnterminated[4] = {'a', 'b', 'c', 'd'};
  m_pChat->ReceiveLine(0x77, kUnterminated, sizeof kUnterminated);
  EXPECT_EQ(m_pChat->GetMessages().GetMessage(99).m_Text, std::string(NetChat::kMaxLineBytes, 'x'));
  m_pChat->ReceiveLine(0x77, nullptr, 0);
  EXPECT_EQ(m_pChat->GetMessages().GetCount(), NetChat::kMaxHistory);
}

TEST_F(NetChatTest, SixSendersCanBeIgnoredASeventhIsNotStoredAndAnIgnoredLineIsDropped) {
  for (uint64_t u = 1; u <= 6; ++u) EXPECT_TRUE(m_pChat->IgnoreSender(u));
  EXPECT_FALSE(m_pChat->IgnoreSender(7));
  EXPECT_FALSE(m_pChat->IsIgnored(7));
  EXPECT_FALSE(m_pChat->IgnoreSender(3));  // listed already
  m_pChat->ReceiveLine(3, "hidden", 7);
  m_pChat->ReceiveLine(7, "shown", 6);
  ASSERT_EQ(m_pChat->GetMessages().GetCount(), 1u);
  EXPECT_EQ(m_pChat->GetMessages().GetMessage(0).m_Text, "shown");
  m_pChat->Clear();
  EXPECT_FALSE(m_pChat->IsIgnored(3));
  EXPECT_EQ(m_pChat->GetMessages().GetCount(), 0u);
}

TEST_F(NetChatTest, ALineGoesThroughTheConfabAndTheSendersOwnCopyNamesThemYouBeforeTheFirstSpace) {
  m_pChat->SendChat("not in a session");
  EXPECT_EQ(m_pChat->GetQueuedCount(), 0u);  // no active confab: ignored
  lobby_support::Devices devices({1, 1});
  devices.Play(0);
  m_pSetup->UpdateRivalRoster();
  ASSERT_EQ(m_pSetup->GetFirstLocalLobbyPlayerCode(), lobby_support::Devices::Code(0, 0));
  m_pChat->SendChat("");
  EXPECT_EQ(m_pChat->GetQueuedCount(), 0u);
  m_pChat->SendChat("hi Gamer");
  ASSERT_EQ(m_pChat->GetQueuedCount(), 1u);
  m_pChat->LogicalUpdate(1.0f / 60.0f);  // sent
  EXPECT_EQ(m_pChat->GetQueuedCount(), 0u);
  // The other device has the line as it was sent.
  const QebPlatform::Docket page = devices.confabs[1].Receive("TextChatData");
  ASSERT_TRUE(page.IsValid());
  XtsString line;
  ASSERT_TRUE(page.GetString("ChatString", line));
  const std::string strSent = line.GetText();
  EXPECT_EQ(strSent.rfind("[colour=#", 0), 0u) << strSent;
  EXPECT_EQ(strSent.substr(strSent.find(']') + 1), "Gamer:[/colour] hi Gamer");
  EXPECT_EQ(strSent.find(']'), 15u) << "six digits of the team's colour";
  m_pChat->LogicalUpdate(1.0f / 60.0f);  // this device's own copy arrives
  ASSERT_EQ(m_pChat->GetMessages().GetCount(), 1u);
  const XString strYou = GuiTextLib::GetText("Gui.Chat.You");
  EXPECT_EQ(m_pChat->GetMessages().GetMessage(0).m_Text, std::string(strYou.c_str()) + ": hi Gamer");
  ASSERT_EQ(m_pChat->GetMessages().GetMessage(0).m_Markers.size(), 2u);
  EXPECT_EQ(m_pChat->GetMessages().GetMessage(0).m_Markers[1].uIndex, strYou.GetLength() + 1);
  // The session ends: the next update empties the history.
  Platform::SetConfab(QebPlatform::Confab());
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  EXPECT_EQ(m_pChat->GetMessages().GetCount(), 0u);
}

// Three devices of one session, this one the first. A chat page names its
// sender; only lines whose sending device plays the named player are shown.
TEST_F(NetChatTest, ALineIsShownOnlyWhenItsDevicePlaysThePlayerItNames) {
  lobby_support::Devices devices({1, 1, 1});
  devices.Play(0);
  m_pSetup->UpdateRivalRoster();
  const auto send = [&devices](uint32_t uFrom, uint64_t uNamed, const char* pszText) {
    QebPlatform::Docket page = devices.confabs[uFrom].CreateDocket("TextChatData");
    page.SetUint64("RivalSender", uNamed);
    page.SetString("ChatString", pszText);
    devices.confabs[uFrom].SendTo(page, lobby_support::Devices::Code(0, 0));
  };
  using lobby_support::Devices;
  struct Case {
    uint32_t uFrom;
    uint64_t uNamed;
    const char* pszText;
    bool bShown;
  } const kCases[] = {
      {1, Devices::Code(1, 0), "from its own player", true},
      {1, Devices::Code(2, 0), "as the third device's player", false},  // an ignore would not hold against it
      {2, Devices::Code(0, 0), "as this device's own player", false},   // would pass for the own copy
      {2, 0x999, "as nobody", false},
      {2, Devices::Code(2, 0), "the third from its own", true},
  };
  for (const Case& c : kCases) send(c.uFrom, c.uNamed, c.pszText);
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  std::vector<std::string> shown;
  for (uint32_t i = 0; i < m_pChat->GetMessages().GetCount(); ++i)
    shown.push_back(m_pChat->GetMessages().GetMessage(i).m_Text);
  std::vector<std::string> expected;
  for (const Case& c : kCases)
    if (c.bShown) expected.push_back(c.pszText);
  EXPECT_EQ(shown, expected);
  // A player this device ignores stays ignored whichever device names it.
  m_pChat->IgnoreSender(Devices::Code(1, 0));
  send(1, Devices::Code(1, 0), "ignored");
  send(2, Devices::Code(1, 0), "ignored, through another device");
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  EXPECT_EQ(m_pChat->GetMessages().GetCount(), expected.size());
}

// Device 0 plays; other players join the session by name.
class NetChatCommandTest : public NetChatTest {
 protected:
  void SetUp() override {
    NetChatTest::SetUp();
    m_pDevices = std::make_unique<lobby_support::Devices>(std::vector<uint32_t>{1});
    m_pDevices->Play(0);
    m_pSetup->UpdateRivalRoster();
  }
  void TearDown() override {
    m_pDevices.reset();
    NetChatTest::TearDown();
  }
  // A device of its own for that player.
  void Join(uint64_t uCode, const char* pszName) {
    m_pDevices->Join({{uCode, pszName}});
    ASSERT_TRUE(m_pDevices->AllKnow());
    m_pDevices->Play(0);
  }
  std::unique_ptr<lobby_support::Devices> m_pDevices;
};

std::string Text(const char* pszKey, const std::string& strName = "") {
  std::string strText = GuiTextLib::GetText(pszKey).c_str();
  for (const std::string strMarker : {"#PlayerName#", "%PlayerName%"}) {
    const size_t uAt = strText.find(strMarker);
    if (uAt != std::string::npos) strText.replace(uAt, strMarker.size(), strName);
  }
  return strText;
}

TEST_F(NetChatCommandTest, CommandsChooseTheirChannelTheirTargetAndTheirReply) {
  Join(0xA1, "Alan");
  Join(0xA2, "Al");
  const uint64_t uOwn = lobby_support::Devices::Code(0, 0);
  struct Row {
    const char* pszLine;
    uint32_t uChannel;
    uint64_t uTarget;
    std::string strText;  // empty: checked by its end only
  } const kRows[] = {
      {"/w Al hi", NetChat::kChatChannel_Whisper, 0xA2, "hi"},
      {"/W Alan hi there", NetChat::kChatChannel_Whisper, 0xA1, "hi there"},
      {"/w al hi", NetChat::kChatChannel_Direct, uOwn, Text("Gui.Chat.Player.Not.Found", "al")},
      {"/team", NetChat::kChatChannel_Direct, uOwn, Text("Gui.Chat.Invalid.Command")},
      {"/dance now", NetChat::kChatChannel_Direct, uOwn, Text("Gui.Chat.Invalid.Command")},
      {"/ignorelist", NetChat::kChatChannel_Direct, uOwn, Text("Gui.Chat.IgnoreList.Empty")},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszLine);
    const NetChat::Outgoing out = m_pChat->ParseInput(row.pszLine);
    EXPECT_EQ(out.uChannel, row.uChannel);
    EXPECT_EQ(out.uTarget, row.uTarget);
    EXPECT_EQ(out.strText, row.strText);
  }
  // "/T" is team chat: to the player's own lobby team.
  const NetChat::Outgoing team = m_pChat->ParseInput("/T Hello");
  EXPECT_EQ(team.uChannel, NetChat::kChatChannel_Team);
  EXPECT_EQ(team.strText.substr(team.strText.find(']') + 1), "Gamer: Hello");
  const NetChat::Outgoing all = m_pChat->ParseInput("plain");
  EXPECT_EQ(all.uChannel, NetChat::kChatChannel_All);
  EXPECT_EQ(all.uTarget, NetChat::kNoRival);
}

TEST_F(NetChatCommandTest, ASeventhIgnoreIsAnsweredButNotStoredAndUnignoreFreesTheSlot) {
  const char* const kNames[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7"};
  for (uint64_t i = 0; i < 7; ++i) Join(0xB0 + i, kNames[i]);
  for (uint64_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(kNames[i]);
    const NetChat::Outgoing out = m_pChat->ParseInput(std::string("/ignore ") + kNames[i]);
    EXPECT_EQ(out.uChannel, NetChat::kChatChannel_Direct);
    EXPECT_EQ(out.strText, Text("Gui.Chat.Ignored", kNames[i]));
    EXPECT_EQ(m_pChat->IsIgnored(0xB0 + i), i < 6);
  }
  EXPECT_EQ(m_pChat->ParseInput("/ignore P1").strText, Text("Gui.Chat.IgnoreList.Exists", "P1"));
  EXPECT_EQ(m_pChat->ParseInput("/unignore P1").strText, Text("Gui.Chat.UnIgnored", "P1"));
  EXPECT_FALSE(m_pChat->IsIgnored(0xB0));
  EXPECT_TRUE(m_pChat->ParseInput("/unignore P1").strText.empty());  // not listed: nothing sent
  // A player who left frees the slot at the next "/ignore".
  m_pDevices->LeaveGamer(0xB1);
  m_pDevices->Play(0);
  EXPECT_EQ(m_pChat->ParseInput("/ignore P7").strText, Text("Gui.Chat.Ignored", "P7"));
  EXPECT_TRUE(m_pChat->IsIgnored(0xB6));
  EXPECT_FALSE(m_pChat->IsIgnored(0xB1));
}

TEST_F(NetChatCommandTest, AWhisperToARivalWhoLeftIsDroppedAndAnAnsweredCommandReachesOnlyThisPlayer) {
  Join(0xA2, "Al");
  m_pChat->SendChat("/w Al hi");
  ASSERT_EQ(m_pChat->GetQueuedCount(), 1u);
  m_pDevices->LeaveGamer(0xA2);
  m_pDevices->Play(0);
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  EXPECT_EQ(m_pChat->GetMessages().GetCount(), 0u);  // not even the sender's copy
  m_pChat->SendChat("/nonsense");
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  ASSERT_EQ(m_pChat->GetMessages().GetCount(), 1u);
  EXPECT_EQ(m_pChat->GetMessages().GetMessage(0).m_Text, Text("Gui.Chat.Invalid.Command"));
}

// With the game's own English texts every answer a command gives is words
// (no key shown as itself, no marker left) and names the player it is about.
TEST_F(NetChatCommandTest, InTheShippedEnglishEveryCommandsAnswerIsWordsNamingItsPlayer) {
  std::ifstream in(test_support::DataFolder() + "/DataPC/Language/AllTextEng.bin", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(Gui::TextLibImpl::SetLanguageImage(0, bytes.data(), static_cast<uint32_t>(bytes.size()), "Eng"));
  Join(0xA1, "Alan");
  struct Row {
    const char* pszLine;
    const char* pszNamed;  // the player the answer names, or null
  } const kRows[] = {
      {"/help", nullptr},         {"/h", nullptr},           {"/dance", nullptr},
      {"/ignorelist", nullptr},   {"/w Nobody hi", "Nobody"}, {"/ignore Alan", "Alan"},
      {"/ignore Alan", "Alan"},   {"/ignorelist", "Alan"},    {"/unignore Alan", "Alan"},
  };
  std::vector<std::string> answers;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszLine);
    const NetChat::Outgoing out = m_pChat->ParseInput(row.pszLine);
    EXPECT_EQ(out.uChannel, NetChat::kChatChannel_Direct);
    EXPECT_EQ(out.strText.find("Gui.Chat"), std::string::npos) << out.strText;
    EXPECT_EQ(out.strText.find('#'), std::string::npos) << out.strText;
    EXPECT_GE(out.strText.size(), 10u) << out.strText;
    if (row.pszNamed != nullptr) {
      EXPECT_NE(out.strText.find(row.pszNamed), std::string::npos) << out.strText;
    }
    answers.push_back(out.strText);
  }
  // The help lists every command on lines of its own.
  for (const char* pszCommand : {"/team", "/whisper", "/ignore", "/unignore", "/ignorelist", "/help"})
    EXPECT_NE(answers[0].find(pszCommand), std::string::npos) << pszCommand;
  EXPECT_NE(answers[0].find('\n'), std::string::npos);
  EXPECT_EQ(answers[0], answers[1]);
  // Ignoring twice, the list before and after, and the unignore: each its own answer.
  EXPECT_NE(answers[5], answers[6]);
  EXPECT_NE(answers[3], answers[7]);
  EXPECT_NE(answers[5], answers[8]);
  // The whisper's two texts are words too.
  for (const char* pszKey : {"Gui.Chat.Player.Whispers", "Gui.Chat.Player.You.Whisper", "Gui.Chat.You"})
    EXPECT_TRUE(GuiTextLib::HasText(pszKey)) << pszKey;
  GuiTextLib::SetLanguage(0, "");  // the library empty again for the cases after
}

// In a match a player's colour is its team's and "/t" reaches the players
// of its team's alliance: this player (team 0) and Alan (team 1) share
// alliance 1, Al (team 2) stands alone in alliance 0. Once the match is
// over the lobby's team and colour apply again.
TEST_F(NetChatCommandTest, InAMatchTheLineTakesTheTeamsColourAndTeamChatGoesToTheAlliance) {
  Join(0xA1, "Alan");
  Join(0xA2, "Al");
  const uint64_t uOwn = lobby_support::Devices::Code(0, 0);
  const std::string strLobbyColour = m_pChat->ParseInput("hi").strText.substr(0, 16);
  MatchSpec::Initialise();
  MatchSpec::SetNumTeams(3);
  MatchSpec::SetNumAlliances(2);
  MatchSpec::SetNumAllianceTeams(0, 1);
  MatchSpec::SetAllianceTeam(0, 0, 2);
  MatchSpec::SetNumAllianceTeams(1, 2);
  MatchSpec::SetAllianceTeam(1, 0, 0);
  MatchSpec::SetAllianceTeam(1, 1, 1);
  const uint64_t codes[3] = {uOwn, 0xA1, 0xA2};
  UserMan::Clear();
  for (uint32_t uTeam = 0; uTeam < 3; ++uTeam) {
    MatchSpec::SetTeamColourIndex(uTeam, 5 - uTeam);
    const PeepIndex uPeep = UserMan::AddGuestPeep();
    ASSERT_LT(uPeep, UserMan::kMaxPeeps);
    UserMan::SetTeamPeep(uTeam, uPeep);
    UserMan::SetPeepRivalCode(uPeep, codes[uTeam]);
  }
  char szColour[8];
  const uint32_t uWord = MatchSpec::GetTeamColour(0);
  std::snprintf(szColour, sizeof szColour, "%02x%02x%02x", uWord & 0xFF, (uWord >> 8) & 0xFF, (uWord >> 16) & 0xFF);
  const std::string strMatchColour = std::string("[colour=#") + szColour + "]";
  EXPECT_NE(strMatchColour, strLobbyColour) << "the test's team colour should differ from the lobby's";
  EXPECT_EQ(m_pChat->ParseInput("hi").strText, strMatchColour + "Gamer:[/colour] hi");
  const NetChat::Outgoing team = m_pChat->ParseInput("/t go left");
  EXPECT_EQ(team.uChannel, NetChat::kChatChannel_Team);
  EXPECT_EQ(team.uTarget, 1u) << "the alliance of the player's team";
  EXPECT_EQ(team.strText, strMatchColour + "Gamer: go left");
  // Sent: Alan's device and this one have it, Al's has not.
  m_pChat->SendChat("/t go left");
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  const auto Heard = [this](uint32_t d) { return m_pDevices->confabs[d].Receive("TextChatData").IsValid(); };
  EXPECT_TRUE(Heard(1));
  EXPECT_FALSE(Heard(2));
  m_pDevices->Play(0);
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  ASSERT_EQ(m_pChat->GetMessages().GetCount(), 1u) << "this player's own copy";
  // The match is over: the lobby's colour again.
  MatchSpec::ResetFinal();
  UserMan::Clear();
  EXPECT_EQ(m_pChat->ParseInput("hi").strText.substr(0, 16), strLobbyColour);
}

// Outside a match a team line goes to the rivals whose lobby team is the
// player's own: not to one on another team, nor to one whose options this
// lobby holds no record of (no slot, no team option).
TEST_F(NetChatCommandTest, InTheLobbyTeamChatReachesOnlyTheRivalsOfItsLobbyTeam) {
  Join(0xA1, "Alan");
  Join(0xA2, "Al");
  Join(0xA3, "Bob");
  const uint64_t uOwn = lobby_support::Devices::Code(0, 0);
  const auto SetTeam = [this](uint64_t uCode, uint32_t uAlliance) {
    m_pSetup->CreatePlayerOptionTracking(uCode);
    const int32_t iRecord = m_pSetup->GetPlayerOptionTrackingIndex(uCode);
    ASSERT_GE(iRecord, 0) << uCode;
    const int32_t iOption = NetSetup::kPlayerOption_Alliance + iRecord * NetSetup::kPlayerOptionStride;
    m_pSetup->SelectOption(iOption, uAlliance);
    ASSERT_EQ(m_pSetup->GetSelectedOptionIndex(iOption), static_cast<int32_t>(uAlliance)) << uCode;
  };
  SetTeam(uOwn, 0);  // the first team, the value a missing option must not pass for
  SetTeam(0xA1, 0);  // the same team
  SetTeam(0xA3, 4);  // another team
  m_pSetup->ForgetPlayerOptions(0xA2);
  ASSERT_LT(m_pSetup->GetPlayerOptionTrackingIndex(0xA2), 0) << "Al has no options here";
  const NetChat::Outgoing team = m_pChat->ParseInput("/t go left");
  EXPECT_EQ(team.uChannel, NetChat::kChatChannel_Team);
  EXPECT_EQ(team.uTarget, 0u) << "the player's own lobby team";
  m_pChat->SendChat("/t go left");
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  const auto Heard = [this](uint32_t d) { return m_pDevices->confabs[d].Receive("TextChatData").IsValid(); };
  EXPECT_TRUE(Heard(1)) << "Alan, of the same team";
  EXPECT_FALSE(Heard(2)) << "Al, without a team option";
  EXPECT_FALSE(Heard(3)) << "Bob, of another team";
  m_pDevices->Play(0);
  m_pChat->LogicalUpdate(1.0f / 60.0f);
  ASSERT_EQ(m_pChat->GetMessages().GetCount(), 1u) << "this player's own copy";
  EXPECT_NE(m_pChat->GetMessages().GetMessage(0).m_Text.find(": go left"), std::string::npos);
}

}  // namespace
