// The movie item through a stand-in player: a video resource of the list
// starts its movie by its bare name once (the same resource again while it
// plays changes nothing), the zero id stops it, another kind of resource or
// an unknown one plays nothing, and the item reports the player's state
// only while it has a movie of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DMovie.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

struct MoviePlayerLog {
  std::vector<std::string> played;
  int iStops = 0;
  bool bPlaying = false;
};
MoviePlayerLog g_MoviePlayer;

class CVI2MovieItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pSystem->DestroyAllResources();
    m_pSystem->Reset();
    ASSERT_TRUE(m_pSystem->Initialise(nullptr, 2, false));
    g_MoviePlayer = MoviePlayerLog{};
    m_Saved = cVI2_2DMovie::GetPlayer();
    cVI2_2DMovie::Player player;
    player.pfnPlay = [](const char* pszName) {
      g_MoviePlayer.played.emplace_back(pszName);
      g_MoviePlayer.bPlaying = true;
      return true;
    };
    player.pfnStop = [] {
      ++g_MoviePlayer.iStops;
      g_MoviePlayer.bPlaying = false;
    };
    player.pfnIsPlaying = [] { return g_MoviePlayer.bPlaying; };
    cVI2_2DMovie::SetPlayer(player);
    cRM_Resource* pVideo = m_pSystem->CreateResource(cRM_System::kTypeVideo, 1);
    ASSERT_NE(pVideo, nullptr);
    pVideo->SetFileName("movies/TestPattern.wmv");
    ASSERT_NE(m_pSystem->CreateResource(cRM_System::kTypeTexture, 1), nullptr);
  }
  void TearDown() override {
    cVI2_2DMovie::SetPlayer(m_Saved);
    m_pSystem->DestroyAllResources();
    m_pSystem->Reset();
  }
  cRM_System* m_pSystem = cRM_System::GetInstance();
  cVI2_2DMovie::Player m_Saved;
};

TEST_F(CVI2MovieItemTest, AVideoResourcePlaysOnceByItsBareNameAndTheZeroIdStopsIt) {
  cVI2_2DMovie item;
  EXPECT_FALSE(item.IsMoviePlaying());
  const XID video(cRM_System::kTypeVideo, 1);
  // A timeline's play command runs on every step of its window.
  for (int i = 0; i < 3; ++i) item.SetMovieResource(video);
  ASSERT_EQ(g_MoviePlayer.played.size(), 1u);
  EXPECT_EQ(g_MoviePlayer.played[0], "TestPattern");
  EXPECT_EQ(item.GetMovieName(), "TestPattern");
  EXPECT_TRUE(item.IsMoviePlaying());
  // The movie's own end: the item reports it over, and the same resource
  // plays it again.
  g_MoviePlayer.bPlaying = false;
  EXPECT_FALSE(item.IsMoviePlaying());
  item.SetMovieResource(video);
  EXPECT_EQ(g_MoviePlayer.played.size(), 2u);
  item.SetMovieResource(XID());
  EXPECT_FALSE(item.IsMoviePlaying());
  EXPECT_GE(g_MoviePlayer.iStops, 1);
}

TEST_F(CVI2MovieItemTest, OtherResourcesAndAnUnknownVideoPlayNothing) {
  cVI2_2DMovie item;
  item.SetMovieResource(XID(cRM_System::kTypeTexture, 1));
  {
    QebAssertCapture asserts;
    item.SetMovieResource(XID(cRM_System::kTypeVideo, 7));
    EXPECT_TRUE(asserts.HasExpression("pVideoResource != NULL"));
  }
  EXPECT_TRUE(g_MoviePlayer.played.empty());
  // Another item's movie is not this one's.
  g_MoviePlayer.bPlaying = true;
  EXPECT_FALSE(item.IsMoviePlaying());
}

TEST(CVI2MovieItemNameTest, TheMovieNameLosesFolderAndExtension) {
  EXPECT_EQ(cVI2_2DMovie::MovieNameOf("movies/TestPattern.wmv"), "TestPattern");
  EXPECT_EQ(cVI2_2DMovie::MovieNameOf("a\\b\\Intro.mov"), "Intro");
  EXPECT_EQ(cVI2_2DMovie::MovieNameOf("Plain"), "Plain");
  EXPECT_EQ(cVI2_2DMovie::MovieNameOf(".hidden"), ".hidden");
  EXPECT_EQ(cVI2_2DMovie::MovieNameOf(""), "");
}

}  // namespace
