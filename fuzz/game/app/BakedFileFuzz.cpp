// Reads arbitrary bytes as a baked world's section container: the table is
// read or refused, and every section it names can be reached within the
// bytes present.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/app/BakedFile.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  {
    BakedFile file;
    if (file.OpenForReading(pIn)) {
      for (uint32_t uID = 0; uID <= BakedFile::kSectionCount + 1; ++uID) {
        IXStream* pSection = file.GetSection(uID);
        if (pSection == nullptr) continue;
        if (file.GetSectionOffset(uID) > uSize) std::abort();
        uint8_t aBytes[4];
        uint32_t uRead = 0;
        (void)pSection->Read(aBytes, sizeof(aBytes), &uRead);
      }
    }
    file.Close();
  }
  pIn->Release();
  return 0;
}
