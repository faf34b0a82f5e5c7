// The team editor's resource lists and choices over small resource groups:
// locked rewards and other platforms' hats are not offered (the entries
// keep their records' positions), the edit team's choice is the current
// entry, a pick writes the edit team, a drop-down's sent choice only plays
// the preview, and the pictures of hats, dances and gravestones.
#include "game/uicallbacks/nds_user_team.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVI2_2DTxt.h"
#include "game/audio/SoundMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"
#include "tests/game/uicallbacks/TeamFieldsTestSupport.h"

namespace {

using namespace NDSInterface_user_team;
using teamfieldstest::RunList;

// Hats: NoHat, TopHat (a locked reward), Tiara (the PS4's only), Crown (a
// reward without a reward id), Beret (the PC's), Fez (the Xbox's).
constexpr const char* kGroups =
    "Root = {"
    " NoHat = { Attachment = { IsReward = false; Name = \"FE.Hat.None\"; FEResource = \"\"; } }"
    " TopHat = { Attachment = { IsReward = true; RewardID = \"TopHatReward\"; Name = \"FE.Hat.Top\";"
    "   FEResource = \"TopHatModel\"; } }"
    " Tiara = { Attachment = { Name = \"FE.Hat.Tiara\"; ExclusiveToPlatform = \"PS4\"; } }"
    " Crown = { Attachment = { IsReward = true; Name = \"FE.Hat.Crown\"; } }"
    " Beret = { Attachment = { Name = \"FE.Hat.Beret\"; ExclusiveToPlatform = \"PC\"; } }"
    " Fez = { Attachment = { Name = \"FE.Hat.Fez\"; ExclusiveToPlatform = \"XB1\"; } }"
    " Posh = { Speech = { IsReward = false; Name = \"FE.Speech.Posh\"; } }"
    " Gruff = { Speech = { IsReward = true; RewardID = \"GruffReward\"; Name = \"FE.Speech.Gruff\"; } }"
    " Jig = { VictoryDance = { IsReward = false; Name = \"FE.Dance.Jig\"; } }"
    " Horns = { FanFare = { IsReward = false; Name = \"FE.Fanfare.Horns\"; SoundName = \"Fanfare_Horns\"; } }"
    " Bugle = { FanFare = { IsReward = false; Name = \"FE.Fanfare.Bugle\"; SoundName = \"Fanfare_Bugle\"; } }"
    " Slab = { Gravestone = { IsReward = false; Name = \"FE.Grave.Slab\"; FEResource = \"SlabModel\"; } }"
    "}";

// Fixture that fills the resource group controllers from kGroups and the rewards from a small
// script, so each test starts with the same records at the same positions. Base class state (the
// cache, teams and rewards) comes up first and goes down last; what this class adds is built and
// released inside that.
class NdsUserTeamListsTest : public teamfieldstest::TeamFieldsTest {
 protected:
  void SetUp() override {
    TeamFieldsTest::SetUp();
    // TopHatReward is locked outright, while GruffReward leaves Unlocked out. The speech list test
    // expects Gruff to be offered, so only an explicit false hides an entry here.
    LoadRewards(
        "TopHatReward = { Type = \"Hat\"; Asset = \"TopHat\"; Unlocked = false; }"
        "GruffReward = { Type = \"SpeechBank\"; Asset = \"Gruff\"; }");
    m_pGroups = QebScript::Datum::Parse("groups", kGroups, kGroups + std::strlen(kGroups));
    // A fatal failure in SetUp keeps the test body from running, so a broken kGroups text stops
    // here instead of failing in every later lookup. TearDown still runs.
    ASSERT_TRUE(m_pGroups);
    m_pGroupMan = new ResourceGroupMan;
    // The order of adding fixes the positions that every Entry number in the tests relies on:
    // NoHat 1, TopHat 2, Tiara 3, Crown 4, Beret 5, Fez 6. Insert a new hat at the end, or
    // renumber the expectations.
    for (const char* pszName : {"NoHat", "TopHat", "Tiara", "Crown", "Beret", "Fez"})
      Add(RGZarnAttachment::GetController(), pszName);
    for (const char* pszName : {"Posh", "Gruff"}) Add(RGSpeech::GetController(), pszName);
    Add(RGVictoryDance::GetController(), "Jig");
    for (const char* pszName : {"Horns", "Bugle"}) Add(RGFanfare::GetController(), pszName);
    Add(RGGraveStone::GetController(), "Slab");
    m_pSound = new SoundMan;
    teamfieldstest::StartUIResources();
  }
  void TearDown() override {
    cRM_System::GetInstance()->DestroyAllResources();
    m_pSound = nullptr;
    // The controllers are reached through static calls and are not members of the fixture, so they
    // are emptied by hand while the group manager is still held. Each test can then count its
    // records from 1 again.
    RGZarnAttachment::GetController()->Clear();
    RGSpeech::GetController()->Clear();
    RGVictoryDance::GetController()->Clear();
    RGFanfare::GetController()->Clear();
    RGGraveStone::GetController()->Clear();
    m_pGroupMan = nullptr;
    m_pGroups = nullptr;
    TeamFieldsTest::TearDown();
  }
  template <class Controller>
  void Add(Controller* pController, const char* pszName) {
    // The assertion returns from Add alone, so the loops in SetUp go on to the next name; the
    // printed name tells which record was not accepted.
    ASSERT_EQ(pController->AddGroup(ResourceGroup{1, QebPtr<QebScript::Datum>(m_pGroups->FindChild(pszName))}), S_OK)
        << pszName;
  }
  // Context indices are one-based record positions: Entry(1) is the first record added and
  // Entry(0) names none.
  static XID Entry(uint16_t uIndex) { return XID(kUserTeamType, uIndex); }
  static XID MakeScene(uint16_t uIndex, const char* pszName) {
    // The caller picks the index, and scenes alive together need different ones to keep their ids
    // apart. The scene is not owned here; DestroyAllResources in TearDown removes it.
    cRM_Resource* pScene = cRM_System::GetInstance()->CreateResource(cRM_System::kTypeScene, uIndex);
    pScene->SetFileName(pszName);
    return pScene->GetID();
  }

  QebPtr<QebScript::Datum> m_pGroups;
  QebPtr<ResourceGroupMan> m_pGroupMan;
  QebPtr<SoundMan> m_pSound;
};

TEST_F(NdsUserTeamListsTest, ListsSkipLockedRewardsAndOtherPlatformsAndMarkTheEditTeamsChoice) {
  Cache().m_EditTeam.SetHeadAttachment("Beret");
  Cache().m_EditTeam.SetSpeechBank("Gruff");
  Cache().m_EditTeam.SetFanFare("Bugle");
  // TopHat (2) is a locked reward, Tiara (3) and Fez (6) another platform's.
  teamfieldstest::ListResult hats = RunList(&NDSPRIMER_HeadAttachmentList);
  EXPECT_EQ(hats.iAnswer, 1);
  // Crown is offered although it is marked as a reward, because it has no reward id that could be
  // locked. The remaining entries keep their record positions, leaving gaps at 2, 3 and 6.
  EXPECT_EQ(hats.ids, (std::vector<XID>{Entry(1), Entry(4), Entry(5)}));
  // The current index counts places in the offered list from zero, not record positions. Beret is
  // record 5 but stands third in {1, 4, 5}, hence 2.
  EXPECT_EQ(hats.iCurrent, 2);
  // Granting the reward brings TopHat back at position 2, which pushes Beret from place 2 to place
  // 3 without any change to the edit team.
  m_pRewards->GrantReward(m_pRewards->FindRewardId("TopHatReward"), "test", true);
  hats = RunList(&NDSPRIMER_HeadAttachmentList);
  EXPECT_EQ(hats.ids, (std::vector<XID>{Entry(1), Entry(2), Entry(4), Entry(5)}));
  EXPECT_EQ(hats.iCurrent, 3);
  // No match for the edit team: the current index stays as the toolkit left it.
  Cache().m_EditTeam.SetHeadAttachment("Bowler");
  EXPECT_EQ(RunList(&NDSPRIMER_HeadAttachmentList).iCurrent, -1);

  const teamfieldstest::ListResult speech = RunList(&NDSPRIMER_SpeechBankList);
  EXPECT_EQ(speech.iAnswer, 1);
  EXPECT_EQ(speech.ids, (std::vector<XID>{Entry(1), Entry(2)}));
  EXPECT_EQ(speech.iCurrent, 1);
  // The fanfare list answers its count; the others 1.
  const teamfieldstest::ListResult fanfares = RunList(&NDSPRIMER_FanfareList);
  EXPECT_EQ(fanfares.iAnswer, 2);
  EXPECT_EQ(fanfares.iCurrent, 1);
  EXPECT_EQ(RunList(&NDSPRIMER_VictoryDanceList).iAnswer, 1);
  EXPECT_EQ(RunList(&NDSPRIMER_GravestoneList).ids, (std::vector<XID>{Entry(1)}));

  // Missing pieces, each as its list answers it.
  RGFanfare::GetController()->Clear();
  RGVictoryDance::GetController()->Clear();
  // An empty fanfare group gives 0 because this list answers its count, so here 0 does not tell an
  // empty list from a missing piece.
  EXPECT_EQ(RunList(&NDSPRIMER_FanfareList).iAnswer, 0);
  EXPECT_EQ(RunList(&NDSPRIMER_VictoryDanceList).iAnswer, 1);  // an empty group lists nothing
  NUI_Cache::Destroy();
  EXPECT_EQ(RunList(&NDSPRIMER_HeadAttachmentList).iAnswer, 0);
  EXPECT_EQ(RunList(&NDSPRIMER_SpeechBankList).iAnswer, 0);
  EXPECT_EQ(RunList(&NDSPRIMER_GravestoneList).iAnswer, 1);  // needs no cache
  NUI_Cache::Create();
  // The gravestone list has just answered 1 without a cache, so its 0 below comes from the missing
  // rewards.
  m_pRewards = nullptr;
  EXPECT_EQ(RunList(&NDSPRIMER_GravestoneList).iAnswer, 0);
  cNDS_Query noStore;
  EXPECT_EQ(NDSPRIMER_HeadAttachmentList(&noStore), 0);
}

// A pick writes the edit team and marks it changed; a drop-down's sent
// choice plays the preview only; a context of another type or past the
// records writes nothing and answers 1.
TEST_F(NdsUserTeamListsTest, PicksWriteTheEditTeamAndPreviewsPlay) {
  // The reference stays bound to the cache's own edit team. The loops reset it by assignment, so
  // the primers and the checks keep looking at the same object.
  UserTeam& team = Cache().m_EditTeam;
  struct Case {
    int (*pfn)(cNDS_Query*);
    uint16_t uEntry;
    uint32_t uFlags;
    const char* pszKey;
    const XString& (UserTeam::*pfnGet)() const;
    // An empty string means the row must write nothing, and the check on IsChanged is derived from
    // it as well.
    const char* pszWritten;
  };
  constexpr uint32_t kAction = cNDS_Query::NDSQUERY_USER_ACTION;
  constexpr uint32_t kSend = cNDS_Query::NDSQUERY_SEND_CHOICE;
  // The first two rows differ only in their flags. Entry 4 is Crown, so both answer the title
  // FE.Hat.Crown, but only the user action stores "Crown" in the edit team.
  const Case cases[] = {
      {&NDSPRIMER_HeadAttachmentChoice, 4, 0, "FE.Hat.Crown", &UserTeam::GetHeadAttachment, ""},
      {&NDSPRIMER_HeadAttachmentChoice, 4, kAction, "FE.Hat.Crown", &UserTeam::GetHeadAttachment, "Crown"},
      {&NDSPRIMER_SpeechBankChoice, 2, kSend, "FE.Speech.Gruff", &UserTeam::GetSpeechBank, ""},
      {&NDSPRIMER_SpeechBankChoice, 2, kAction, "FE.Speech.Gruff", &UserTeam::GetSpeechBank, "Gruff"},
      {&NDSPRIMER_VictoryDanceChoice, 1, kAction, "FE.Dance.Jig", &UserTeam::GetVictoryDance, "Jig"},
      {&NDSPRIMER_FanfareChoice, 2, kSend, "FE.Fanfare.Bugle", &UserTeam::GetFanFare, ""},
      {&NDSPRIMER_FanfareChoice, 1, kAction, "FE.Fanfare.Horns", &UserTeam::GetFanFare, "Horns"},
      {&NDSPRIMER_GravestoneChoice, 1, kAction, "", &UserTeam::GetGravestones, "Slab"},
  };
  for (const Case& c : cases) {
    // Without a fresh team a pick from the row before could pass for this row's. The changed mark
    // is cleared separately so that a true value afterwards can only come from the primer.
    team = UserTeam(0);
    team.ClearChanged();
    cNDS_Query query;
    query.m_ContextID = Entry(c.uEntry);
    query.m_Flags = c.uFlags;
    EXPECT_EQ(c.pfn(&query), 1) << c.pszKey;
    EXPECT_STREQ(query.m_TitleToken.c_str(), c.pszKey);
    EXPECT_STREQ((team.*c.pfnGet)().c_str(), c.pszWritten) << c.pszKey << " " << c.uFlags;
    EXPECT_EQ(team.IsChanged(), c.pszWritten[0] != '\0') << c.pszKey;
  }
  // The previews, whether sent or picked.
  EXPECT_STREQ(m_pSound->GetPendingFrontendSound(8), "Zarns/Frontend_Speech/Gruff");
  // The slot holds the latest request: Bugle was sent first and Horns picked after it, so Horns is
  // what remains.
  EXPECT_STREQ(m_pSound->GetPendingFrontendSound(9), "Fanfare_Horns");

  // Index 0 lies below the one-based range, 9 lies past the six hats and the single dance, and
  // 13007 is another type with an otherwise usable index.
  for (const XID context : {XID(kUserTeamType, 0), XID(kUserTeamType, 9), XID(13007, 1)}) {
    team = UserTeam(0);
    team.ClearChanged();
    cNDS_Query query;
    query.m_ContextID = context;
    // The action flag is set so that a wrongly accepted context would show up as a write.
    query.m_Flags = kAction;
    EXPECT_EQ(NDSPRIMER_HeadAttachmentChoice(&query), 1);
    EXPECT_EQ(NDSPRIMER_VictoryDanceChoice(&query), 1);
    EXPECT_FALSE(team.IsChanged()) << context.ToU32();
    // The answer is a single blank, not an empty text.
    EXPECT_STREQ(query.m_DisplayText.c_str(), " ");
  }
  // The unserved fields answer 0.
  cNDS_Query unserved;
  EXPECT_EQ(NDSPRIMER_UserTeamField5A(&unserved), 0);
  EXPECT_EQ(NDSPRIMER_UserTeamField5B(&unserved), 0);
  EXPECT_EQ(NDSPRIMER_UserTeamField288(&unserved), 0);
}

// A gravestone on a text item shows its name, on an engine-object item its
// model's scene, on any other item nothing, the pick being written in each
// case; hats and dances show their scenes.
TEST_F(NdsUserTeamListsTest, ModelsAndGravestonesByItemKind) {
  // The scene files carry the groups' FEResource names plus an extension: "SlabModel" in the
  // record has to find "SlabModel.xDesc". Both scenes must exist before the primers look for them.
  const XID slab = MakeScene(3, "SlabModel.xDesc");
  const XID hat = MakeScene(4, "TopHatModel.xDesc");
  cVI2_2DTxt text;
  cVI2_2DQeb model;
  cVI2_2DP plain;
  struct Case {
    cVI2_2DP* pItem;
    const char* pszKey;
    uint32_t uObject;
    const char* pszObjectName;
  };
  // The value 77 is a marker put into the query beforehand. Text and plain items must leave it
  // alone, while the engine-object item replaces it with the scene's id and names the object "Go".
  for (const Case& c : {Case{&text, "FE.Grave.Slab", 77u, ""}, Case{&model, "", slab.ToU32(), "Go"},
                        Case{&plain, "", 77u, ""}}) {
    Cache().m_EditTeam = UserTeam(0);
    cNDS_Query query;
    query.m_pItem = c.pItem;
    query.m_ContextID = Entry(1);
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    query.m_TextureParam = 77;
    EXPECT_EQ(NDSPRIMER_GravestoneChoice(&query), 1);
    EXPECT_STREQ(query.m_TitleToken.c_str(), c.pszKey);
    EXPECT_EQ(static_cast<uint32_t>(query.m_TextureParam), c.uObject);
    // EXPECT_STREQ treats a null pointer and "" as different, so a name that was never set is
    // turned into "" first.
    EXPECT_STREQ(query.m_TextureName.c_str() != nullptr ? query.m_TextureName.c_str() : "", c.pszObjectName);
    EXPECT_STREQ(Cache().m_EditTeam.GetGravestones().c_str(), "Slab");
  }

  cNDS_Query head;
  // Entry 2 is TopHat, whose reward is still locked in this test. The lock only keeps it out of
  // the list; its model is still answered.
  head.m_ContextID = Entry(2);
  EXPECT_EQ(NDSPRIMER_HeadAttachmentModel(&head), 1);
  EXPECT_STREQ(head.m_TitleToken.c_str(), "FE.Hat.Top");
  EXPECT_EQ(static_cast<uint32_t>(head.m_TextureParam), hat.ToU32());
  EXPECT_STREQ(head.m_TextureName2.c_str(), "Heads");
  cNDS_Query bare;
  bare.m_ContextID = Entry(1);
  // NoHat has an empty FEResource, so the marker must become 0, not stay as it was; otherwise the
  // previous model would remain in the query.
  bare.m_TextureParam = 77;
  EXPECT_EQ(NDSPRIMER_HeadAttachmentModel(&bare), 1);
  EXPECT_EQ(bare.m_TextureParam, 0);

  cNDS_Query dance;
  dance.m_ContextID = Entry(1);
  EXPECT_EQ(NDSPRIMER_VictoryDanceModel(&dance), 1);
  EXPECT_EQ(dance.m_TextureParam, 0);
  // Jig names no model of its own: the dance is played on the ZarnUI scene, with the record's name
  // as the object name. The same query gave 0 before this scene existed, so the scene is looked up
  // on each call.
  const XID zarnUI = MakeScene(5, "ZarnUI.xDesc");
  EXPECT_EQ(NDSPRIMER_VictoryDanceModel(&dance), 1);
  EXPECT_EQ(static_cast<uint32_t>(dance.m_TextureParam), zarnUI.ToU32());
  EXPECT_STREQ(dance.m_TextureName.c_str(), "Jig");
  EXPECT_TRUE(dance.m_bTextureFlag);
}

TEST_F(NdsUserTeamListsTest, CreatureSlotsShowTheEditTeamsNames) {
  // Creature names are indexed from zero but slots from one, so name 2 is read back through
  // Entry(3) below.
  Cache().m_EditTeam.SetZarnName(2, "Spadge");
  const teamfieldstest::ListResult slots = RunList(&NDSPRIMER_EditTeamZarnSlots);
  // All eight slots are listed, although the test has named only one creature.
  EXPECT_EQ(slots.iAnswer, 8);
  EXPECT_EQ(slots.ids.front(), Entry(1));
  EXPECT_EQ(slots.ids.back(), Entry(8));
  cNDS_Query name;
  name.m_ContextID = Entry(3);
  EXPECT_EQ(NDSPRIMER_EditTeamZarnName(&name), 1);
  EXPECT_STREQ(name.m_DisplayText.c_str(), "Spadge");
  EXPECT_STREQ(name.m_Text2.c_str(), "Spadge");
  // Another type of context leaves the texts.
  for (const XID context : {XID(13007, 3), Entry(9), Entry(0)}) {
    cNDS_Query other;
    other.m_ContextID = context;
    // The text is filled in beforehand so that an overwrite would be seen. Slot 9 is past the
    // eighth creature and slot 0 is below the first, yet the primer still answers 1.
    other.m_DisplayText = "kept";
    EXPECT_EQ(NDSPRIMER_EditTeamZarnName(&other), 1);
    EXPECT_STREQ(other.m_DisplayText.c_str(), "kept");
  }
  cNDS_Query id;
  id.m_ContextID = Entry(5);
  EXPECT_EQ(NDSPRIMER_UserTeamID(&id), 1);
  // The context comes back unchanged as the result id.
  EXPECT_EQ(id.m_ResultID, Entry(5));
}

}  // namespace
