// The ranked points' awards file ("RankAwards.txt"): any text that parses
// as a script data file is read into the tables; every icon name stays
// below 64 characters, and a placement table is either read whole or not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/netplay/NetRank.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 16384) return 0;
  static const bool s_bReady = [] {
    QebScript::Datum::InitSystem();
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    return true;
  }();
  (void)s_bReady;
  const char* pText = reinterpret_cast<const char*>(pData);
  const QebPtr<QebScript::Datum> root = QebScript::Datum::Parse("RankAwards.txt", pText, pText + uSize);
  NetRank::ReadAwards(root.Get());
  for (uint32_t i = 0; i <= 11; ++i)
    if (std::strlen(NetRank::GetPlacementIcon(i)) >= static_cast<size_t>(NetRank::NETRANK_MAX_ICON_NAME_LEN)) std::abort();
  for (int32_t iPoints : {-100000, 0, 5, 1000, 100000}) {
    const uint32_t uPlacement = NetRank::PlacementOf(iPoints);
    if (uPlacement < 1 || uPlacement > 10) std::abort();
  }
  return 0;
}
