// Reads arbitrary bytes as the baked world's event-system block: it is read
// or refused, never more than the bytes present are allocated, and a block
// it read writes out and reads back to the same sequences.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/eventsystem/ES_System.h"
#include "qeb/stream/XMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  ES_System* pSystem = ES_System::GetInstance();
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  if (!pIn) return 0;
  const bool bRead = pSystem->SerialiseInBinary(pIn);
  pIn->Release();
  if (!bRead) return 0;
  if (pSystem->GetSequenceCount() > ES_System::kMaxSequences) std::abort();
  XLocalMemoryStream out;
  if (!pSystem->SerialiseOutBinary(&out)) std::abort();
  const uint32_t uSequences = pSystem->GetSequenceCount();
  IXMemoryMappedStream* pBack = QebCreateMemoryStream(out.GetData(), out.GetDataSize());
  if (!pBack || !pSystem->SerialiseInBinary(pBack)) std::abort();
  pBack->Release();
  if (pSystem->GetSequenceCount() != uSequences) std::abort();
  return 0;
}
