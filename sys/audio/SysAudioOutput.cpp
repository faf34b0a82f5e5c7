/*
 * Plays clips and generated streams through OpenAL, either on a sound device or into memory
 * through a loopback device. WAV data is checked, decoded by SDL and brought to one rate as a mono
 * clip; Start puts a clip on an OpenAL source, and Update, called regularly, steps fades, refills
 * streams and drops voices that have ended. Reverb comes from one ambient effect slot plus one
 * slot for each zone, whose loudness follows the listener's distance. With no device open, voices
 * are still counted and have ids but make no sound. One mutex guards voices and zones, and the
 * private helpers expect the caller to hold it.
 */
#include "sys/audio/SysAudioOutput.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "sys/base/SysFile.h"

// Reverb is copied and cast to the EFX structure below, so the two must agree in layout. This
// checks the size alone; the order of the fields has to be kept by hand.
static_assert(sizeof(SysAudioOutput::Reverb) == sizeof(EFXEAXREVERBPROPERTIES));

namespace {

// The largest WAV data read.
constexpr Sint64 kMaxWavBytes = 64ll * 1024 * 1024;
// A fade-out lasts three updates.
constexpr int32_t kFadeUpdates = 3;
// A stream keeps this many buffers of 1/20 s queued.
constexpr uint32_t kStreamBuffers = 4;

// Builds the number byte by byte, so neither the alignment of p nor the machine's byte order
// matters. The bytes 10 01 00 00 in hexadecimal give 272.
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Every chunk of the RIFF data fits in the bytes there are. The WAV reader
// takes a chunk's size as it stands and reserves that much before reading,
// so a size beyond the data would have it reserve gigabytes for nothing.
bool ChunksFit(const uint8_t* pData, size_t uSize, std::string* pError) {
  // 12 bytes are the RIFF mark, its size and the WAVE mark. The size stored there is not compared
  // with the data.
  if (uSize < 12 || std::memcmp(pData, "RIFF", 4) != 0 || std::memcmp(pData + 8, "WAVE", 4) != 0) {
    if (pError) *pError = "not a RIFF WAVE file";
    return false;
  }
  size_t uAt = 12;
  while (uSize - uAt >= 8) {
    const uint64_t uChunk = Le32(pData + uAt + 4);
    // The loop condition guarantees 8 bytes for the chunk's header, so the subtraction cannot
    // wrap. Adding the sizes instead could overflow where size_t has 32 bits.
    if (uChunk > uSize - uAt - 8) {
      if (pError) *pError = "a chunk runs past the end of the data";
      return false;
    }
    // Chunks start on even offsets, so an odd size has a pad byte after it: a chunk of 5 bytes
    // moves on by 8 + 5 + 1 = 14. Without the break below, a missing last pad byte would make the
    // loop's subtraction wrap.
    uAt += 8 + static_cast<size_t>(uChunk) + static_cast<size_t>(uChunk & 1u);
    if (uAt > uSize) break;  // a pad byte missing at the very end
  }
  return true;
}
float Unit(float f) {
  // NaN and both infinities become silence; plus infinity does not become full gain.
  if (!std::isfinite(f)) return 0.0f;
  return std::clamp(f, 0.0f, 1.0f);
}

ALCdevice* Device(void* p) { return static_cast<ALCdevice*>(p); }

struct PresetName {
  const char* m_pszName;
  EFXEAXREVERBPROPERTIES m_Properties;
};
// Names have to be in capitals, since FindReverbPreset raises the wanted name to capitals before
// it compares.
const PresetName kPresets[] = {
    {"GENERIC", EFX_REVERB_PRESET_GENERIC},
    {"PADDEDCELL", EFX_REVERB_PRESET_PADDEDCELL},
    {"ROOM", EFX_REVERB_PRESET_ROOM},
    {"BATHROOM", EFX_REVERB_PRESET_BATHROOM},
    {"LIVINGROOM", EFX_REVERB_PRESET_LIVINGROOM},
    {"STONEROOM", EFX_REVERB_PRESET_STONEROOM},
    {"AUDITORIUM", EFX_REVERB_PRESET_AUDITORIUM},
    {"CONCERTHALL", EFX_REVERB_PRESET_CONCERTHALL},
    {"CAVE", EFX_REVERB_PRESET_CAVE},
    {"ARENA", EFX_REVERB_PRESET_ARENA},
    {"HANGAR", EFX_REVERB_PRESET_HANGAR},
    {"CARPETEDHALLWAY", EFX_REVERB_PRESET_CARPETEDHALLWAY},
    {"HALLWAY", EFX_REVERB_PRESET_HALLWAY},
    {"STONECORRIDOR", EFX_REVERB_PRESET_STONECORRIDOR},
    {"ALLEY", EFX_REVERB_PRESET_ALLEY},
    {"FOREST", EFX_REVERB_PRESET_FOREST},
    {"CITY", EFX_REVERB_PRESET_CITY},
    {"MOUNTAINS", EFX_REVERB_PRESET_MOUNTAINS},
    {"QUARRY", EFX_REVERB_PRESET_QUARRY},
    {"PLAIN", EFX_REVERB_PRESET_PLAIN},
    {"PARKINGLOT", EFX_REVERB_PRESET_PARKINGLOT},
    {"SEWERPIPE", EFX_REVERB_PRESET_SEWERPIPE},
    {"UNDERWATER", EFX_REVERB_PRESET_UNDERWATER},
    {"DRUGGED", EFX_REVERB_PRESET_DRUGGED},
    {"DIZZY", EFX_REVERB_PRESET_DIZZY},
    {"PSYCHOTIC", EFX_REVERB_PRESET_PSYCHOTIC},
    {"DUSTYROOM", EFX_REVERB_PRESET_DUSTYROOM},
    {"CHAPEL", EFX_REVERB_PRESET_CHAPEL},
    {"SMALLWATERROOM", EFX_REVERB_PRESET_SMALLWATERROOM},
};

// The reverb's properties onto the effect (EAX reverb where the device has
// it, the standard reverb's subset otherwise).
void ApplyReverb(ALuint uEffect, const EFXEAXREVERBPROPERTIES& r) {
  // An enum name the library does not know gives 0. A known name may still be refused by the
  // device, so the type is set first and the error read before the long list of properties is
  // trusted to exist.
  if (alGetEnumValue("AL_EFFECT_EAXREVERB") != 0) {
    alEffecti(uEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    if (alGetError() == AL_NO_ERROR) {
      alEffectf(uEffect, AL_EAXREVERB_DENSITY, r.flDensity);
      alEffectf(uEffect, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
      alEffectf(uEffect, AL_EAXREVERB_GAIN, r.flGain);
      alEffectf(uEffect, AL_EAXREVERB_GAINHF, r.flGainHF);
      alEffectf(uEffect, AL_EAXREVERB_GAINLF, r.flGainLF);
      alEffectf(uEffect, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
      alEffectf(uEffect, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
      alEffectf(uEffect, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
      alEffectf(uEffect, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
      alEffectf(uEffect, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
      alEffectfv(uEffect, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
      alEffectf(uEffect, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
      alEffectf(uEffect, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
      alEffectfv(uEffect, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
      alEffectf(uEffect, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
      alEffectf(uEffect, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
      alEffectf(uEffect, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
      alEffectf(uEffect, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
      alEffectf(uEffect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
      alEffectf(uEffect, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
      alEffectf(uEffect, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
      alEffectf(uEffect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
      alEffecti(uEffect, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
      return;
    }
  }
  // The standard reverb has no low frequency gain or ratio, panning, echo, modulation or reference
  // frequencies, so those values are dropped here.
  alEffecti(uEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
  alEffectf(uEffect, AL_REVERB_DENSITY, r.flDensity);
  alEffectf(uEffect, AL_REVERB_DIFFUSION, r.flDiffusion);
  alEffectf(uEffect, AL_REVERB_GAIN, r.flGain);
  alEffectf(uEffect, AL_REVERB_GAINHF, r.flGainHF);
  alEffectf(uEffect, AL_REVERB_DECAY_TIME, r.flDecayTime);
  alEffectf(uEffect, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
  alEffectf(uEffect, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
  alEffectf(uEffect, AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
  alEffectf(uEffect, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
  alEffectf(uEffect, AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
  alEffectf(uEffect, AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
  alEffectf(uEffect, AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
  alEffecti(uEffect, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
}

}  // namespace

bool SysAudioOutput::FindReverbPreset(const char* pszName, Reverb& out) {
  if (pszName == nullptr) return false;
  std::string strUpper = pszName;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& c : strUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const PresetName& p : kPresets) {
    if (strUpper != p.m_pszName) continue;
    // out is written on a match alone, so a caller's earlier value survives an unknown name.
    std::memcpy(static_cast<void*>(&out), &p.m_Properties, sizeof(out));
    return true;
  }
  return false;
}

SysAudioOutput::SysAudioOutput() = default;

SysAudioOutput::~SysAudioOutput() { Close(); }

bool SysAudioOutput::Open(const char* pszDevice) {
  Close();
  // Null asks OpenAL for its default device, and an empty name is treated the same way.
  ALCdevice* pDevice = alcOpenDevice(pszDevice != nullptr && pszDevice[0] != '\0' ? pszDevice : nullptr);
  if (pDevice == nullptr) {
    m_Status = "no-sound output (no audio device)";
    return false;
  }
  m_pDevice = pDevice;
  return StartContext(nullptr);
}

bool SysAudioOutput::OpenLoopback() {
  Close();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    m_Status = "no-sound output (no loopback device)";
    return false;
  }
  ALCdevice* pDevice = alcLoopbackOpenDeviceSOFT(nullptr);
  if (pDevice == nullptr) {
    m_Status = "no-sound output (the loopback device did not open)";
    return false;
  }
  m_pDevice = pDevice;
  // Must be set before StartContext, which adds the sample format to the context's attributes for
  // a loopback device.
  m_bLoopback = true;
  return StartContext("loopback");
}

bool SysAudioOutput::StartContext(const char* pszWhat) {
  ALCdevice* pDevice = Device(m_pDevice);
  // The list holds pairs of name and value and ends with a single 0. The 4 sends are a request:
  // one for the ambient reverb and three for zones. ConnectSends asks the device how many it
  // really gave.
  std::vector<ALCint> attributes = {ALC_MAX_AUXILIARY_SENDS, 4};
  if (m_bLoopback) {
    // A loopback device has no format of its own, so channels, sample type and rate are stated
    // here, and Render's buffer has to match them. HRTF is turned off to get plain stereo.
    attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT, ALC_FREQUENCY, static_cast<ALCint>(kRate),
                                         ALC_HRTF_SOFT, ALC_FALSE});
  }
  attributes.push_back(0);
  ALCcontext* pContext = alcCreateContext(pDevice, attributes.data());
  if (pContext == nullptr || !alcMakeContextCurrent(pContext)) {
    // The context goes before its device, and the members are put back to the closed state, so
    // Close finds nothing to release.
    if (pContext != nullptr) alcDestroyContext(pContext);
    alcCloseDevice(pDevice);
    m_pDevice = nullptr;
    m_bLoopback = false;
    m_Status = "no-sound output (the device refused our format)";
    return false;
  }
  m_pContext = pContext;
  m_uRendered = 0;
  // With the default rolloff a placed clip's gain is the reference distance over the real one:
  // twice the reference distance gives one half. Nearer than the reference it stays at 1, and
  // beyond the maximum distance it falls no further.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // A new context starts at gain 1, so the master gain set earlier, even while closed, is applied
  // again.
  alListenerf(AL_GAIN, m_fMasterGain);
  m_bEfx = alcIsExtensionPresent(pDevice, "ALC_EXT_EFX") == ALC_TRUE;
  if (m_bEfx) {
    alGenEffects(1, &m_uAmbientEffect);
    alGenAuxiliaryEffectSlots(1, &m_uAmbientSlot);
    // If the effect or the slot cannot be made, the output goes on without reverb.
    m_bEfx = alGetError() == AL_NO_ERROR;
  }
  const char* pszName = alcGetString(pDevice, ALC_DEVICE_SPECIFIER);
  m_Status = std::string("OpenAL Soft, device '") + (pszWhat != nullptr ? pszWhat : pszName != nullptr ? pszName : "?") +
             "'";
  return true;
}

void SysAudioOutput::Close() {
  // The mutex is not recursive, so Close must not be called with it held; Open and OpenLoopback
  // call it before doing anything else.
  std::lock_guard<std::mutex> lock(m_Lock);
  // Sources go first, because OpenAL refuses to delete a buffer or an effect slot that a source
  // still uses. The context goes last, as the delete calls need a current one.
  for (Voice& v : m_Voices) EndVoice(v);
  m_Voices.clear();
  if (m_pDevice == nullptr) return;
  for (Zone& z : m_aZones) {
    if (z.m_uSlot != 0) alDeleteAuxiliaryEffectSlots(1, &z.m_uSlot);
    if (z.m_uEffect != 0) alDeleteEffects(1, &z.m_uEffect);
    z = Zone{};
  }
  if (m_uAmbientSlot != 0) alDeleteAuxiliaryEffectSlots(1, &m_uAmbientSlot);
  if (m_uAmbientEffect != 0) alDeleteEffects(1, &m_uAmbientEffect);
  m_uAmbientSlot = m_uAmbientEffect = 0;
  for (auto& kv : m_ClipBuffers) alDeleteBuffers(1, &kv.second.m_uBuffer);
  m_ClipBuffers.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(m_pContext));
  alcCloseDevice(Device(m_pDevice));
  m_pContext = nullptr;
  m_pDevice = nullptr;
  m_bLoopback = false;
  m_bEfx = false;
  m_Status = "no-sound output (closed)";
}

bool SysAudioOutput::Render(float* pOut, uint32_t uFrames) {
  if (!m_bLoopback || m_pDevice == nullptr) {
    // pOut must have room for uFrames times kChannels floats. Without a loopback device it is
    // filled with silence, and the count of rendered frames stays as it is.
    std::fill(pOut, pOut + size_t{uFrames} * kChannels, 0.0f);
    return false;
  }
  alcRenderSamplesSOFT(Device(m_pDevice), pOut, static_cast<ALCsizei>(uFrames));
  m_uRendered += uFrames;
  return true;
}

SysAudioOutput::ClipPtr SysAudioOutput::Convert(const uint8_t* pData, uint32_t uBytes, const void* pSpecIn,
                                                std::string* pError) {
  const SDL_AudioSpec& spec = *static_cast<const SDL_AudioSpec*>(pSpecIn);
  // A frame is one sample for every channel: 16-bit stereo has 4 bytes. Less than one whole frame
  // counts as empty.
  const uint32_t uFrameBytes = static_cast<uint32_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
  if (uFrameBytes == 0 || spec.freq <= 0 || uBytes < uFrameBytes) {
    if (pError) *pError = "the sound is empty";
    return nullptr;
  }
  const uint64_t uInFrames = uBytes / uFrameBytes;
  // Computed in 64 bits, as the product can pass 32 bits, and rounded down, so that the
  // interpolation below starts from frames that exist.
  const uint64_t uOutFrames = uInFrames * kRate / static_cast<uint64_t>(spec.freq);
  // Both counts are limited, since a file with a high rate has more frames before the conversion
  // than after it.
  if (uOutFrames > kMaxClipFrames || uInFrames > kMaxClipFrames) {
    if (pError) *pError = "the sound is longer than ten minutes";
    return nullptr;
  }
  // SDL turns the samples into mono float at the file's own rate (its
  // resampler would keep back the last few milliseconds); the rate is then
  // changed here, by linear interpolation, to exactly the length.
  SDL_AudioStream* pStream =
      SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, spec.freq);
  if (pStream == nullptr) {
    if (pError) *pError = std::string("no conversion (") + SDL_GetError() + ")";
    return nullptr;
  }
  std::vector<float> source(static_cast<size_t>(uInFrames));
  // Bytes of an unfinished last frame are left out: 10 bytes of 16-bit stereo give 2 frames, so 8
  // bytes are used.
  const uint32_t uWhole = static_cast<uint32_t>(uInFrames) * uFrameBytes;
  const int iWant = static_cast<int>(source.size() * sizeof(float));
  // The flush makes SDL release what it still holds back. A result shorter than the whole length
  // is a failure, not a shorter clip.
  const bool bOk = SDL_AudioStreamPut(pStream, pData, static_cast<int>(uWhole)) == 0 &&
                   SDL_AudioStreamFlush(pStream) == 0 && SDL_AudioStreamGet(pStream, source.data(), iWant) == iWant;
  // Freed before the result is looked at, so the failing way out needs no clean-up of its own.
  SDL_FreeAudioStream(pStream);
  if (!bOk || uOutFrames == 0) {
    if (pError) *pError = bOk ? "the sound is empty" : std::string("conversion failed (") + SDL_GetError() + ")";
    return nullptr;
  }
  auto pClip = std::make_shared<Clip>();
  pClip->m_Samples.resize(static_cast<size_t>(uOutFrames));
  const double fStep = static_cast<double>(spec.freq) / static_cast<double>(kRate);
  for (uint64_t u = 0; u < uOutFrames; ++u) {
    // With a file at half of kRate the step is 0.5: output frame 3 lies at 1.5 and takes half of
    // source frame 1 and half of frame 2.
    const double fAt = static_cast<double>(u) * fStep;
    const uint64_t uAt = static_cast<uint64_t>(fAt);
    // The last source frame has no successor and is mixed with itself, which keeps the read inside
    // the array.
    const uint64_t uNext = std::min<uint64_t>(uAt + 1, uInFrames - 1);
    const float fMix = static_cast<float>(fAt - static_cast<double>(uAt));
    pClip->m_Samples[u] = source[uAt] * (1.0f - fMix) + source[uNext] * fMix;
  }
  // WAV files may hold float samples, and a NaN or infinity among them would spread through the
  // mix.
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
  // The limit also keeps the size within the int that SDL takes further down.
  if (pData == nullptr || uSize == 0 || uSize > static_cast<size_t>(kMaxWavBytes)) {
    if (pError) *pError = uSize == 0 || pData == nullptr ? "no data" : "the data is larger than 64 MB";
    return nullptr;
  }
  if (!ChunksFit(static_cast<const uint8_t*>(pData), uSize, pError)) return nullptr;
  SDL_RWops* pRw = SDL_RWFromConstMem(pData, static_cast<int>(uSize));
  SDL_AudioSpec spec;
  Uint8* pBuffer = nullptr;
  Uint32 uLength = 0;
  // The 1 tells SDL to close pRw itself, on failure as well, so it is not closed here.
  if (pRw == nullptr || SDL_LoadWAV_RW(pRw, 1, &spec, &pBuffer, &uLength) == nullptr) {
    if (pError) *pError = std::string("not a readable WAV (") + SDL_GetError() + ")";
    return nullptr;
  }
  ClipPtr pClip = Convert(pBuffer, uLength, &spec, pError);
  // The clip has its own samples by now, so SDL's buffer can go whether Convert succeeded or not.
  SDL_FreeWAV(pBuffer);
  return pClip;
}

// The pointer leads into the vector of voices: adding or erasing a voice makes it stale, so it
// must not be kept past the lock.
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

uint32_t SysAudioOutput::BufferOf(const ClipPtr& pClip) {
  // Buffers of clips that have gone are given back first.
  for (auto it = m_ClipBuffers.begin(); it != m_ClipBuffers.end();) {
    // The cache holds its clips weakly, so it does not keep a dropped clip in memory. Voices hold
    // theirs strongly, so a clip being played does not expire.
    if (!it->second.m_pClip.expired()) {
      ++it;
      continue;
    }
    bool bInUse = false;
    for (const Voice& v : m_Voices) bInUse |= v.m_pClip.get() == it->first;
    if (bInUse) {
      ++it;
      continue;
    }
    alDeleteBuffers(1, &it->second.m_uBuffer);
    it = m_ClipBuffers.erase(it);
  }
  auto it = m_ClipBuffers.find(pClip.get());
  // The key is the clip's address, which a new clip may get after an old one was freed. Comparing
  // the owners as well keeps the old sound from being played for the new clip.
  if (it != m_ClipBuffers.end() && it->second.m_pClip.lock() == pClip) return it->second.m_uBuffer;
  ALuint uBuffer = 0;
  alGenBuffers(1, &uBuffer);
  // OpenAL copies the samples, so voices of the same clip share one buffer. They are mono because
  // OpenAL places just one-channel sounds in space.
  alBufferData(uBuffer, AL_FORMAT_MONO_FLOAT32, pClip->m_Samples.data(),
               static_cast<ALsizei>(pClip->m_Samples.size() * sizeof(float)), static_cast<ALsizei>(kRate));
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &uBuffer);
    return 0;
  }
  m_ClipBuffers[pClip.get()] = ClipBuffer{pClip, uBuffer};
  return uBuffer;
}

void SysAudioOutput::ConnectSends(uint32_t uSource) {
  if (!m_bEfx) return;
  ALCint iSends = 0;
  alcGetIntegerv(Device(m_pDevice), ALC_MAX_AUXILIARY_SENDS, 1, &iSends);
  // Send 0 belongs to the ambient reverb and the used zones follow in index order. With 4 sends
  // and zones 0 and 2 in use, they get sends 1 and 2 and send 3 is cleared. A fourth used zone
  // would find no send left and not be heard on this source.
  if (iSends > 0) alSource3i(uSource, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(m_uAmbientSlot), 0, AL_FILTER_NULL);
  ALint iSend = 1;
  for (const Zone& z : m_aZones)
    if (z.m_bUsed && iSend < iSends) alSource3i(uSource, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(z.m_uSlot), iSend++,
                                               AL_FILTER_NULL);
  for (; iSend < iSends; ++iSend) alSource3i(uSource, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, iSend, AL_FILTER_NULL);
}

SysAudioOutput::VoiceId SysAudioOutput::Start(ClipPtr pClip, bool bLoop, float fGain) {
  if (pClip == nullptr || pClip->GetFrameCount() == 0) return kNoVoice;
  std::lock_guard<std::mutex> lock(m_Lock);
  // Voices that have ended hold their place until Update removes them, so the limit counts them
  // too.
  if (m_Voices.size() >= kMaxVoices) return kNoVoice;
  Voice v;
  v.m_pClip = std::move(pClip);
  v.m_bLoop = bLoop;
  v.m_fGain = Unit(fGain);
  if (m_pDevice != nullptr) {
    const ALuint uBuffer = BufferOf(v.m_pClip);
    ALuint uSource = 0;
    alGenSources(1, &uSource);
    // A failed buffer or source gives no voice at all, unlike a closed output, where the voice is
    // added without a source.
    if (uBuffer == 0 || alGetError() != AL_NO_ERROR) {
      if (uSource != 0) alDeleteSources(1, &uSource);
      return kNoVoice;
    }
    v.m_uSource = uSource;
    alSourcei(uSource, AL_BUFFER, static_cast<ALint>(uBuffer));
    alSourcei(uSource, AL_LOOPING, bLoop ? AL_TRUE : AL_FALSE);
    // From the centre until placed.
    alSourcei(uSource, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(uSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(uSource, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(uSource, AL_MAX_DISTANCE, kMaxDistance);
    // Sources made before a later zone change are connected again by CreateZone and ReleaseZone.
    ConnectSends(uSource);
  }
  return Add(std::move(v));
}

SysAudioOutput::VoiceId SysAudioOutput::Add(Voice&& v) {
  if (v.m_uSource != 0) {
    // The gain is set before playing, so the sound does not begin at OpenAL's full gain.
    ApplyGain(v);
    alSourcePlay(v.m_uSource);
  }
  v.m_Id = m_uNextId++;
  // When the counter wraps around to the id that means no voice, it goes on from 1.
  if (m_uNextId == kNoVoice) m_uNextId = 1;
  m_Voices.push_back(std::move(v));
  return m_Voices.back().m_Id;
}

SysAudioOutput::VoiceId SysAudioOutput::StartStream(uint32_t uRate, StreamFill fill) {
  // At the lowest rate, 1000, a buffer still has 50 samples, so an empty one is not queued.
  if (uRate < 1000 || uRate > 192000 || !fill) return kNoVoice;
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_Voices.size() >= kMaxVoices) return kNoVoice;
  Voice v;
  v.m_Fill = std::move(fill);
  v.m_uRate = uRate;
  v.m_bLoop = true;
  if (m_pDevice != nullptr) {
    ALuint uSource = 0;
    alGenSources(1, &uSource);
    v.m_Buffers.resize(kStreamBuffers);
    alGenBuffers(static_cast<ALsizei>(kStreamBuffers), v.m_Buffers.data());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteSources(1, &uSource);
      return kNoVoice;
    }
    v.m_uSource = uSource;
    alSourcei(uSource, AL_SOURCE_RELATIVE, AL_TRUE);
    ConnectSends(uSource);
    // The whole queue is filled before Add starts the source: 4 buffers of 1/20 s are 0.2 s of
    // sound. The fill function runs here and in Update with the mutex held, so it must not call
    // back into this class, or it would deadlock.
    for (uint32_t uBuffer : v.m_Buffers) FillStream(v, uBuffer);
  }
  return Add(std::move(v));
}

void SysAudioOutput::FillStream(Voice& v, uint32_t uBuffer) {
  // Two bytes for each 16-bit mono sample: a rate of 22050 gives 1102 samples, or 2204 bytes. They
  // start as zero, so what the fill function leaves unwritten is silence.
  std::vector<uint8_t> bytes(static_cast<size_t>(v.m_uRate / 20) * 2, 0);
  v.m_Fill(bytes.data(), static_cast<uint32_t>(bytes.size()));
  alBufferData(uBuffer, AL_FORMAT_MONO16, bytes.data(), static_cast<ALsizei>(bytes.size()),
               static_cast<ALsizei>(v.m_uRate));
  alSourceQueueBuffers(v.m_uSource, 1, &uBuffer);
}

void SysAudioOutput::EndVoice(Voice& v) {
  // A source of 0 means the voice was ended before or was started without a device, so a second
  // call does nothing.
  if (v.m_uSource == 0) return;
  alSourceStop(v.m_uSource);
  // Setting buffer 0 takes the clip's buffer or the stream's queue off the source. A clip's buffer
  // stays in the cache for later voices; a stream's own buffers are deleted below.
  alSourcei(v.m_uSource, AL_BUFFER, 0);
  alDeleteSources(1, &v.m_uSource);
  if (!v.m_Buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(v.m_Buffers.size()), v.m_Buffers.data());
  v.m_uSource = 0;
  v.m_Buffers.clear();
}

void SysAudioOutput::ApplyGain(const Voice& v) {
  if (v.m_uSource == 0) return;
  float fGain = v.m_fGain;
  // A negative count means no fade. Dividing by one more than the number of updates makes the
  // first step quieter at once: 3 left gives 3/4 of the gain, then 1/2, 1/4 and 0.
  if (v.m_iFadeLeft >= 0) fGain *= static_cast<float>(v.m_iFadeLeft) / static_cast<float>(kFadeUpdates + 1);
  alSourcef(v.m_uSource, AL_GAIN, fGain);
}

void SysAudioOutput::Stop(VoiceId uVoice, bool bFade) {
  std::lock_guard<std::mutex> lock(m_Lock);
  Voice* pVoice = FindVoice(uVoice);
  if (pVoice == nullptr) return;
  // A voice that is paused or has no source cannot be heard, so it is removed at once. A fading
  // voice keeps its id until Update finishes it.
  if (bFade && !pVoice->m_bPaused && pVoice->m_uSource != 0) {
    // A second fading stop does not begin the fade again.
    if (pVoice->m_iFadeLeft < 0) pVoice->m_iFadeLeft = kFadeUpdates;
    ApplyGain(*pVoice);
    return;
  }
  EndVoice(*pVoice);
  // The place in the vector comes from the pointer, so nothing may be added or erased between
  // FindVoice and here.
  m_Voices.erase(m_Voices.begin() + (pVoice - m_Voices.data()));
}

void SysAudioOutput::SetPaused(VoiceId uVoice, bool bPaused) {
  std::lock_guard<std::mutex> lock(m_Lock);
  Voice* pVoice = FindVoice(uVoice);
  // The early return matters when nothing changes: playing a source that already plays would start
  // it again from its beginning.
  if (pVoice == nullptr || pVoice->m_bPaused == bPaused) return;
  pVoice->m_bPaused = bPaused;
  if (pVoice->m_uSource == 0) return;
  if (bPaused)
    alSourcePause(pVoice->m_uSource);
  else
    alSourcePlay(pVoice->m_uSource);
}

void SysAudioOutput::SetGain(VoiceId uVoice, float fGain) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (Voice* pVoice = FindVoice(uVoice)) {
    pVoice->m_fGain = Unit(fGain);
    // ApplyGain puts a running fade on top of the new gain, so a change during a fade does not
    // bring the voice back to full loudness.
    ApplyGain(*pVoice);
  }
}

void SysAudioOutput::SetPitch(VoiceId uVoice, float fRatio) {
  std::lock_guard<std::mutex> lock(m_Lock);
  Voice* pVoice = FindVoice(uVoice);
  if (pVoice == nullptr || pVoice->m_uSource == 0) return;
  // The ratio changes speed and pitch together: 2 plays twice as fast and an octave higher. A
  // ratio that is not finite counts as 1.
  const float fPitch = std::isfinite(fRatio) ? std::clamp(fRatio, 1.0f / 16.0f, 16.0f) : 1.0f;
  alSourcef(pVoice->m_uSource, AL_PITCH, fPitch);
}

void SysAudioOutput::SetPosition(VoiceId uVoice, float x, float y, float z) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  Voice* pVoice = FindVoice(uVoice);
  if (pVoice == nullptr || pVoice->m_uSource == 0) return;
  // Start leaves the source fixed to the listener. The first position turns it into a place in the
  // world, where distance and direction are heard.
  alSourcei(pVoice->m_uSource, AL_SOURCE_RELATIVE, AL_FALSE);
  alSource3f(pVoice->m_uSource, AL_POSITION, x, y, z);
}

void SysAudioOutput::SetListener(const float afPosition[3], const float afForward[3], const float afUp[3]) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(afPosition[i]) || !std::isfinite(afForward[i]) || !std::isfinite(afUp[i])) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  // Kept even with no device, because GetZoneGain measures from it.
  std::copy(afPosition, afPosition + 3, m_afListener);
  if (m_pDevice == nullptr) return;
  alListener3f(AL_POSITION, afPosition[0], afPosition[1], afPosition[2]);
  // OpenAL wants the forward vector first and the up vector after it, in one array.
  const float afOrientation[6] = {afForward[0], afForward[1], afForward[2], afUp[0], afUp[1], afUp[2]};
  alListenerfv(AL_ORIENTATION, afOrientation);
  UpdateZones();
}

void SysAudioOutput::SetMasterGain(float fGain) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_fMasterGain = Unit(fGain);
  if (m_pDevice != nullptr) alListenerf(AL_GAIN, m_fMasterGain);
}

bool SysAudioOutput::IsVoiceLive(VoiceId uVoice) const {
  std::lock_guard<std::mutex> lock(m_Lock);
  const Voice* pVoice = FindVoice(uVoice);
  if (pVoice == nullptr) return false;
  // Without a source there is no end to notice, so the voice counts as live until it is stopped or
  // the output is closed.
  if (pVoice->m_uSource == 0) return true;
  ALint iState = AL_STOPPED;
  alGetSourcei(pVoice->m_uSource, AL_SOURCE_STATE, &iState);
  return iState != AL_STOPPED;
}

uint32_t SysAudioOutput::GetLiveVoiceCount() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  // Includes voices that are fading, paused or ended but not yet removed by Update.
  return static_cast<uint32_t>(m_Voices.size());
}

void SysAudioOutput::SetAmbientReverb(const Reverb* pReverb) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (!m_bEfx) return;
  if (pReverb != nullptr) {
    ApplyReverb(m_uAmbientEffect, *reinterpret_cast<const EFXEAXREVERBPROPERTIES*>(pReverb));
    // The slot takes over the effect's values when it is attached, so this has to follow
    // ApplyReverb and be repeated after a change.
    alAuxiliaryEffectSloti(m_uAmbientSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(m_uAmbientEffect));
  } else {
    alAuxiliaryEffectSloti(m_uAmbientSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
  }
}

int32_t SysAudioOutput::CreateZone(const Reverb& reverb) {
  std::lock_guard<std::mutex> lock(m_Lock);
  for (uint32_t u = 0; u < kMaxZones; ++u) {
    Zone& z = m_aZones[u];
    if (z.m_bUsed) continue;
    // Takes the first free place and clears what an earlier zone left there. With all places used
    // the result is -1.
    z = Zone{};
    z.m_bUsed = true;
    z.m_Reverb = reverb;
    if (m_bEfx) {
      alGenEffects(1, &z.m_uEffect);
      alGenAuxiliaryEffectSlots(1, &z.m_uSlot);
      ApplyReverb(z.m_uEffect, *reinterpret_cast<const EFXEAXREVERBPROPERTIES*>(&reverb));
      alAuxiliaryEffectSloti(z.m_uSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(z.m_uEffect));
      // The slot is silent at first; SetZone, SetZoneActive or a move of the listener sets its
      // real loudness.
      alAuxiliaryEffectSlotf(z.m_uSlot, AL_EFFECTSLOT_GAIN, 0.0f);
      for (const Voice& v : m_Voices)
        if (v.m_uSource != 0) ConnectSends(v.m_uSource);
    }
    return static_cast<int32_t>(u);
  }
  return -1;
}

void SysAudioOutput::ReleaseZone(int32_t iZone) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (iZone < 0 || iZone >= static_cast<int32_t>(kMaxZones) || !m_aZones[iZone].m_bUsed) return;
  Zone& z = m_aZones[iZone];
  // Cleared before ConnectSends runs, so that the sources let go of this zone's slot; OpenAL
  // refuses to delete a slot still in use. Later zones move up by one send.
  z.m_bUsed = false;
  if (m_bEfx) {
    for (const Voice& v : m_Voices)
      if (v.m_uSource != 0) ConnectSends(v.m_uSource);
    alDeleteAuxiliaryEffectSlots(1, &z.m_uSlot);
    alDeleteEffects(1, &z.m_uEffect);
  }
  z = Zone{};
}

void SysAudioOutput::SetZone(int32_t iZone, const float afPosition[3], float fMinDistance, float fMaxDistance) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (iZone < 0 || iZone >= static_cast<int32_t>(kMaxZones) || !m_aZones[iZone].m_bUsed) return;
  Zone& z = m_aZones[iZone];
  for (int i = 0; i < 3; ++i) z.m_afPosition[i] = std::isfinite(afPosition[i]) ? afPosition[i] : 0.0f;
  z.m_fMin = std::isfinite(fMinDistance) ? std::max(0.0f, fMinDistance) : 0.0f;
  // The maximum is at least the minimum: 8 and 3 become 8 and 8, a zone with a hard edge and no
  // slope.
  z.m_fMax = std::isfinite(fMaxDistance) ? std::max(z.m_fMin, fMaxDistance) : z.m_fMin;
  UpdateZones();
}

void SysAudioOutput::SetZoneActive(int32_t iZone, bool bActive) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (iZone < 0 || iZone >= static_cast<int32_t>(kMaxZones) || !m_aZones[iZone].m_bUsed) return;
  m_aZones[iZone].m_bActive = bActive;
  UpdateZones();
}

// Takes no lock, because UpdateZones calls it with the mutex already held and locking again would
// deadlock.
float SysAudioOutput::GetZoneGain(int32_t iZone) const {
  if (iZone < 0 || iZone >= static_cast<int32_t>(kMaxZones)) return 0.0f;
  const Zone& z = m_aZones[iZone];
  if (!z.m_bUsed || !z.m_bActive) return 0.0f;
  float fSquare = 0.0f;
  for (int i = 0; i < 3; ++i) fSquare += (m_afListener[i] - z.m_afPosition[i]) * (m_afListener[i] - z.m_afPosition[i]);
  const float fDistance = std::sqrt(fSquare);
  if (fDistance <= z.m_fMin) return 1.0f;
  if (fDistance >= z.m_fMax) return 0.0f;
  // Falls in a straight line: from 10 to 30, a listener at distance 15 gets (30 - 15) / 20 = 0.75.
  // The two tests above leave equal distances no way here, so the divisor is not 0.
  return (z.m_fMax - fDistance) / (z.m_fMax - z.m_fMin);
}

void SysAudioOutput::UpdateZones() {
  if (!m_bEfx) return;
  for (int32_t i = 0; i < static_cast<int32_t>(kMaxZones); ++i)
    if (m_aZones[i].m_bUsed) alAuxiliaryEffectSlotf(m_aZones[i].m_uSlot, AL_EFFECTSLOT_GAIN, GetZoneGain(i));
}

void SysAudioOutput::Update() {
  std::lock_guard<std::mutex> lock(m_Lock);
  for (Voice& v : m_Voices) {
    if (v.m_uSource == 0) continue;
    // Fades are counted in calls, not in time, so their length depends on how often Update runs.
    // They go on while a voice is paused.
    if (v.m_iFadeLeft > 0) {
      --v.m_iFadeLeft;
      ApplyGain(v);
    }
    if (!v.m_Fill) continue;
    ALint iDone = 0;
    alGetSourcei(v.m_uSource, AL_BUFFERS_PROCESSED, &iDone);
    // Buffers already played are filled and queued again at the end. If calls lie further apart
    // than the 0.2 s in the queue, the stream runs dry.
    for (; iDone > 0; --iDone) {
      ALuint uBuffer = 0;
      alSourceUnqueueBuffers(v.m_uSource, 1, &uBuffer);
      FillStream(v, uBuffer);
    }
    ALint iState = AL_STOPPED;
    alGetSourcei(v.m_uSource, AL_SOURCE_STATE, &iState);
    // A stream that ran dry starts again with what is queued now.
    if (iState == AL_STOPPED && !v.m_bPaused) alSourcePlay(v.m_uSource);
  }
  // A second pass, so that no voice is erased while the first one walks the vector. A fade that
  // has reached 0 ends clips and streams alike; a stopped source ends a clip but not a stream,
  // which may just have run dry.
  std::erase_if(m_Voices, [this](Voice& v) {
    if (v.m_uSource == 0) return false;
    ALint iState = AL_STOPPED;
    alGetSourcei(v.m_uSource, AL_SOURCE_STATE, &iState);
    const bool bEnded = v.m_iFadeLeft == 0 || (iState == AL_STOPPED && !v.m_Fill);
    if (bEnded) EndVoice(v);
    return bEnded;
  });
}
