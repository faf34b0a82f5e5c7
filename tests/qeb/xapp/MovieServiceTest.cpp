#include "qeb/xapp/MovieService.h"

#include <gtest/gtest.h>

#include "TaskTestSupport.h"
#include "qeb/xapp/MessagePool.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xmovie/XMovieManager.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xmovie/XWebcamPlayer.h"

using namespace tasktest;

namespace {
struct MovieFixture : ::testing::Test {
  void SetUp() override {
    RegisterClassesOnce();
    m_Pool.Init(4096);
  }
  MessagePool m_Pool;
};
}  // namespace

TEST_F(MovieFixture, TheServiceStartsAndAdvancesTheMoviePlayers) {
  QebPtr<MovieService> pService = new MovieService;
  EXPECT_EQ(MovieService::GetInstance(), pService.Get());
  EXPECT_EQ(pService->GetUpdateFlags(), 3u);
  EXPECT_EQ(pService->LogicalUpdate(1.0f), 1.0f / 60.0f);

  // With neither player the update only records the time.
  EXPECT_EQ(pService->GraphicalUpdate(1.0f), BaseTask::kUpdateNextFrame);
  EXPECT_EQ(pService->GetLastUpdateTime(), 1.0f);

  // The manager comes with its player, from the object registry.
  EXPECT_EQ(pService->StartMovieManager(nullptr), S_OK);
  EXPECT_TRUE(pService->CanPlayMovies());
  ASSERT_NE(pService->GetMovieManager(), nullptr);
  ASSERT_NE(XMovieManager::c_pTheInstance, nullptr);
  EXPECT_EQ(XMovieManager::c_pTheInstance->GetPlayer(), XMoviePlayer::c_pTheInstance);
  ASSERT_NE(XMoviePlayer::c_pTheInstance, nullptr);

  // One webcam player, however often it is started.
  EXPECT_EQ(pService->StartWebcam(nullptr), S_OK);
  IXWebcamPlayer* pWebcam = pService->GetWebcamPlayer();
  EXPECT_EQ(pService->StartWebcam(nullptr), S_OK);
  EXPECT_EQ(pService->GetWebcamPlayer(), pWebcam);  // not a second one
  // A movie asked for plays until the player's update finds it over: with
  // no file behind the name that is the first update.
  pService->GetMovieManager()->PlayMovie("NoSuchMovie", 64, 48, 1.0f);
  EXPECT_TRUE(pService->GetMovieManager()->IsPlaying());
  pService->GraphicalUpdate(1.25f);
  pService->GraphicalUpdate(1.5f);
  EXPECT_FALSE(pService->GetMovieManager()->IsPlaying());
  EXPECT_EQ(XMoviePlayer::c_pTheInstance->GetSource(), nullptr);

  // Stopping lets the players go, singleton entries included.
  pService->StopMovieManager();
  pService->StopWebcam();
  EXPECT_EQ(XMovieManager::c_pTheInstance, nullptr);
  EXPECT_EQ(XMoviePlayer::c_pTheInstance, nullptr);
  EXPECT_EQ(XWebcamPlayer::c_pTheInstance, nullptr);
  QebAssertCapture capture;
  pService->StopMovieManager();
  pService->StopWebcam();
  EXPECT_TRUE(capture.HasExpression("m_pMovieManager"));
  EXPECT_TRUE(capture.HasExpression("m_pWebcamPlayer != NULL"));

  // A second start replaces the manager after the report.
  capture.Clear();
  pService->StartMovieManager(nullptr);
  pService->StartMovieManager(nullptr);
  EXPECT_TRUE(capture.HasExpression("m_pMovieManager == NULL"));

  // The death message clears the instance.
  pService->OnMessage(new TaskBirthMessage(3));
  pService->OnMessage(new TaskDeathMessage);
  EXPECT_EQ(MovieService::GetInstance(), nullptr);
}
