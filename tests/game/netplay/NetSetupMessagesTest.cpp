#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/ui/cRM_System.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/LobbyTeamDescription.h"
#include "game/netplay/NetHelper.h"
#include "game/netplay/NetSetup.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"

namespace {

using lobby_support::Devices;

// Two devices of one session, each with a lobby service of its own; device
// 0 hosts. Each service's roster holds every rival of the session.
class NetSetupMessagesTest : public ::testing::Test {
 protected:
  NetSetupMessagesTest() : m_Devices({1, 2}) {
    lobby_support::LoadShippedValueMaps();
    NetSetup::Destroy();
    QebAssertCapture asserts;  // the second service reports the first
    for (QebPtr<NetSetup>& pSetup : m_Setups) {
      pSetup = new NetSetup;
      pSetup->RebuildOptionTables();
      const std::vector<QebPlatform::Rival> rivals = m_Devices.confabs[0].GetRivals();
      for (uint32_t i = 0; i < rivals.size(); ++i) pSetup->SetSlot(i, rivals[i].GetCode(), false);
      pSetup->SetNumOccupiedSlots(static_cast<uint32_t>(rivals.size()));
    }
  }
  ~NetSetupMessagesTest() override {
    for (QebPtr<NetSetup>& pSetup : m_Setups) pSetup = nullptr;
    SchemeValueMapping::Shutdown();
  }
  // Device d's service, with d's confab made the game's.
  NetSetup& On(uint32_t d) {
    m_Devices.Play(d);
    return *m_Setups[d];
  }
  // Clears every option's changed flag of table 0.
  static void TakeAll(NetSetup& setup) {
    for (uint32_t i = 0; i < NetSetup::kMaxOptions; ++i)
      if (NetOptions* p = setup.GetTableEntry(0, i)) p->TakeChanged();
  }
  static std::vector<uint8_t> Take(Devices& devices, uint32_t d, const char* pszName) {
    devices.Play(d);
    uint32_t uSize = 0;
    uint8_t* p = NetHelper::ReceiveBuffer(pszName, uSize);
    std::vector<uint8_t> bytes(p, p + uSize);
    delete[] p;
    return bytes;
  }

  // Sends those bytes as a buffer page of that name from device d, as a
  // device that does not follow the rules could.
  static void SendAs(Devices& devices, uint32_t d, const char* pszName, const std::vector<uint8_t>& bytes) {
    devices.Play(d);
    ASSERT_TRUE(NetHelper::SendBuffer(pszName, bytes.data(), static_cast<uint32_t>(bytes.size())));
  }
  static std::vector<uint8_t> WithCode(std::vector<uint8_t> bytes, uint64_t uCode) {
    NetHelper::WriteUint64(bytes.data(), bytes.data() + bytes.size(), uCode);
    return bytes;
  }

  // A lobby service per device, each with the lobby's rivals seated in
  // their order and its own device's first gamer as the local one.
  template <size_t N>
  static void StartServices(Devices& devices, QebPtr<NetSetup> (&setups)[N]) {
    QebAssertCapture asserts;  // each further service reports the first
    for (uint32_t d = 0; d < N; ++d) {
      setups[d] = new NetSetup;
      setups[d]->RebuildOptionTables();
      setups[d]->SetLocalGamerCode(Devices::Code(d, 0));
      const std::vector<QebPlatform::Rival> rivals = devices.confabs[d].GetRivals();
      for (uint32_t i = 0; i < rivals.size(); ++i) setups[d]->SetSlot(i, rivals[i].GetCode(), false);
      setups[d]->SetNumOccupiedSlots(static_cast<uint32_t>(rivals.size()));
    }
  }

  // A fresh primary user whose one saved team, in use, has that name.
  static PeepIndex UserWithTeam(const char* pszTeam) {
    UserMan::Clear();
    const PeepIndex uPeep = UserMan::AddPeep();
    UserMan::SetPrimaryPeep(uPeep);
    UserTeamMan& teams = *UserTeamMan::GetInstance();
    teams.Clear();
    UserTeam team(uPeep);
    team.SetTeamName(pszTeam);
    team.SetInUse(true);
    teams.AddTeam(team);
    return uPeep;
  }

  Devices m_Devices;
  QebPtr<NetSetup> m_Setups[2];
};

TEST_F(NetSetupMessagesTest, OnlyTheMastersHostOptionsApply) {
  TakeAll(On(0));
  TakeAll(On(1));
  On(0).SelectOption(10, 2);
  On(0).SendHostLobbyOptions();
  const std::vector<uint8_t> options = Take(m_Devices, 1, "HostLobbyOptions");
  ASSERT_FALSE(options.empty());
  ASSERT_FALSE(Take(m_Devices, 0, "HostLobbyOptions").empty());
  On(0).SelectOption(10, 0);
  TakeAll(On(0));
  On(0).HaveLobbyOptionsChanged(true);
  // The same bytes from a member that does not lead: refused everywhere,
  // its own device included, and taken.
  SendAs(m_Devices, 1, "HostLobbyOptions", options);
  for (uint32_t d = 0; d < 2; ++d) {
    EXPECT_FALSE(On(d).ReceiveHostLobbyOptions()) << d;
    EXPECT_EQ(On(d).GetSelectedOptionIndex(10), 0) << d;
    EXPECT_FALSE(On(d).HaveLobbyOptionsChanged(false)) << d;
    EXPECT_EQ(m_Devices.confabs[d].GetPendingCount(), 0u) << d;
  }
  SendAs(m_Devices, 0, "HostLobbyOptions", options);
  EXPECT_TRUE(On(1).ReceiveHostLobbyOptions());
  EXPECT_EQ(On(1).GetSelectedOptionIndex(10), 2);
  // The master's own message, back after a later choice: the change is
  // signalled, the later choice stays.
  EXPECT_TRUE(On(0).ReceiveHostLobbyOptions());
  EXPECT_EQ(On(0).GetSelectedOptionIndex(10), 0);
  EXPECT_TRUE(On(0).HaveLobbyOptionsChanged(false));
}

TEST_F(NetSetupMessagesTest, PlayerOptionsApplyOnlyFromTheDeviceThatPlaysThemOrTheMaster) {
  m_Devices.AddDevice(1);
  const uint64_t kHostsPlayer = Devices::Code(0, 0);
  const uint64_t kOwn = Devices::Code(1, 1);
  const uint64_t kThirds = Devices::Code(2, 0);
  constexpr int32_t kAiLevel = 0x100033;  // of record 0; each record adds 0x1000
  for (uint32_t d = 0; d < 2; ++d) {
    for (const uint64_t uCode : {kHostsPlayer, kOwn, kThirds}) On(d).CreatePlayerOptionTracking(uCode);
    for (uint32_t r = 0; r < 3; ++r)
      for (const auto& pOption : On(d).GetPlayerOptionTracking(r).options) pOption->TakeChanged();
  }
  const int32_t iDefault = On(0).GetSelectedOptionIndex(kAiLevel);
  ASSERT_NE(iDefault, 4);
  // Device 1 sets its own player's AI level: the host takes it.
  On(1).SelectOption(kAiLevel + 0x1000, 4);
  On(1).SendLobbyPlayerOptions();
  EXPECT_TRUE(On(0).CheckIncomingPlayerOptionsChange());
  EXPECT_EQ(On(0).GetSelectedOptionIndex(kAiLevel + 0x1000), 4);
  const std::vector<uint8_t> level = Take(m_Devices, 2, "LobbyPlayerOptions");
  ASSERT_GE(level.size(), 9u);
  // The same option for players device 1 does not play, or that nobody's
  // record holds yet: refused, and nothing is held for later.
  for (const uint64_t uCode : {kHostsPlayer, kThirds, uint64_t{0x999}}) {
    SendAs(m_Devices, 1, "LobbyPlayerOptions", WithCode(level, uCode));
    EXPECT_FALSE(On(0).CheckIncomingPlayerOptionsChange()) << uCode;
  }
  EXPECT_EQ(On(0).GetSelectedOptionIndex(kAiLevel), iDefault);
  EXPECT_EQ(On(0).GetSelectedOptionIndex(kAiLevel + 0x2000), iDefault);
  EXPECT_EQ(On(0).GetPendingPlayerOptionCount(), 0u);
  // The third device's own, and the master speaking for a player of
  // another device, apply.
  SendAs(m_Devices, 2, "LobbyPlayerOptions", WithCode(level, kThirds));
  EXPECT_TRUE(On(0).CheckIncomingPlayerOptionsChange());
  EXPECT_EQ(On(0).GetSelectedOptionIndex(kAiLevel + 0x2000), 4);
  while (!Take(m_Devices, 1, "LobbyPlayerOptions").empty()) {
  }
  SendAs(m_Devices, 0, "LobbyPlayerOptions", WithCode(level, kThirds));
  EXPECT_TRUE(On(1).CheckIncomingPlayerOptionsChange());
  EXPECT_EQ(On(1).GetSelectedOptionIndex(kAiLevel + 0x2000), 4);
}

TEST_F(NetSetupMessagesTest, KickAllianceAndRankMessagesAreCheckedForTheirSender) {
  const uint64_t kMine = Devices::Code(1, 0);
  // A kick only from the master.
  SendAs(m_Devices, 1, "FriendlyKickMessage", WithCode(std::vector<uint8_t>(8), kMine));
  uint64_t uKicked = 5;
  EXPECT_FALSE(On(1).ReceiveFriendlyKick(uKicked));
  EXPECT_EQ(uKicked, 5u);
  EXPECT_FALSE(On(0).ReceiveFriendlyKick(uKicked));
  EXPECT_EQ(uKicked, 5u);
  // An alliance only from the master.
  On(1).CreatePlayerOptionTracking(kMine);
  const int32_t iAlliance = 0x100034;
  On(1).SelectOption(iAlliance, 0);
  On(1).SendAllianceSync(kMine, 4);
  EXPECT_TRUE(On(1).ReceiveAllianceSync()) << "taken";
  EXPECT_EQ(On(1).GetSelectedOptionIndex(iAlliance), 0);
  On(0).SendAllianceSync(kMine, 4);
  EXPECT_TRUE(On(1).ReceiveAllianceSync());
  EXPECT_EQ(On(1).GetSelectedOptionIndex(iAlliance), 4);
  // Rank only for the sender's own players, the master's included.
  std::vector<uint8_t> rank(16);
  NetHelper::WriteUint32(rank.data() + 8, rank.data() + 12, 1200);
  NetHelper::WriteUint32(rank.data() + 12, rank.data() + 16, 3);
  SendAs(m_Devices, 1, "PlayerRankInfo", WithCode(rank, Devices::Code(0, 0)));
  SendAs(m_Devices, 0, "PlayerRankInfo", WithCode(rank, Devices::Code(1, 1)));
  SendAs(m_Devices, 1, "PlayerRankInfo", WithCode(rank, Devices::Code(1, 1)));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(On(0).ReceivePlayerRankInfo());
  EXPECT_EQ(On(0).GetPlayerRank(Devices::Code(0, 0)), 10u) << "unknown";
  EXPECT_EQ(On(0).GetPlayerRank(Devices::Code(1, 1)), 3u);
  EXPECT_EQ(On(0).FindPlayerRankInfo(Devices::Code(1, 1))->points, 1200);
}

TEST_F(NetSetupMessagesTest, TheHostsChangedOptionsReachEveryDevice) {
  TakeAll(On(0));
  TakeAll(On(1));
  On(0).SelectOption(10, 2);
  On(0).SetOptionValueText(3, 0, "Crazy");
  On(0).SendHostLobbyOptions();
  EXPECT_FALSE(On(0).FindOption(10)->IsChanged()) << "taken";
  EXPECT_TRUE(On(1).ReceiveHostLobbyOptions());
  EXPECT_EQ(On(1).GetSelectedOptionIndex(10), 2);
  EXPECT_STREQ(On(1).GetOptionText(3, 0).c_str(), "Crazy");
  EXPECT_TRUE(On(1).HaveLobbyOptionsChanged(false));
  EXPECT_FALSE(On(1).ReceiveHostLobbyOptions()) << "one message only";
  EXPECT_TRUE(On(0).ReceiveHostLobbyOptions()) << "the sender gets its own";
  // Nothing changed: nothing sent. A device that is not the host takes its
  // flags and sends nothing.
  On(0).SendHostLobbyOptions();
  On(1).SelectOption(11, 1);
  On(1).SendHostLobbyOptions();
  EXPECT_FALSE(On(1).FindOption(11)->IsChanged());
  EXPECT_TRUE(Take(m_Devices, 0, "HostLobbyOptions").empty());
  On(1).SelectOption(11, 2);
  On(1).SendHostLobbyOptionsTo(Devices::Code(0, 0));
  EXPECT_FALSE(On(1).FindOption(11)->IsChanged());
  EXPECT_TRUE(Take(m_Devices, 0, "HostLobbyOptions").empty());
  // To one newcomer: only its device gets them.
  On(0).MarkAllOptionsChanged();
  On(0).SendHostLobbyOptionsTo(Devices::Code(1, 1));
  EXPECT_TRUE(Take(m_Devices, 0, "HostLobbyOptions").empty());
  const std::vector<uint8_t> all = Take(m_Devices, 1, "HostLobbyOptions");
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[0], On(0).CountOptions(0));
}

TEST_F(NetSetupMessagesTest, AHostileHostMessageIsRefusedWholeAndChangesNothing) {
  TakeAll(On(0));
  On(0).SelectOption(10, 2);
  On(0).SelectOption(12, 1);
  On(0).SendHostLobbyOptions();
  const std::vector<uint8_t> good = Take(m_Devices, 1, "HostLobbyOptions");
  ASSERT_GT(good.size(), 8u);
  ASSERT_EQ(good[0], 2);
  // The second entry's index sits after the first record.
  const uint32_t uFirstEntry = good[4];
  NetOptions::Parsed first;
  const uint8_t* pAfterFirst = On(1).GetTableEntry(0, uFirstEntry)->Parse(good.data() + 8, good.data() + good.size(), first);
  ASSERT_NE(pAfterFirst, nullptr);
  const size_t uSecondIndexAt = static_cast<size_t>(pAfterFirst - good.data());
  // The weapon settings' entry: 35 values, unlike option 12's.
  uint8_t uWeapons = 0;
  for (uint32_t i = 0; i < NetSetup::kMaxOptions; ++i)
    if (On(1).GetTableEntry(0, i) != nullptr && On(1).GetTableEntry(0, i)->GetId() == 48) uWeapons = static_cast<uint8_t>(i);
  struct Case {
    const char* pszName;
    size_t uAt;
    std::vector<uint8_t> bytes;
    size_t uCut;
  };
  const Case kCases[] = {
      {"second entry at 256", uSecondIndexAt, {0, 1, 0, 0}, 0},
      {"second entry empty", uSecondIndexAt, {200, 0, 0, 0}, 0},
      {"count past the length", 0, {0xFF, 0xFF, 0, 0}, 0},
      {"cut in the second record", 0, {}, good.size() - 3},
      {"second entry another option", uSecondIndexAt, {uWeapons, 0, 0, 0}, 0},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> bad = good;
    if (!c.bytes.empty()) std::memcpy(bad.data() + c.uAt, c.bytes.data(), c.bytes.size());
    if (c.uCut != 0) bad.resize(c.uCut);
    QebAssertCapture asserts;
    EXPECT_FALSE(On(1).ApplyHostLobbyOptions(bad.data(), static_cast<uint32_t>(bad.size()))) << c.pszName;
    EXPECT_EQ(On(1).GetSelectedOptionIndex(10), 0) << c.pszName << ": the first entry is not applied either";
    EXPECT_EQ(On(1).GetSelectedOptionIndex(12), 0) << c.pszName;
  }
  EXPECT_TRUE(On(1).ApplyHostLobbyOptions(good.data(), static_cast<uint32_t>(good.size())));
  EXPECT_EQ(On(1).GetSelectedOptionIndex(10), 2);
  EXPECT_EQ(On(1).GetSelectedOptionIndex(12), 1);
}

TEST_F(NetSetupMessagesTest, PlayerOptionsGoOneAnUpdateTeamFirstAndWaitForTheirRecord) {
  const uint64_t uCode = Devices::Code(0, 0);
  On(0).CreatePlayerOptionTracking(uCode);
  On(1).CreatePlayerOptionTracking(uCode);
  for (uint32_t d = 0; d < 2; ++d)
    for (const auto& pOption : On(d).GetPlayerOptionTracking(0).options) pOption->TakeChanged();
  On(0).SelectOption(0x100033, 4);  // AI level
  On(0).SetOptionValueText(0x100032, 0, "Team text");
  On(0).SendLobbyPlayerOptions();
  const std::vector<uint8_t> first = Take(m_Devices, 1, "LobbyPlayerOptions");
  ASSERT_GE(first.size(), 9u);
  EXPECT_EQ(first[8], 0x32) << "the team option first";
  EXPECT_TRUE(Take(m_Devices, 1, "LobbyPlayerOptions").empty()) << "one option an update";
  On(0).SendLobbyPlayerOptions();
  const std::vector<uint8_t> second = Take(m_Devices, 1, "LobbyPlayerOptions");
  ASSERT_GE(second.size(), 9u);
  EXPECT_EQ(second[8], 0x33);
  uint64_t uSent = 0;
  NetHelper::ReadUint64(second.data(), second.data() + 8, uSent);
  EXPECT_EQ(uSent, uCode);
  EXPECT_TRUE(On(1).ApplyLobbyPlayerOptions(first.data(), static_cast<uint32_t>(first.size())));
  EXPECT_TRUE(On(1).ApplyLobbyPlayerOptions(second.data(), static_cast<uint32_t>(second.size())));
  EXPECT_STREQ(On(1).GetOptionText(0x100032, 0).c_str(), "Team text");
  EXPECT_EQ(On(1).GetSelectedOptionIndex(0x100033), 4);
  EXPECT_TRUE(On(1).AckSlotChanged(0));
  // For a player without a record the message is held until it has one;
  // at most 16 are held.
  std::vector<uint8_t> other = second;
  other[0] = 0x77;
  EXPECT_FALSE(On(1).ApplyLobbyPlayerOptions(other.data(), static_cast<uint32_t>(other.size())));
  EXPECT_EQ(On(1).GetPendingPlayerOptionCount(), 1u);
  EXPECT_FALSE(On(1).ApplyPendingPlayerOptions());
  uint64_t uOther = 0;
  NetHelper::ReadUint64(other.data(), other.data() + 8, uOther);
  On(1).CreatePlayerOptionTracking(uOther);
  EXPECT_TRUE(On(1).ApplyPendingPlayerOptions());
  EXPECT_EQ(On(1).GetPendingPlayerOptionCount(), 0u);
  EXPECT_EQ(On(1).GetSelectedOptionIndex(0x100033 + 0x1000), 4);
  for (uint32_t i = 0; i < 40; ++i) {
    other[1] = static_cast<uint8_t>(i + 1);
    On(1).ApplyLobbyPlayerOptions(other.data(), static_cast<uint32_t>(other.size()));
  }
  EXPECT_EQ(On(1).GetPendingPlayerOptionCount(), NetSetup::kMaxPendingPlayerOptions);
  // A message whose value count differs is not applied; nor is one cut short.
  std::vector<uint8_t> wrong = second;
  wrong[9] = 9;
  QebAssertCapture asserts;
  On(1).SelectOption(0x100033, 0);
  EXPECT_FALSE(On(1).ApplyLobbyPlayerOptions(wrong.data(), static_cast<uint32_t>(wrong.size())));
  EXPECT_FALSE(On(1).ApplyLobbyPlayerOptions(second.data(), 5));
  EXPECT_EQ(On(1).GetSelectedOptionIndex(0x100033), 0);
}

TEST_F(NetSetupMessagesTest, DirectedPlayerOptionsSendTheFirstChangedOfTheLocalPlayers) {
  // Device 1 plays two rivals; its second has a changed team option.
  const uint64_t uFirst = Devices::Code(1, 0);
  const uint64_t uSecond = Devices::Code(1, 1);
  On(1).CreatePlayerOptionTracking(uFirst);
  On(1).CreatePlayerOptionTracking(uSecond);
  for (uint32_t r = 0; r < 2; ++r)
    for (const auto& pOption : On(1).GetPlayerOptionTracking(r).options) pOption->TakeChanged();
  On(1).SetOptionValueText(0x100032 + 0x1000, 2, "Second's team");
  On(1).SendLobbyPlayerOptionsTo(Devices::Code(0, 0));
  const std::vector<uint8_t> sent = Take(m_Devices, 0, "LobbyPlayerOptions");
  ASSERT_GE(sent.size(), 9u);
  uint64_t uTagged = 0;
  NetHelper::ReadUint64(sent.data(), sent.data() + 8, uTagged);
  EXPECT_EQ(uTagged, uSecond);
  EXPECT_EQ(sent[8], 0x32);
  EXPECT_TRUE(Take(m_Devices, 1, "LobbyPlayerOptions").empty()) << "only to that player";
}

TEST_F(NetSetupMessagesTest, TheKickIsTheMastersAndExactlyEightBytes) {
  On(0).SetSlot(1, 0x0000000100000002ull, false);
  EXPECT_TRUE(On(0).SendFriendlyKick(1));
  EXPECT_EQ(Take(m_Devices, 1, "FriendlyKickMessage"), (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_FALSE(On(0).SendFriendlyKick(3)) << "beyond the roster";
  EXPECT_FALSE(On(1).SendFriendlyKick(0)) << "not the master";
  EXPECT_TRUE(Take(m_Devices, 0, "FriendlyKickMessage").size() == 8u) << "the master's own copy";
  EXPECT_TRUE(Take(m_Devices, 0, "FriendlyKickMessage").empty());
  const uint8_t nine[9] = {};
  m_Devices.Play(0);
  NetHelper::SendBuffer("FriendlyKickMessage", nine, 9);
  uint64_t uKicked = 5;
  EXPECT_FALSE(On(1).ReceiveFriendlyKick(uKicked));
  EXPECT_EQ(uKicked, 5u);
  On(0).SendFriendlyKick(2);
  EXPECT_TRUE(On(1).ReceiveFriendlyKick(uKicked));
  EXPECT_EQ(uKicked, Devices::Code(1, 1));
}

TEST_F(NetSetupMessagesTest, AnAllianceSyncSelectsOnlyTheAddressedLocalPlayersAlliance) {
  const uint64_t uMine = Devices::Code(1, 0);
  On(1).CreatePlayerOptionTracking(uMine);
  EXPECT_EQ(On(1).GetFirstLocalLobbyPlayerCode(), uMine);
  const int32_t iAlliance = 0x100034;
  On(1).SelectOption(iAlliance, 0);
  On(0).SendAllianceSync(Devices::Code(1, 1), 3);  // device 1's second player: not its first
  On(0).SendAllianceSync(uMine, -1);
  On(0).SendAllianceSync(uMine, 99);
  On(0).SendAllianceSync(uMine, 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(On(1).ReceiveAllianceSync());
  EXPECT_EQ(On(1).GetSelectedOptionIndex(iAlliance), 4);
  QebAssertCapture asserts;
  const uint8_t fifteen[15] = {};
  EXPECT_FALSE(On(1).ApplyAllianceSync(fifteen, 15));
  EXPECT_TRUE(asserts.HasExpression("inLen==sizeof(AllianceSyncInfo)"));
  EXPECT_EQ(On(1).GetSelectedOptionIndex(iAlliance), 4);
}

TEST_F(NetSetupMessagesTest, RankInfoCarriesTheFirstLocalPlayerOrZero) {
  On(0).SetNumOccupiedSlots(0);  // no lobby player on the host
  EXPECT_TRUE(On(0).SendPlayerRankInfo());
  const std::vector<uint8_t> fromHost = Take(m_Devices, 1, "PlayerRankInfo");
  ASSERT_EQ(fromHost.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(fromHost.begin(), fromHost.begin() + 8), std::vector<uint8_t>(8, 0));
  EXPECT_FALSE(On(1).ApplyPlayerRankInfo(fromHost.data(), 16)) << "nothing to file under code 0";
  uint8_t info[16] = {};
  NetHelper::WriteUint64(info, info + 8, 0xABC);
  NetHelper::WriteUint32(info + 8, info + 12, 1200);
  NetHelper::WriteUint32(info + 12, info + 16, 3);
  EXPECT_TRUE(On(1).ApplyPlayerRankInfo(info, 16));
  EXPECT_EQ(On(1).GetPlayerRank(0xABC), 3u);
  EXPECT_EQ(On(1).GetPlayerRank(0xDEF), 10u);
  QebAssertCapture asserts;
  EXPECT_FALSE(On(1).ApplyPlayerRankInfo(info, 12));
  EXPECT_TRUE(asserts.HasExpression("inLen==sizeof(PlayerRankInfo)"));
  // The table holds 16 players; a seventeenth is refused.
  for (uint64_t c = 1; c <= 15; ++c) EXPECT_TRUE(On(1).StorePlayerRankInfo(NetSetup::PlayerRankInfo{c, 0, 1}));
  EXPECT_FALSE(On(1).StorePlayerRankInfo(NetSetup::PlayerRankInfo{99, 0, 1}));
  EXPECT_TRUE(On(1).StorePlayerRankInfo(NetSetup::PlayerRankInfo{0xABC, 0, 7})) << "its own record is overwritten";
  EXPECT_EQ(On(1).GetPlayerRank(0xABC), 7u);
}

TEST_F(NetSetupMessagesTest, MatchStatusGoesOnceUntilTheFlowClearsIt) {
  NetSetup& net = On(0);
  net.SendMatchStatus();
  EXPECT_FALSE(net.IsMatchStatusSent()) << "not within two updates";
  net.UpdateOptionExchange();
  net.UpdateOptionExchange();
  net.SendMatchStatus();
  EXPECT_TRUE(net.IsMatchStatusSent());
  net.ClearMatchStatusSent();
  net.SendMatchStatus();
  EXPECT_FALSE(net.IsMatchStatusSent()) << "two calls in one update send one";
}

// While a ranked search waits for its players, the lobby service's status
// is asked for: it is what tells a device left alone in its lobby to search
// again, for four players as for two.
TEST_F(NetSetupMessagesTest, BothRankedWaitsForPlayersAskForTheMatchStatus) {
  for (const int32_t iState : {NetSetup::kState_RankedTwoWaitPlayers, NetSetup::kState_RankedFourWaitPlayers}) {
    SCOPED_TRACE(iState);
    NetSetup& net = On(0);
    net.ClearMatchStatusSent();
    net.SetState(iState);
    net.UpdateOptionExchange();
    net.UpdateOptionExchange();
    net.RunStateMachine(0.0f);
    EXPECT_TRUE(net.IsMatchStatusSent());
    EXPECT_EQ(net.GetOperation(), iState) << "still waiting: the lobby is not full";
    net.SetState(NetSetup::kState_Idle);
  }
}

TEST_F(NetSetupMessagesTest, TheMatchAdvertCarriesTheRecordsFields) {
  NetSetup& net = On(0);
  net.EditMatchData().HostName = "Host";
  net.EditMatchData().TurnTime = 45;
  net.EditMatchData().SlotsTaken = 2;
  const QebPlatform::Docket page = net.CreateMatchDataDocket(true);
  ASSERT_TRUE(page.IsValid());
  XtsString host;
  uint32_t uTurn = 0;
  uint32_t uTaken = 0;
  EXPECT_TRUE(page.GetString("HostName", host));
  EXPECT_STREQ(host.GetText(), "Host");
  EXPECT_TRUE(page.GetUint32("TurnTime", uTurn));
  EXPECT_EQ(uTurn, 45u);
  EXPECT_TRUE(page.GetUint32("SlotsTaken", uTaken));
  EXPECT_EQ(uTaken, 2u);
}

TEST_F(NetSetupMessagesTest, AvatarsWaitForTheirAnswerAndAnEleventhGamerTakesTheOldestPlace) {
  NetSetup& net = On(0);
  // No portal answers here: the first call asks, the next gives the
  // default picture.
  net.SetAvatarClock(1.0f);
  EXPECT_EQ(net.GetGamerAvatar(0x501).GetIndex(), 0);
  const XID kDefault = net.GetGamerAvatar(0x501);
  EXPECT_EQ(kDefault.GetIndex(), NetSetup::kDefaultAvatarIndex);
  EXPECT_EQ(kDefault.GetType(), cRM_System::kTypeTexture);
  for (uint64_t c = 2; c <= 10; ++c) {
    net.SetAvatarClock(static_cast<float>(c));
    net.GetGamerAvatar(0x500 + c);
  }
  net.SetAvatarClock(11.0f);
  EXPECT_EQ(net.GetGamerAvatar(0x50B).GetIndex(), 0);
  uint32_t uHolding = 0;
  for (uint32_t i = 0; i < NetSetup::kAvatarCacheSize; ++i) {
    EXPECT_NE(net.GetAvatarCacheEntry(i).code, 0x501u) << "the oldest request made room";
    uHolding += net.GetAvatarCacheEntry(i).code == 0x50B ? 1u : 0u;
  }
  EXPECT_EQ(uHolding, 1u);
}

TEST_F(NetSetupMessagesTest, AnAvatarAnswerIsTakenOnlyWhenItsBytesAreWidthTimesHeightTimesFour) {
  std::vector<uint8_t> pixels;
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  EXPECT_TRUE(NetSetup::ReadAvatarAnswer(lobby_support::AvatarAnswer(std::vector<uint8_t>(2 * 3 * 4, 7), 2, 3), pixels,
                                         uWidth, uHeight));
  EXPECT_EQ(pixels.size(), 24u);
  EXPECT_EQ(uWidth, 2u);
  struct Case {
    size_t uBytes;
    uint32_t uWidth, uHeight;
  };
  const Case kBad[] = {{23, 2, 3}, {25, 2, 3}, {0, 0, 0}, {16, 0x40000001u, 1}, {4096, 2048, 0}};
  // A gopher may carry several answers: a refused one after a good one
  // leaves the good one's picture whole, its size with its bytes.
  for (const Case& c : kBad) {
    EXPECT_FALSE(NetSetup::ReadAvatarAnswer(lobby_support::AvatarAnswer(std::vector<uint8_t>(c.uBytes, 1), c.uWidth, c.uHeight),
                                            pixels, uWidth, uHeight))
        << c.uBytes << " bytes for " << c.uWidth << " x " << c.uHeight;
    EXPECT_EQ(pixels.size(), 24u);
    EXPECT_EQ(uWidth, 2u);
    EXPECT_EQ(uHeight, 3u);
  }
}

}  // namespace

namespace {

TEST_F(NetSetupMessagesTest, TheRosterFollowsTheRivalsAndANewcomerGetsTheHostsOptions) {
  NetSetup& host = On(0);
  TakeAll(host);
  host.UpdateRivalRoster();
  EXPECT_EQ(host.GetKnownRivalCount(), 3u);
  EXPECT_EQ(host.GetMatchData().SlotsTaken, 3u);
  EXPECT_EQ(host.GetPubSlots(), 6 - 3);
  EXPECT_EQ(host.GetLobbyPlayerCode(2), Devices::Code(1, 1));
  EXPECT_EQ(host.GetLobbyPlayerCode(3), 0u);
  EXPECT_EQ(host.GetLobbyPlayerCode(6), 0u);
  EXPECT_EQ(host.FindLobbySlotByCode(0xBAD), -1);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_GE(host.GetPlayerOptionTrackingIndex(host.GetRivalCode(i)), 0) << i;
  // Each newcomer was sent every lobby option, to its own device.
  EXPECT_FALSE(Take(m_Devices, 1, "HostLobbyOptions").empty());
  // A device leaves: its rivals' codes and options go and both signals
  // rise once.
  host.UpdateChangeSignals();
  EXPECT_FALSE(host.IsLobbyChangedRaised());
  m_Devices.Leave(1);
  m_Devices.Play(0);
  host.UpdateRivalRoster();
  EXPECT_EQ(host.GetKnownRivalCount(), 1u);
  EXPECT_EQ(host.GetMatchData().SlotsTaken, 1u);
  EXPECT_EQ(host.GetRivalCode(1), 0u);
  EXPECT_EQ(host.GetRivalCode(2), 0u);
  EXPECT_EQ(host.GetPlayerOptionTrackingIndex(Devices::Code(1, 0)), -1);
  EXPECT_EQ(host.GetPlayerOptionTrackingIndex(Devices::Code(1, 1)), -1);
  EXPECT_TRUE(host.AcknowledgeLobbyChanged());
  EXPECT_TRUE(host.AcknowledgeMatchDataChanged(true));
  host.UpdateChangeSignals();
  EXPECT_FALSE(host.AcknowledgeLobbyChanged()) << "cleared once both were set";
  EXPECT_FALSE(host.AcknowledgeMatchDataChanged(true));
  host.UpdateRivalRoster();
  EXPECT_FALSE(host.IsLobbyChangedRaised()) << "raised once";
}

// The host tells every device each newcomer's alliance, once: its own
// player's arrival sends none, and a member's roster sends none at all.
TEST_F(NetSetupMessagesTest, EachRivalArrivingAtTheHostGetsOneAllianceSyncAndTheHostsOwnPlayerNone) {
  const auto SyncCodes = [this](uint32_t d) {
    std::vector<uint64_t> codes;
    for (std::vector<uint8_t> bytes = Take(m_Devices, d, "AllianceSyncMessage"); !bytes.empty();
         bytes = Take(m_Devices, d, "AllianceSyncMessage")) {
      EXPECT_EQ(bytes.size(), NetSetup::kAllianceSyncSize);
      uint64_t uCode = 0;
      NetHelper::ReadUint64(bytes.data(), bytes.data() + bytes.size(), uCode);
      codes.push_back(uCode);
    }
    return codes;
  };
  On(0).UpdateRivalRoster();
  On(1).UpdateRivalRoster();
  const std::vector<uint64_t> expected = {Devices::Code(1, 0), Devices::Code(1, 1)};
  EXPECT_EQ(SyncCodes(1), expected);
  EXPECT_EQ(SyncCodes(0), expected) << "the sender hears its own pages too";
  // Nobody new: nothing more.
  On(0).UpdateRivalRoster();
  On(1).UpdateRivalRoster();
  EXPECT_TRUE(SyncCodes(1).empty());
  EXPECT_TRUE(SyncCodes(0).empty());
}

TEST_F(NetSetupMessagesTest, ARivalLeavingAsAnotherJoinsIsReplacedAndTheNewcomersHeldOptionsApply) {
  NetSetup& host = On(0);
  TakeAll(host);
  host.UpdateRivalRoster();
  ASSERT_EQ(host.GetKnownRivalCount(), 3u);
  // The newcomer's AI level reaches the host before its roster lists the
  // newcomer, so it is held; its device never sends it again. (The device
  // that leaves and the newcomer's play one player each.)
  const uint32_t uLeaver = m_Devices.Join({{0x801, "Leaver"}});
  m_Devices.Play(0);
  host.UpdateRivalRoster();
  ASSERT_EQ(host.GetKnownRivalCount(), 4u);
  constexpr uint64_t kNewcomer = 0x901;
  std::vector<uint8_t> message(9 + NetOptions::kMaxDataSize);
  {
    NetSetup sender;
    sender.CreatePlayerOptionTracking(kNewcomer);
    NetOptions* pLevel = nullptr;
    for (const auto& pOption : sender.GetPlayerOptionTracking(0).options)
      if (pOption && (pOption->GetId() & 0xFF) == 0x33) pLevel = pOption.get();
    ASSERT_NE(pLevel, nullptr);
    pLevel->SelectValue(4);
    uint8_t* pPos = NetHelper::WriteUint64(message.data(), message.data() + message.size(), kNewcomer);
    *pPos++ = 0x33;
    pPos = pLevel->Serialise(pPos, message.data() + message.size());
    ASSERT_NE(pPos, nullptr);
    message.resize(static_cast<size_t>(pPos - message.data()));
  }
  EXPECT_FALSE(host.ApplyLobbyPlayerOptions(message.data(), static_cast<uint32_t>(message.size())));
  EXPECT_EQ(host.GetPendingPlayerOptionCount(), 1u);
  // Between two updates one rival goes and the newcomer comes: the count
  // stays 4, the roster does not.
  m_Devices.Leave(uLeaver);
  m_Devices.Join({{kNewcomer, "Newcomer"}});
  m_Devices.Play(0);
  host.UpdateRivalRoster();
  EXPECT_EQ(host.GetKnownRivalCount(), 4u);
  EXPECT_EQ(host.FindLobbySlotByCode(0x801), -1);
  EXPECT_EQ(host.GetPlayerOptionTrackingIndex(0x801), -1);
  EXPECT_EQ(host.FindLobbySlotByCode(kNewcomer), 3);
  const int32_t iRecord = host.GetPlayerOptionTrackingIndex(kNewcomer);
  ASSERT_GE(iRecord, 0);
  EXPECT_EQ(host.GetPendingPlayerOptionCount(), 0u);
  EXPECT_EQ(host.GetSelectedOptionIndex(0x100033 + 0x1000 * static_cast<uint32_t>(iRecord)), 4);
}

}  // namespace

namespace {

TEST_F(NetSetupMessagesTest, InARunningConfabTheReadyMarksAreTheHandshakes) {
  const std::vector<QebPlatform::Rival> rivals = m_Devices.confabs[0].GetRivals();
  ASSERT_EQ(rivals.size(), 3u);
  // In a running confab the lobby's players are its rivals.
  for (uint32_t d = 0; d < 2; ++d) m_Setups[d]->SetLocalGamerCode(Devices::Code(d, 0));
  // The roster's newcomers and their options go round first: each starts
  // the readying again.
  for (int i = 0; i < 30; ++i)
    for (uint32_t d = 0; d < 2; ++d) On(d).LogicalUpdate(0.0f);
  ASSERT_EQ(On(0).GetReadyHelper().GetReadyRevision(), On(1).GetReadyHelper().GetReadyRevision());
  On(1).ToggleLocalReady();
  EXPECT_TRUE(On(1).IsRivalReady(1));  // its own mark shows at once
  EXPECT_FALSE(On(0).IsRivalReady(1));
  for (int i = 0; i < 2; ++i)
    for (uint32_t d = 0; d < 2; ++d) On(d).LogicalUpdate(0.0f);
  EXPECT_TRUE(On(0).IsRivalReady(1));  // confirmed by the master
  EXPECT_TRUE(On(0).AckReadyChanged());
  EXPECT_FALSE(On(0).IsRivalReady(0));
  EXPECT_FALSE(On(0).IsRivalReady(2));
  EXPECT_FALSE(On(0).GetReadyHelper().AreAllReady());
}

}  // namespace

namespace {

// Every device sees every mark and counts the same start; a rival that
// leaves, and this device's own leave, start the readying again.
TEST_F(NetSetupMessagesTest, BothDevicesSeeEveryMarkAndStartTogetherUntilARivalLeaves) {
  for (uint32_t d = 0; d < 2; ++d) m_Setups[d]->SetLocalGamerCode(Devices::Code(d, 0));
  const auto UpdateBoth = [this](uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t d = 0; d < 2; ++d) On(d).LogicalUpdate(0.0f);
  };
  UpdateBoth(30);
  On(0).ToggleLocalReady();
  On(1).ToggleLocalReady();
  // Device 1's second player readies through the handshake itself.
  On(1).GetReadyHelper().ToggleReady(m_Devices.confabs[1].FindRival(Devices::Code(1, 1)));
  UpdateBoth(1);
  for (uint32_t d = 0; d < 2; ++d) {
    for (uint32_t p = 0; p < 3; ++p) EXPECT_TRUE(On(d).IsRivalReady(p)) << d << " sees " << p;
    EXPECT_FALSE(On(d).IsRivalReady(3)) << d;
    EXPECT_FALSE(On(d).IsReadyCountdownDone()) << d;
  }
  UpdateBoth(NetHelper::kStartUpdates);
  for (uint32_t d = 0; d < 2; ++d) EXPECT_TRUE(On(d).IsReadyCountdownDone()) << d;
  // Device 1 leaves with its two players: the host starts over.
  m_Devices.Leave(1);
  On(0).LogicalUpdate(0.0f);
  EXPECT_FALSE(On(0).IsRivalReady(0));
  EXPECT_FALSE(On(0).IsRivalReady(1));
  for (uint32_t i = 0; i <= NetHelper::kStartUpdates; ++i) On(0).LogicalUpdate(0.0f);
  EXPECT_FALSE(On(0).IsReadyCountdownDone());
  // A mark of this device, then its leave: nothing stays marked.
  On(0).ToggleLocalReady();
  ASSERT_TRUE(On(0).IsRivalReady(0));
  ASSERT_TRUE(On(0).StartLeaveSession(0));
  EXPECT_FALSE(On(0).GetReadyHelper().IsRivalReady(m_Devices.confabs[0].FindRival(Devices::Code(0, 0))));
}

}  // namespace

namespace {

// Host options that reach a member before the match starts take every
// ready mark back, except in a ranked lobby, whose options are the
// search's; the host's kick of a player takes them back in any lobby.
TEST_F(NetSetupMessagesTest, ReceivedHostOptionsAndAKickStartTheReadyingAgainExceptOptionsInARankedLobby) {
  struct Row {
    uint32_t uKind;
    bool bOptionsReset;
  } const kRows[] = {{NetSetup::kLobbyType_Public, true},
                     {NetSetup::kLobbyType_RankedTwoPlayer, false},
                     {NetSetup::kLobbyType_RankedFourPlayer, false}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.uKind);
    Devices devices({1, 1});
    QebPtr<NetSetup> setups[2];
    {
      QebAssertCapture asserts;  // the second service reports the first
      for (uint32_t d = 0; d < 2; ++d) {
        setups[d] = new NetSetup;
        setups[d]->RebuildOptionTables();
        setups[d]->SetLobbyKind(row.uKind);
        setups[d]->SetLocalGamerCode(Devices::Code(d, 0));
      }
    }
    const auto Update = [&](uint32_t n) {
      for (uint32_t i = 0; i < n; ++i)
        for (uint32_t d = 0; d < 2; ++d) {
          devices.Play(d);
          setups[d]->LogicalUpdate(0.0f);
        }
    };
    const auto Ready = [&](uint32_t d, uint32_t uPlayer) {
      devices.Play(d);
      return setups[d]->IsRivalReady(uPlayer);
    };
    Update(30);
    devices.Play(1);
    setups[1]->ToggleLocalReady();
    Update(2);
    ASSERT_TRUE(Ready(0, 1));
    ASSERT_TRUE(Ready(1, 1));
    // The host's options go round again.
    devices.Play(0);
    setups[0]->MarkAllOptionsChanged();
    Update(3);
    EXPECT_EQ(Ready(1, 1), !row.bOptionsReset);
    EXPECT_EQ(Ready(0, 1), !row.bOptionsReset);
    // Readied again where it was reset; then the host kicks nobody it may
    // not (a slot past the roster) and then the member.
    devices.Play(1);
    if (!setups[1]->IsRivalReady(1)) setups[1]->ToggleLocalReady();
    Update(2);
    ASSERT_TRUE(Ready(0, 1));
    devices.Play(0);
    EXPECT_FALSE(setups[0]->KickPlayer(5));
    Update(2);
    EXPECT_TRUE(Ready(0, 1)) << "a refused kick resets nothing";
    devices.Play(0);
    ASSERT_TRUE(setups[0]->KickPlayer(1));
    Update(2);
    EXPECT_FALSE(Ready(0, 1));
    EXPECT_FALSE(Ready(1, 1));
  }
}

// A kick leaves only the kicked player's device, with the kick's reason and
// once; the host and the other member stay in the session.
TEST_F(NetSetupMessagesTest, AKickLeavesTheKickedDeviceOnceWithTheKicksReasonAndNoOtherDevice) {
  Devices devices({1, 1, 1});
  QebPtr<NetSetup> setups[3];
  StartServices(devices, setups);
  const auto Update = [&](uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t d = 0; d < 3; ++d) {
        devices.Play(d);
        setups[d]->LogicalUpdate(0.0f);
      }
  };
  const auto Leave = [&](uint32_t d) {
    devices.Play(d);
    return setups[d]->LeaveIfKicked();
  };
  Update(2);
  for (uint32_t d = 0; d < 3; ++d) EXPECT_FALSE(Leave(d)) << "nobody is kicked yet: device " << d;
  devices.Play(0);
  const int32_t iSlot = setups[0]->FindLobbySlotByCode(Devices::Code(2, 0));
  ASSERT_GE(iSlot, 0);
  ASSERT_TRUE(setups[0]->KickPlayer(static_cast<uint32_t>(iSlot)));
  Update(2);
  for (uint32_t d = 0; d < 3; ++d) EXPECT_EQ(setups[d]->IsKicked(), d == 2) << "device " << d;
  uint32_t uLeaves[3];
  for (uint32_t d = 0; d < 3; ++d) uLeaves[d] = setups[d]->GetLeaveCount();
  for (uint32_t d = 0; d < 3; ++d) EXPECT_EQ(Leave(d), d == 2) << "device " << d;
  EXPECT_EQ(setups[2]->GetLastLeaveReason(), NetSetup::kLeaveReason_Kicked);
  EXPECT_EQ(NetSetup::kLeaveReason_Kicked, 10);
  EXPECT_FALSE(setups[2]->IsKicked());
  EXPECT_TRUE(setups[2]->TakeKickedNotice()) << "the main menu tells of the kick";
  EXPECT_FALSE(Leave(2)) << "one leave per kick";
  for (uint32_t d = 0; d < 3; ++d)
    EXPECT_EQ(setups[d]->GetLeaveCount(), uLeaves[d] + (d == 2 ? 1u : 0u)) << "device " << d;
  devices.Play(0);
  EXPECT_TRUE(NetSetup::IsSessionActive()) << "the host stays";
  devices.Play(1);
  EXPECT_TRUE(NetSetup::IsSessionActive()) << "the other member stays";
}

// The kick's reset page and the kicked device's going reach the others in
// either order: the host took its own reset before it saw the rival go,
// the member saw the rival go first. Both stay at one revision, so that
// their ready marks still count with each other.
TEST_F(NetSetupMessagesTest, AfterAKickTheOthersReadyEachOtherWhicheverCameFirstTheResetOrTheLeave) {
  Devices devices({1, 1, 1});
  QebPtr<NetSetup> setups[3];
  StartServices(devices, setups);
  const auto UpdateOn = [&](uint32_t d) {
    devices.Play(d);
    setups[d]->LogicalUpdate(0.0f);
  };
  for (uint32_t i = 0; i < 2; ++i)
    for (uint32_t d = 0; d < 3; ++d) UpdateOn(d);
  devices.Play(0);
  ASSERT_TRUE(
      setups[0]->KickPlayer(static_cast<uint32_t>(setups[0]->FindLobbySlotByCode(Devices::Code(2, 0)))));
  UpdateOn(0);  // the host's own reset, the kicked rival still there
  UpdateOn(2);
  devices.Play(2);
  ASSERT_TRUE(setups[2]->LeaveIfKicked());
  devices.Leave(2);  // its machine gone too
  devices.Play(1);
  ASSERT_EQ(Platform::GetConfab().GetRivals().size(), 2u) << "the member sees the kicked rival gone";
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t d = 0; d < 2; ++d) UpdateOn(d);
  EXPECT_EQ(setups[0]->GetReadyHelper().GetReadyRevision(), setups[1]->GetReadyHelper().GetReadyRevision());
  for (uint32_t d = 0; d < 2; ++d) {
    devices.Play(d);
    setups[d]->ReadyUpLocalRival();
  }
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t d = 0; d < 2; ++d) UpdateOn(d);
  for (uint32_t d = 0; d < 2; ++d) {
    devices.Play(d);
    EXPECT_TRUE(setups[d]->GetReadyHelper().AreAllReady()) << "device " << d;
  }
}

// The match start after a search: "EnterGame" is exactly four bytes
// holding 1, little-endian, and the master's; anything else is taken and
// dropped, so that a later good one still starts the match.
TEST_F(NetSetupMessagesTest, EnterGameStartsOnlyWithFourBytesHolding1FromTheMaster) {
  m_Devices.Play(0);
  ASSERT_TRUE(NetSetup::SendEnterGame());
  EXPECT_EQ(Take(m_Devices, 0, "EnterGame"), (std::vector<uint8_t>{1, 0, 0, 0})) << "the master's own copy";
  m_Devices.Play(1);
  EXPECT_TRUE(NetSetup::ReceiveEnterGame());
  EXPECT_FALSE(NetSetup::ReceiveEnterGame()) << "taken";

  struct Row {
    const char* pszWhy;
    uint32_t uFrom;
    std::vector<uint8_t> bytes;
  } const kRefused[] = {
      {"one byte", 0, {1}},
      {"five bytes", 0, {1, 0, 0, 0, 0}},
      {"big-endian 1", 0, {0, 0, 0, 1}},
      {"2", 0, {2, 0, 0, 0}},
      {"-1", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"from a member", 1, {1, 0, 0, 0}},
  };
  for (const Row& row : kRefused) {
    SCOPED_TRACE(row.pszWhy);
    SendAs(m_Devices, row.uFrom, "EnterGame", row.bytes);
    m_Devices.Play(1);
    EXPECT_FALSE(NetSetup::ReceiveEnterGame());
    EXPECT_EQ(m_Devices.confabs[1].GetPendingCount(), 0u) << "the message is taken";
    while (!Take(m_Devices, 0, "EnterGame").empty()) {
    }
  }
  int32_t iValue = 7;
  EXPECT_FALSE(NetSetup::ParseEnterGame(nullptr, 4, iValue));
  EXPECT_EQ(iValue, 7);
  const uint8_t kTwo[] = {2, 0, 0, 0};
  EXPECT_TRUE(NetSetup::ParseEnterGame(kTwo, 4, iValue));
  EXPECT_EQ(iValue, 2);
}

TEST_F(NetSetupMessagesTest, ReadyToAcceptTeamDataIsSentOnTheChangeToTrueAndReadAsTwoBytesOf120) {
  NetSetup& host = On(0);
  host.SetReadyToAcceptTeamData(false);
  EXPECT_TRUE(Take(m_Devices, 1, "ReadyToAcceptTeamData").empty());
  m_Devices.Play(0);
  host.SetReadyToAcceptTeamData(true);
  const std::vector<uint8_t> bytes = Take(m_Devices, 1, "ReadyToAcceptTeamData");
  EXPECT_EQ(bytes, (std::vector<uint8_t>{120, 0}));
  EXPECT_TRUE(NetSetup::ParseReadyToAcceptTeamData(bytes.data(), 2));
  m_Devices.Play(0);
  host.SetReadyToAcceptTeamData(true);
  EXPECT_TRUE(Take(m_Devices, 1, "ReadyToAcceptTeamData").empty()) << "no change, nothing sent";
  EXPECT_TRUE(host.IsReadyToAcceptTeamData());
  const uint8_t kWrong[][3] = {{120, 1, 0}, {121, 0, 0}, {0, 120, 0}};
  EXPECT_FALSE(NetSetup::ParseReadyToAcceptTeamData(kWrong[0], 3));
  EXPECT_FALSE(NetSetup::ParseReadyToAcceptTeamData(kWrong[0], 1));
  EXPECT_FALSE(NetSetup::ParseReadyToAcceptTeamData(kWrong[1], 2));
  EXPECT_FALSE(NetSetup::ParseReadyToAcceptTeamData(kWrong[2], 2));
  EXPECT_FALSE(NetSetup::ParseReadyToAcceptTeamData(nullptr, 2));
}

TEST_F(NetSetupMessagesTest, DiscardingTheStartMessagesEmptiesReadyAndEnterGameOnly) {
  const std::vector<uint8_t> one = {1, 0, 0, 0};
  SendAs(m_Devices, 0, "Ready", one);
  SendAs(m_Devices, 0, "EnterGame", one);
  SendAs(m_Devices, 0, "EnterGame", one);
  SendAs(m_Devices, 0, "FriendlyKickMessage", std::vector<uint8_t>(8));
  m_Devices.Play(1);
  NetSetup::DiscardSessionStartMessages();
  EXPECT_FALSE(NetSetup::ReceiveEnterGame());
  EXPECT_EQ(Take(m_Devices, 1, "FriendlyKickMessage").size(), 8u) << "other messages stay";
}

}  // namespace

namespace {

// A member's team reaches the master: set on the member's own player (an
// online rival, not a lobby player) and sent as that player's options, the
// master's record of the player describes it.
TEST_F(NetSetupMessagesTest, AMembersTeamSetOnItsOwnPlayerSeatsThePlayerWithItOnTheMaster) {
  const uint64_t uMine = Devices::Code(1, 0);
  for (uint32_t d = 0; d < 2; ++d) {
    On(d).CreatePlayerOptionTracking(uMine);
    for (const auto& pOption : On(d).GetPlayerOptionTracking(0).options) pOption->TakeChanged();
  }
  UserTeam team;
  team.SetTeamName("Slugs");
  EXPECT_TRUE(On(1).SetPlayerTeamOption(uMine, 0, &team, 0));
  On(1).SendLobbyPlayerOptions();
  ASSERT_TRUE(On(0).CheckIncomingPlayerOptionsChange());
  const NetOptions* pTeamOption = On(0).GetPlayerOptionTracking(0).options[0].get();
  ASSERT_NE(pTeamOption, nullptr);
  uint32_t uLength = 0;
  const uint8_t* pData = pTeamOption->GetData(0, uLength);
  ASSERT_NE(pData, nullptr);
  UserTeam arrived;
  ASSERT_TRUE(LobbyTeamDescription::Read(pData, uLength, arrived));
  EXPECT_EQ(arrived.GetTeamName(), XString("Slugs"));
  EXPECT_FALSE(On(1).SetPlayerTeamOption(uMine, 0, nullptr, 0));
}

// Online the players are the session's rivals in the lobby slots, not
// players seated in a local lobby: a player played here takes the primary
// user's team as the roster sees it arrive, the options by slot index
// address that rival, and the exchange takes the team to the master; the
// master's own player's team comes to the member as the member arrives.
TEST_F(NetSetupMessagesTest, ARivalPlayedHereArrivesWithTheUsersTeamAndEveryDeviceSeatsItSo) {
  const PeepIndex uPeep = UserWithTeam("Slugs");
  UserTeamMan& teams = *UserTeamMan::GetInstance();
  const uint64_t uHosts = Devices::Code(0, 0);
  const uint64_t uMember = Devices::Code(1, 0);
  // The slot index of a code on a device: the rivals in joining order.
  const auto SlotOf = [this](uint32_t d, uint64_t uCode) {
    for (uint32_t i = 0; i < On(d).GetNumOccupiedSlots(); ++i)
      if (On(d).GetLobbyPlayerCode(i) == uCode) return static_cast<int32_t>(i);
    return -1;
  };
  On(0).UpdateRivalRoster();  // the master: its own player, and the member's arriving
  On(1).UpdateRivalRoster();  // the member, joining
  for (uint32_t d = 0; d < 2; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(On(d).GetNumLobbyPlayers(), 3u) << "no local lobby: the players are the rivals";
    const uint64_t uOwn = d == 0 ? uHosts : uMember;
    ASSERT_GE(SlotOf(d, uOwn), 0);
    EXPECT_EQ(On(d).GetLobbyOptionTeam(static_cast<uint32_t>(SlotOf(d, uOwn)), 0).GetTeamName(), XString("Slugs"));
  }
  On(1).SendLobbyPlayerOptions();
  while (On(0).CheckIncomingPlayerOptionsChange()) {
  }
  EXPECT_EQ(On(0).GetLobbyOptionTeam(static_cast<uint32_t>(SlotOf(0, uMember)), 0).GetTeamName(), XString("Slugs"));
  // The master's player's team reached the member as it arrived.
  while (On(1).CheckIncomingPlayerOptionsChange()) {
  }
  EXPECT_EQ(On(1).GetLobbyOptionTeam(static_cast<uint32_t>(SlotOf(1, uHosts)), 0).GetTeamName(), XString("Slugs"));
  // A team the front end chooses for a slot goes into that rival's option.
  UserTeam other(uPeep);
  other.SetTeamName("Snails");
  On(1).SetLobbyOptionTeam(static_cast<uint32_t>(SlotOf(1, uMember)), 0, &other);
  EXPECT_EQ(On(1).GetLobbyOptionTeam(static_cast<uint32_t>(SlotOf(1, uMember)), 0).GetTeamName(), XString("Snails"));
  // One without a saved team of its own keeps the option as it is; one who
  // has not chosen a team yet arrives with the first of its own.
  const uint32_t uSlot = static_cast<uint32_t>(SlotOf(1, uMember));
  teams.Clear();
  UserTeam someoneElses(uPeep + 1);
  someoneElses.SetTeamName("Worms");
  teams.AddTeam(someoneElses);
  On(1).UpdateLobbyPlayerTeamOption(uSlot);
  EXPECT_EQ(On(1).GetLobbyOptionTeam(uSlot, 0).GetTeamName(), XString("Snails"));
  UserTeam first(uPeep);
  first.SetTeamName("Newts");
  teams.AddTeam(first);
  On(1).UpdateLobbyPlayerTeamOption(uSlot);
  EXPECT_EQ(On(1).GetLobbyOptionTeam(uSlot, 0).GetTeamName(), XString("Newts"));
  teams.Clear();
  UserMan::Clear();
}

// Online (nobody seated in a local lobby) the lobby's players are the
// occupied slots, each the session's rival there: its code, whether this
// device plays it, its name, its tracking record's option ids and team.
// The match's set-up reads every index below the count as a player.
TEST_F(NetSetupMessagesTest, AnOnlineLobbysPlayersAreTheRivalsInItsSlots) {
  UserWithTeam("Slugs");
  UserTeamMan& teams = *UserTeamMan::GetInstance();
  On(0).UpdateRivalRoster();
  On(1).UpdateRivalRoster();
  for (uint32_t d = 0; d < 2; ++d) {
    SCOPED_TRACE(d);
    NetSetup& net = On(d);
    const std::vector<QebPlatform::Rival> rivals = m_Devices.confabs[d].GetRivals();
    ASSERT_EQ(net.GetNumLobbyPlayers(), net.GetNumOccupiedSlots());
    ASSERT_EQ(net.GetNumLobbyPlayers(), 3u);
    std::vector<int32_t> teamOptions;
    for (uint32_t i = 0; i < net.GetNumLobbyPlayers(); ++i) {
      SCOPED_TRACE(i);
      const NetSetup::LobbyPlayer* pPlayer = net.GetLobbyPlayer(i);
      ASSERT_NE(pPlayer, nullptr);
      EXPECT_EQ(pPlayer->uSlot, i);
      EXPECT_EQ(pPlayer->uCode, net.GetLobbyPlayerCode(i));
      const QebPlatform::Rival rival = m_Devices.confabs[d].FindRival(pPlayer->uCode);
      ASSERT_TRUE(rival.IsValid());
      EXPECT_EQ(pPlayer->bIsLocal, rival.IsLocal());
      EXPECT_FALSE(pPlayer->bIsComputer);
      EXPECT_STREQ(net.GetLobbyPlayerName(i).c_str(), rival.GetName().GetText());
      const int32_t iRecord = net.GetPlayerOptionTrackingIndex(pPlayer->uCode);
      ASSERT_GE(iRecord, 0);
      EXPECT_EQ(net.GetLobbyPlayerTeamOptionId(i),
                NetSetup::kPlayerOption_Team + NetSetup::kPlayerOptionStride * iRecord);
      EXPECT_EQ(static_cast<int32_t>(pPlayer->uTeamOption), net.GetLobbyPlayerTeamOptionId(i));
      EXPECT_EQ(static_cast<int32_t>(pPlayer->uAllianceOption), net.GetLobbyPlayerOptionId(i));
      EXPECT_EQ(static_cast<int32_t>(pPlayer->uTeamSizeOption), net.GetLobbyPlayerTeamSizeOptionId(i));
      EXPECT_EQ(static_cast<int32_t>(pPlayer->uSkillOption), net.GetLobbyPlayerAILevelOptionId(i));
      // The team size option is one the match's set-up can read.
      EXPECT_EQ(net.GetSelectedOptionValue(pPlayer->uTeamSizeOption), 4u);
      if (pPlayer->bIsLocal) {
        EXPECT_STREQ(pPlayer->team.GetTeamName().c_str(), "Slugs");
      }
      teamOptions.push_back(net.GetLobbyPlayerTeamOptionId(i));
    }
    EXPECT_NE(teamOptions[0], teamOptions[1]);
    EXPECT_NE(teamOptions[1], teamOptions[2]);
    EXPECT_EQ(net.GetLobbyPlayer(3), nullptr);
    EXPECT_EQ(net.GetLobbyPlayerTeamOptionId(3), -1);
    EXPECT_STREQ(net.GetLobbyPlayerName(3).c_str(), "");
  }
  // Beside a session a player added here is a local record only: the
  // lobby stays the session's rivals.
  ASSERT_GE(On(0).AddLocalPlayer("Pat"), 0);
  EXPECT_STREQ(On(0).GetLocalPlayer(0).name.c_str(), "Pat");
  EXPECT_EQ(On(0).GetNumLobbyPlayers(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_STRNE(On(0).GetLobbyPlayer(i)->name.c_str(), "Pat");
  teams.Clear();
  UserMan::Clear();
}

}  // namespace
