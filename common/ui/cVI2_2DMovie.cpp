#include "common/ui/cVI2_2DMovie.h"

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "qeb/xbase/QebAssert.h"

namespace {
cVI2_2DMovie::Player s_Player;
}  // namespace

void cVI2_2DMovie::SetPlayer(const Player& player) { s_Player = player; }
const cVI2_2DMovie::Player& cVI2_2DMovie::GetPlayer() { return s_Player; }

cVI2_2DMovie::~cVI2_2DMovie() { StopMovie(); }

XIDBase* cVI2_2DMovie::Clone() const {
  auto* pItem = new cVI2_2DMovie();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  pItem->m_SubtitleFile = m_SubtitleFile;
  return pItem;
}

void cVI2_2DMovie::Reset() {
  StopMovie();
  m_MovieName.clear();
  m_SubtitleFile.clear();
  m_fPlaybackOffset = 0.0f;
  cVI2_2DP::Reset();
}

std::string cVI2_2DMovie::MovieNameOf(const std::string& strFileName) {
  const size_t uSlash = strFileName.find_last_of("/\\");
  std::string strName = uSlash == std::string::npos ? strFileName : strFileName.substr(uSlash + 1);
  const size_t uDot = strName.find_last_of('.');
  if (uDot != std::string::npos && uDot > 0) strName.resize(uDot);
  return strName;
}

void cVI2_2DMovie::SetMovieResource(XID id) {
  if (id.IsValid() && id == m_PlayingResource && IsMoviePlaying()) return;
  StopMovie();
  if (!id.IsValid() || id.GetType() != cRM_System::kTypeVideo) return;
  cRM_System* pResources = cRM_System::GetInstance();
  const cRM_Resource* pVideo = pResources ? pResources->GetResource(id) : nullptr;
  if (!pVideo) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pVideoResource != NULL");
    return;
  }
  m_MovieName = MovieNameOf(pVideo->GetFileName());
  if (m_MovieName.empty() || !s_Player.pfnPlay || !s_Player.pfnPlay(m_MovieName.c_str())) return;
  m_PlayingResource = id;
}

bool cVI2_2DMovie::IsMoviePlaying() const {
  return m_PlayingResource.IsValid() && s_Player.pfnIsPlaying && s_Player.pfnIsPlaying();
}

void cVI2_2DMovie::StopMovie() {
  if (!m_PlayingResource.IsValid()) return;
  m_PlayingResource = XID();
  if (s_Player.pfnStop) s_Player.pfnStop();
}
