// PNG files (shell and content images, mods bring their own) from arbitrary
// bytes: read into an image, which must then describe exactly its pixels and
// write back as PNG and as a bitmap; the written PNG reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qeb/stream/XMemoryStream.h"
#include "fuzz/qeb/xs/SceneObjectFuzzSupport.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  SceneFuzzStartQuietly();
  if (uSize > (1u << 22)) return 0;
  XImageRef pImage(XImage::Create());
  if (FAILED(ReadPNGFromMemory(pImage.get(), pData, static_cast<uint32_t>(uSize)))) return 0;
  const uint64_t uBytes = uint64_t{pImage->m_Width} * pImage->m_Height * 4;
  if (pImage->m_Format != XImage::kImageFormat_A8R8G8B8 || pImage->m_Width == 0 || pImage->m_Height == 0 ||
      pImage->GetDataSize() != uBytes || pImage->GetStride(0) != pImage->m_Width * 4u)
    std::abort();
  XLocalMemoryStream sink;
  if (FAILED(WriteBmp(pImage.get(), &sink, false, 0))) std::abort();
  uint8_t* pPng = nullptr;
  uint32_t uPngSize = 0;
  if (FAILED(WritePNGToMemory(pImage.get(), &pPng, &uPngSize))) std::abort();
  XImageRef pBack(XImage::Create());
  const bool bSame = SUCCEEDED(ReadPNGFromMemory(pBack.get(), pPng, uPngSize)) &&
                     pBack->GetDataSize() == pImage->GetDataSize() &&
                     std::memcmp(pBack->GetData(), pImage->GetData(), pImage->GetDataSize()) == 0;
  std::free(pPng);
  if (!bSame) std::abort();
  return 0;
}
