// Reads arbitrary bytes as a baked level: the chunk table is read whatever
// it holds, every chunk it lets through starts inside the bytes present,
// and the world chunks (3, 1, 4, 5, 6) and the match set-up (2) are read by
// their own readers the way the loading scene reads them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/worldsystem/WS_System.h"
#include "game/app/BakedFile.h"
#include "game/app/BakedWorldLoader.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  static const bool s_bWorld = WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  (void)s_bWorld;
  QebAssertCapture asserts;
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  {
    BakedFile file;
    if (file.OpenStream(pIn, BakedFile::kMode_Read)) {
      for (uint32_t uID = 0; uID <= BakedFile::kChunkCount + 1; ++uID) {
        IXStream* pChunk = file.GetChunkForReading(uID);
        if (pChunk == nullptr) continue;
        if (file.GetChunkOffset(uID) >= uSize || file.GetChunkOffset(uID) < BakedFile::kHeaderSize)
          std::abort();
      }
      if (IXStream* pMatch = file.GetChunkForReading(2)) {
        StreamReader reader;
        if (SUCCEEDED(reader.Attach(pMatch))) (void)MatchSpec::Deserialise(reader);
        reader.Detach();
      }
      std::string strWhy;
      (void)BakedWorldLoader::Load(file, strWhy);
    }
  }
  pIn->Release();
  return 0;
}
