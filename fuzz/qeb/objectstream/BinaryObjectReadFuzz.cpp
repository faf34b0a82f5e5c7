// Engine object files (.qeb) from arbitrary bytes through the binary object
// reader.
#include "ObjectFuzzSupport.h"
#include "qeb/stream/XBinaryObjectIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  objfuzz::Setup();
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  objfuzz::ReadAndDrop(pReader, pData, uSize);
  return 0;
}
