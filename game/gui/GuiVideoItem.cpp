/*
 * Drives a movie from the item's submit cycle: Submit calls Prepare until the item counts as
 * playing, Prepare creates the instance, attaches it to the movie service and calls Play, and Play
 * hands the file or list to the manager. ReleaseResources undoes this. The flag g_bAMoviePlaying
 * is shared by all video items, while m_bPlaying belongs to one, and changing the movie goes
 * through RestartIfPlaying.
 */
#include "game/gui/GuiVideoItem.h"

#include <cstdio>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/SoundResourceMan.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiInstance.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xmovie/IXMovieManager.h"

namespace Gui {

namespace {

// PlaySequence receives the list as one packed buffer, so both sides must agree on the entry size.
static_assert(VideoItemImpl::kMovieEntrySize == IXMovieManager::kMovieNameSize);

bool g_bAMoviePlaying = false;

// The service's manager when movies can be played, else null.
IXMovieManager* MoviePlayerManager() {
  MovieService* pService = MovieService::GetInstance();
  return pService != nullptr && pService->CanPlayMovies() ? pService->GetMovieManager() : nullptr;
}

// An option that reads true.
bool OptionIsSet(const char* pszName) {
  bool b = false;
  return SUCCEEDED(GameOptions::GetBool(pszName, b)) && b;
}

}  // namespace

VideoItemImpl::VideoItemImpl(Data* pReader) : BaseItemImpl(pReader) {
  // When the name cannot be read, nothing more is taken from the reader, and sizes and options
  // keep their zero defaults.
  if (pReader != nullptr && m_MovieName.ReadSizedFromDescription(*pReader)) {
    m_uImageWidth = pReader->ReadU32();
    m_uImageHeight = pReader->ReadU32();
    m_aOptions[0] = pReader->ReadU8();
    m_aOptions[1] = pReader->ReadU8();
  }
  m_bHasMovie = !m_MovieName.IsEmpty();
}

VideoItemImpl::~VideoItemImpl() {
  ReleaseResources();
  m_pInstance = nullptr;
}

BaseItemImpl* VideoItemImpl::Factory(Data* pReader) { return new VideoItemImpl(pReader); }

bool VideoItemImpl::IsAMoviePlaying() { return g_bAMoviePlaying; }

const char* VideoItemImpl::GetMovieListEntry(uint32_t uIndex) const {
  if (uIndex >= m_uListCount) return nullptr;
  // Points into m_MovieList, so it holds only until the next SetMovieList.
  return m_MovieList.data() + static_cast<size_t>(uIndex) * kMovieEntrySize;
}

void VideoItemImpl::Prepare() {
  uint32_t uShow = 1;
  // An option that cannot be read counts as 1, which shows movies.
  if (FAILED(GameOptions::GetUint("?ShowMovies", uShow))) uShow = 1;
  if (uShow == 0 || !AreAnyFlags(kBaseFlag_Visible)) return;
  if (g_bAMoviePlaying) QebAssertFailed(__FILE__, __LINE__, "!m_bAMoviePlaying");
  XResourceInstance* pCreated = CreateModeInstance("MovieInstance", kRDT_Custom, false);
  m_pInstance = static_cast<XCustomInstance*>(pCreated);
  // m_pInstance holds its own reference, so the one from creation is given up here.
  if (pCreated != nullptr) pCreated->Release();
  MovieService* pService = MovieService::GetInstance();
  if (pService != nullptr) pService->AttachMovieInstance(m_pInstance.Get());
  if (MoviePlayerManager() == nullptr) return;
  Play();
  // Set even when Play returned without starting anything, for example with no movie set;
  // otherwise every Submit would prepare again and make another instance.
  m_bPlaying = true;
}

void VideoItemImpl::Play() {
  IXMovieManager* pManager = MoviePlayerManager();
  if (pManager == nullptr || !m_bHasMovie) return;
  char szPath[256] = {};
  if (m_bFileMode) {
    bool bNoMovies = false;
    if (SUCCEEDED(GameOptions::GetBool("?NoMovies", bNoMovies)) && bNoMovies) return;
    std::snprintf(szPath, sizeof(szPath), "data:/Movies/%s", m_MovieName.c_str() ? m_MovieName.c_str() : "");
  }
  float fVolume = 0.0f;
  // The volume stays 0 when sound is switched off or there is no sound manager.
  if (!OptionIsSet("?NoSound"))
    if (const SoundResourceMan* pSound = SoundResourceMan::GetInstance()) fVolume = pSound->GetMasterVolume();
  // The option bytes go in reverse order: the second byte is the first argument.
  pManager->SetOptions(m_aOptions[1] != 0, m_aOptions[0] != 0);
  if (m_bFileMode)
    pManager->PlayMovie(szPath, m_uImageWidth, m_uImageHeight, fVolume);
  else
    pManager->PlaySequence(m_uListCount, m_MovieList.data(), m_uImageWidth, m_uImageHeight, fVolume);
  g_bAMoviePlaying = true;
}

int32_t VideoItemImpl::Submit(int32_t iOrder, const Placement& placement) {
  if (!m_bPlaying) Prepare();
  // An item without an instance uses up no order number: 7 comes back as 7, while a submitted
  // instance gives 8.
  if (!m_pInstance) return iOrder;
  SubmitModeInstance(m_pInstance.Get(), placement, m_Size);
  return iOrder + 1;
}

void VideoItemImpl::ReleaseResources() {
  if (!m_bPlaying) return;
  if (MovieService* pService = MovieService::GetInstance()) pService->DetachMovieInstance();
  g_bAMoviePlaying = false;
  m_pInstance = nullptr;
  m_bPlaying = false;
}

void VideoItemImpl::RestartIfPlaying() {
  // Tests the shared flag, not m_bPlaying, so a movie started by another video item gives way too.
  if (!g_bAMoviePlaying) return;
  if (IXMovieManager* pManager = MoviePlayerManager()) pManager->Stop();
  // Cleared before Play, which sets it again only if it really starts a movie.
  g_bAMoviePlaying = false;
  Play();
}

void VideoItemImpl::SetMovie(const Text& name) {
  m_MovieName = name;
  m_bFileMode = true;
  m_bHasMovie = !m_MovieName.IsEmpty();
  // Comes last because Play reads the name and mode set above.
  RestartIfPlaying();
}

void VideoItemImpl::SetMovieList(uint32_t uCount, const char* pNames) {
  m_bFileMode = false;
  m_bHasMovie = true;
  m_MovieList.clear();
  m_uListCount = 0;
  if (pNames != nullptr) {
    m_MovieList.reserve(static_cast<size_t>(uCount) * kMovieEntrySize);
    for (uint32_t i = 0; i < uCount; ++i) {
      const char* pName = pNames + static_cast<size_t>(i) * kMovieEntrySize;
      char szEntry[kMovieEntrySize] = {};
      // The caller's entry need not be terminated: at most its own bytes.
      const int iLength = std::snprintf(szEntry, sizeof(szEntry), "data:/Movies/%.*s",
                                        static_cast<int>(strnlen(pName, kMovieEntrySize)), pName);
      // The prefix "data:/Movies/" takes 13 characters, so a name of 50 gives 63 and fits with its
      // terminator, while 51 gives 64 and is left out.
      if (iLength < 0 || static_cast<uint32_t>(iLength) >= kMovieEntrySize) {
        QebAssertFailed(__FILE__, __LINE__, "the movie's path does not fit its entry");
        continue;
      }
      // The whole zero-padded entry is stored, not just its text, so that entry i starts at i *
      // kMovieEntrySize. Skipped names leave no gap, and m_uListCount counts only stored entries.
      m_MovieList.insert(m_MovieList.end(), szEntry, szEntry + kMovieEntrySize);
      ++m_uListCount;
    }
  }
  RestartIfPlaying();
}

}  // namespace Gui
