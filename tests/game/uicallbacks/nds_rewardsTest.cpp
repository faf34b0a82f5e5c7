// The rewards screens' fields: the lists by category (locked rewards too),
// the pictures (a texture, a scene of the asset's own, or the creature scene
// for a dance; the resource manager first, then the cache's named scenes),
// putting a reward on the team in use, and the new, seen and unseen marks of
// rewards and categories.
#include "game/uicallbacks/nds_rewards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "game/uicallbacks/nds_reward_categories.h"
#include "tests/game/uicallbacks/TeamFieldsTestSupport.h"

namespace {

using namespace NDSInterface_rewards;
using namespace NDSInterface_reward_categories;
using teamfieldstest::RunList;

// All locked but the experience, so that a grant marks each new. Hats:
// TopHat, Crown; mouths: Grin; eyes: Squint; gravestones:
// none; dances: Jig; fanfares: Horns; speech: Posh; ranked: Medal; XP: Boost.
constexpr const char* kCatalogue =
    "TopHat = { Type = \"Hat\"; GUIName = \"FE.Hat.Top\"; Asset = \"TopHat\"; FrontendAsset = \"TopHatPic\"; "
    "Unlocked = false; }"
    "Crown = { Type = \"Hat\"; GUIName = \"FE.Hat.Crown\"; Asset = \"Crown\"; FrontendAsset = \"CrownPic\"; "
    "Unlocked = false; }"
    "Grin = { Type = \"Mouth\"; Asset = \"Grin\"; FrontendAsset = \"GrinFace\"; "
    "Unlocked = false; }"
    "Squint = { Type = \"Eyes\"; Asset = \"Squint\"; FrontendAsset = \"SquintFace\"; "
    "Unlocked = false; }"
    "Jig = { Type = \"VictoryDance\"; Asset = \"Jig\"; FrontendAsset = \"JigDance\"; "
    "Unlocked = false; }"
    "Horns = { Type = \"Fanfare\"; Asset = \"Horns\"; FrontendAsset = \"HornsPic\"; "
    "Unlocked = false; }"
    "Posh = { Type = \"SpeechBank\"; Asset = \"Posh\"; FrontendAsset = \"PoshPic\"; "
    "Unlocked = false; }"
    "Medal = { Type = \"Ranked\"; Asset = \"Medal\"; FrontendAsset = \"MedalPic\"; "
    "Unlocked = false; }"
    "Boost = { Type = \"XP\"; XP = \"MultiplayerUnrankedWin\"; }";

class NdsRewardsTest : public teamfieldstest::TeamFieldsTest {
 protected:
  void SetUp() override {
    TeamFieldsTest::SetUp();
    LoadRewards(kCatalogue);
    teamfieldstest::StartUIResources();
  }
  void TearDown() override {
    cRM_System::GetInstance()->DestroyAllResources();
    TeamFieldsTest::TearDown();
  }
  XID Reward(const char* pszName) const {
    return XID(kRewardType, static_cast<uint16_t>(m_pRewards->FindRewardId(pszName) + 1));
  }
  static XID MakeResource(uint16_t uType, uint16_t uIndex, const char* pszName) {
    return teamfieldstest::MakeResource(uType, uIndex, pszName);
  }
  struct Picture {
    int iAnswer;
    XID texture;
    uint32_t uObject;
    std::string strObjectName;
    bool bObjectFlag;
  };
  static Picture PictureOf(XID context) {
    cNDS_Query query;
    query.m_ContextID = context;
    query.m_TextureParam = 77;
    const int iAnswer = NDSPRIMER_RewardPicture(&query);
    EXPECT_EQ(query.m_ResultID, context);
    return {iAnswer, query.m_TextureID, static_cast<uint32_t>(query.m_TextureParam),
            query.m_TextureName.c_str() != nullptr ? query.m_TextureName.c_str() : "", query.m_bTextureFlag};
  }
};

TEST_F(NdsRewardsTest, EachListHoldsItsCategorysRewardsLockedOnesTooAndAnEmptyOneNothing) {
  struct Case {
    int (*pfn)(cNDS_Query*);
    std::vector<const char*> names;
  };
  const Case cases[] = {
      {&NDSPRIMER_HatRewardList, {"TopHat", "Crown"}}, {&NDSPRIMER_GravestoneRewardList, {}},
      {&NDSPRIMER_SpeechBankRewardList, {"Posh"}},     {&NDSPRIMER_FanfareRewardList, {"Horns"}},
      {&NDSPRIMER_VictoryDanceRewardList, {"Jig"}},    {&NDSPRIMER_RankedRewardList, {"Medal"}},
  };
  for (const Case& c : cases) {
    const teamfieldstest::ListResult list = RunList(c.pfn);
    std::vector<XID> want;
    for (const char* pszName : c.names) want.push_back(Reward(pszName));
    EXPECT_EQ(list.ids, want);
    EXPECT_EQ(list.iAnswer, static_cast<int>(want.size()));
    EXPECT_EQ(list.iAllocated, static_cast<int32_t>(want.size()) + 1);
    // The store's current index is the toolkit's.
    EXPECT_EQ(list.iCurrent, -1);
  }
  // The category list: nine categories in ten places, whatever they hold.
  const teamfieldstest::ListResult categories = RunList(&NDSPRIMER_RewardCategoryList);
  ASSERT_EQ(categories.iAnswer, 9);
  EXPECT_EQ(categories.iAllocated, 10);
  EXPECT_EQ(categories.ids.front(), XID(kRewardTypeType, 1));
  EXPECT_EQ(categories.ids.back(), XID(kRewardTypeType, 9));
  // Without the rewards manager or a store nothing is listed.
  EXPECT_EQ(NDSPRIMER_HatRewardList(nullptr), 0);
  cNDS_Query noStore;
  EXPECT_EQ(NDSPRIMER_RewardCategoryList(&noStore), 0);
  m_pRewards = nullptr;
  EXPECT_EQ(RunList(&NDSPRIMER_HatRewardList).iAnswer, 0);
  EXPECT_EQ(RunList(&NDSPRIMER_RewardCategoryList).iAnswer, 0);
}

// Pictures: a hat's texture by name; a dance as the creature scene with its
// asset as the object; a mouth's and eyes' own scenes found in the cache
// with no object name; anything not found keeps the blank texture or
// object 0 and still answers 1.
TEST_F(NdsRewardsTest, APictureIsATextureOrAnAnimatedScene) {
  const XID crownPic = MakeResource(cRM_System::kTypeTexture, 5, "CrownPic");
  const XID zarnUI = MakeResource(cRM_System::kTypeScene, 6, "ZarnUI.xDesc");
  const XID grinScene = MakeResource(cRM_System::kTypeScene, 7, "GrinFace.xDesc");
  // The eyes' scene only in the cache's list, under its base name; a
  // texture of the same name there is not a scene.
  const XID squintScene = MakeResource(cRM_System::kTypeScene, 8, "Cached/Squint");
  Cache().m_PoserScenes.push_back({NUI_Cache::HashPoserName("SquintFace"), "SquintFace", squintScene.ToU32()});
  const XID blank(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex);

  const Picture hat = PictureOf(Reward("Crown"));
  EXPECT_EQ(hat.iAnswer, 1);
  EXPECT_EQ(hat.texture, crownPic);
  EXPECT_EQ(hat.uObject, 77u);
  const Picture missingHat = PictureOf(Reward("TopHat"));
  EXPECT_EQ(missingHat.iAnswer, 1);
  EXPECT_EQ(missingHat.texture, blank);

  const Picture dance = PictureOf(Reward("Jig"));
  EXPECT_EQ(dance.iAnswer, 1);
  EXPECT_EQ(dance.uObject, zarnUI.ToU32());
  EXPECT_EQ(dance.strObjectName, "JigDance");
  EXPECT_TRUE(dance.bObjectFlag);

  const Picture mouth = PictureOf(Reward("Grin"));
  EXPECT_EQ(mouth.uObject, grinScene.ToU32());
  EXPECT_EQ(mouth.strObjectName, "");
  EXPECT_FALSE(mouth.bObjectFlag);
  const Picture eyes = PictureOf(Reward("Squint"));
  EXPECT_EQ(eyes.iAnswer, 1);
  EXPECT_EQ(eyes.uObject, squintScene.ToU32());
  EXPECT_FALSE(eyes.bObjectFlag);

  // A cached entry of another type is not taken; nor is a missing scene.
  Cache().m_PoserScenes.back().m_SceneID = crownPic.ToU32();
  const Picture wrongType = PictureOf(Reward("Squint"));
  EXPECT_EQ(wrongType.iAnswer, 1);
  EXPECT_EQ(wrongType.uObject, 0u);
  cRM_System::GetInstance()->DestroyResource(zarnUI);
  const Picture noDance = PictureOf(Reward("Jig"));
  EXPECT_EQ(noDance.uObject, 0u);
  EXPECT_FALSE(noDance.bObjectFlag);

  // Not a reward context: blank, 0.
  const Picture other = PictureOf(XID(kRewardTypeType, 1));
  EXPECT_EQ(other.iAnswer, 0);
  EXPECT_EQ(other.texture, blank);
  EXPECT_EQ(PictureOf(XID(kRewardType, 0)).iAnswer, 0);
}

// Applying puts the asset on the team in use by its category (and on the
// edit team when it is that team), clears the reward's new mark and saves
// the teams; rank and experience rewards change no setting but still clear
// and save.
TEST_F(NdsRewardsTest, ApplyingARewardDressesTheTeamInUseAndSaves) {
  Teams().AddTeam(teamfieldstest::Team("Other"));
  Teams().AddTeam(teamfieldstest::Team("Mine", true));
  Cache().SetEditTeam(*Teams().FindTeam(0, "Mine"));
  for (const char* pszName : {"Crown", "Grin", "Squint", "Jig", "Horns", "Posh", "Medal", "Boost"})
    m_pRewards->GrantReward(m_pRewards->FindRewardId(pszName), "test", false);
  ASSERT_TRUE(m_pRewards->IsRewardNew(m_pRewards->FindRewardId("Medal")));

  struct Case {
    const char* pszReward;
    const XString& (UserTeam::*pfnGet)() const;
    const char* pszWant;
  };
  const Case cases[] = {
      {"Crown", &UserTeam::GetHeadAttachment, "Crown"}, {"Grin", &UserTeam::GetMouthAttachment, "Grin"},
      {"Squint", &UserTeam::GetEyesAttachment, "Squint"}, {"Jig", &UserTeam::GetVictoryDance, "Jig"},
      {"Horns", &UserTeam::GetFanFare, "Horns"},         {"Posh", &UserTeam::GetSpeechBank, "Posh"},
  };
  for (const Case& c : cases) {
    const int iSaves = teamfieldstest::g_TeamSave.iSavesNow;
    cNDS_Query query;
    query.m_ContextID = Reward(c.pszReward);
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(NDSPRIMER_RewardApply(&query), 1) << c.pszReward;
    EXPECT_STREQ((Teams().FindTeam(0, "Mine")->*c.pfnGet)().c_str(), c.pszWant) << c.pszReward;
    EXPECT_STREQ((Cache().m_EditTeam.*c.pfnGet)().c_str(), c.pszWant) << c.pszReward;
    EXPECT_TRUE((Teams().FindTeam(0, "Other")->*c.pfnGet)().IsEmpty()) << c.pszReward;
    EXPECT_FALSE(m_pRewards->IsRewardNew(m_pRewards->FindRewardId(c.pszReward))) << c.pszReward;
    EXPECT_EQ(teamfieldstest::g_TeamSave.iSavesNow, iSaves + 1) << c.pszReward;
  }
  const UserTeam before = *Teams().FindTeam(0, "Mine");
  for (const char* pszReward : {"Medal", "Boost"}) {
    const int iSaves = teamfieldstest::g_TeamSave.iSavesNow;
    cNDS_Query query;
    query.m_ContextID = Reward(pszReward);
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(NDSPRIMER_RewardApply(&query), 1);
    EXPECT_FALSE(m_pRewards->IsRewardNew(m_pRewards->FindRewardId(pszReward))) << pszReward;
    EXPECT_EQ(teamfieldstest::g_TeamSave.iSavesNow, iSaves + 1) << pszReward;
  }
  const UserTeam& after = *Teams().FindTeam(0, "Mine");
  EXPECT_EQ(after.GetHeadAttachment(), before.GetHeadAttachment());
  EXPECT_EQ(after.GetSpeechBank(), before.GetSpeechBank());
  EXPECT_EQ(after.GetFanFare(), before.GetFanFare());

  // Without a user action: 1 and nothing; an invalid context on an action: 0.
  cNDS_Query look;
  look.m_ContextID = Reward("Crown");
  EXPECT_EQ(NDSPRIMER_RewardApply(&look), 1);
  cNDS_Query invalid;
  invalid.m_ContextID = XID(kRewardTypeType, 1);
  invalid.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_RewardApply(&invalid), 0);
}

// A locked reward (listed, marked "Locked") is refused: 0, no team of the
// player dressed, the edit team as it was, and nothing saved.
TEST_F(NdsRewardsTest, ALockedRewardIsNotPutOnTheTeam) {
  Teams().AddTeam(teamfieldstest::Team("Mine", true));
  Cache().SetEditTeam(*Teams().FindTeam(0, "Mine"));
  m_pRewards->GrantReward(m_pRewards->FindRewardId("TopHat"), "test", false);
  for (const char* pszReward : {"Crown", "Posh", "Medal"}) {
    ASSERT_FALSE(m_pRewards->IsRewardUnlocked(m_pRewards->FindRewardId(pszReward))) << pszReward;
    const UserTeam before = *Teams().FindTeam(0, "Mine");
    const int iSaves = teamfieldstest::g_TeamSave.iSavesNow;
    cNDS_Query query;
    query.m_ContextID = Reward(pszReward);
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(NDSPRIMER_RewardApply(&query), 0) << pszReward;
    const UserTeam& after = *Teams().FindTeam(0, "Mine");
    EXPECT_EQ(after.GetHeadAttachment(), before.GetHeadAttachment()) << pszReward;
    EXPECT_EQ(after.GetSpeechBank(), before.GetSpeechBank()) << pszReward;
    EXPECT_EQ(Cache().m_EditTeam.GetHeadAttachment(), before.GetHeadAttachment()) << pszReward;
    EXPECT_EQ(teamfieldstest::g_TeamSave.iSavesNow, iSaves) << pszReward;
  }
  // The hat of the same category that was granted still goes on.
  cNDS_Query granted;
  granted.m_ContextID = Reward("TopHat");
  granted.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_RewardApply(&granted), 1);
  EXPECT_STREQ(Teams().FindTeam(0, "Mine")->GetHeadAttachment().c_str(), "TopHat");
}

TEST_F(NdsRewardsTest, NamesAndTheNewSeenAndUnseenMarks) {
  cNDS_Query name;
  name.m_ContextID = Reward("Crown");
  EXPECT_EQ(NDSPRIMER_RewardName(&name), 1);
  EXPECT_STREQ(name.m_TitleToken.c_str(), "FE.Hat.Crown");

  // No new reward: (13037, 0); then the first new one in id order.
  cNDS_Query first;
  EXPECT_EQ(NDSPRIMER_FirstNewReward(&first), 1);
  EXPECT_EQ(first.m_ResultID, XID(kRewardType, 0));
  m_pRewards->GrantReward(m_pRewards->FindRewardId("Horns"), "test", false);
  m_pRewards->GrantReward(m_pRewards->FindRewardId("TopHat"), "test", false);
  EXPECT_EQ(NDSPRIMER_FirstNewReward(&first), 1);
  EXPECT_EQ(first.m_ResultID, Reward("TopHat"));
  cNDS_Query clear;
  clear.m_ContextID = Reward("TopHat");
  clear.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_RewardClearNew(&clear), 1);
  EXPECT_EQ(NDSPRIMER_FirstNewReward(&first), 1);
  EXPECT_EQ(first.m_ResultID, Reward("Horns"));

  // Category names and the unseen mark, which a user action clears first.
  struct NameCase {
    uint16_t uIndex;
    int iAnswer;
    const char* pszKey;
  };
  for (const NameCase& c : {NameCase{1, 1, "reward.name.Hat"}, NameCase{8, 1, "reward.name.Ranked"},
                            NameCase{9, 1, "reward.name.XP"}, NameCase{10, 0, ""}, NameCase{0, 0, ""}}) {
    cNDS_Query query;
    query.m_ContextID = XID(kRewardTypeType, c.uIndex);
    EXPECT_EQ(NDSPRIMER_RewardCategoryName(&query), c.iAnswer) << c.uIndex;
    EXPECT_STREQ(query.m_TitleToken.c_str(), c.pszKey) << c.uIndex;
  }
  cNDS_Query unseen;
  unseen.m_ContextID = XID(kRewardTypeType, 1);
  EXPECT_EQ(NDSPRIMER_RewardCategoryUnseen(&unseen), 1);
  EXPECT_EQ(unseen.m_Value, 1);
  unseen.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_RewardCategoryUnseen(&unseen), 1);
  EXPECT_EQ(unseen.m_Value, 0);
  EXPECT_TRUE(m_pRewards->IsRewardSeen(m_pRewards->FindRewardId("TopHat")));
  // Locked rewards stay unseen.
  EXPECT_FALSE(m_pRewards->IsRewardSeen(m_pRewards->FindRewardId("Crown")));
  cNDS_Query notCategory;
  notCategory.m_ContextID = Reward("Crown");
  EXPECT_EQ(NDSPRIMER_RewardCategoryUnseen(&notCategory), 0);

  // One reward seen on a user action; another context type: 0.
  cNDS_Query seen;
  seen.m_ContextID = Reward("Posh");
  EXPECT_EQ(NDSPRIMER_RewardSeen(&seen), 1);
  EXPECT_FALSE(m_pRewards->IsRewardSeen(m_pRewards->FindRewardId("Posh")));
  seen.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_RewardSeen(&seen), 1);
  EXPECT_TRUE(m_pRewards->IsRewardSeen(m_pRewards->FindRewardId("Posh")));
  seen.m_ContextID = XID(kRewardTypeType, 1);
  EXPECT_EQ(NDSPRIMER_RewardSeen(&seen), 0);
}

}  // namespace
