// Binary files from outside: the scalar reader over arbitrary bytes (read
// directly and through a small-block buffered stream), and a recorded file
// whose entry offsets come from the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qeb/stream/StreamReader.h"
#include "qeb/stream/XBufferedStream.h"
#include "qeb/stream/XLafStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// Reads scalars whose sizes cycle through the allowed ones until a read
// fails; returns the bytes consumed.
uint32_t ReadAll(StreamReader& reader) {
  static const uint32_t kSizes[] = {1, 2, 3, 4, 8};
  uint8_t value[8];
  uint32_t consumed = 2;
  for (uint32_t i = 0;; ++i) {
    const uint32_t n = kSizes[i % 5];
    if (FAILED(reader.ReadScalar(value, n))) return consumed;
    consumed += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  QebPtr<IXMemoryMappedStream> memory;
  memory.Attach(QebCreateMemoryStream(data, static_cast<uint32_t>(size)));
  if (!memory) return 0;

  StreamReader direct;
  uint32_t directBytes = 0;
  if (SUCCEEDED(direct.Attach(memory))) directBytes = ReadAll(direct);
  direct.Detach();

  memory->Seek(0, XSTREAM_SEEK_SET, nullptr);
  QebPtr<XBufferedStream> buffered(XBufferedStream::Create());
  buffered->SetBlockSize(16);
  buffered->SetStream(memory);
  StreamReader throughBuffer;
  uint32_t bufferedBytes = 0;
  if (SUCCEEDED(throughBuffer.Attach(buffered))) bufferedBytes = ReadAll(throughBuffer);
  if (directBytes != bufferedBytes) std::abort();  // buffering changes nothing
  if (directBytes > size) std::abort();

  memory->Seek(0, XSTREAM_SEEK_SET, nullptr);
  QebPtr<XLafStream> laf(new XLafStream(memory));
  uint8_t buf[64];
  for (int entries = 0; entries < 1000 && SUCCEEDED(laf->NextEntry()); ++entries) {
    if (laf->GetHead() > size || laf->GetTail() > laf->GetHead()) std::abort();
    uint32_t got = 0;
    while (SUCCEEDED(laf->Read(buf, sizeof(buf), &got)) && got) {
    }
  }
  return 0;
}
