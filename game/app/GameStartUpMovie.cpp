/*
 * A small state machine that the flow polls. The first Step checks the option and shows the item;
 * later calls read the show's state, and every way out after the option check goes through End,
 * which hides the item and latches kEnded so that further calls answer S_OK at once. Stage, show
 * and tick count are shared by the whole file, so Reset must run before another movie can start.
 */
#include "game/app/GameStartUpMovie.h"

#include "game/app/GameApp.h"
#include "game/app/GameMovieShow.h"
#include "game/app/GameOptions.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {

enum class Stage { kNotStarted, kPlaying, kEnded };

Stage g_eStage = Stage::kNotStarted;
GameMovieShow g_Show;
uint32_t g_uTicks = 0;

uint32_t DrawnFrames() {
  const XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  return pRender != nullptr ? pRender->GetFrameCount() : 0u;
}

HRESULT End(const char* pszHow) {
  GameApp::Log(20, "GameApp", "Start-up movie: %s after %u ticks (frame %u)", pszHow, g_uTicks,
               DrawnFrames());
  g_Show.Hide();
  g_eStage = Stage::kEnded;
  return S_OK;
}

}  // namespace

HRESULT GameStartUpMovie::Step(const void*) {
  switch (g_eStage) {
    case Stage::kEnded:
      return S_OK;
    case Stage::kNotStarted: {
      bool bWanted = false;
      if (FAILED(GameOptions::GetBool("?StartUpMovie", bWanted)) || !bWanted) {
        g_eStage = Stage::kEnded;
        return S_OK;
      }
      // Zeroed before the early exits below, since End logs the count.
      g_uTicks = 0;
      if (!GameMovieShow::CanPlayMovies()) return End("not played (no movie service)");
      if (!g_Show.Show("StartUpMovie", nullptr)) return End("not played (no item \"StartUpMovie\")");
      GameApp::Log(20, "GameApp", "Start-up movie: the item \"StartUpMovie\" shows (frame %u)",
                   DrawnFrames());
      g_eStage = Stage::kPlaying;
      return S_FALSE;
    }
    case Stage::kPlaying:
      break;
  }
  ++g_uTicks;
  switch (g_Show.GetState()) {
    case GameMovieShow::State::kPlaying:
      return S_FALSE;
    case GameMovieShow::State::kStarting:
      // The call that showed the item counts no tick, so with the limit of 600 the 600th poll
      // after it gives up.
      if (g_uTicks >= kMaxStartTicks) return End("given up (the item never started its movie)");
      return S_FALSE;
    case GameMovieShow::State::kEnded:
      return GameMovieShow::CanPlayMovies() ? End("ended") : End("stopped");
    case GameMovieShow::State::kNone:
      break;
  }
  return End("stopped");
}

void GameStartUpMovie::Reset() {
  g_Show.Hide();
  g_eStage = Stage::kNotStarted;
  g_uTicks = 0;
}
