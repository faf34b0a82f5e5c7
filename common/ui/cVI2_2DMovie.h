// The movie item: a timeline's PlayVideo hands it a video resource of the
// UI's resource list and a subtitle list; the item plays the movie of the
// UI's video folder through the engine's one shared movie player, draws
// the player's current frame as a quad in its own rectangle, shows the
// subtitles in a text item of its scene at their times, and reports the
// movie's end (HasVideoFinished), which clears its resource.
//
// The movie advances with the item's draw (the player runs where its
// texture is uploaded); the timeline reads the playing state the last draw
// left. Nothing the movie does reaches match logic.
#pragma once

#include <cstdint>
#include <vector>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/QebPtr.h"

class IXMoviePlayer;
class XMoviePlayer;
class cVI2_2DTxt;
class cVUZ_Script;

class cVI2_2DMovie : public cVI2_2DP {
 public:
  struct Subtitle {
    float fTime = 0.0f;  // seconds into the movie
    cVUZ_String text;    // normally a localisation token; may be empty
  };
  // Entries kept at most from one list (a list is a few dozen lines).
  static constexpr uint32_t kMaxSubtitles = 4096;

  cVI2_2DMovie();
  ~cVI2_2DMovie() override;
  cVI2_2DMovie(const cVI2_2DMovie&) = delete;
  cVI2_2DMovie& operator=(const cVI2_2DMovie&) = delete;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_VIDEO; }
  void Reset() override;
  // The same id does nothing. A video resource of the list gives the movie
  // path (the video folder and the file's title); anything else forgets a
  // movie no draw has started yet, or, with a player present, asks for a
  // stop; either clears the subtitles.
  void SetResID(uint32_t uResID) override;
  void Render() override;
  bool IsTextured() const override { return true; }
  bool UsesVertexBuffer() const override { return true; }
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  bool SetValueFromQuery(const cNDS_Query& query) override;

  // The timeline's commands.
  void SetMovieSubtitleFile(const char* pszName) override { SetSubtitleFile(pszName); }
  void SetMovieResource(XID id) override { SetResID(id.ToU32()); }
  void SetMoviePlaybackOffset(float fTime) override { m_fMovieTime = fTime; }
  // The player's last answer; also true for a movie asked for that no draw
  // has started yet, so that a wait in the same tick does not pass it.
  bool IsMoviePlaying() const override;

  // Starts the movie once, advances it and answers whether it plays; the
  // end (or a movie that cannot be played) clears the resource, the path
  // and the subtitles.
  virtual bool UpdateMovie();

  // The shared player (created on first use, null when it cannot be made:
  // reported); the caller's reference.
  static QebPtr<IXMoviePlayer> GetMoviePlayer();
  // A null name hides the subtitle item; so does the subtitles option off.
  // Otherwise the list of that file name in the video folder is read when
  // it is another list or none is loaded.
  void SetSubtitleFile(const char* pszName);
  void LoadSubtitles();
  void ClearSubtitles();
  // At most one entry per call: the next one once the movie's time reaches
  // it.
  void UpdateSubtitles();
  // The text item named by m_SubtitleID (hidden when first found); another
  // kind of item is reported and gives null.
  cVI2_2DTxt* GetSubtitleItem();

  // The entries of a subtitle list's lines, in file order. A line is "time
  // text": a time in seconds and a token, split on spaces and double
  // quotes; the rest of the line is ignored. A line that was cut, or whose
  // time is not a number, is skipped and reported (with the list's name).
  static void ReadSubtitles(const cVUZ_Script& script, const char* pszListName, std::vector<Subtitle>& rOut);
  // The same from the bytes of a list.
  static void ParseSubtitles(const uint8_t* pData, uint32_t uSize, const char* pszListName,
                             std::vector<Subtitle>& rOut);

  const cVUZ_String& GetMoviePath() const { return m_MoviePath; }
  const cVUZ_String& GetSubtitlePath() const { return m_SubtitlePath; }
  const std::vector<Subtitle>& GetSubtitles() const { return m_Subtitles; }
  uint32_t GetNextSubtitle() const { return m_NextSubtitle; }
  bool AreSubtitlesLoaded() const { return m_bSubtitlesLoaded; }
  uint32_t GetSubtitleID() const { return m_SubtitleID; }
  void SetSubtitleID(uint32_t uID) { m_SubtitleID = uID; }
  bool IsStarted() const { return m_bStarted; }
  bool IsStopRequested() const { return m_bStopRequested; }
  const float* GetMovieUVRect() const { return m_MovieUVRect; }
  // Entries shown since the start (the program's log names them).
  uint32_t GetSubtitlesShown() const { return m_uSubtitlesShown; }

 private:
  void ResetMovie();
  static XMoviePlayer* Player();

  static QebPtr<IXMoviePlayer> c_pMoviePlayer;

  float m_MovieUVRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float m_fMovieTime = 0.0f;
  float m_fPreviousMovieTime = -1.0f;
  cVUZ_String m_MoviePath;
  bool m_bPlaying = false;
  bool m_bWasPlaying = false;
  bool m_bStarted = false;
  bool m_bStopRequested = false;
  bool m_bSubtitlesLoaded = false;
  std::vector<Subtitle> m_Subtitles;
  uint32_t m_NextSubtitle = 0;
  cVUZ_String m_SubtitlePath;
  uint32_t m_SubtitleID = 0;
  cVI2_2DTxt* m_pSubtitleItem = nullptr;  // not owned
  uint32_t m_uSubtitlesShown = 0;
};
