// A recorded turn's input stream, read back frame by frame as its playback
// does, from arbitrary bytes: the first byte chooses how many channels the
// replay device has, the rest is the stream. A corrupt stream stops the
// playback; no read may pass the recorded data or the channel values.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/netplay/ReplaySeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0 || uSize > (1u << 20)) return 0;
  const uint32_t uChannels = pData[0] % (ReplaySeg::kMaxChannels + 1);
  ReplaySeg seg;
  seg.AppendInput(pData + 1, static_cast<uint32_t>(uSize - 1));
  seg.Seal();
  // Sized exactly, so that a write past the channels is a sanitizer report.
  std::vector<float> values(uChannels);
  // Every frame reads at least its end byte: the loop ends with the data.
  for (;;) {
    const ReplayInput::FrameResult result = ReplayInput::ReadFrame(seg, values.data(), uChannels);
    if (result != ReplayInput::FrameResult::kFrame) break;
  }
  return 0;
}
