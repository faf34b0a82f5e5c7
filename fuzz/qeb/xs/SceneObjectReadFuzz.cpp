// Engine object files (bundles and level files of workshop content carry
// scene-library objects) from arbitrary bytes: read through the binary
// object reader with every class of the scene library registered, then
// released.
#include <cstddef>
#include <cstdint>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xs/XSUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    XS_RegisterClasses();
    QebClassManager::Start();
    // Corrupt input is reported, not fatal: keep the output quiet.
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
  if (pRoot != nullptr) pRoot->Release();
  return 0;
}
