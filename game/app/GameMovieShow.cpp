/*
 * Holds at most one video item on the GUI's main root and works out the show's state from that
 * item and the movie manager at each query, keeping no state flag of its own.
 */
#include "game/app/GameMovieShow.h"

#include "game/gui/GuiCore.h"
#include "game/gui/GuiHash.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiVideoItem.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xmovie/IXMovieManager.h"

namespace {
IXMovieManager* PlayingManager() {
  MovieService* pService = MovieService::GetInstance();
  return pService != nullptr && pService->CanPlayMovies() ? pService->GetMovieManager() : nullptr;
}
}  // namespace

bool GameMovieShow::CanPlayMovies() { return PlayingManager() != nullptr; }

bool GameMovieShow::Show(const char* pszItem, const char* pszMovie) {
  Hide();
  if (PlayingManager() == nullptr) return false;
  Gui::GridItem root = Gui::GetMainRoot();
  if (root.IsValid()) m_Item = root.CreateChild(Gui::Hash(pszItem));
  Gui::ItemHandle<Gui::VideoItemImpl> video(m_Item);
  // A created child that is not a video item is taken off again here, so a failed show leaves
  // nothing held.
  if (!video.IsValid()) {
    Hide();
    return false;
  }
  if (pszMovie != nullptr) video->SetMovie(pszMovie);
  return true;
}

void GameMovieShow::Hide() {
  if (!m_Item.IsValid()) return;
  if (Gui::ListItemImpl* pRoot = Gui::GetMainRoot().Get()) {
    const int32_t iIndex = pRoot->FindChildIndex(m_Item.Get());
    if (iIndex >= 0) pRoot->RemoveChild(iIndex);
  }
  m_Item = Gui::BaseItem();
}

GameMovieShow::State GameMovieShow::GetState() const {
  if (!m_Item.IsValid()) return State::kNone;
  IXMovieManager* pManager = PlayingManager();
  Gui::ItemHandle<Gui::VideoItemImpl> video(m_Item);
  if (pManager == nullptr || !video.IsValid()) return State::kEnded;
  // This test comes before the manager's flag: until the item has started its movie, that flag
  // would make a new show read as ended.
  if (!video->IsPlaying()) return State::kStarting;
  return pManager->IsPlaying() ? State::kPlaying : State::kEnded;
}
