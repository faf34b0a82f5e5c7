#include "qeb/xmovie/XMovieBlackBoxPC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xmovie/MemoryBufferedFilter.h"
#include "qeb/xmovie/MovieRenderEventHandler.h"
#include "qeb/xmovie/MovieTextureUpload.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xsound/XAudioOutput.h"
#include "sys/movie/SysMovieDecoder.h"

static const QebClassInfo s_XMovieBlackBoxPCInfo = {
    "XMovieBlackBoxPC", 0, sizeof(XMovieBlackBoxPC), &CLSID_XMovieBlackBoxPC, &g_XMovieUnit, 0, 0, 0, nullptr,
    nullptr};
QebSingletonClass XMovieBlackBoxPC::c_class(&s_XMovieBlackBoxPCInfo, &XMovieBlackBoxPC::c_class,
                                            &QebSingleton<XMovieBlackBoxPC>::CreateSingleton, kCategorySingleton,
                                            nullptr);

namespace {

XMovieBlackBoxPC::Clock g_pfnMovieClock = nullptr;

void Report(int32_t iLine, const char* pszWhat) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszWhat);
}

constexpr const char* kHResultCheck = "(((HRESULT)(hRes)) >= 0)";
// The sound queued ahead at most (two seconds at the decoder's rate): a
// stalled output drops the oldest samples instead of growing.
constexpr size_t kMaxQueuedSamples = SysMovieDecoder::kAudioRate * 2;

// The movie's clock: the one given, else the engine's wall clock.
float MovieClockNow() { return g_pfnMovieClock != nullptr ? g_pfnMovieClock() : QebGetTimeSeconds(); }

SysAudioOutput* MovieSoundOutput() {
  XAudioManager* pManager = XAudioManager::c_pTheInstance;
  XAudioOutput* pOutput = pManager != nullptr ? pManager->GetOutput() : nullptr;
  return pOutput != nullptr ? &pOutput->GetOutput() : nullptr;
}

}  // namespace

void XMovieBlackBoxPC::SetClock(Clock pfnClock) { g_pfnMovieClock = pfnClock; }

// A frame decoded on the updating thread before its time has come.
struct XMovieBlackBoxPC::HeldFrame {
  std::vector<uint8_t> m_Bytes;
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  double m_dTime = 0.0;
  bool m_bHeld = false;
  // The last frame decoded and the gap before it: it shows until the next
  // frame would have come.
  double m_dLastTime = -1.0;
  double m_dLastGap = 0.0;
};

// The movie's samples between the decode thread and the output's stream.
struct XMovieBlackBoxPC::Sound {
  std::mutex m_Lock;
  std::deque<int16_t> m_Queue;
  SysAudioOutput* m_pOutput = nullptr;
  SysAudioOutput::VoiceId m_uVoice = SysAudioOutput::kNoVoice;

  void Push(const int16_t* p, uint32_t u) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.insert(m_Queue.end(), p, p + u);
    if (m_Queue.size() > kMaxQueuedSamples) m_Queue.erase(m_Queue.begin(), m_Queue.end() - kMaxQueuedSamples);
  }
  void Fill(uint8_t* pData, uint32_t uBytes) {
    std::lock_guard<std::mutex> lock(m_Lock);
    const size_t uWanted = uBytes / 2;
    const size_t uTaken = std::min(uWanted, m_Queue.size());
    auto* pOut = reinterpret_cast<int16_t*>(pData);
    std::copy(m_Queue.begin(), m_Queue.begin() + static_cast<std::ptrdiff_t>(uTaken), pOut);
    std::fill(pOut + uTaken, pOut + uWanted, int16_t{0});
    m_Queue.erase(m_Queue.begin(), m_Queue.begin() + static_cast<std::ptrdiff_t>(uTaken));
  }
};

int32_t XMovieBlackBoxPC::VolumeFromFactor(int32_t iSaved, float fFactor) {
  const double dLinear = std::pow(10.0, static_cast<double>(iSaved) / 2000.0) * static_cast<double>(fFactor);
  return static_cast<int32_t>(std::lround(2000.0 * std::log10(std::max(dLinear, 0.00001))));
}

XMovieBlackBoxPC::XMovieBlackBoxPC() {
  m_pRenderEventHandler = new MovieRenderEventHandler();
  m_pRenderEventHandler->AddRef();
  if (XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager())
    pRender->AddRenderEventHandler(m_pRenderEventHandler);
  const XGLWindows* gl = XGLWindows::PeekInstance();
  m_bBufferObjects = gl != nullptr && gl->SupportsVertexBufferObjects();
}

XMovieBlackBoxPC::~XMovieBlackBoxPC() {
  StopSound();
  if (m_pDecoder && !m_pDecoder->Stop())
    QebLogPrintf(&g_XMovieUnit, XLogContext::kWarning, "movie '%s': %s\n", m_strName.c_str(),
                 m_pDecoder->GetError().c_str());
  m_pDecoder.reset();
  DeletePixelBuffer();
  if (XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager())
    pRender->RemoveRenderEventHandler(m_pRenderEventHandler);
  m_pRenderEventHandler->Release();
}

HRESULT XMovieBlackBoxPC::Init(XMoviePlayer* pPlayer) {
  m_pPlayer = pPlayer;
  // The old decoder goes whole: a source made ready again is idle, whatever
  // it was doing.
  StopGraph();
  m_bOpenRequested = 0;
  m_bStopRequested = 0;
  m_bRestoreVolumeRequested = 0;
  m_pDecoder = std::make_unique<SysMovieDecoder>();
  m_pFilter = std::make_shared<MemoryBufferedFilter>();
  return S_OK;
}

HRESULT XMovieBlackBoxPC::Open(const char* pszName, bool bLoop) {
  if (m_bPlaying) return E_FAIL;
  m_strName = pszName != nullptr ? pszName : "";
  m_bFromBytes = false;
  m_Bytes.clear();
  m_bPendingLoop = bLoop ? 1 : 0;
  m_bOpenRequested = 1;
  return S_OK;
}

HRESULT XMovieBlackBoxPC::OpenBytes(const void* pData, size_t uSize, bool bLoop) {
  if (m_bPlaying) return E_FAIL;
  if (pData == nullptr || uSize > SysMovieDecoder::kMaxMemoryBytes) return E_FAIL;
  const auto* p = static_cast<const uint8_t*>(pData);
  m_Bytes.assign(p, p + uSize);
  m_bFromBytes = true;
  m_strName = "(memory)";
  m_bPendingLoop = bLoop ? 1 : 0;
  m_bOpenRequested = 1;
  return S_OK;
}

void XMovieBlackBoxPC::StepToClock() {
  if (!m_pDecoder || !m_pFilter || !m_pHeldFrame) return;
  const float fNow = MovieClockNow();
  if (m_fStepBase < 0.0f) m_fStepBase = fNow;
  const double dDue = static_cast<double>(fNow - m_fStepBase);
  HeldFrame& held = *m_pHeldFrame;
  // Packets without a frame (the sound's) read on; a bound keeps a file of
  // nothing else from holding the update.
  constexpr int kMaxPacketsAnUpdate = 4096;
  for (int i = 0; i < kMaxPacketsAnUpdate; ++i) {
    if (held.m_bHeld && held.m_dTime <= dDue) {
      m_pFilter->DoRenderSample(held.m_Bytes.data(), static_cast<uint32_t>(held.m_Bytes.size()),
                                held.m_iWidth, held.m_iHeight);
      held.m_bHeld = false;
    }
    if (held.m_bHeld || m_bStepEnded) break;
    if (!m_pDecoder->Step()) m_bStepEnded = true;
  }
}

bool XMovieBlackBoxPC::HasDecoderFinished() const {
  if (!m_bStepped) return m_pDecoder->IsFinished();
  if (!m_bStepEnded || (m_pHeldFrame && m_pHeldFrame->m_bHeld)) return false;
  // The last frame shows for the rest of the movie's length, and at least
  // until the next frame would have come.
  const double dLength =
      m_pHeldFrame ? std::max(m_pDecoder->GetDuration(), m_pHeldFrame->m_dLastTime + m_pHeldFrame->m_dLastGap)
                   : m_pDecoder->GetDuration();
  const double dRun = m_fStepBase >= 0.0f ? static_cast<double>(MovieClockNow() - m_fStepBase) : dLength;
  return dRun >= dLength;
}

HRESULT XMovieBlackBoxPC::Stop() {
  if (!m_bPlaying) return S_OK;
  if (!m_bStopRequested) {
    m_bStopRequested = 1;
    m_bRestoreVolumeRequested = 1;
  }
  return E_FAIL;
}

HRESULT XMovieBlackBoxPC::SetVolume(float fFactor) {
  m_fVolume = fFactor;
  return S_OK;
}

void XMovieBlackBoxPC::BuildGraph() {
  m_bOpenRequested = 0;
  if (!m_pDecoder || !m_pFilter) return;
  // 1-2. The host path of the name, and the file type: the storage's path
  // of "<name>.wmv" when it knows the file, else the name's own path (or
  // the name as it is) with the type added.
  std::string strPath = m_strName;
  std::string strError;
  bool bOpened = false;
  if (m_bFromBytes) {
    bOpened = m_pDecoder->OpenMemory(m_Bytes.data(), m_Bytes.size(), &strError);
  } else {
    std::string strHost = QebHostPathOf((m_strName + ".wmv").c_str());
    if (strHost.empty()) {
      strHost = QebHostPathOf(m_strName.c_str());
      strHost = (strHost.empty() ? m_strName : strHost) + ".wmv";
    }
    strPath = strHost;
    bOpened = m_pDecoder->OpenFile(strPath, &strError);
  }
  if (!bOpened) {
    QebLogPrintf(&g_XMovieUnit, XLogContext::kWarning, "movie '%s' cannot be played: %s\n", m_strName.c_str(),
                 strError.c_str());
    return;
  }
  // 3-5. The video connects to the filter; the player takes its size.
  if (MemoryBufferedFilter::CheckMediaType(true, true) != S_OK ||
      FAILED(m_pFilter->SetMediaType(m_pDecoder->GetWidth(), m_pDecoder->GetHeight()))) {
    QebLogPrintf(&g_XMovieUnit, XLogContext::kWarning, "movie '%s': its video cannot be shown\n", strPath.c_str());
    m_pDecoder->Close();
    return;
  }
  int32_t iWidth = 0, iHeight = 0;
  m_pFilter->GetFrameSize(&iWidth, &iHeight);
  if (m_pPlayer) m_pPlayer->Resize(iWidth, iHeight);
  // 6. The volume: the factor within [0, 1], heard as that gain; the
  // reported volume is its level in hundredths of a decibel.
  m_fVolume = std::clamp(m_fVolume, 0.0f, 1.0f);
  m_iSavedVolume = 0;
  m_iAppliedVolume = VolumeFromFactor(m_iSavedVolume, m_fVolume);
  // 7. Run from the start.
  std::shared_ptr<MemoryBufferedFilter> pFilter = m_pFilter;
  StartSound();
  std::shared_ptr<Sound> pSound = m_pSound;
  m_bStepped = g_pfnMovieClock != nullptr;
  m_bStepEnded = false;
  m_fStepBase = -1.0f;
  m_pHeldFrame = std::make_shared<HeldFrame>();
  std::shared_ptr<HeldFrame> pHeld = m_bStepped ? m_pHeldFrame : nullptr;
  m_pDecoder->SetSinks(
      [pFilter, pHeld](const uint8_t* p, uint32_t u, int32_t w, int32_t h, double dTime) {
        if (!pHeld) {
          pFilter->DoRenderSample(p, u, w, h);
          return;
        }
        // Stepped: kept until its time; one held already was due (a packet
        // that brought two frames), so the filter takes it first.
        if (pHeld->m_bHeld)
          pFilter->DoRenderSample(pHeld->m_Bytes.data(), static_cast<uint32_t>(pHeld->m_Bytes.size()),
                                  pHeld->m_iWidth, pHeld->m_iHeight);
        if (pHeld->m_dLastTime >= 0.0) pHeld->m_dLastGap = dTime - pHeld->m_dLastTime;
        pHeld->m_dLastTime = dTime;
        pHeld->m_Bytes.assign(p, p + u);
        pHeld->m_iWidth = w;
        pHeld->m_iHeight = h;
        pHeld->m_dTime = dTime;
        pHeld->m_bHeld = true;
      },
      [pSound](const int16_t* p, uint32_t u) {
        if (pSound) pSound->Push(p, u);
      });
  if (!m_bStepped && !m_pDecoder->Start(m_bPaced)) Report(__LINE__, kHResultCheck);
  if (m_uPBO != 0) Report(__LINE__, "m_uPBO == 0");
  m_bPlaying = true;
  m_fStartTime = 0.0f;
  m_bLoop = m_bPendingLoop;
  QebLogPrintf(&g_XMovieUnit, XLogContext::kMessage, "movie '%s' opened %dx%d\n", m_strName.c_str(), iWidth, iHeight);
}

void XMovieBlackBoxPC::StartSound() {
  StopSound();
  SysAudioOutput* pOutput = MovieSoundOutput();
  if (!pOutput || !m_pDecoder->HasAudio()) return;
  m_pSound = std::make_shared<Sound>();
  m_pSound->m_pOutput = pOutput;
  std::shared_ptr<Sound> pSound = m_pSound;
  m_pSound->m_uVoice =
      pOutput->StartStream(SysMovieDecoder::kAudioRate, [pSound](uint8_t* p, uint32_t u) { pSound->Fill(p, u); });
  pOutput->SetGain(m_pSound->m_uVoice, m_fVolume);
}

void XMovieBlackBoxPC::StopSound() {
  if (!m_pSound) return;
  if (m_pSound->m_pOutput && m_pSound->m_uVoice != SysAudioOutput::kNoVoice)
    m_pSound->m_pOutput->Stop(m_pSound->m_uVoice, false);
  m_pSound.reset();
}

void XMovieBlackBoxPC::RestoreVolume() {
  // The movie's sound is its own voice: the level goes back to the saved one
  // and the voice ends, rather than playing louder for the last update.
  m_iAppliedVolume = m_iSavedVolume;
  StopSound();
}

void XMovieBlackBoxPC::StopGraph() {
  if (m_bPlaying)
    QebLogPrintf(&g_XMovieUnit, XLogContext::kMessage, "movie '%s' stopped: %u frames taken, %u uploaded\n",
                 m_strName.c_str(), m_uFramesTaken, m_uUploads);
  m_bPlaying = false;
  m_bFrameArrived = 0;
  StopSound();
  if (m_pDecoder) {
    if (!m_pDecoder->Stop())
      QebLogPrintf(&g_XMovieUnit, XLogContext::kWarning, "movie '%s': %s\n", m_strName.c_str(),
                   m_pDecoder->GetError().c_str());
    m_pDecoder->Close();
  }
  DeletePixelBuffer();
}

bool XMovieBlackBoxPC::RestartMovie() {
  if (!m_pDecoder) return false;
  m_pDecoder->Stop();
  if (m_bStepped) {
    // The next round counts its time from its own first update.
    m_bStepEnded = false;
    m_fStepBase = -1.0f;
    if (m_pHeldFrame) *m_pHeldFrame = HeldFrame();
  }
  if (!m_pDecoder->Rewind() || (!m_bStepped && !m_pDecoder->Start(m_bPaced))) {
    Report(__LINE__, kHResultCheck);
    return false;
  }
  return true;
}

HRESULT XMovieBlackBoxPC::ReleasePixelBuffer() {
  // The frame drawn, the buffer's storage goes to the driver and the buffer
  // takes fresh storage: the next upload neither waits for the frame that
  // read it nor pays for a new buffer. Storage no upload has written since
  // it was last let go is still fresh (no frame reads it): most frames draw
  // no new movie frame, and a new storage each would only cost the driver.
  if (!m_bPBOWritten) return 0;
  m_bPBOWritten = false;
  MovieTextureUpload::OrphanPixelBuffer(m_uPBO, m_uPBOBytes);
  ++m_uBufferReleases;
  return 0;
}

void XMovieBlackBoxPC::DeletePixelBuffer() {
  if (m_uPBO == 0) return;
  if (XGLWindows* gl = XGLWindows::PeekInstance()) gl->DeleteBuffers(1, &m_uPBO);
  m_uPBO = 0;
  m_uPBOBytes = 0;
  m_bPBOWritten = false;
}

void XMovieBlackBoxPC::UploadFrame() {
  uint8_t* pFrame = nullptr;
  int32_t iWidth = 0, iHeight = 0;
  m_pFilter->LockFrame(&pFrame, &iWidth, &iHeight);
  XTextureMap* pMap = m_pPlayer != nullptr ? m_pPlayer->GetTexture() : nullptr;
  if (pMap != nullptr) {
    MovieTextureUpload::Request request;
    request.pMap = pMap;
    request.pPixels = pFrame;
    request.iWidth = iWidth;
    request.iHeight = iHeight;
    // A frame of another size than the texture's storage is a first upload
    // again.
    request.bFirst = pMap != m_pLastTexture.Get() || iWidth != m_iLastWidth || iHeight != m_iLastHeight;
    request.uInternalFormat = XGL_RGB8;
    request.bBufferObjects = m_bBufferObjects;
    request.pPixelBuffer = &m_uPBO;
    request.pPixelBufferBytes = &m_uPBOBytes;
    bool bThroughBuffer = false;
    if (MovieTextureUpload::Upload(request, &bThroughBuffer)) {
      if (request.bFirst) {
        m_pLastTexture = pMap;
        m_iLastWidth = iWidth;
        m_iLastHeight = iHeight;
      }
      ++m_uUploads;
      if (bThroughBuffer) {
        ++m_uBufferUploads;
        m_bPBOWritten = true;
      }
    }
  }
  m_bFrameArrived = 1;
  ++m_uFramesTaken;
  m_pFilter->UnlockFrame();
}

bool XMovieBlackBoxPC::Update(float* pTime) {
  // 1. One command per update.
  if (m_bOpenRequested) {
    BuildGraph();
  } else if (m_bStopRequested) {
    if (m_bRestoreVolumeRequested) {
      RestoreVolume();
      m_bRestoreVolumeRequested = 0;
    } else {
      StopGraph();
      m_bStopRequested = 0;
    }
  }
  // 2. The newest frame into the texture (none once the decoder is
  // stopped: a frame it left in the filter would show the quad again).
  if (m_bPlaying && m_bStepped) StepToClock();
  if (m_bPlaying && m_pFilter && m_pFilter->HasNewFrame()) UploadFrame();
  // 3. The quad shows once there is a picture.
  if (m_bFrameArrived != m_bQuadShown) {
    if (m_pPlayer) m_pPlayer->SetVisible(m_bFrameArrived);
    m_bQuadShown = m_bFrameArrived;
  }
  // 4.
  if (!m_bPlaying) return false;
  // 5-7. Running until the decoder has handed over its last frame; the end
  // restarts a looping movie.
  bool bEnded = false;
  if (HasDecoderFinished() && !m_pFilter->HasNewFrame()) {
    if (m_bLoop) bEnded = !RestartMovie();
    else bEnded = true;
  }
  // 8. The time since the first update after the start.
  const float fNow = MovieClockNow();
  if (m_fStartTime == 0.0f) m_fStartTime = fNow;
  if (pTime) *pTime = fNow - m_fStartTime;
  // 9.
  return !bEnded;
}
