/*
 * Shows one front-end movie at a time, driven by three callbacks that Install hands to
 * cVI2_2DMovie. Play stores the name and tries to show the movie at once; if that fails, the
 * request stays pending and the polls of IsPlaying repeat the attempt. The callbacks share the
 * show object, the name, the pending flag and one tick counter.
 */
#include "game/frontend/FeMoviePlayer.h"

#include <string>

#include "common/ui/cVI2_2DMovie.h"
#include "game/app/GameApp.h"
#include "game/app/GameMovieShow.h"

namespace FeMoviePlayer {
namespace {

GameMovieShow g_Show;
std::string g_strMovie;
uint32_t g_uStartTicks = 0;
// A movie asked for before the movie service was up: it shows as soon as
// the service can play it.
bool g_bPending = false;

bool TryShow() {
  if (!g_Show.Show("FrontEndMovie", g_strMovie.c_str())) return false;
  g_bPending = false;
  GameApp::Log(20, "FrontEnd", "Front-end movie '%s' shows", g_strMovie.c_str());
  return true;
}

bool Play(const char* pszName) {
  g_strMovie = pszName;
  g_uStartTicks = 0;
  g_bPending = true;
  // A failed attempt leaves g_bPending set, so the result is ignored here and IsPlaying retries.
  // TryShow clears the flag on success, which is why it is set beforehand.
  TryShow();
  return true;
}

void Stop() {
  g_bPending = false;
  if (!g_Show.IsShown()) return;
  g_Show.Hide();
  GameApp::Log(20, "FrontEnd", "Front-end movie '%s' stopped", g_strMovie.c_str());
}

// Asked by the item's timeline once per logic tick while it waits.
bool IsPlaying() {
  if (g_bPending && !TryShow()) {
    // The same counter goes on under kStarting, so both waits share one budget: after 200 ticks
    // spent pending, the 400th starting tick gives up.
    if (++g_uStartTicks < kMaxStartTicks) return true;
    g_bPending = false;
    GameApp::Log(30, "FrontEnd",
                 "Front-end movie '%s': not played (no movie service or no item \"FrontEndMovie\")",
                 g_strMovie.c_str());
    return false;
  }
  switch (g_Show.GetState()) {
    case GameMovieShow::State::kPlaying:
      return true;
    case GameMovieShow::State::kStarting:
      if (++g_uStartTicks < kMaxStartTicks) return true;
      GameApp::Log(30, "FrontEnd", "Front-end movie '%s': given up (the item never started its movie)",
                   g_strMovie.c_str());
      break;
    case GameMovieShow::State::kEnded:
      GameApp::Log(20, "FrontEnd", "Front-end movie '%s' ended", g_strMovie.c_str());
      break;
    case GameMovieShow::State::kNone:
      return false;
  }
  g_Show.Hide();
  return false;
}

}  // namespace

void Install() {
  cVI2_2DMovie::Player player;
  player.pfnPlay = &Play;
  player.pfnStop = &Stop;
  player.pfnIsPlaying = &IsPlaying;
  cVI2_2DMovie::SetPlayer(player);
  GameApp::Log(20, "FrontEnd",
               "Front-end movie items: least form, a movie shows over the whole screen (not in its item's "
               "rectangle) and without subtitles");
}

// Clears the state only; the installed callbacks stay in place.
void Reset() {
  g_bPending = false;
  g_Show.Hide();
  g_strMovie.clear();
  g_uStartTicks = 0;
}

}  // namespace FeMoviePlayer
