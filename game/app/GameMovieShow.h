// A movie shown over the whole screen through a video item of the GUI's
// main root: the item starts its movie with its first draw, and the movie
// manager's playing flag falls with the update (in the graphical pass) that
// finds the movie over. Nothing the movie does reaches the match logic: the
// flow that waits on a show reads this state at its logic tick.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"

class GameMovieShow {
 public:
  enum class State { kNone, kStarting, kPlaying, kEnded };

  // Puts the item (a video item of the GUI data) on the main root; with a
  // movie name the item plays that file below "data:/Movies/" instead of
  // its own. False, with nothing shown, without a movie service that can
  // play movies or without the item.
  bool Show(const char* pszItem, const char* pszMovie);
  // Takes the item off the main root; its release stops its movie.
  void Hide();
  // Starting until the item has started its movie, playing while the
  // manager plays it, ended after; kNone when nothing is shown.
  State GetState() const;
  bool IsShown() const { return m_Item.IsValid(); }

  // The movie manager when movies can be played, else null.
  static bool CanPlayMovies();

 private:
  Gui::BaseItem m_Item;
};
