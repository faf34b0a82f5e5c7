#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/netplay/NetSetup.h"
#include "qeb/xbase/QebAssertCapture.h"

TEST(NetSetup, SlotsOptionsAndWeaponInfo) {
  NetSetup::Destroy();
  EXPECT_EQ(NetSetup::GetInstance(), nullptr);
  NetSetup* p = NetSetup::Create();
  p->SetSlot(1, 0x42, true);
  EXPECT_EQ(p->FindLobbySlotByCode(0x42), -1);  // slot 1 is not occupied yet
  p->SetNumOccupiedSlots(2);
  EXPECT_EQ(p->FindLobbySlotByCode(0x42), 1);
  EXPECT_TRUE(p->GetSlotFlag(1));
  EXPECT_FALSE(p->GetSlotFlag(2));
  EXPECT_FALSE(p->GetSlotFlag(-1));

  p->SetOption(0, 7, {{"a", 11}, {"b", 22}}, 1);
  p->SetCurrentOptionList(0);
  EXPECT_EQ(p->GetSelectedOptionIndex(7), 1);
  EXPECT_EQ(p->GetSelectedOptionValue(7), 22u);
  EXPECT_STREQ(p->GetOptionText(7, 0).c_str(), "a");
  EXPECT_EQ(p->GetSelectedOptionIndex(8), -1);
  p->SetCurrentOptionList(1);
  EXPECT_EQ(p->GetSelectedOptionIndex(7), -1);  // another list

  const NetSetup::WeaponInfo missing = p->GetWeaponInfo(3);
  EXPECT_EQ(missing.CanDrop, 1);
  p->SetOptionData(1, NetSetup::kOption_WeaponInfo, 3, {4, 5, 0});
  p->SetOptionData(1, NetSetup::kOption_WeaponInfo, 4, {4, 5});
  EXPECT_EQ(p->GetWeaponInfo(3).Ammo, 4);
  QebAssertCapture asserts;
  EXPECT_EQ(p->GetWeaponInfo(4).CanDrop, 1);  // a short record is refused
  EXPECT_TRUE(asserts.HasExpression("len == sizeof(WeaponInfo)"));
  NetSetup::Destroy();
}

// Seats on this machine: six at most, each with a tracking record of its
// own (side, skill, team size and team options, the side the first free one
// in the order 1, 0, 2, 3, 4, 5); a removal moves the later players up with
// their options and drops the removed player's.
TEST(NetSetup, LocalSeatsCarryTheirOwnListsAndCloseUpOnRemoval) {
  NetSetup::Destroy();
  NetSetup* p = NetSetup::Create();
  p->SetCurrentOptionList(1);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(i % 2 ? p->AddLocalCpuPlayer() : p->AddLocalPlayer(""), i);
  EXPECT_EQ(p->AddLocalCpuPlayer(), -1) << "a full lobby seats nobody";
  EXPECT_EQ(p->GetNumLobbyPlayers(), 6u);
  // Each name takes the first number from 2 that neither form uses yet.
  EXPECT_EQ(p->GetLobbyPlayerName(0), "Player2");
  EXPECT_EQ(p->GetLobbyPlayerName(1), "CPU3");
  for (uint32_t i = 0; i < 6; ++i) {
    const int32_t aIds[4] = {p->GetLobbyPlayerOptionId(i), p->GetLobbyPlayerAILevelOptionId(i),
                             p->GetLobbyPlayerTeamSizeOptionId(i), p->GetLobbyPlayerTeamOptionId(i)};
    for (int32_t iId : aIds) ASSERT_GE(iId, 0);
    const int32_t kSides[6] = {1, 0, 2, 3, 4, 5};
    EXPECT_EQ(p->GetSelectedOptionIndex(static_cast<uint32_t>(aIds[0])), kSides[i]) << "a free side";
    EXPECT_EQ(p->GetOptionCount(static_cast<uint32_t>(aIds[0])), 6u);
    EXPECT_EQ(p->GetOptionText(static_cast<uint32_t>(aIds[1]), static_cast<uint32_t>(
                                   p->GetSelectedOptionIndex(static_cast<uint32_t>(aIds[1])))), "3");
    EXPECT_EQ(p->GetSelectedOptionValue(static_cast<uint32_t>(aIds[2])), 4u);
  }
  UserTeam team;
  team.SetTeamName("Mud Larks");
  p->SetLobbyOptionTeam(2, 0, &team);
  p->SetLobbyOptionTeam(2, 1, nullptr);  // no team: nothing changes
  const int32_t iThirdTeamList = p->GetLobbyPlayerTeamOptionId(2);
  const int32_t iGoneSide = p->GetLobbyPlayerOptionId(1);
  p->RemoveLocalPlayer(1);
  p->RemoveLocalPlayer(9);  // past the end: nothing
  EXPECT_EQ(p->GetNumLobbyPlayers(), 5u);
  EXPECT_EQ(p->GetLobbyPlayerTeamOptionId(1), iThirdTeamList);
  EXPECT_EQ(p->GetLobbyOptionTeam(1, 0).GetTeamName(), "Mud Larks");
  EXPECT_EQ(p->GetOptionText(static_cast<uint32_t>(iThirdTeamList), 0), "Mud Larks");
  EXPECT_EQ(p->GetSelectedOptionIndex(static_cast<uint32_t>(iGoneSide)), -1) << "the removed player's lists go";
  EXPECT_EQ(p->GetLobbyPlayer(1)->uSlot, 1u);
  EXPECT_EQ(p->GetLobbyPlayerOptionId(5), -1);
  p->SetLobbyType(NetSetup::kLobbyType_Local);
  EXPECT_EQ(p->GetLobbyKind(), 5u);
  NetSetup::Destroy();
}

// Six local records at most; each player is a CPU or a human with the
// flag byte of a local player (not a rival played here), and its code is
// its own. Past the used slots the accessors give nothing.
TEST(NetSetup, LocalPlayersTakeSixRecordsWithCodesOfTheirOwn) {
  NetSetup::Destroy();
  NetSetup* p = NetSetup::Create();
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(p->AddLocalCpuPlayer(), i);
  EXPECT_EQ(p->AddLocalCpuPlayer(), -1);
  std::vector<uint64_t> codes;
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(p->IsLobbyPlayerCpu(i));
    EXPECT_FALSE(p->IsLobbyPlayerLocal(i)) << "a local player is not a rival played here";
    EXPECT_TRUE(p->GetSlotFlag(static_cast<int32_t>(i)));
    EXPECT_EQ(p->GetLobbySlot(i).localIndex, static_cast<int32_t>(i));
    const uint64_t uCode = p->GetLobbyPlayerCode(i);
    EXPECT_TRUE(uCode > 0 && uCode <= 0x7FFF);
    for (const uint64_t uOther : codes) EXPECT_NE(uCode, uOther);
    EXPECT_EQ(p->FindLobbySlotByCode(uCode), static_cast<int32_t>(i));
    codes.push_back(uCode);
  }
  EXPECT_EQ(p->GetFirstLocalLobbyPlayerIndex(), -1);
  EXPECT_EQ(p->GetLobbyPlayerCode(6), 0u);
  EXPECT_FALSE(p->IsLobbyPlayerCpu(6));
  EXPECT_EQ(p->GetLobbyPlayer(6), nullptr);
  EXPECT_EQ(p->FindLobbySlotByCode(0x7FFFFFFF), -1);
  EXPECT_EQ(p->FindLobbySlotByCode(0), -1);
  p->Clear();
  EXPECT_EQ(p->GetNumLobbyPlayers(), 0u);
  EXPECT_EQ(p->GetLobbyPlayerCode(0), 0u);
  EXPECT_EQ(p->FindLobbySlotByCode(codes[0]), -1) << "an unused slot keeps its code but is not found";
  ASSERT_EQ(p->AddLocalPlayer("Ada"), 0);
  EXPECT_EQ(p->GetLobbyPlayerName(0), "Ada");
  EXPECT_FALSE(p->IsLobbyPlayerCpu(0));
  NetSetup::Destroy();
}

// A local player without a name of its own is "Player%d" or "CPU%d" with
// the first number from 2 that no other local player's name uses in either
// form, 7 once 2 to 6 are all taken; a removal frees its number.
TEST(NetSetup, UnnamedLocalPlayersTakeTheFirstFreeNumberFromTwo) {
  struct Case {
    const char* pszWhat;
    std::vector<const char*> before;  // "cpu" adds a computer, else a person of that name ("" none)
    bool bComputer;
    const char* pszName;
  };
  const Case kCases[] = {
      {"alone", {}, false, "Player2"},
      {"alone, a computer", {}, true, "CPU2"},
      {"beside Player2 and CPU3", {"", "cpu"}, false, "Player4"},
      {"a computer beside Player2 and CPU3", {"", "cpu"}, true, "CPU4"},
      {"a given name takes no number", {"Player5", "CPU2"}, true, "CPU3"},
      {"2 to 6 all taken", {"cpu", "cpu", "cpu", "cpu", "cpu"}, false, "Player7"},
      {"a name that only looks alike", {"player2", "CPU 2"}, false, "Player2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    NetSetup::Destroy();
    NetSetup* p = NetSetup::Create();
    for (const char* pszBefore : c.before)
      ASSERT_GE(std::string(pszBefore) == "cpu" ? p->AddLocalCpuPlayer() : p->AddLocalPlayer(pszBefore), 0);
    const int32_t iAdded = c.bComputer ? p->AddLocalCpuPlayer() : p->AddLocalPlayer("");
    ASSERT_EQ(iAdded, static_cast<int32_t>(c.before.size()));
    EXPECT_EQ(std::string(p->GetLobbyPlayerName(static_cast<uint32_t>(iAdded)).c_str()), c.pszName);
  }
  // Seven computers: CPU2 to CPU7 in records 0 to 5, the seventh none.
  NetSetup::Destroy();
  NetSetup* p = NetSetup::Create();
  for (int32_t i = 0; i < 6; ++i) {
    ASSERT_EQ(p->AddLocalCpuPlayer(), i);
    EXPECT_EQ(std::string(p->GetLobbyPlayerName(static_cast<uint32_t>(i)).c_str()), "CPU" + std::to_string(i + 2));
  }
  EXPECT_EQ(p->AddLocalCpuPlayer(), -1);
  // CPU4 leaves: the next computer takes its number again.
  p->RemoveLocalPlayer(2);
  ASSERT_EQ(p->AddLocalCpuPlayer(), 5);
  EXPECT_EQ(std::string(p->GetLobbyPlayerName(5).c_str()), "CPU4");
  NetSetup::Destroy();
}

// Removing local player 0 of three moves the other two down a record, the
// slots following with their local indexes; a slot filled from a rival
// (its flag byte 0) is not removed.
TEST(NetSetup, RemovingTheFirstOfThreeLocalPlayersMovesTheOthersDown) {
  NetSetup::Destroy();
  NetSetup* p = NetSetup::Create();
  ASSERT_EQ(p->AddLocalPlayer("A"), 0);
  ASSERT_EQ(p->AddLocalPlayer("B"), 1);
  ASSERT_EQ(p->AddLocalCpuPlayer(), 2);
  const uint64_t uB = p->GetLobbyPlayerCode(1), uC = p->GetLobbyPlayerCode(2);
  p->RemoveLocalPlayer(0);
  ASSERT_EQ(p->GetNumLobbyPlayers(), 2u);
  EXPECT_EQ(p->GetLocalPlayer(0).name, "B");
  EXPECT_EQ(p->GetLocalPlayer(0).code, uB);
  EXPECT_EQ(p->GetLocalPlayer(1).code, uC);
  EXPECT_FALSE(p->GetLocalPlayer(2).used);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(p->GetLocalPlayer(i).localIndex, static_cast<int32_t>(i));
    EXPECT_EQ(p->GetLobbySlot(i).localIndex, static_cast<int32_t>(i));
    EXPECT_EQ(p->GetLobbySlot(i).code, p->GetLocalPlayer(i).code);
  }
  EXPECT_GE(p->GetPlayerOptionTrackingIndex(uB), 0);
  EXPECT_TRUE(p->IsLobbyPlayerCpu(1));
  p->SetSlot(1, uC, false);  // as a rival's slot
  p->RemoveLocalPlayer(1);
  EXPECT_EQ(p->GetNumLobbyPlayers(), 2u);
  NetSetup::Destroy();
}

// Alliance options 1, 2, 2, 1 are two alliances; a fifth player without a
// tracking record adds the value 0.
TEST(NetSetup, AlliancesCountDistinctValuesAndAPlayerWithoutOptionsCountsZero) {
  NetSetup::Destroy();
  NetSetup* p = NetSetup::Create();
  NetSetup& net = *p;
  for (int i = 0; i < 5; ++i) ASSERT_GE(net.AddLocalCpuPlayer(), 0);
  const uint32_t kIndexes[4] = {0, 1, 1, 0};  // values 1, 2, 2, 1
  for (uint32_t i = 0; i < 4; ++i) net.SelectOption(net.GetLobbyPlayerOptionId(i), kIndexes[i]);
  net.RemoveLocalPlayer(4);
  EXPECT_EQ(net.GetNumAlliances(), 2u);
  ASSERT_GE(net.AddLocalCpuPlayer(), 0);
  net.ForgetPlayerOptions(net.GetLobbyPlayer(4)->uCode);
  EXPECT_EQ(net.GetNumAlliances(), 3u);
  NetSetup::Destroy();
}
