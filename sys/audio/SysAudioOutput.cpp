#include "sys/audio/SysAudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sys/base/SysFile.h"

namespace {

// The largest WAV data read.
constexpr Sint64 kMaxWavBytes = 64ll * 1024 * 1024;

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Every chunk of the RIFF data fits in the bytes there are. The WAV reader
// takes a chunk's size as it stands and reserves that much before reading,
// so a size beyond the data would have it reserve gigabytes for nothing.
bool ChunksFit(const uint8_t* pData, size_t uSize, std::string* pError) {
  if (uSize < 12 || std::memcmp(pData, "RIFF", 4) != 0 || std::memcmp(pData + 8, "WAVE", 4) != 0) {
    if (pError) *pError = "not a RIFF WAVE file";
    return false;
  }
  size_t uAt = 12;
  while (uSize - uAt >= 8) {
    const uint64_t uChunk = Le32(pData + uAt + 4);
    if (uChunk > uSize - uAt - 8) {
      if (pError) *pError = "a chunk runs past the end of the data";
      return false;
    }
    uAt += 8 + static_cast<size_t>(uChunk) + static_cast<size_t>(uChunk & 1u);
    if (uAt > uSize) break;  // a pad byte missing at the very end
  }
  return true;
}
// A fade-out lasts 20 ms.
constexpr int32_t kFadeFrames = static_cast<int32_t>(SysAudioOutput::kRate / 50);

float Unit(float f, float fLow) {
  if (!std::isfinite(f)) return 0.0f;
  return std::clamp(f, fLow, 1.0f);
}

}  // namespace

SysAudioOutput::SysAudioOutput() = default;

SysAudioOutput::~SysAudioOutput() { Close(); }

bool SysAudioOutput::Open(const char* pszDriver) {
  Close();
  // The driver asked for, or SDL's own choice (which its environment
  // variable steers) when none is named.
  if (pszDriver != nullptr && pszDriver[0] != '\0')
    SDL_SetHint(SDL_HINT_AUDIODRIVER, pszDriver);
  else
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    m_Status = std::string("no audio driver (") + SDL_GetError() + ")";
    return false;
  }
  m_bSubsystem = true;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = static_cast<int>(kRate);
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(kChannels);
  want.samples = 1024;
  want.callback = &SysAudioOutput::DeviceCallback;
  want.userdata = this;
  SDL_AudioSpec have;
  // The device is opened in our format exactly: SDL converts for the
  // hardware.
  const SDL_AudioDeviceID uDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (uDevice == 0) {
    m_Status = std::string("no audio device (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_bSubsystem = false;
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_uMixedFrames = 0;
  }
  m_uDevice = uDevice;
  const char* pszName = SDL_GetCurrentAudioDriver();
  m_Status = std::string("audio device open (driver ") + (pszName != nullptr ? pszName : "?") + ", " +
             std::to_string(kRate) + " Hz stereo)";
  SDL_PauseAudioDevice(uDevice, 0);
  return true;
}

void SysAudioOutput::Close() {
  if (m_uDevice != 0) {
    SDL_CloseAudioDevice(m_uDevice);
    m_uDevice = 0;
    m_Status = "closed";
  }
  if (m_bSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_bSubsystem = false;
  }
}

uint64_t SysAudioOutput::GetMixedFrames() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_uMixedFrames;
}

void SysAudioOutput::DeviceCallback(void* pUser, uint8_t* pStream, int iBytes) {
  auto* pOutput = static_cast<SysAudioOutput*>(pUser);
  const uint32_t uFrames = static_cast<uint32_t>(iBytes) / (kChannels * sizeof(float));
  auto* pOut = reinterpret_cast<float*>(pStream);
  std::fill(pOut, pOut + uFrames * kChannels, 0.0f);
  pOutput->Mix(pOut, uFrames);
}

SysAudioOutput::ClipPtr SysAudioOutput::Convert(const uint8_t* pData, uint32_t uBytes, const void* pSpecIn,
                                                std::string* pError) {
  const SDL_AudioSpec& spec = *static_cast<const SDL_AudioSpec*>(pSpecIn);
  const uint32_t uFrameBytes = static_cast<uint32_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
  if (uFrameBytes == 0 || spec.freq <= 0 || uBytes < uFrameBytes) {
    if (pError) *pError = "the sound is empty";
    return nullptr;
  }
  const uint64_t uInFrames = uBytes / uFrameBytes;
  const uint64_t uOutFrames = uInFrames * kRate / static_cast<uint64_t>(spec.freq);
  if (uOutFrames > kMaxClipFrames || uInFrames > kMaxClipFrames) {
    if (pError) *pError = "the sound is longer than ten minutes";
    return nullptr;
  }
  // SDL turns the samples into stereo float at the file's own rate (its
  // resampler would keep back the last few milliseconds); the rate is
  // then changed here, by linear interpolation, to exactly the length.
  SDL_AudioStream* pStream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS,
                                                static_cast<Uint8>(kChannels), spec.freq);
  if (pStream == nullptr) {
    if (pError) *pError = std::string("no conversion (") + SDL_GetError() + ")";
    return nullptr;
  }
  std::vector<float> source(static_cast<size_t>(uInFrames) * kChannels);
  const uint32_t uWhole = static_cast<uint32_t>(uInFrames) * uFrameBytes;
  const int iWant = static_cast<int>(source.size() * sizeof(float));
  const bool bOk = SDL_AudioStreamPut(pStream, pData, static_cast<int>(uWhole)) == 0 &&
                   SDL_AudioStreamFlush(pStream) == 0 && SDL_AudioStreamGet(pStream, source.data(), iWant) == iWant;
  SDL_FreeAudioStream(pStream);
  if (!bOk || uOutFrames == 0) {
    if (pError) *pError = bOk ? "the sound is empty" : std::string("conversion failed (") + SDL_GetError() + ")";
    return nullptr;
  }
  auto pClip = std::make_shared<Clip>();
  pClip->m_Samples.resize(static_cast<size_t>(uOutFrames) * kChannels);
  const double fStep = static_cast<double>(spec.freq) / static_cast<double>(kRate);
  for (uint64_t u = 0; u < uOutFrames; ++u) {
    const double fAt = static_cast<double>(u) * fStep;
    const uint64_t uAt = static_cast<uint64_t>(fAt);
    const uint64_t uNext = std::min<uint64_t>(uAt + 1, uInFrames - 1);
    const float fMix = static_cast<float>(fAt - static_cast<double>(uAt));
    for (uint32_t c = 0; c < kChannels; ++c)
      pClip->m_Samples[u * kChannels + c] =
          source[uAt * kChannels + c] * (1.0f - fMix) + source[uNext * kChannels + c] * fMix;
  }
  for (float& f : pClip->m_Samples)
    if (!std::isfinite(f)) f = 0.0f;
  return pClip;
}

SysAudioOutput::ClipPtr SysAudioOutput::LoadWavFile(const std::string& strPath, std::string* pError) {
  // The data door: a FIFO in the place of a sound would otherwise hold the
  // logic thread in its open for ever, and a folder would read as nothing.
  std::string strBytes;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile(strPath.c_str(), static_cast<uint64_t>(kMaxWavBytes), strBytes, eError)) {
    if (pError) *pError = sys::DescribeDataFileError(eError);
    return nullptr;
  }
  return LoadWavMemory(strBytes.data(), strBytes.size(), pError);
}

SysAudioOutput::ClipPtr SysAudioOutput::LoadWavMemory(const void* pData, size_t uSize, std::string* pError) {
  if (pData == nullptr || uSize == 0 || uSize > static_cast<size_t>(kMaxWavBytes)) {
    if (pError) *pError = uSize == 0 || pData == nullptr ? "no data" : "the data is larger than 64 MB";
    return nullptr;
  }
  if (!ChunksFit(static_cast<const uint8_t*>(pData), uSize, pError)) return nullptr;
  SDL_RWops* pRw = SDL_RWFromConstMem(pData, static_cast<int>(uSize));
  SDL_AudioSpec spec;
  Uint8* pBuffer = nullptr;
  Uint32 uLength = 0;
  if (pRw == nullptr || SDL_LoadWAV_RW(pRw, 1, &spec, &pBuffer, &uLength) == nullptr) {
    if (pError) *pError = std::string("not a readable WAV (") + SDL_GetError() + ")";
    return nullptr;
  }
  ClipPtr pClip = Convert(pBuffer, uLength, &spec, pError);
  SDL_FreeWAV(pBuffer);
  return pClip;
}

SysAudioOutput::Voice* SysAudioOutput::FindVoice(VoiceId uVoice) {
  for (Voice& v : m_Voices)
    if (v.m_Id == uVoice) return &v;
  return nullptr;
}

const SysAudioOutput::Voice* SysAudioOutput::FindVoice(VoiceId uVoice) const {
  for (const Voice& v : m_Voices)
    if (v.m_Id == uVoice) return &v;
  return nullptr;
}

SysAudioOutput::VoiceId SysAudioOutput::Start(ClipPtr pClip, bool bLoop, float fVolume, float fPan) {
  if (pClip == nullptr || pClip->GetFrameCount() == 0) return kNoVoice;
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_Voices.size() >= kMaxVoices) return kNoVoice;
  Voice v;
  v.m_Id = m_uNextId++;
  if (m_uNextId == kNoVoice) m_uNextId = 1;
  v.m_pClip = std::move(pClip);
  v.m_bLoop = bLoop;
  v.m_fVolume = Unit(fVolume, 0.0f);
  v.m_fPan = Unit(fPan, -1.0f);
  m_Voices.push_back(std::move(v));
  return m_Voices.back().m_Id;
}

void SysAudioOutput::Stop(VoiceId uVoice, bool bFade) {
  std::lock_guard<std::mutex> lock(m_Lock);
  Voice* pVoice = FindVoice(uVoice);
  if (pVoice == nullptr) return;
  if (bFade && !pVoice->m_bPaused) {
    if (pVoice->m_iFadeLeft < 0) pVoice->m_iFadeLeft = kFadeFrames;
    return;
  }
  const auto it = m_Voices.begin() + (pVoice - m_Voices.data());
  m_Voices.erase(it);
}

void SysAudioOutput::SetPaused(VoiceId uVoice, bool bPaused) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (Voice* pVoice = FindVoice(uVoice)) pVoice->m_bPaused = bPaused;
}

void SysAudioOutput::SetVolume(VoiceId uVoice, float fVolume) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (Voice* pVoice = FindVoice(uVoice)) pVoice->m_fVolume = Unit(fVolume, 0.0f);
}

void SysAudioOutput::SetPan(VoiceId uVoice, float fPan) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (Voice* pVoice = FindVoice(uVoice)) pVoice->m_fPan = Unit(fPan, -1.0f);
}

void SysAudioOutput::SetMasterVolume(float fVolume) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_fMasterVolume = Unit(fVolume, 0.0f);
}

bool SysAudioOutput::IsVoiceLive(VoiceId uVoice) const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return FindVoice(uVoice) != nullptr;
}

uint32_t SysAudioOutput::GetLiveVoiceCount() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return static_cast<uint32_t>(m_Voices.size());
}

void SysAudioOutput::Mix(float* pOut, uint32_t uFrames) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_uMixedFrames += uFrames;
  for (Voice& v : m_Voices) {
    if (v.m_bPaused) continue;
    const float* pSamples = v.m_pClip->m_Samples.data();
    const uint32_t uClipFrames = v.m_pClip->GetFrameCount();
    // Equal-power pan.
    const float fAngle = (v.m_fPan + 1.0f) * 0.25f * 3.14159265f;
    const float fLeft = std::cos(fAngle) * 1.41421356f * v.m_fVolume * m_fMasterVolume;
    const float fRight = std::sin(fAngle) * 1.41421356f * v.m_fVolume * m_fMasterVolume;
    for (uint32_t u = 0; u < uFrames; ++u) {
      if (v.m_uFrame >= uClipFrames) {
        if (!v.m_bLoop) break;
        v.m_uFrame = 0;
      }
      float fFade = 1.0f;
      if (v.m_iFadeLeft >= 0) {
        if (v.m_iFadeLeft == 0) {
          v.m_uFrame = uClipFrames;
          v.m_bLoop = false;
          break;
        }
        fFade = static_cast<float>(v.m_iFadeLeft) / static_cast<float>(kFadeFrames);
        --v.m_iFadeLeft;
      }
      pOut[u * 2] += pSamples[v.m_uFrame * 2] * fLeft * fFade;
      pOut[u * 2 + 1] += pSamples[v.m_uFrame * 2 + 1] * fRight * fFade;
      ++v.m_uFrame;
    }
  }
  // Voices that reached their end leave the mix.
  std::erase_if(m_Voices, [](const Voice& v) {
    return (!v.m_bLoop && v.m_uFrame >= v.m_pClip->GetFrameCount()) || v.m_iFadeLeft == 0;
  });
}
