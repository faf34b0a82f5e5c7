// Decodes arbitrary bytes as a texture file: the first byte picks the
// decoder (PNG, DDS by name, TGA, DDS by archive format number), the rest is
// the file. A decoded image's data always matches its size and levels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qeb/xs/XImage.h"
#include "shell/QtShell_UI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1 || uSize > (1u << 20)) return 0;
  const char* const kNames[] = {"fuzz.png", "fuzz.dds", "fuzz.tga", "fuzz.bin"};
  const uint8_t uPick = pData[0];
  const std::string strName = kNames[uPick & 3];
  const int32_t iPreload = (uPick >> 2) & 7;
  std::string strError;
  XImageRef pImage =
      QtShell_UI::DecodeImage(pData + 1, static_cast<uint32_t>(uSize - 1), strName, iPreload, &strError);
  if (pImage) {
    if (pImage->m_Width == 0 || pImage->m_Height == 0) std::abort();
    if (pImage->GetDataSize() != pImage->GetChainBytes()) std::abort();
  }
  return 0;
}
