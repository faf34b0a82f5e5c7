// The movie scene: entering fades the front end's music out, hands the
// flow context to the movie item and starts the movie item's event for the
// mission's movie (the default movie for no mission or a mission without
// one); the pause input (code 22) starts the skip once and is consumed,
// other codes are left alone; leaving fades the music back in.
#include <gtest/gtest.h>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "game/audio/SoundResourceMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/audio/MusicOutputStub.h"
#include "tests/game/uicallbacks/UICBSceneTestSupport.h"

namespace {

using UICBInterface_ALL_SCENE::UICallback_MovieScene;

constexpr uint16_t kMissionType = 13004;

class UICBMovieSceneTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    m_pMovie = Item("MV_Movie", nullptr, VI2UI_TYPE_VIDEO);
    for (int32_t iType = 9; iType <= 16; ++iType) Event(m_pMovie, iType);
    m_pScene->SetFlowNode(&m_FlowScene);
    // Missions 1 to 4 with the movie indices 0, -1, 3 and 6.
    m_pGroups = new ResourceGroupMan;
    RGCampaign* pMissions = RGCampaign::GetController();
    ASSERT_NE(pMissions, nullptr);
    pMissions->Clear();
    for (uint32_t uMovie : {0u, 0xFFFFFFFFu, 3u, 6u}) {
      CampaignStruct record;
      record.Movie = uMovie;
      pMissions->m_List.push_back({record, ResourceGroup{}});
    }
  }
  void TearDown() override {
    m_pGroups = nullptr;
    m_pScene->SetFlowNode(nullptr);
    UICB_SceneSupport::SetLastInputCode(0);
    SceneTest::TearDown();
  }
  bool Running(int32_t iType) const { return UICB_SceneSupport::GetEvent(m_pMovie, iType)->IsActive(); }
  int32_t RunningEvent() const {
    int32_t iRunning = -1;
    for (int32_t iType = 9; iType <= 16; ++iType)
      if (Running(iType)) iRunning = iRunning == -1 ? iType : -2;
    return iRunning;
  }
  void Enter(XID context) {
    for (int32_t iType = 9; iType <= 16; ++iType)
      UICB_SceneSupport::GetEvent(m_pMovie, iType)->SetActive(false);
    m_FlowScene.m_CameFrom = context;
    EXPECT_EQ(UICallback_MovieScene(Caller(), VI2CB_MSG_ENTER), 1);
  }

  QebPtr<ResourceGroupMan> m_pGroups;
  cVI2_RFlowScene m_FlowScene;
  cVI2_2DP* m_pMovie = nullptr;
};

TEST_F(UICBMovieSceneTest, EnteringPlaysTheMissionsMovieOrTheDefaultOne) {
  struct Case {
    XID context;
    int32_t iEvent;
  };
  const Case cases[] = {
      {XID(), 15},                 // no mission: the default movie
      {XID(kMissionType, 1), 15},  // movie index 0
      {XID(kMissionType, 2), 15},  // movie index -1
      {XID(kMissionType, 3), 11},  // movie 3: "ON USER 3"
      {XID(kMissionType, 4), 14},  // movie 6: "ON USER 6"
      {XID(13007, 3), 15},         // not a mission
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context.ToU32());
    Enter(c.context);
    EXPECT_EQ(RunningEvent(), c.iEvent);
    EXPECT_EQ(m_pMovie->GetUserData(), c.context);
    EXPECT_EQ(UICBInterface_ALL_SCENE::gUICB_MovieContextID, c.context);
  }
  EXPECT_EQ(m_Asserts.Count(), 0u);
  // A mission id without its record is reported; the default movie plays.
  Enter(XID(kMissionType, 9));
  EXPECT_EQ(RunningEvent(), 15);
  ASSERT_EQ(m_Asserts.Count(), 1u);
  EXPECT_EQ(m_Asserts.Records()[0].strExpression, "pData != NULL");
}

TEST_F(UICBMovieSceneTest, ThePauseInputStartsTheSkipOnceAndOtherInputsAreLeftAlone) {
  Enter(XID());
  UICB_SceneSupport::SetLastInputCode(11);
  EXPECT_EQ(UICallback_MovieScene(Caller(), VI2CB_MSG_UPDATE), 1);
  EXPECT_FALSE(Running(16));
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 11);
  UICB_SceneSupport::SetLastInputCode(22);
  EXPECT_EQ(UICallback_MovieScene(Caller(), VI2CB_MSG_UPDATE), 1);
  EXPECT_TRUE(Running(16));
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  // Once running, a second press does not restart it.
  UICB_SceneSupport::GetEvent(m_pMovie, 16)->SetTimes(5.0f, 4.0f);
  UICB_SceneSupport::SetLastInputCode(22);
  EXPECT_EQ(UICallback_MovieScene(Caller(), VI2CB_MSG_UPDATE), 1);
  EXPECT_EQ(UICB_SceneSupport::GetEventTime(m_pMovie, 16), 5.0f);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
}

TEST_F(UICBMovieSceneTest, TheMusicFadesOutOnEnteringAndBackInOnLeaving) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  ASSERT_TRUE(pSound->CreateMusicTrack(0, "", "Zarns/Frontend_Music/PQX", 0));
  pSound->PlayMusicTrack(0, 0);
  Enter(XID());
  const SoundResourceMan::MusicTrack* pTrack = pSound->GetTrack(0, 0);
  ASSERT_NE(pTrack, nullptr);
  EXPECT_TRUE(pTrack->m_bFadingOut);
  EXPECT_EQ(UICallback_MovieScene(Caller(), VI2CB_MSG_EXIT), 1);
  EXPECT_TRUE(pTrack->m_bFadingIn);
}

TEST_F(UICBMovieSceneTest, TheProbeAndAMissingFlowItemDoNoHarm) {
  EXPECT_EQ(UICallback_MovieScene(nullptr, 0), 0);
  m_pScene->SetFlowNode(nullptr);
  EXPECT_EQ(UICallback_MovieScene(Caller(), VI2CB_MSG_ENTER), 1);
  ASSERT_EQ(m_Asserts.Count(), 1u);
  EXPECT_EQ(m_Asserts.Records()[0].strExpression, "pFlowScene != NULL");
  EXPECT_EQ(RunningEvent(), -1);
}

}  // namespace
