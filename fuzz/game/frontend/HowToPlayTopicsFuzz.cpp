// The how-to-play topics file is data the game reads at boot: any text is
// read or refused with a report, never a crash. Whatever is read, every
// topic's values are texts (empty when missing or not a text), an index at
// the count is reported and reads empty, and without a readable file there
// are no topics at all.
#include <cstdint>
#include <cstdlib>

#include "game/frontend/HowToPlayTopics.h"
#include "fuzz/support/ScriptFuzzStart.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  fuzzsupport::StartScriptSystem();
  if (uSize > (1u << 20)) return 0;
  QebAssertCapture capture;  // a refused file and a bad index are reported, not fatal
  HowToPlayTopics::Shutdown();
  HowToPlayTopics::InitialiseFromText("HowToPlay.txt", reinterpret_cast<const char*>(pData),
                                      static_cast<uint32_t>(uSize));
  if (!HowToPlayTopics::IsInitialised()) std::abort();
  const uint32_t uCount = HowToPlayTopics::GetTopicCount();
  // A file holds at most one topic per two bytes ("a{}" is the least).
  if (uCount > uSize) std::abort();
  const uint32_t uShown = uCount < 256 ? uCount : 256;
  for (uint32_t u = 0; u < uShown; ++u) {
    (void)HowToPlayTopics::GetTopicTitle(u);
    (void)HowToPlayTopics::GetTopicText(u);
    (void)HowToPlayTopics::GetTopicImage(u);
  }
  capture.Clear();
  if (!HowToPlayTopics::GetTopicTitle(uCount).empty() || !HowToPlayTopics::GetTopicImage(uCount + 1).empty())
    std::abort();
  if (uCount > 0 && capture.Count() != 2) std::abort();
  // A second load keeps the first.
  HowToPlayTopics::InitialiseFromText("HowToPlay.txt", "HowToPlay = { A = { Title = \"x\"; } }", 36);
  if (HowToPlayTopics::GetTopicCount() != uCount) std::abort();
  HowToPlayTopics::Shutdown();
  if (HowToPlayTopics::GetTopicCount() != 0 || HowToPlayTopics::IsInitialised()) std::abort();
  return 0;
}
