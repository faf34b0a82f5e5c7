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
  if (uFrames == 0 || uFrames > SysAudioOutput::kMaxClipFrames || pClip->m_Samples.size() % 2 != 0) std::abort();
  for (float f : pClip->m_Samples)
    if (!std::isfinite(f)) std::abort();
  // The clip plays through the mix to its end.
  SysAudioOutput output;
  output.Start(pClip, false, 1.0f, 0.0f);
  float mix[2 * 256] = {};
  for (int i = 0; i < 4; ++i) output.Mix(mix, 256);
  return 0;
}
