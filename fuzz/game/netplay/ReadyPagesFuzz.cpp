// The ready-up pages come from other devices: the bytes make a run of
// "EnterReq", "EnterAck", "ReadyReq", "ReadyAck" and "ReadyRst" pages from
// either device of a two-device session (any revision, any rival code, any
// state), which both devices' helpers then handle. No handling may hang,
// keep a rival twice or one that is not in the session, or let a page
// multiply beyond the inbox's bound.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/app/GameApp.h"
#include "game/netplay/NetHelper.h"
#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebscript/Datum.h"
#include "sys/matchmaking/SysMatchmaking.h"
#include "tests/support/LobbyMatch.h"

namespace {

constexpr char kForms[] =
    "data_forms = { EnterReq = { } EnterAck = { ReadyRevision = kClassId_Uint32; }\n"
    "  ReadyRst = { ReadyRevision = kClassId_Uint32; }\n"
    "  ReadyReq = { ReadyRevision = kClassId_Uint32; RivalCode = kClassId_Uint64; ReadyState = kClassId_Bool; }\n"
    "  ReadyAck = ReadyReq { } }\n";
constexpr const char* kPageForms[] = {"EnterReq", "EnterAck", "ReadyReq", "ReadyAck", "ReadyRst"};
constexpr uint64_t kCodes[] = {0x101, 0x201, 0, 0x999};

struct Session {
  Session() {
    GameApp::SetLogSink([](int32_t, const char*, const char*) {});
    sys::ResetMatchmaking();
    QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse("forms", kForms, kForms + sizeof(kForms) - 1);
    forms = new QebPlatform::DataDictImpl;
    forms->ImportForms("Applet", *pRoot);
    const uint64_t uSession = sys::CreateSession(sys::kMaxSessionMembers);
    for (uint32_t d = 0; d < 2; ++d) {
      std::vector<QebPlatform::Gamer> gamers{QebPlatform::Gamer(new QebPlatform::GamerImpl(nullptr, kCodes[d], "G", nullptr))};
      confabs[d] = QebPlatform::Confab::Open(gamers, test_support::LobbyMatch(uSession));
      confabs[d].SetForms(forms.Get());
    }
  }
  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> forms;
  QebPlatform::Confab confabs[2];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static Session* s_pSession = new Session;
  Session& s = *s_pSession;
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
  // Whatever is left is taken out for the next input.
  for (uint32_t d = 0; d < 2; ++d)
    for (const char* pszForm : kPageForms)
      while (s.confabs[d].Receive(pszForm).IsValid()) {
      }
  Platform::SetConfab(QebPlatform::Confab());
  return 0;
}
