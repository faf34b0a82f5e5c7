// The compact validating form from arbitrary bytes.
#include "ObjectFuzzSupport.h"
#include "qeb/stream/XValidatingObjectInputStream.h"

// Reads one compact object graph per input, with the class map set before reading, then unlinks
// and releases it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  objfuzz::Setup();
  QebPtr<XValidatingObjectInputStream> pReader = XValidatingObjectInputStream::Create();
  pReader->SetMap(objfuzz::g_apMap);
  objfuzz::ReadAndDrop(pReader, pData, uSize);
  return 0;
}
