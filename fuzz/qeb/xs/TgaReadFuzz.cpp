// TGA files (mods bring their own) from arbitrary bytes: read through the
// TGA loader into an image, which is then analysed and rescaled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/qeb/xs/SceneObjectFuzzSupport.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTgaLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  SceneFuzzStartQuietly();
  if (uSize > (1u << 22)) return 0;
  auto* pLoader = static_cast<XTgaLoader*>(XTgaLoader::c_class.CreateInstance());
  pLoader->AddRef();
  XImageRef pImage(XImage::Create());
  if (SUCCEEDED(pLoader->ReadImageFromMemory(pData, static_cast<uint32_t>(uSize), pImage.get()))) {
    if (pImage->m_Width == 0 || pImage->m_Height == 0 || pImage->GetDataSize() != pImage->GetChainBytes())
      std::abort();
    pImage->AnalyseAlpha();
    pImage->Rescale(pImage->m_Width / 2u + 1u, pImage->m_Height / 3u + 1u);
    if (pImage->GetDataSize() != pImage->GetChainBytes()) std::abort();
  }
  pLoader->Release();
  return 0;
}
