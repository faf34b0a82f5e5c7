// The movie item: a timeline's PlayVideo hands it a video resource of the
// UI's resource list, which it plays through the program's movie player,
// and StopVideo (the zero id) stops; HasVideoFinished holds its timeline
// while the movie plays. The player is the program's (installed at
// start-up): the UI layer draws no movie of its own. Without a player the
// item plays nothing and reports no movie playing.
//
// The movie's end comes from the player's own update (the movie's clock),
// never from a clock the UI logic reads.
#pragma once

#include <cstdint>
#include <string>

#include "common/ui/cVI2_2DP.h"

class cVI2_2DMovie : public cVI2_2DP {
 public:
  // The program's movie player: pfnPlay starts a movie by its name (the
  // video resource's file name without folder or extension), pfnStop stops
  // it, pfnIsPlaying tells whether it still plays.
  struct Player {
    bool (*pfnPlay)(const char* pszName) = nullptr;
    void (*pfnStop)() = nullptr;
    bool (*pfnIsPlaying)() = nullptr;
  };
  static void SetPlayer(const Player& player);
  static const Player& GetPlayer();

  cVI2_2DMovie() { cVI2_2DP::Reset(); }
  ~cVI2_2DMovie() override;
  cVI2_2DMovie(const cVI2_2DMovie&) = delete;
  cVI2_2DMovie& operator=(const cVI2_2DMovie&) = delete;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_VIDEO; }
  void Reset() override;

  void SetMovieSubtitleFile(const char* pszName) override { m_SubtitleFile = pszName ? pszName : ""; }
  // A video resource starts its movie (once: the same resource again while
  // it plays changes nothing); the zero id, or a resource that is not a
  // video of the list, stops the one playing.
  void SetMovieResource(XID id) override;
  void SetMoviePlaybackOffset(float fTicks) override { m_fPlaybackOffset = fTicks; }
  bool IsMoviePlaying() const override;

  // The name of the movie last started ("" before any).
  const std::string& GetMovieName() const { return m_MovieName; }
  const std::string& GetSubtitleFile() const { return m_SubtitleFile; }
  // The movie's name from a video resource's file name: no folder, no
  // extension ("movies/TestPattern.wmv" -> "TestPattern").
  static std::string MovieNameOf(const std::string& strFileName);

 private:
  void StopMovie();

  XID m_PlayingResource;
  std::string m_MovieName;
  std::string m_SubtitleFile;
  float m_fPlaybackOffset = 0.0f;
};
