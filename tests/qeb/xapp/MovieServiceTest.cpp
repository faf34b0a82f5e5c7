#include "qeb/xapp/MovieService.h"

#include <gtest/gtest.h>

#include "TaskTestSupport.h"
#include "qeb/xapp/MessagePool.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xsound/XMovieManager.h"
#include "qeb/xsound/XWebcamPlayer.h"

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

TEST_F(MovieFixture, NoMovieCanBePlayedWithoutTheMovieLayer) {
  QebPtr<MovieService> pService = new MovieService;
  EXPECT_EQ(MovieService::GetInstance(), pService.Get());
  EXPECT_EQ(pService->GetUpdateFlags(), 3u);
  EXPECT_EQ(pService->LogicalUpdate(1.0f), 1.0f / 60.0f);

  // With neither player the update only records the time.
  EXPECT_EQ(pService->GraphicalUpdate(1.0f), BaseTask::kUpdateNextFrame);
  EXPECT_EQ(pService->GetLastUpdateTime(), 1.0f);

  EXPECT_EQ(pService->StartMovieManager(nullptr), E_NOTIMPL);
  EXPECT_FALSE(pService->CanPlayMovies());
  ASSERT_NE(pService->GetMovieManager(), nullptr);

  // The players advance by the time between updates.
  EXPECT_EQ(pService->StartWebcam(nullptr), E_NOTIMPL);
  IXWebcamPlayer* pWebcam = pService->GetWebcamPlayer();
  EXPECT_EQ(pService->StartWebcam(nullptr), E_NOTIMPL);
  EXPECT_EQ(pService->GetWebcamPlayer(), pWebcam);  // not a second one
  pService->GraphicalUpdate(1.25f);
  EXPECT_FLOAT_EQ(XMovieManager::c_pTheInstance->GetElapsedTime(), 0.25f);
  EXPECT_FLOAT_EQ(XWebcamPlayer::c_pTheInstance->GetElapsedTime(), 0.25f);

  // Stopping lets the players go, singleton entries included.
  pService->StopMovieManager();
  pService->StopWebcam();
  EXPECT_EQ(XMovieManager::c_pTheInstance, nullptr);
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
