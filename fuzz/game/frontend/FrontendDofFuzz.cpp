// The front end's depth-of-field script is data the game reads at start:
// any text is read or refused with a report, never a crash. A text that is
// read holds both blocks; one that is not leaves the missing blocks empty.
#include <cstdint>
#include <cstdlib>

#include "game/frontend/FeBackground.h"
#include "fuzz/support/ScriptFuzzStart.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  fuzzsupport::StartScriptSystem();
  if (uSize > (1u << 20)) return 0;
  QebAssertCapture capture;  // missing blocks are reported, not fatal
  const bool bRead =
      FeBackground::LoadDof("FrontendDOF.txt", reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize));
  const bool bBoth = FeBackground::GetTitleDof() != nullptr && FeBackground::GetMenuDof() != nullptr;
  if (bRead != bBoth) std::abort();
  if (!bRead && capture.Count() == 0) std::abort();  // a refusal is always said
  FeBackground::Shutdown();
  if (FeBackground::GetTitleDof() != nullptr || FeBackground::GetMenuDof() != nullptr) std::abort();
  return 0;
}
