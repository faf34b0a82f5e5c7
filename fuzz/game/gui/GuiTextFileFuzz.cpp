// A language file: any bytes are loaded or refused, never a crash or a read
// outside the file. Every text found lies inside a loaded block and ends
// there; a refused file leaves the library empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/gui/GuiFileBytes.h"
#include "game/gui/GuiTextLibImpl.h"

namespace {

void GuiTextFileFuzzCheck(const char* pszText) {
  if (pszText == nullptr) return;
  if (!Gui::TextLibImpl::Contains(pszText)) std::abort();
  // The terminating zero is inside the block: strlen stays in bounds (the
  // sanitizer checks the walk).
  (void)std::strlen(pszText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > Gui::kGuiFileCap) return 0;
  if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
  const uint32_t u = static_cast<uint32_t>(uSize);
  const bool bLoaded = Gui::TextLibImpl::SetLanguageImage(0, pData, u, "fuzz");
  if (!bLoaded && Gui::TextLibImpl::Lookup(Gui::Hash("Space")) != nullptr) std::abort();
  // The same bytes as an additional file.
  Gui::TextLibImpl::AddTextImage(0, pData, u, "fuzz extra");
  // Keys taken from the input itself, so that the fuzzer can hit them.
  for (size_t i = 0; i + 4 <= uSize && i < 256; i += 4) {
    uint32_t uKey;
    std::memcpy(&uKey, pData + i, 4);
    GuiTextFileFuzzCheck(Gui::TextLibImpl::Lookup(Gui::Hash::FromValue(uKey)));
    GuiTextFileFuzzCheck(Gui::TextLibImpl::Lookup(Gui::Hash::FromValue(Gui::SwapBytes32(uKey))));
  }
  GuiTextFileFuzzCheck(Gui::TextLibImpl::Lookup(Gui::Hash("Space")));
  Gui::TextLibImpl::TextLibShutdown();
  return 0;
}
