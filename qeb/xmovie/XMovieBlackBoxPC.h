// The movie player's decoding source on our movie layer (sys/movie): a
// decode thread demuxes and decodes the file, converts each frame to BGRA
// and hands it to the memory-buffered filter at its time; each update
// uploads the newest frame into the player's texture, with a pixel buffer
// when the driver has buffer objects. The sound is decoded beside it and
// played on one stream of the audio output.
//
// Commands are carried out by the updates, one per update: an open builds
// the decoder on the next update; a stop restores the volume on the next and
// stops and empties the decoder on the one after.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xmovie/IXMovieBlackBox.h"

class MemoryBufferedFilter;
class MovieRenderEventHandler;
class SysMovieDecoder;

class XMovieBlackBoxPC : public QebObject<IXMovieBlackBox, QEB::OnHeap>, public QebSingleton<XMovieBlackBoxPC> {
  QEB_DECLARE_SINGLETON_CLASS(XMovieBlackBoxPC)
  QEB_BEGIN_INTERFACE_MAP(XMovieBlackBoxPC)
  QEB_INTERFACE_ENTRY(IID_IXMovieBlackBox, IXMovieBlackBox)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXMovieBlackBox)
  QEB_END_INTERFACE_MAP()

 public:
  // The volume reported for a factor: 2000 × log10 of it, at least −10000
  // (hundredths of a decibel; factor 1 keeps the saved volume).
  static int32_t VolumeFromFactor(int32_t iSaved, float fFactor);

  XMovieBlackBoxPC();
  ~XMovieBlackBoxPC() override;

  HRESULT Init(XMoviePlayer* pPlayer) override;
  HRESULT Open(const char* pszName, bool bLoop) override;
  bool Update(float* pTime) override;
  HRESULT Stop() override;
  HRESULT Unused() override { return 0; }
  HRESULT SetVolume(float fFactor) override;
  HRESULT ReleasePixelBuffer() override;
  HRESULT SetMediaPath(const char*) override { return 0; }
  bool Ready() override { return true; }
  void Reserved1(uint32_t) override {}
  void Reserved2(uint32_t) override {}

  // Open for a movie held in memory (a copy is kept), probed by the next
  // update as a file would be; E_FAIL while playing or above the decoder's
  // memory limit.
  HRESULT OpenBytes(const void* pData, size_t uSize, bool bLoop);
  bool IsPlaying() const { return m_bPlaying; }
  float GetVolume() const { return m_fVolume; }
  // The volume the movie plays at, in hundredths of a decibel.
  int32_t GetAppliedVolume() const { return m_iAppliedVolume; }
  int32_t GetSavedVolume() const { return m_iSavedVolume; }
  uint32_t GetPixelBuffer() const { return m_uPBO; }
  XTextureMap* GetLastTexture() const { return m_pLastTexture.Get(); }
  const std::string& GetMovieName() const { return m_strName; }
  MemoryBufferedFilter* GetFilter() const { return m_pFilter.get(); }
  MovieRenderEventHandler* GetRenderEventHandler() const { return m_pRenderEventHandler; }
  // Frames uploaded since construction, and of them through a pixel buffer.
  uint32_t GetUploadCount() const { return m_uUploads; }
  uint32_t GetPixelBufferUploadCount() const { return m_uBufferUploads; }
  // Times the pixel buffer's storage was let go (once after each frame that
  // uploaded through it).
  uint32_t GetPixelBufferReleaseCount() const { return m_uBufferReleases; }
  // Frames taken from the filter since construction (uploaded or not).
  uint32_t GetFramesTaken() const { return m_uFramesTaken; }
  bool GetQuadShown() const { return m_bQuadShown != 0; }
  // Tests and the benchmark: decode as fast as possible instead of at the
  // frames' times (the order and the frames are the same).
  void SetPaced(bool bPaced) { m_bPaced = bPaced; }
  // Whether uploads go through a pixel buffer (read from the driver at
  // construction; tests turn it off).
  void SetUseBufferObjects(bool bUse) { m_bBufferObjects = bUse; }
  // The clock the movie's time (its subtitles) is read from, in seconds:
  // the engine's wall clock, or the one given (a run whose frames must come
  // out the same however fast they go gives its frames' own time); null
  // gives the wall clock back. With a clock given, a movie opened from then
  // on is decoded on the updating thread instead of its own: each update
  // decodes up to the clock's time since the movie's first update and shows
  // the last frame due by then, and the movie ends once the clock has run
  // its length. So the same clock times show the same frames on every run,
  // however fast the machine.
  using Clock = float (*)();
  static void SetClock(Clock pfnClock);

 private:
  void BuildGraph();
  void StopGraph();
  void RestoreVolume();
  void UploadFrame();
  void DeletePixelBuffer();
  bool RestartMovie();
  void StartSound();
  void StopSound();
  // Decoding on the updating thread (a clock given): up to the clock's time.
  void StepToClock();
  bool HasDecoderFinished() const;

  float m_fVolume = 1.0f;
  float m_fStartTime = 0.0f;
  bool m_bPlaying = false;
  XMoviePlayer* m_pPlayer = nullptr;
  std::unique_ptr<SysMovieDecoder> m_pDecoder;
  std::shared_ptr<MemoryBufferedFilter> m_pFilter;
  std::string m_strName;
  int32_t m_iSavedVolume = 0;
  int32_t m_iAppliedVolume = 0;
  QebPtr<XTextureMap> m_pLastTexture;  // counted: a new map never takes an old one's place
  int32_t m_iLastWidth = 0;
  int32_t m_iLastHeight = 0;
  uint32_t m_uPBO = 0;
  uint32_t m_uPBOBytes = 0;  // its storage
  bool m_bPBOWritten = false;  // an upload wrote its storage since it was last let go
  uint8_t m_bLoop = 0;
  uint8_t m_bQuadShown = 0;
  uint8_t m_bFrameArrived = 0;
  uint8_t m_bOpenRequested = 0;
  uint8_t m_bStopRequested = 0;
  uint8_t m_bRestoreVolumeRequested = 0;
  uint8_t m_bPendingLoop = 0;
  MovieRenderEventHandler* m_pRenderEventHandler = nullptr;
  bool m_bBufferObjects = false;
  bool m_bPaced = true;
  uint32_t m_uUploads = 0;
  uint32_t m_uBufferUploads = 0;
  uint32_t m_uBufferReleases = 0;
  uint32_t m_uFramesTaken = 0;
  struct Sound;
  std::shared_ptr<Sound> m_pSound;
  bool m_bFromBytes = false;
  std::vector<uint8_t> m_Bytes;
  // Decoding on the updating thread: the frame decoded ahead of its time,
  // the clock's reading at the round's first update (below 0 before it)
  // and whether the stream has ended.
  struct HeldFrame;
  std::shared_ptr<HeldFrame> m_pHeldFrame;
  bool m_bStepped = false;
  bool m_bStepEnded = false;
  float m_fStepBase = -1.0f;
};
