// Sound files from data become clips or are refused; a clip is never empty,
// never longer than the output takes, and holds only finite samples.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sys/audio/SysAudioOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string strError;
  SysAudioOutput::ClipPtr pClip = SysAudioOutput::LoadWavMemory(data, size, &strError);
  if (pClip == nullptr) {
    if (strError.empty()) std::abort();
    return 0;
  }
  const uint32_t uFrames = pClip->GetFrameCount();
  if (uFrames == 0 || uFrames > SysAudioOutput::kMaxClipFrames) std::abort();
  for (float f : pClip->m_Samples)
    if (!std::isfinite(f)) std::abort();
  // The clip plays through the loopback device.
  static SysAudioOutput* s_pOutput = [] {
    auto* p = new SysAudioOutput;
    p->OpenLoopback();
    return p;
  }();
  const SysAudioOutput::VoiceId uVoice = s_pOutput->Start(pClip, false, 1.0f);
  float mix[2 * 256] = {};
  for (int i = 0; i < 4; ++i) s_pOutput->Render(mix, 256);
  s_pOutput->Stop(uVoice, false);
  s_pOutput->Update();
  return 0;
}
