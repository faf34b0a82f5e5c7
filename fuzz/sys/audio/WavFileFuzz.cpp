// Sound files as the game opens them from disk: through the data door,
// then the WAV reader. The file's bytes are the input, in a scratch file.
// A file gives the clip its bytes give in memory, or is refused with a
// reason; the reader never blocks and never reads past the cap.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/support/ScratchFile.h"
#include "sys/audio/SysAudioOutput.h"

namespace {

const std::string& ScratchFile() {
  static const std::string s_strPath = fuzzsupport::ScratchFile("Sound.wav");
  return s_strPath;
}

void WavFileCheck(bool bCondition) {
  if (!bCondition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream file(ScratchFile(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string strFileError, strMemoryError;
  const SysAudioOutput::ClipPtr pFromFile = SysAudioOutput::LoadWavFile(ScratchFile(), &strFileError);
  const SysAudioOutput::ClipPtr pFromMemory = SysAudioOutput::LoadWavMemory(data, size, &strMemoryError);
  WavFileCheck((pFromFile == nullptr) == (pFromMemory == nullptr));
  if (pFromFile == nullptr) {
    WavFileCheck(!strFileError.empty() && strFileError == strMemoryError);
    return 0;
  }
  WavFileCheck(pFromFile->m_Samples == pFromMemory->m_Samples);
  WavFileCheck(pFromFile->GetFrameCount() > 0 && pFromFile->GetFrameCount() <= SysAudioOutput::kMaxClipFrames);
  return 0;
}
