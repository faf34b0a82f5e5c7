// The controllers' records: what each kind reads from its group's block,
// and the rules of adding, replacing and removing groups.
#include <gtest/gtest.h>

#include <string>

#include "ResourceGroupTestSupport.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

using QebScript::Datum;

namespace {

// Controllers are reached through static GetController calls, yet the tests compare exact counts
// and index from entry 0. They therefore depend on each controller starting empty once SetUp has
// made a fresh manager.
class ResourceGroupControllersTest : public ::testing::Test {
 protected:
  ResourceGroupControllersTest() : m_Root("controllers") {}
  void SetUp() override { m_pMan = new ResourceGroupMan(); }
  void TearDown() override { m_pMan = nullptr; }
  // Reads a descriptor given as text.
  void Process(const std::string& strText) {
    // The text is written under boot/ but read back through the bootScripts:/ prefix, so both
    // names must lead to the same file under the scratch root.
    m_Root.Write("boot/Test.txt", strText);
    m_pMan->ReadResourceGroupFile("bootScripts:/", "Test.txt");
  }

  // Declared before the manager so that it is destroyed after it; members go in reverse order of
  // declaration.
  rgtest::ScratchRoot m_Root;
  QebPtr<ResourceGroupMan> m_pMan;
};

// Entries are checked by position, so m_List[0] to m_List[3] stand for M1 to M4 in the order of
// the text. The capture must exist before Process runs, because the assert about the odd type is
// raised while the file is read.
TEST_F(ResourceGroupControllersTest, MissionTypesAreReadWithoutCaseAndAnUnknownOneIsATrainingMission) {
  QebAssertCapture asserts;
  Process(
      "D = { M1 = { Type = \"Mission\"; Mission = { Index = 4; Type = \"CAMPAIGN\"; MedalTimes = { Gold = 10; "
      "Silver = 20; Bronze = 30; } } } "
      "M2 = { Type = \"Mission\"; Mission = { Index = 5; Type = \"Odd\"; MedalTimes = { Gold = 10; } } } "
      "M3 = { Type = \"Mission\"; Mission = { Name = \"NoIndex\"; Type = \"bonus\"; } } "
      "M4 = { Type = \"Mission\"; } }");
  RGCampaign* pCampaign = RGCampaign::GetController();
  ASSERT_EQ(pCampaign->GetCount(), 4u);
  const CampaignStruct& m1 = pCampaign->m_List[0].record;
  EXPECT_EQ(m1.eMissionType, kMissionType_Campaign);
  EXPECT_EQ(m1.Index, 4);
  EXPECT_EQ(m1.MedalTimes.Bronze, 30);
  // The text gives no such value, so this is what the record holds when nothing sets it.
  EXPECT_EQ(m1.NearestMissionId, 0xFFFFFFFFu);
  const CampaignStruct& m2 = pCampaign->m_List[1].record;
  EXPECT_TRUE(asserts.HasExpression("0 && \"Cannot Identify type of Mission\""));
  EXPECT_EQ(m2.eMissionType, kMissionType_Training);
  // M2 does give Gold = 10, but its type is unknown and Silver and Bronze are absent; the record
  // must still hold 0.
  EXPECT_EQ(m2.MedalTimes.Gold, 0);
  EXPECT_EQ(pCampaign->m_List[2].record.Index, -1);
  EXPECT_STREQ(pCampaign->m_List[3].record.GroupName.c_str(), "M4");
  // M1 is the campaign mission and M3 the bonus one, so the two training missions are M2, by
  // fallback from "Odd", and M4, which has no Mission block at all.
  EXPECT_EQ(pCampaign->CountMissionsOfType(kMissionType_Training), 2);
  EXPECT_EQ(pCampaign->CountMissionsOfType(kMissionType_Bonus), 1);
}

TEST_F(ResourceGroupControllersTest, AttachmentsPlatformsRewardsAndTheirMappedPath) {
  QebAssertCapture asserts;
  Process(
      "D = { A = { Type = \"ZarnAttachment\"; Attachment = { IsReward = false; RewardID = \"R1\"; MappedPath = \"m\"; } } "
      "B = { Type = \"ZarnAttachment\"; Attachment = { ExclusiveToPlatform = \"pc\"; } } "
      "C = { Type = \"ZarnAttachment\"; Attachment = { ExclusiveToPlatform = \"PC\"; IsReward = true; RewardID = \"R3\"; } } "
      "E = { Type = \"ZarnAttachment\"; Attachment = { ExclusiveToPlatform = \"XB1\"; FEScaleMultiplier = 2.5; } } }");
  const auto& list = RGZarnAttachment::GetController()->m_List;
  ASSERT_EQ(list.size(), 4u);
  // Platform text is matched with case, unlike mission types: "PC" gives 0 and "XB1" gives 2,
  // while "pc" gives 3, the same value as an entry that names no platform.
  EXPECT_EQ(list[0].record.ExclusiveToPlatform, 3u);
  // A RewardID is kept only when IsReward is true: A supplies "R1" with IsReward false and ends up
  // empty, while C keeps "R3".
  EXPECT_TRUE(list[0].record.RewardID.IsEmpty());
  EXPECT_STREQ(list[0].record.MappedPath.c_str(), "m");
  EXPECT_EQ(list[1].record.ExclusiveToPlatform, 3u);
  EXPECT_EQ(list[2].record.ExclusiveToPlatform, 0u);
  EXPECT_STREQ(list[2].record.RewardID.c_str(), "R3");
  EXPECT_EQ(list[3].record.ExclusiveToPlatform, 2u);
  EXPECT_FLOAT_EQ(list[3].record.FEScaleMultiplier, 2.5f);
  EXPECT_FLOAT_EQ(list[1].record.FEScaleMultiplier, 1.0f);
}

TEST_F(ResourceGroupControllersTest, FanfaresAndDancesWithoutTheirBlockAreListedEmpty) {
  QebAssertCapture asserts;
  Process("D = { F = { Type = \"FanFare\"; } V = { Type = \"VictoryDance\"; } "
          "G = { Type = \"FanFare\"; FanFare = { Name = \"Horn\"; SoundName = \"S\"; IsReward = false; Desc = \"d\"; } } }");
  EXPECT_TRUE(asserts.HasExpression("pFanFareGroupData != NULL"));
  EXPECT_TRUE(asserts.HasExpression("pDanceData != NULL"));
  ASSERT_EQ(RGFanfare::GetController()->GetCount(), 2u);
  // Without its block the entry is still listed, but even its group name stays empty, whereas a
  // mission without its block keeps its name.
  EXPECT_TRUE(RGFanfare::GetController()->m_List[0].record.GroupName.IsEmpty());
  EXPECT_STREQ(RGFanfare::GetController()->m_List[1].record.SoundName.c_str(), "S");
  EXPECT_EQ(RGVictoryDance::GetController()->GetCount(), 1u);
}

TEST_F(ResourceGroupControllersTest, EquipmentAndVehiclesNeedAnEnabledEntry) {
  Process("D = { Bazooka = { Type = \"EquipEnabled\"; Enabled = true; } Grenade = { Type = \"EquipEnabled\"; Enabled = false; } "
          "tank = { Type = \"VehicleEnabled\"; Enabled = true; } }");
  // Grenade is counted although its Enabled is false, so being listed does not mean being enabled.
  ASSERT_EQ(RGEquipEnabled::GetController()->GetCount(), 2u);
  EXPECT_TRUE(RGEquipEnabled::GetController()->m_List[0].record.Enabled);
  // Lookups ignore case, and a name that is not listed counts as disabled.
  EXPECT_TRUE(RGIsEquipEnabled("bazooka"));
  EXPECT_FALSE(RGIsEquipEnabled("Grenade"));
  EXPECT_FALSE(RGIsEquipEnabled("Shotgun"));
  EXPECT_TRUE(RGIsVehicleEnabled("Tank"));
  EXPECT_FALSE(RGIsVehicleEnabled("Mech"));
  // Bazooka is enabled, but as equipment; the two kinds are looked up separately.
  EXPECT_FALSE(RGIsVehicleEnabled("Bazooka"));
}

TEST_F(ResourceGroupControllersTest, GravestonesSpeechAndTheDefaultGravestone) {
  Process("D = { Cross = { Type = \"GraveStone\"; Gravestone = { Name = \"C\"; IsReward = true; RewardID = \"R\"; } } "
          "GRAVESTONE = { Type = \"GraveStone\"; } "
          "ClassicMale = { Type = \"Speech\"; Speech = { Name = \"Classic\"; IsReward = false; RewardID = \"X\"; } } }");
  RGGraveStone* pGraves = RGGraveStone::GetController();
  EXPECT_STREQ(pGraves->m_List[0].record.RewardID.c_str(), "R");
  XString strDefault("unchanged");
  // The string starts with other text so that the check proves the call overwrites it.
  pGraves->GetDefaultGravestoneName(&strDefault);
  EXPECT_STREQ(strDefault.c_str(), "GRAVESTONE");
  // The result is the address of the group inside the list entry, not of a copy, so it must not be
  // used after that entry is removed.
  EXPECT_EQ(pGraves->FindGroup("cross"), &pGraves->m_List[0].group);
  EXPECT_EQ(pGraves->FindGroup("Nothing"), nullptr);
  const SpeechBankStructDEF& speech = RGSpeech::GetController()->m_List[0].record;
  EXPECT_STREQ(speech.Name.c_str(), "Classic");
  EXPECT_TRUE(speech.RewardID.IsEmpty());
}

TEST_F(ResourceGroupControllersTest, AddingReplacingAndRemovingGroupsDirectly) {
  QebAssertCapture asserts;
  RGScheme* pSchemes = RGScheme::GetController();
  // A default group has no datum, which raises the assert and adds nothing; the first real group
  // below lands at index 0.
  EXPECT_EQ(pSchemes->AddGroup(ResourceGroup{}), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("newGroup.pDatum != NULL"));
  const std::string strA = "A = { SchemeFile = \"a\"; Extra = 1; }";
  const std::string strB = "a = { }";
  QebPtr<Datum> pA = Datum::Parse("a", strA.data(), strA.data() + strA.size());
  QebPtr<Datum> pB = Datum::Parse("b", strB.data(), strB.data() + strB.size());
  EXPECT_EQ(pSchemes->AddGroup(ResourceGroup{2, pA}), S_OK);
  // Names match without case, so "a" competes with the stored "A". Version 1 is below the stored
  // 2, so the group is refused and pA stays.
  EXPECT_EQ(pSchemes->AddGroup(ResourceGroup{1, pB}), E_FAIL);
  EXPECT_EQ(pSchemes->m_List[0].group.pDatum.Get(), pA.Get());
  // Equal version: replaced, and fields the new tree lacks keep their values.
  EXPECT_EQ(pSchemes->AddGroup(ResourceGroup{2, pB}), S_OK);
  EXPECT_EQ(pSchemes->m_List[0].group.pDatum.Get(), pB.Get());
  // strB has no fields, so this "a" can only be left over from pA. The group name does change,
  // from "A" to "a".
  EXPECT_STREQ(pSchemes->m_List[0].record.SchemeFile.c_str(), "a");
  EXPECT_STREQ(pSchemes->m_List[0].record.GroupName.c_str(), "a");
  EXPECT_EQ(pSchemes->GetGroup(3), nullptr);
  EXPECT_TRUE(asserts.HasExpression("resIndex < m_List.size()"));
  // With one entry, index 1 is just past the end; removal reports false and leaves the list as it
  // was.
  EXPECT_FALSE(pSchemes->RemoveGroup(1));
  EXPECT_TRUE(pSchemes->RemoveGroup(0));
  EXPECT_EQ(pSchemes->GetCount(), 0u);
}

}  // namespace
