// The front end's music: the current-music word starts at 1, so asking for
// 1 first changes nothing; another row stops what the tracks played while
// the word was 1, then starts its music on slot 0 and the next row's
// ambience on slot 1; asking for the same row again starts nothing.
#include <gtest/gtest.h>

#include "game/app/GameApp.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/FeSounds.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/audio/MusicOutputStub.h"

namespace {

TEST(FeSoundsTest, FrontEndMusicStartsItsRowsOnceAndStopsWhatPlayedBefore) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  GameApp app;
  // Music left playing by the match, on both tracks of slot 0.
  ASSERT_TRUE(pSound->CreateMusicTrack(0, "Music/Farm", "Match/Music", 0));
  ASSERT_TRUE(pSound->CreateMusicTrack(0, "Music/Farm", "Match/Sting", 1));
  pSound->PlayMusicTracks(0);
  pSound->PlayMusicTracks(1);

  FeSounds::SetFrontEndMusic(1);
  EXPECT_EQ(output.Last("Match/Music")->m_uStops, 0u);
  EXPECT_EQ(output.Last("Dozeherd/Music/Frontend"), nullptr);

  FeSounds::SetFrontEndMusic(0);
  EXPECT_EQ(output.Last("Match/Music")->m_uStops, 1u);
  EXPECT_EQ(output.Last("Match/Sting")->m_uStops, 1u);
  EXPECT_STREQ(pSound->GetMusicTrackEvent(0, 0), "Dozeherd/Music/Frontend");
  EXPECT_STREQ(pSound->GetMusicTrackEvent(1, 0), "Dozeherd/Frontend/Ambience");
  const musictest::InstanceLog* pMusic = output.Last("Dozeherd/Music/Frontend");
  const musictest::InstanceLog* pAmbience = output.Last("Dozeherd/Frontend/Ambience");
  ASSERT_NE(pMusic, nullptr);
  ASSERT_NE(pAmbience, nullptr);
  EXPECT_TRUE(pMusic->m_bPlaying);
  EXPECT_TRUE(pAmbience->m_bPlaying);

  // The same row again: nothing is made, played or stopped.
  const size_t uMade = output.Made().size();
  FeSounds::SetFrontEndMusic(0);
  EXPECT_EQ(output.Made().size(), uMade);
  EXPECT_EQ(pMusic->m_uPlays, 1u);
  EXPECT_EQ(pMusic->m_uStops, 0u);
  // The word is no longer 1: stopping the front end's music leaves it on.
  FeSounds::StopFrontEndMusic();
  EXPECT_TRUE(pMusic->m_bPlaying);
  EXPECT_TRUE(pAmbience->m_bPlaying);

  // Back to row 1 (its music slot holds the ambience, the row after it is
  // none); with the word 1 again, stopping the music stops every track.
  FeSounds::SetFrontEndMusic(1);
  EXPECT_STREQ(pSound->GetMusicTrackEvent(0, 0), "Dozeherd/Frontend/Ambience");
  FeSounds::StopFrontEndMusic();
  EXPECT_FALSE(pSound->IsMusicPlaying(0));
  EXPECT_FALSE(pAmbience->m_bPlaying);
}

}  // namespace
