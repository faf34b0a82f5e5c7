// An animation clip library from arbitrary bytes, laid out as the binary
// object stream holds it (strings as a 32-bit length and the bytes). A name
// starting "XCULLED" selects the culled layout, any other the older one.
// Whatever is read is optimised and, when the read succeeded, saved again.
#include <cstddef>
#include <cstdint>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "tests/qeb/xbase/TestObjectStream.h"
#include "tests/support/MemoryObjectIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
  }
  MemoryObjectIn in(pData, uSize);
  auto* pLib = static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>());
  pLib->AddRef();
  const HRESULT hr = pLib->SerialiseIn(&in);
  pLib->Optimise();
  if (SUCCEEDED(hr)) {
    TestObjectStream out;
    (void)pLib->SerialiseOut(&out);
  }
  pLib->Release();
  return 0;
}
