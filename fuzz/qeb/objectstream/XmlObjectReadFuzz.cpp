// XML object archives from arbitrary text.
#include "ObjectFuzzSupport.h"
#include "qeb/stream/XXmlObjectIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  objfuzz::Setup();
  QebPtr<XXmlObjectIn> pReader = XXmlObjectIn::Create();
  objfuzz::ReadAndDrop(pReader, pData, uSize);
  return 0;
}
