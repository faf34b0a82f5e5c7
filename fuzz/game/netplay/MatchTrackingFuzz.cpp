// What match tracking reads from outside: the first byte chooses a
// "HostGameId" block from another device (the rest, of any size) or the
// web service's answer to the match's creation or its retrieve (the rest,
// read into a tree as the client does; the creation's match id is taken
// from it).
#include <cstddef>
#include <cstdint>

#include "game/netplay/NetDcDetect.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumJson.h"

namespace {
const bool s_bMatchTrackingStarted = (QebScript::Datum::InitSystem(), true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  const uint8_t* pRest = pData + 1;
  const uint32_t uRest = static_cast<uint32_t>(uSize - 1);
  if (pData[0] % 2 == 0) {
    uint64_t uGameId = 0, uMatchId = 0;
    NetDcDetect::ParseHostGameId(pRest, uRest, uGameId, uMatchId);
    return 0;
  }
  QebPtr<QebScript::Datum> pAnswer = new QebScript::Datum;
  QebScript::FromJsonText(pAnswer.Get(), nullptr, reinterpret_cast<const char*>(pRest), uRest);
  uint64_t uMatchId = 0;
  NetDcDetect::MatchIdOf(pAnswer.Get(), uMatchId);
  return 0;
}
