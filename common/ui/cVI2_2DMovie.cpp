/*
 * Plays a video through one player shared by all movie items, draws the current frame as a quad
 * and shows timed subtitles in a text item of the scene. SetResID only turns a video id into a
 * path or notes a stop; the work is done in Render, which carries out the stop, then lets
 * UpdateMovie open the file and advance it by the change in m_fMovieTime. When playback ends or
 * fails to begin, UpdateMovie empties the path, and Render does nothing more until a new id is
 * set. Subtitles are read whole into a list, and UpdateSubtitles walks it by the player's own
 * time.
 */
#include "common/ui/cVI2_2DMovie.h"

#include <json/json.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "common/ui/cVUZ_Script.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace cVI2_2DMovieDetail {

constexpr float kWholeFrame[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The destination's size is checked by its type, but pFrom has to point to at least four floats.
void CopyRect(float (&afTo)[4], const float* pFrom) {
  for (int i = 0; i < 4; ++i) afTo[i] = pFrom[i];
}

// The UI's video folder followed by the file part of the name, slashes
// folded.
cVUZ_String InVideoFolder(const char* pszName) {
  cVUZ_String strName(pszName);
  strName.NormaliseSlashes();
  strName.ExtractFileName();
  cVUZ_String strPath;
  cVUZ_Paths::GetInstance()->GetPath("[VIDEO]", "<VIDEO>", strPath);
  // No separator is added here, so the folder has to end in its own slash. Any folder in pszName
  // is dropped: "a/b/intro" becomes the video folder and "intro".
  strPath += strName;
  strPath.NormaliseSlashes();
  return strPath;
}

// A whole token as a finite number, read the same in every locale.
bool ReadTime(const std::string& strToken, float& rfOut) {
  const char* pBegin = strToken.data();
  const char* pEnd = pBegin + strToken.size();
  // from_chars takes no leading plus sign, so it is stepped over here.
  if (pBegin != pEnd && *pBegin == '+') ++pBegin;
  float f = 0.0f;
  const auto result = std::from_chars(pBegin, pEnd, f);
  // Rejects a number with something after it, such as "12s", and the "inf" and "nan" that
  // from_chars accepts; rfOut is then untouched.
  if (result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(f)) return false;
  rfOut = f;
  return true;
}

// The tokens of a line as strtok gives them on space and double quote.
void SplitLine(const char* pszLine, std::string (&astrTokens)[2], int& riCount) {
  riCount = 0;
  const char* p = pszLine;
  while (*p && riCount < 2) {
    while (*p == ' ' || *p == '"') ++p;
    if (!*p) break;
    const char* pStart = p;
    while (*p && *p != ' ' && *p != '"') ++p;
    astrTokens[riCount++].assign(pStart, static_cast<size_t>(p - pStart));
  }
}

}  // namespace cVI2_2DMovieDetail

using namespace cVI2_2DMovieDetail;

QebPtr<IXMoviePlayer> cVI2_2DMovie::c_pMoviePlayer;

cVI2_2DMovie::cVI2_2DMovie() { cVI2_2DMovie::Reset(); }

cVI2_2DMovie::~cVI2_2DMovie() {
  // Reset stops the player, so it has to run before the player is released.
  cVI2_2DMovie::Reset();
  if (c_pMoviePlayer) {
    c_pMoviePlayer.Release();
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XMoviePlayer);
  }
  m_Subtitles.clear();
}

// Null until GetMoviePlayer has made the player, so callers test the result.
XMoviePlayer* cVI2_2DMovie::Player() { return static_cast<XMoviePlayer*>(c_pMoviePlayer.Get()); }

QebPtr<IXMoviePlayer> cVI2_2DMovie::GetMoviePlayer() {
  if (!c_pMoviePlayer)
    c_pMoviePlayer.Attach(QebCreateObjectWithInterface<IXMoviePlayer>(CLSID_XMoviePlayer, IID_IXMoviePlayer));
  QEB_ASSERT(c_pMoviePlayer != NULL);
  return c_pMoviePlayer;
}

XIDBase* cVI2_2DMovie::Clone() const {
  auto* pItem = new cVI2_2DMovie();
  QEB_ASSERT(pItem && "clone");
  if (pItem == this) return pItem;
  pItem->CopyFrom(*this);
  CopyRect(pItem->m_MovieUVRect, m_MovieUVRect);
  pItem->m_fMovieTime = m_fMovieTime;
  pItem->m_fPreviousMovieTime = m_fPreviousMovieTime;
  pItem->m_MoviePath = m_MoviePath;
  pItem->m_bPlaying = m_bPlaying;
  pItem->m_bWasPlaying = m_bWasPlaying;
  // With the started flag copied, the clone of a movie already opened does not open it a second
  // time.
  pItem->m_bStarted = m_bStarted;
  pItem->m_bStopRequested = m_bStopRequested;
  pItem->m_bSubtitlesLoaded = m_bSubtitlesLoaded;
  pItem->m_Subtitles = m_Subtitles;
  pItem->m_NextSubtitle = m_NextSubtitle;
  pItem->m_SubtitlePath = m_SubtitlePath;
  pItem->m_SubtitleID = m_SubtitleID;
  pItem->m_pSubtitleItem = m_pSubtitleItem;
  return pItem;
}

void cVI2_2DMovie::ResetMovie() {
  CopyRect(m_MovieUVRect, kWholeFrame);
  m_fMovieTime = 0.0f;
  // One tick before the start, so the first update at time 0 steps by 0 - (-1) = 1 tick.
  m_fPreviousMovieTime = -1.0f;
  m_MoviePath.Empty();
  m_bPlaying = false;
  m_bWasPlaying = false;
  m_bStarted = false;
  m_bStopRequested = false;
  m_SubtitleID = 0;
  m_pSubtitleItem = nullptr;
  m_NextSubtitle = 0;
  // The entries stay until ClearSubtitles or the item goes.
  m_bSubtitlesLoaded = false;
}

void cVI2_2DMovie::Reset() {
  ResetMovie();
  cVI2_2DP::Reset();
  // Uses Player() and not GetMoviePlayer(), so that a reset, the constructor's included, does not
  // create a player.
  if (XMoviePlayer* pPlayer = Player()) pPlayer->Stop();
}

void cVI2_2DMovie::SetResID(uint32_t uResID) {
  // The same id again does nothing. UpdateMovie sets an empty id when a movie ends, so the same
  // video can then be asked for anew.
  if (uResID == m_ResID) return;
  m_ResID = uResID;
  const XID id = XID::FromU32(uResID);
  cRM_System* pResources = cRM_System::GetInstance();
  const cRM_Resource* pVideo = id.IsValid() && id.GetType() == cRM_System::kTypeVideo && pResources
                                   ? pResources->GetResource(id)
                                   : nullptr;
  if (pVideo) {
    cVUZ_String strTitle(pVideo->GetFileName().c_str());
    strTitle.NormaliseSlashes();
    strTitle.ExtractFileName();
    strTitle.RemoveExtension();
    m_MoviePath = InVideoFolder(strTitle.c_str());
    // Makes the next UpdateMovie open the new path.
    m_bStarted = false;
    return;
  }
  if (m_MoviePath.IsNotEmpty() && !m_bStarted) {
    // Stopped before a draw started it (a timeline that ran on while
    // nothing was drawn): there is nothing to stop, and a later draw must
    // not start it after its end.
    m_MoviePath.Empty();
    ClearSubtitles();
    return;
  }
  if (c_pMoviePlayer) {
    // The path is kept here: Render returns early on an empty one and would not reach the stop.
    m_bStopRequested = true;
    ClearSubtitles();
  }
}

// A movie that is set but not yet opened counts as playing, so a caller that waits for the end
// does not run past it before the first draw.
bool cVI2_2DMovie::IsMoviePlaying() const { return m_bPlaying || (m_MoviePath.IsNotEmpty() && !m_bStarted); }

bool cVI2_2DMovie::UpdateMovie() {
  // Creates the player on first use and holds a reference to it for the whole update; Player()
  // below only reads the shared pointer.
  QebPtr<IXMoviePlayer> pHeld = GetMoviePlayer();
  XMoviePlayer* pPlayer = Player();
  bool bJustStarted = false;
  if (m_MoviePath.IsNotEmpty() && !m_bStarted && pPlayer) {
    // The sizes pass through int32_t because a negative float converted straight to an unsigned
    // type has no defined result. Fractions are cut: 640.5 gives 640.
    pPlayer->Open(m_MoviePath.c_str(), static_cast<uint32_t>(static_cast<int32_t>(m_Rect[2])),
                  static_cast<uint32_t>(static_cast<int32_t>(m_Rect[3])), false, 1.0f);
    m_bStarted = true;
    bJustStarted = true;
  }
  const float fStep = m_fMovieTime - m_fPreviousMovieTime;
  m_fPreviousMovieTime = m_fMovieTime;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  const double dRate = pSystem ? pSystem->GetClock().GetTargetRate() : 60.0;
  // m_fMovieTime counts clock ticks and the player wants seconds: a step of 2 at a rate of 60 is
  // about 0.033 s.
  m_bPlaying = pPlayer && pPlayer->Update(static_cast<float>(fStep / dRate));
  if (m_bPlaying) {
    m_bWasPlaying = true;
    UpdateSubtitles();
    return true;
  }
  // The first update after the open answers whether the file could be
  // played: a movie that never played ends at once instead of holding its
  // timeline for ever.
  const bool bNeverPlayed = bJustStarted && !m_bWasPlaying;
  if (m_bWasPlaying || bNeverPlayed || (!pPlayer && m_MoviePath.IsNotEmpty())) {
    if (bNeverPlayed || !pPlayer)
      VUZ_Warning("cVI2_2DMovie --> Movie [%s] cannot be played: it ends now", m_MoviePath.c_str());
    // Has to come while m_bStarted is still true: otherwise SetResID would take the movie for one
    // that was not started and ask for no stop. If the id is already empty, SetResID returns at
    // once, so the path and the subtitles are cleared below as well.
    SetResID(XID().ToU32());
    m_bWasPlaying = false;
    m_MoviePath.Empty();
    m_bStarted = false;
    ClearSubtitles();
  }
  return false;
}

void cVI2_2DMovie::Render() {
  // A hidden item is not advanced either; its next update covers all the time m_fMovieTime moved
  // meanwhile.
  if (!IsActiveWithParents() || m_MoviePath.IsEmpty()) return;
  // Comes before UpdateMovie: a request left from the end of the last movie must stop that one,
  // not the one about to be opened.
  if (m_bStopRequested) {
    m_bStopRequested = false;
    if (XMoviePlayer* pPlayer = Player()) pPlayer->Stop();
  }
  if (!UpdateMovie()) return;
  XMoviePlayer* pPlayer = Player();
  if (!pPlayer || pPlayer->GetVisible() == 0) return;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(pSystem != NULL);
  if (!pSystem) return;
  XTextureMap* pFrame = pPlayer->GetTexture();
  const uint32_t hTexture = pFrame ? pFrame->m_ApiHandle : 0u;
  if (hTexture != 0) {
    if (XPrimitive* pSub = AddQuadRecord()) {
      // The two V values are swapped, which turns the picture upside down in texture space: the
      // whole frame 0, 0, 1, 1 is given as 0, 1, 1, 0.
      pSub->afTexCoords[0] = m_MovieUVRect[0];
      pSub->afTexCoords[1] = m_MovieUVRect[3];
      pSub->afTexCoords[2] = m_MovieUVRect[2];
      pSub->afTexCoords[3] = m_MovieUVRect[1];
      pSub->uKind = XPrimitive::kQuadAlt;
      pSub->m_TexID[0] = hTexture;
      pSub->m_TexID[1] = 0;
      pSub->m_TexID[2] = 0;
      GetWorldMatrixArray(pSub->afMatrix);
      pSub->fWidth = m_Rect[2];
      pSub->fHeight = m_Rect[3];
      // The quad is centred on the item's origin and the matrix places it: 640 by 360 starts at
      // -320, 180.
      pSub->fX = -m_Rect[2] / 2.0f;
      pSub->fY = m_Rect[3] / 2.0f;
      for (int i = 0; i < cVI2_ColourSet::kCorners; ++i) {
        const cVI2_Colour& c = m_FinalColours.GetCorner(i);
        pSub->aafCornerColours[i][0] = c.r;
        pSub->aafCornerColours[i][1] = c.g;
        pSub->aafCornerColours[i][2] = c.b;
        pSub->aafCornerColours[i][3] = c.a;
      }
      pSub->uFlags = XPrimitive::kFlagMatrix;
      pSub->iOrder = m_Layer;
      FillSaturation(*pSub);
      if (m_Flags & kFlagUVRect) {
        pSub->uFlags |= XPrimitive::kFlagClip;
        for (int i = 0; i < 4; ++i) pSub->afClipRect[i] = m_UVRect[i];
      }
    }
  }
  ClearDirty(kDirtyAppearance);
}

bool cVI2_2DMovie::SaveJSON(Json::Value& value) {
  if (!cVI2_2DP::SaveJSON(value)) return false;
  value["Movie"]["m_SubtitleID"] = m_SubtitleID;
  return true;
}

bool cVI2_2DMovie::LoadJSON(const Json::Value& value) {
  if (!cVI2_2DP::LoadJSON(value)) return false;
  m_SubtitleID = cVI2_JsonRead::UInt(cVI2_JsonRead::Member(cVI2_JsonRead::Member(value, "Movie"), "m_SubtitleID"));
  // Looking the item up now also hides it until a subtitle is due. If the scene does not have it
  // yet, later calls look again.
  GetSubtitleItem();
  return true;
}

bool cVI2_2DMovie::SetValueFromQuery(const cNDS_Query& query) {
  MarkDirty(kDirtyAppearance);
  CopyRect(m_MovieUVRect, query.m_TextureRect);
  // A result id with a value of zero or less shows the whole frame; a positive value, or no result
  // id, keeps the query's rectangle.
  if (query.m_Value <= 0 && query.m_ResultID.GetType() != 0 && query.m_ResultID.GetIndex() != 0)
    CopyRect(m_MovieUVRect, kWholeFrame);
  return true;
}

void cVI2_2DMovie::SetSubtitleFile(const char* pszName) {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  if (!pszName || (pSystem && !pSystem->GetSubtitlesOn())) {
    if (cVI2_2DTxt* pItem = GetSubtitleItem()) pItem->SetActive(false);
    return;
  }
  if (cVI2_2DTxt* pItem = GetSubtitleItem()) pItem->SetActive(true);
  const cVUZ_String strPath = InVideoFolder(pszName);
  const bool bOther = !(strPath == m_SubtitlePath);
  m_SubtitlePath = strPath;
  // The file already loaded is kept with its place in the list, so calling again with the same
  // name does not start the subtitles over.
  if (bOther || !m_bSubtitlesLoaded) {
    // Needed because reading appends to the list. It also hides the text item activated above
    // until the first entry comes due.
    ClearSubtitles();
    LoadSubtitles();
  }
}

void cVI2_2DMovie::ParseSubtitles(const uint8_t* pData, uint32_t uSize, const char* pszListName,
                                  std::vector<Subtitle>& rOut) {
  cVUZ_Script script;
  script.Parse(pData, uSize);
  ReadSubtitles(script, pszListName, rOut);
}

// Appends to rOut in the order of the lines, without sorting. UpdateSubtitles looks at the next
// entry alone, so the times have to rise through the list.
void cVI2_2DMovie::ReadSubtitles(const cVUZ_Script& script, const char* pszListName, std::vector<Subtitle>& rOut) {
  const char* pszList = pszListName ? pszListName : "";
  for (unsigned u = 0; u < script.GetLineCount(); ++u) {
    const cVUZ_ScriptLine* pLine = script.GetLine(u);
    if (!pLine) continue;
    if (pLine->WasCut()) {
      VUZ_Warning("cVI2_2DMovie --> Subtitle list [%s] line %u is longer than %u bytes: skipped", pszList, u + 1,
                  cVUZ_Script::kMaxLineLength);
      continue;
    }
    std::string astrTokens[2];
    int iCount = 0;
    SplitLine(pLine->GetText().c_str(), astrTokens, iCount);
    if (iCount == 0) continue;
    Subtitle entry;
    if (!ReadTime(astrTokens[0], entry.fTime)) {
      VUZ_Warning("cVI2_2DMovie --> Subtitle list [%s] line %u: the time [%s] is not a number: skipped", pszList,
                  u + 1, astrTokens[0].c_str());
      continue;
    }
    // Tested before the entry is added, so the list holds kMaxSubtitles at most; reading ends at
    // the first valid line beyond that.
    if (rOut.size() >= kMaxSubtitles) {
      VUZ_Warning("cVI2_2DMovie --> Subtitle list [%s] holds more than %u entries: the rest are skipped", pszList,
                  kMaxSubtitles);
      return;
    }
    // A line with a time alone gives an entry with no text, which replaces the subtitle before it.
    if (iCount > 1) entry.text = astrTokens[1].c_str();
    rOut.push_back(std::move(entry));
  }
}

void cVI2_2DMovie::LoadSubtitles() {
  cVUZ_Script script;
  // A missing list is reported by the script and gives no entry.
  if (m_SubtitlePath.IsNotEmpty() && script.Load(m_SubtitlePath.c_str()))
    ReadSubtitles(script, m_SubtitlePath.c_str(), m_Subtitles);
  // Set even when the load failed, so that SetSubtitleFile does not try a missing file again at
  // each call.
  m_bSubtitlesLoaded = true;
}

void cVI2_2DMovie::ClearSubtitles() {
  m_bSubtitlesLoaded = false;
  m_Subtitles.clear();
  m_NextSubtitle = 0;
  if (cVI2_2DTxt* pItem = GetSubtitleItem()) pItem->SetActive(false);
}

void cVI2_2DMovie::UpdateSubtitles() {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  if (!m_bSubtitlesLoaded || !pSystem || !pSystem->GetSubtitlesOn()) return;
  XMoviePlayer* pPlayer = Player();
  const float fTime = pPlayer ? pPlayer->GetTime() : 0.0f;
  // One entry at most is shown per update. With entries at 1.0 and 4.5, a jump to 4.6 shows the
  // first now and the second at the next update.
  if (m_NextSubtitle >= m_Subtitles.size() || fTime < m_Subtitles[m_NextSubtitle].fTime) return;
  const Subtitle& entry = m_Subtitles[m_NextSubtitle];
  if (cVI2_2DTxt* pItem = GetSubtitleItem()) {
    pItem->SetActive(true);
    pItem->SetText(entry.text.c_str(), false);
    pItem->SetTitleToken(entry.text.c_str());
  }
  VUZ_Print("cVI2_2DMovie --> Subtitle %u [%s] at %.2f s of [%s]", m_NextSubtitle + 1, entry.text.c_str(),
            static_cast<double>(fTime), m_MoviePath.c_str());
  ++m_NextSubtitle;
  ++m_uSubtitlesShown;
}

cVI2_2DTxt* cVI2_2DMovie::GetSubtitleItem() {
  if (m_pSubtitleItem) return m_pSubtitleItem;
  const XID id = XID::FromU32(m_SubtitleID);
  if (id.GetType() == 0 || id.GetIndex() == 0 || !m_pOwnerScene) return nullptr;
  cVI2_2DP* pItem = m_pOwnerScene->GetItem(id.GetIndex());
  if (!pItem) return nullptr;
  // The cast below relies on this test.
  if (pItem->GetType() != VI2UI_TYPE_TEXT) {
    QEB_ASSERT(0 && "Subtitle needs to be a text control!");
    return nullptr;
  }
  // The pointer is kept until ResetMovie drops it, so the text item has to live as long as it is
  // used here.
  m_pSubtitleItem = static_cast<cVI2_2DTxt*>(pItem);
  m_pSubtitleItem->SetActive(false);
  return m_pSubtitleItem;
}
