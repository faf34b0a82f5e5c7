// Gui::VideoItemImpl: a leaf item that plays a movie, one named file or a
// list of files played one after the other, through the application's
// movie service.
//
// The first Prepare while the item is shown (and the "ShowMovies" option is
// not 0) makes the "MovieInstance" instance the movie is drawn on, hands it
// to the movie service and, when the service can play movies, starts
// the movie ("NoMovies" plays no file, "NoSound" plays it silently). Without
// a movie manager the item stays unplayed and tries again at the next Submit. One
// movie plays at a time: a movie set while one plays restarts the player
// with the new one at once.
//
// Description, after the common header: movie name (length, bytes; a file
// below "data:/Movies/"), image width and height (unsigned 32-bit), two
// option bytes handed to the player.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiText.h"
#include "qeb/xbase/QebPtr.h"

class XCustomInstance;

namespace Gui {

class VideoItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(VideoItemImpl, BaseItemImpl)

 public:
  // The bytes of one entry of a movie list.
  static constexpr uint32_t kMovieEntrySize = 64;

  explicit VideoItemImpl(Data* pReader);
  ~VideoItemImpl() override;
  static BaseItemImpl* Factory(Data* pReader);

  void Prepare() override;
  int32_t Submit(int32_t iOrder, const Placement& placement) override;
  // Stops the movie this item plays and lets its instance go; an instance
  // made while no player existed is kept.
  void ReleaseResources() override;

  // Plays the named file (below "data:/Movies/").
  void SetMovie(const Text& name);
  // Plays uCount names of kMovieEntrySize bytes each (zero-terminated), one
  // after the other. A name whose path does not fit an entry is left out
  // (reported).
  void SetMovieList(uint32_t uCount, const char* pNames);

  bool HasMovie() const { return m_bHasMovie; }
  bool IsPlaying() const { return m_bPlaying; }
  bool IsFileMode() const { return m_bFileMode; }
  Text GetMovieName() const { return m_MovieName; }
  uint32_t GetMovieListCount() const { return m_uListCount; }
  // The list's entry, a "data:/Movies/" path; null outside the list.
  const char* GetMovieListEntry(uint32_t uIndex) const;
  XCustomInstance* GetInstance() const { return m_pInstance.Get(); }

  // Some video item has started a movie and not stopped it.
  static bool IsAMoviePlaying();

 private:
  // Starts the movie through the service's manager.
  void Play();
  // After a new movie was set: a movie already playing gives way to it.
  void RestartIfPlaying();

  bool m_bHasMovie = false;
  bool m_bPlaying = false;
  QebPtr<XCustomInstance> m_pInstance;
  Text m_MovieName;
  uint32_t m_uImageWidth = 0;
  uint32_t m_uImageHeight = 0;
  uint8_t m_aOptions[2] = {0, 0};
  std::vector<char> m_MovieList;
  uint32_t m_uListCount = 0;
  bool m_bFileMode = true;
};

}  // namespace Gui
