// A giblet file ("scripts:/Scripts/Giblets/<pool>.txt"): any bytes give at
// most 49 descriptions and a spawn range whose Min is not above its Max.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/effects/GibletDesc.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // missing keys and bad mask names are reported, not fatal
  static const bool s_bInit = (QebScript::Datum::InitSystem(), true);
  (void)s_bInit;
  const char* pBegin = reinterpret_cast<const char*>(pData);
  GibletFile file;
  if (file.ReadText("Giblets.txt", pBegin, pBegin + uSize)) {
    if (file.m_Descs.size() > GibletFile::kMaxDescriptions) std::abort();
    if (file.m_NumberToSpawnMin > file.m_NumberToSpawnMax) std::abort();
  }
  return 0;
}
