#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsound/XAudioManager.h"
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

TEST(XAudioManagerTest, ReverbZonesKeepTheirPlacementAndFreeSlotsAreReused) {
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  EXPECT_EQ(pAudio->CreateReverb(""), -1);
  const int32_t iHall = pAudio->CreateReverb("Building");
  const int32_t iCave = pAudio->CreateReverb("Cave");
  EXPECT_EQ(iHall, 0);
  EXPECT_EQ(iCave, 1);
  const float afAt[3] = {1.0f, 2.0f, 3.0f};
  EXPECT_EQ(pAudio->SetReverbAttributes(iCave, afAt, 0.0f, 500.0f), 0);
  EXPECT_EQ(pAudio->SetReverbActive(iCave, true), 0);
  const XAudioManager::Reverb* pCave = pAudio->GetReverb(iCave);
  ASSERT_NE(pCave, nullptr);
  EXPECT_EQ(pCave->m_Position[2], 3.0f);
  EXPECT_EQ(pCave->m_fMaxDistance, 500.0f);
  EXPECT_TRUE(pCave->m_bActive);
  // A released zone is gone; its slot serves the next zone, fresh.
  EXPECT_EQ(pAudio->ReleaseReverb(iHall), 0);
  EXPECT_EQ(pAudio->GetReverb(iHall), nullptr);
  EXPECT_EQ(pAudio->SetReverbActive(iHall, true), E_INVALIDARG);
  EXPECT_EQ(pAudio->ReleaseReverb(7), E_INVALIDARG);
  EXPECT_EQ(pAudio->ReleaseReverb(-1), E_INVALIDARG);
  EXPECT_EQ(pAudio->CreateReverb("Hangar"), iHall);
  EXPECT_FALSE(pAudio->GetReverb(iHall)->m_bActive);
  EXPECT_EQ(pAudio->SetAmbientReverb("Mountains"), 0);
  EXPECT_EQ(pAudio->GetAmbientReverb(), "Mountains");
}

TEST(XMovieManagerTest, CannotPlayMovies) {
  QebPtr<XMovieManager> pMovies = new XMovieManager;
  EXPECT_EQ(pMovies->Start(nullptr), E_NOTIMPL);
  EXPECT_FALSE(pMovies->CanPlayMovies());
  pMovies->Update(0.5f);
  pMovies->Update(0.25f);
  EXPECT_EQ(pMovies->GetElapsedTime(), 0.75f);
}

// The null output starts its system as a machine without a driver does; the
// project loads only once the system runs and is known by its file's name;
// the ten categories keep their volumes and pauses, and an eleventh is
// refused.
TEST(XAudioManagerTest, TheSystemProjectAndCategoriesOfTheNullOutput) {
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  {
    QebAssertCapture capture;
    EXPECT_EQ(pAudio->LoadProject("Zarns.fev"), E_FAIL);
    EXPECT_TRUE(capture.HasExpression("m_pFMOD != 0"));
  }
  EXPECT_EQ(pAudio->InitialiseSystem(), 0);
  EXPECT_TRUE(pAudio->IsSystemStarted());
  EXPECT_EQ(pAudio->SetMediaPath("/data/audio/PC/"), 0);
  EXPECT_EQ(pAudio->GetMediaPath(), "/data/audio/PC/");
  EXPECT_EQ(pAudio->LoadProject("sub/Zarns.fev"), 0);
  EXPECT_TRUE(pAudio->IsProjectLoaded("Zarns"));
  EXPECT_FALSE(pAudio->IsProjectLoaded("Zarns.fev"));
  EXPECT_EQ(pAudio->SetLogging(true), 0);
  EXPECT_TRUE(pAudio->IsLogging());
  for (uint32_t i = 0; i < XAudioManager::kNumCategories; ++i) EXPECT_EQ(pAudio->GetCategoryVolume(i), 1.0f);
  EXPECT_EQ(pAudio->SetCategoryVolume(9, 0.25f), 0);
  EXPECT_EQ(pAudio->GetCategoryVolume(9), 0.25f);
  EXPECT_EQ(pAudio->SetCategoryVolume(10, 0.5f), E_INVALIDARG);
  EXPECT_EQ(pAudio->GetCategoryVolume(10), 0.0f);
  EXPECT_EQ(pAudio->PauseCategory(4), 0);
  EXPECT_TRUE(pAudio->IsCategoryPaused(4));
  EXPECT_EQ(pAudio->PauseCategory(10), E_INVALIDARG);
  EXPECT_EQ(pAudio->ResumeCategory(4), 0);
  EXPECT_FALSE(pAudio->IsCategoryPaused(4));
  // Shutdown takes the system and its project down.
  pAudio->Shutdown();
  EXPECT_FALSE(pAudio->IsSystemStarted());
  EXPECT_FALSE(pAudio->IsProjectLoaded("Zarns"));
}
