// The ready-up pages come from other devices: the bytes make a run of
// "EnterReq", "EnterAck", "ReadyReq", "ReadyAck" and "ReadyRst" pages from
// either device of a two-device session (any revision, any rival code, any
// state), which both devices' helpers then handle. No handling may hang,
// keep a rival twice or one that is not in the session, or let a page
// multiply beyond the inbox's bound.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "game/netplay/NetHelper.h"
#include "game/netplay/Platform.h"
#include "fuzz/game/netplay/TwoDeviceSession.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDocket.h"

namespace ready_pages_fuzz {

constexpr char kForms[] =
    "data_forms = { EnterReq = { } EnterAck = { ReadyRevision = kClassId_Uint32; }\n"
    "  ReadyRst = { ReadyRevision = kClassId_Uint32; }\n"
    "  ReadyReq = { ReadyRevision = kClassId_Uint32; RivalCode = kClassId_Uint64; ReadyState = kClassId_Bool; }\n"
    "  ReadyAck = ReadyReq { } }\n";
constexpr const char* kPageForms[] = {"EnterReq", "EnterAck", "ReadyReq", "ReadyAck", "ReadyRst"};
// The two players, nobody, and a player of no device.
constexpr uint64_t kCodes[] = {fuzz_support::TwoDeviceSession::kCodes[0], fuzz_support::TwoDeviceSession::kCodes[1], 0, 0x999};

int Run(const uint8_t* pData, size_t uSize) {
  fuzz_support::TwoDeviceSession s(kForms, sizeof(kForms) - 1);
  NetHelper helpers[2];
  // Eight bytes a page: form and sender, revision, code and state.
  for (size_t i = 0; i + 8 <= uSize && i < 8 * 64; i += 8) {
    const uint32_t uDevice = (pData[i] >> 4) & 1;
    QebPlatform::Docket page = s.confabs[uDevice].CreateDocket(kPageForms[(pData[i] & 0x0F) % 5]);
    uint32_t uRevision = 0;
    std::memcpy(&uRevision, pData + i + 1, 4);
    page.SetUint32("ReadyRevision", uRevision % 8);
    page.SetUint64("RivalCode", kCodes[pData[i + 5] % 4]);
    page.SetBool("ReadyState", (pData[i + 6] & 1) != 0);
    s.confabs[uDevice].Send(page);
    if ((pData[i + 7] & 1) != 0) {
      Platform::SetConfab(s.confabs[uDevice]);
      helpers[uDevice].SetReady(s.confabs[uDevice].FindRival(kCodes[uDevice]));
    }
  }
  for (int iRound = 0; iRound < 3; ++iRound)
    for (uint32_t d = 0; d < 2; ++d) {
      Platform::SetConfab(s.confabs[d]);
      helpers[d].ProcessMessages();
      helpers[d].Update();
      if (helpers[d].AreAllReady() && !helpers[d].IsRivalReady(s.confabs[d].FindRival(kCodes[0]))) __builtin_trap();
    }
  Platform::SetConfab(QebPlatform::Confab());
  return 0;
}

}  // namespace ready_pages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) { return ready_pages_fuzz::Run(pData, uSize); }
