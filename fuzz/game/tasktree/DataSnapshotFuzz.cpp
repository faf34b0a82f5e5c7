// Reads a serialised DataSnapshot (as it arrives in replays and from peers)
// and restores it into an empty game.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/tasktree/DataSnapshot.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/XMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > (1u << 20)) return 0;
  std::vector<uint8_t> copy(pData, pData + uSize);
  IXMemoryMappedStream* pStream = QebCreateStaticStream(copy.data(), static_cast<uint32_t>(copy.size()));
  if (pStream == nullptr) return 0;
  DataSnapshot snapshot;
  {
    StreamReader reader;
    if (reader.Attach(pStream) >= 0 && snapshot.Read(reader) >= 0) {
      snapshot.ComputeChecksum();
      (void)snapshot.Restore();
      (void)snapshot.Compare(snapshot, false);
    }
  }
  pStream->Release();
  return 0;
}
