#include "qeb/xsound/XAudioManager.h"

#include <gtest/gtest.h>

#include "qeb/xbase/QebPtr.h"

#include "qeb/xsound/XMovieManager.h"

TEST(XAudioManagerTest, FollowsTheTicksAndReportsThatNothingIsHeard) {
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  EXPECT_EQ(pAudio->Update(1.0f), E_FAIL);  // not initialised
  EXPECT_EQ(pAudio->Initialise(), 0);
  EXPECT_EQ(pAudio->Update(2.5f), 0);
  EXPECT_EQ(pAudio->GetLastUpdateTime(), 2.5f);
  EXPECT_EQ(pAudio->GetUpdateCount(), 1u);
  EXPECT_FALSE(pAudio->CanPlaySound());
  EXPECT_EQ(pAudio->SetVolume(XAudioManager::kGroupMusic, 1.5f), 0);
  EXPECT_EQ(pAudio->GetVolume(XAudioManager::kGroupMusic), 1.0f);
  EXPECT_EQ(pAudio->SetVolume(XAudioManager::kGroupCount, 0.5f), E_INVALIDARG);
}

TEST(XMovieManagerTest, CannotPlayMovies) {
  QebPtr<XMovieManager> pMovies = new XMovieManager;
  EXPECT_EQ(pMovies->Start(nullptr), E_NOTIMPL);
  EXPECT_FALSE(pMovies->CanPlayMovies());
  pMovies->Update(0.5f);
  pMovies->Update(0.25f);
  EXPECT_EQ(pMovies->GetElapsedTime(), 0.75f);
}
