// Decodes arbitrary bytes as a texture file: the first byte picks the
// decoder (PNG, DDS by name, TGA, DDS by archive format number), the rest is
// the file. The TGA reader also runs on its own, since the shell's path
// needs the engine to create it. A decoded image's data always matches its
// size and levels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "qeb/xs/XImage.h"
#include "qeb/xs/XTgaLoader.h"
#include "shell/QtShell_UI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1 || uSize > (1u << 20)) return 0;
  const char* const kNames[] = {"fuzz.png", "fuzz.dds", "fuzz.tga", "fuzz.bin"};
  const uint8_t uPick = pData[0];
  const std::string strName = kNames[uPick & 3];
  const int32_t iPreload = (uPick >> 2) & 7;
  std::string strError;
  std::unique_ptr<XImage> pImage =
      QtShell_UI::DecodeImage(pData + 1, static_cast<uint32_t>(uSize - 1), strName, iPreload, &strError);
  if (pImage) {
    if (pImage->m_uWidth == 0 || pImage->m_uHeight == 0) std::abort();
    if (pImage->m_Data.size() != pImage->GetTotalBytes()) std::abort();
  }
  if ((uPick & 3) == 2) {
    XImage image;
    if (XTgaLoader::Decode(pData + 1, static_cast<uint32_t>(uSize - 1), image) == 0) {
      if (image.m_uWidth == 0 || image.m_uHeight == 0) std::abort();
      if (image.m_Data.size() != image.GetTotalBytes()) std::abort();
      const uint64_t uExpected = uint64_t{image.m_uWidth} * image.m_uHeight *
                                 (image.m_iFormat == XImage::kImageFormat_A8R8G8B8 ? 4u : 3u);
      if (image.m_Data.size() != uExpected) std::abort();
    }
  }
  return 0;
}
