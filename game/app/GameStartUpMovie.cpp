#include "game/app/GameStartUpMovie.h"

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiHash.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiVideoItem.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xmovie/IXMovieManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {

enum class Stage { kNotStarted, kPlaying, kEnded };

Stage g_eStage = Stage::kNotStarted;
Gui::BaseItem g_Item;
uint32_t g_uTicks = 0;

IXMovieManager* PlayingManager() {
  MovieService* pService = MovieService::GetInstance();
  return pService != nullptr && pService->CanPlayMovies() ? pService->GetMovieManager() : nullptr;
}

// Takes the item off the GUI's main root; its release stops its movie.
void RemoveItem() {
  if (!g_Item.IsValid()) return;
  if (Gui::ListItemImpl* pRoot = Gui::GetMainRoot().Get()) {
    const int32_t iIndex = pRoot->FindChildIndex(g_Item.Get());
    if (iIndex >= 0) pRoot->RemoveChild(iIndex);
  }
  g_Item = Gui::BaseItem();
}

uint32_t DrawnFrames() {
  const XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  return pRender != nullptr ? pRender->GetFrameCount() : 0u;
}

HRESULT End(const char* pszHow) {
  GameApp::Log(20, "GameApp", "Start-up movie: %s after %u ticks (frame %u)", pszHow, g_uTicks, DrawnFrames());
  RemoveItem();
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
      g_uTicks = 0;
      if (PlayingManager() == nullptr) return End("not played (no movie service)");
      Gui::GridItem root = Gui::GetMainRoot();
      if (root.IsValid()) g_Item = root.CreateChild(Gui::Hash("StartUpMovie"));
      if (!g_Item.IsValid()) return End("not played (no item \"StartUpMovie\")");
      GameApp::Log(20, "GameApp", "Start-up movie: the item \"StartUpMovie\" shows (frame %u)", DrawnFrames());
      g_eStage = Stage::kPlaying;
      return S_FALSE;
    }
    case Stage::kPlaying:
      break;
  }
  ++g_uTicks;
  IXMovieManager* pManager = PlayingManager();
  Gui::ItemHandle<Gui::VideoItemImpl> video(g_Item);
  if (pManager == nullptr || !video.IsValid()) return End("stopped");
  // The item starts its movie with its first draw; the manager's flag
  // falls with the update that finds the movie over.
  if (video->IsPlaying()) return pManager->IsPlaying() ? S_FALSE : End("ended");
  if (g_uTicks >= kMaxStartTicks) return End("given up (the item never started its movie)");
  return S_FALSE;
}

void GameStartUpMovie::Reset() {
  RemoveItem();
  g_eStage = Stage::kNotStarted;
  g_uTicks = 0;
}
