// Engine object files holding an image whose sizes, levels and data may not
// agree: read with every class of the scene library registered, then the
// image is analysed, colour-keyed and rescaled. None of it may read or
// write outside the image's arrays.
#include <cstddef>
#include <cstdint>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XSUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    XS_RegisterClasses();
    QebClassManager::Start();
    QebSetDebugPrintfSink([](uint32_t, const char*) {});
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
  }
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize)));
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  pReader->SetStream(pStream);
  IXSerializable* pRoot = nullptr;
  pReader->ReadObject(&pRoot, nullptr, 0);
  pReader->SetStream(nullptr);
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
