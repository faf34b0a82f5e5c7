// The how-to-play screen's fields over the topics read at boot: the list of
// topics, each topic's title and text keys, and its picture (the blank one
// for a picture no UI texture has). A context of another kind answers 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_System.h"
#include "game/frontend/HowToPlayTopics.h"
#include "game/uicallbacks/nds_help_topics.h"
#include "tests/game/uicallbacks/TeamFieldsTestSupport.h"

namespace nds_help_topics_test {

using namespace NDSInterface_help_topics;

constexpr uint16_t kTopic = 13033;
constexpr const char* kTopics =
    "HowToPlay = { Moving = { Title = \"FE.Help.Move.Title\"; Text = \"FE.Help.Move.Text\"; Image = \"HelpMove\"; }\n"
    "  Aiming = { Title = \"FE.Help.Aim.Title\"; Text = \"FE.Help.Aim.Text\"; Image = \"NoSuchPicture\"; }\n"
    "  Crafting = { Title = \"FE.Help.Craft.Title\"; } }";

class NdsHelpTopicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HowToPlayTopics::Shutdown();
    teamfieldstest::StartUIResources();
    m_Blank = teamfieldstest::MakeResource(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex, "Blank");
    m_Move = teamfieldstest::MakeResource(cNDS_Query::kTextureType, 300, "HelpMove");
  }
  void TearDown() override {
    HowToPlayTopics::Shutdown();
    cRM_System::GetInstance()->DestroyAllResources();
  }
  struct Shown {
    int iAnswer = 0;
    std::string strKey;
    XID texture, result;
  };
  static Shown Prime(int (*pfn)(cNDS_Query*), XID context) {
    cNDS_Query query;
    query.m_ContextID = context;
    Shown s;
    s.iAnswer = pfn(&query);
    s.strKey = query.m_TitleToken.c_str();
    s.texture = query.m_TextureID;
    s.result = query.m_ResultID;
    return s;
  }
  XID m_Blank, m_Move;
};

TEST_F(NdsHelpTopicsTest, TheListHoldsEveryTopicAndEachShowsItsTitleTextAndPicture) {
  // Not loaded yet: no topics.
  EXPECT_EQ(teamfieldstest::RunList(&NDSPRIMER_HelpTopicList).iAnswer, 0);
  HowToPlayTopics::InitialiseFromText("HowToPlay.txt", kTopics, static_cast<uint32_t>(std::strlen(kTopics)));
  const teamfieldstest::ListResult list = teamfieldstest::RunList(&NDSPRIMER_HelpTopicList);
  EXPECT_EQ(list.iAnswer, 3);
  EXPECT_EQ(list.ids, (std::vector<XID>{XID(kTopic, 1), XID(kTopic, 2), XID(kTopic, 3)}));

  const Shown title = Prime(&NDSPRIMER_HelpTopicTitle, XID(kTopic, 2));
  EXPECT_EQ(title.iAnswer, 1);
  EXPECT_EQ(title.strKey, "FE.Help.Aim.Title");
  EXPECT_EQ(title.result, XID(kTopic, 2));
  EXPECT_EQ(Prime(&NDSPRIMER_HelpTopicText, XID(kTopic, 1)).strKey, "FE.Help.Move.Text");
  EXPECT_EQ(Prime(&NDSPRIMER_HelpTopicText, XID(kTopic, 3)).strKey, "");  // a topic without one
  EXPECT_EQ(Prime(&NDSPRIMER_HelpTopicPicture, XID(kTopic, 1)).texture, m_Move);
  EXPECT_EQ(Prime(&NDSPRIMER_HelpTopicPicture, XID(kTopic, 2)).texture, m_Blank);  // no such texture
  EXPECT_EQ(Prime(&NDSPRIMER_HelpTopicPicture, XID(kTopic, 3)).texture, m_Blank);  // none named
}

// An entry of another list, or index 0: 0 from every topic field, with the
// context as its value id.
TEST_F(NdsHelpTopicsTest, AContextOfAnotherKindAnswersNothing) {
  HowToPlayTopics::InitialiseFromText("HowToPlay.txt", kTopics, static_cast<uint32_t>(std::strlen(kTopics)));
  for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_HelpTopicTitle, &NDSPRIMER_HelpTopicPicture, &NDSPRIMER_HelpTopicText})
    for (const XID other : {XID(13027, 1), XID(kTopic, 0)}) {
      const Shown s = Prime(pfn, other);
      EXPECT_EQ(s.iAnswer, 0);
      EXPECT_EQ(s.strKey, "");
      EXPECT_EQ(s.result, other);
    }
  EXPECT_EQ(NDSPRIMER_HelpTopicTitle(nullptr), 0);
  EXPECT_EQ(NDSPRIMER_HelpTopicList(nullptr), 0);
}

}  // namespace nds_help_topics_test
