// Engine object files holding an image whose sizes, levels and data may not
// agree: read with every class of the scene library registered, then the
// image is analysed, colour-keyed and rescaled. None of it may read or
// write outside the image's arrays.
#include <cstddef>
#include <cstdint>

#include "fuzz/qeb/xs/SceneObjectFuzzSupport.h"
#include "qeb/xs/XImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  IXSerializable* pRoot = SceneFuzzReadObject(pData, uSize);
  if (pRoot == nullptr) return 0;
  if (pRoot->GetClass() == &XImage::c_class) {
    auto* pImage = static_cast<XImage*>(XContainerFromUnknown(pRoot));
    pImage->AnalyseAlpha();
    const float key[3] = {0.0f, 0.0f, 0.0f};
    pImage->ApplyColourKey(key);
    pImage->Rescale(pImage->m_Width / 2u + 1u, pImage->m_Height / 2u + 1u);
    pImage->AnalyseAlpha();
  }
  pRoot->Release();
  return 0;
}
