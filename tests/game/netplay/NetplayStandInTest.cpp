#include <gtest/gtest.h>

#include "game/netplay/NetSetup.h"
#include "qeb/xbase/QebAssertCapture.h"

TEST(NetSetup, SlotsOptionsAndWeaponInfo) {
  NetSetup::Destroy();
  EXPECT_EQ(NetSetup::GetInstance(), nullptr);
  NetSetup* p = NetSetup::Create();
  p->SetSlot(1, 0x42, true);
  EXPECT_EQ(p->FindSlotByCode(0x42), -1);  // slot 1 is not occupied yet
  p->SetNumOccupiedSlots(2);
  EXPECT_EQ(p->FindSlotByCode(0x42), 1);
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
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(i % 2 ? p->AddComputerLobbyPlayer() : p->AddLocalLobbyPlayer(""), i);
  EXPECT_EQ(p->AddComputerLobbyPlayer(), -1) << "a full lobby seats nobody";
  EXPECT_EQ(p->GetNumLobbyPlayers(), 6u);
  EXPECT_EQ(p->GetLobbyPlayerName(0), "Player1");
  EXPECT_EQ(p->GetLobbyPlayerName(1), "CPU2");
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
  p->RemoveLobbyPlayer(1);
  p->RemoveLobbyPlayer(9);  // past the end: nothing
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
